// The new-level confirmation after a win: "Start new level?" with Yes (the next level) and No.
#pragma once

#include "engine/Owindow.h"

class OButton;

class OWndNewLevel : public OWindow {
public:
    static constexpr const char* kPicture = "CLP\\NewLevel.clp";
    static constexpr const char* kQuestion = "Start new level?";

    explicit OWndNewLevel(OWindow* owner);

    bool Create() override;
    bool Destroy() override;
    void Command(OControl* source, std::uint16_t event) override;

    OButton* yesButton = nullptr;
    OButton* noButton = nullptr;

protected:
    ~OWndNewLevel() override = default;
};
