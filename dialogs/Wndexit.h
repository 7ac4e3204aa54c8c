// The quit confirmation: "Quit the game?" with Yes (save progress, end the game) and No.
#pragma once

#include "engine/Owindow.h"

class OButton;

class OWndExit : public OWindow {
public:
    static constexpr const char* kPicture = "CLP\\ExitPic.clp";
    static constexpr const char* kQuestion = "Quit the game?";

    explicit OWndExit(OWindow* owner);

    bool Create() override;
    bool Destroy() override;
    void Command(OControl* source, std::uint16_t event) override;

    OButton* yesButton = nullptr;
    OButton* noButton = nullptr;

protected:
    ~OWndExit() override = default;
};
