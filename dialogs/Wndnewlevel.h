// The new-level confirmation after a win: "Start new level?" with Yes (the next level) and No.
#pragma once

#include "dialogs/Dialog.h"

class OWndNewLevel : public gw::dialogs::Confirmation {
public:
    static constexpr const char* kPicture = "CLP\\NewLevel.clp";
    static constexpr const char* kQuestion = "Start new level?";

    explicit OWndNewLevel(OWindow* owner);

protected:
    ~OWndNewLevel() override = default;
    void Confirmed() override;
};
