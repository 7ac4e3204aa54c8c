// The quit confirmation: "Quit the game?" with Yes (save progress, end the game) and No.
#pragma once

#include "dialogs/Dialog.h"

class OWndExit : public gw::dialogs::Confirmation {
public:
    static constexpr const char* kPicture = "CLP\\ExitPic.clp";
    static constexpr const char* kQuestion = "Quit the game?";

    explicit OWndExit(OWindow* owner);

protected:
    ~OWndExit() override = default;
    void Confirmed() override;
};
