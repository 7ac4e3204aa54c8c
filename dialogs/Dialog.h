// The pattern every dialog window follows: opened over its owner at a requested size, a hover sound.
#pragma once

#include <cstdint>

#include "engine/Owindow.h"
#include "game/GameOperations.h"

class OButton;

namespace gw::dialogs {

// The wave the dialogs play when the pointer enters one of their buttons.
inline constexpr const char* kDialogHoverSound = "WAV\\over.wav";

// The key that backs out of a dialog: No, Cancel, or closing it without acting.
inline constexpr int kKeyEscape = 0x1B;

// A window of the dialogs: it acts on the game through `game`, which its opener gives it before Create
// (null: a dialog without a game, which reads defaults and changes nothing).
class Dialog : public OWindow {
public:
    gw::game::GameOperations* game = nullptr;

protected:
    // A dialog's frame step is its scene's: a dialog that overrides Tick declares it otherwise again.
    explicit Dialog(OWindow* owner) : OWindow(owner) { SetTickIsSceneOnly(true); }
    ~Dialog() override = default;
};

// Opens a dialog over `owner`: the requested outer size of the next window becomes width x height
// (colour and style stay as they are), the dialog is constructed with the owner (which disables it),
// is given the game, and Create runs. A dialog whose construction left an error code or whose Create
// failed is disposed of at once and null is returned; the owner goes on as before.
template <class DialogWindow>
DialogWindow* OpenDialog(OWindow* owner, gw::game::GameOperations* game, int width, int height) {
    gw::engine::WindowCreation().requestedWidth = width;
    gw::engine::WindowCreation().requestedHeight = height;
    auto* dialog = new DialogWindow(owner);
    dialog->game = game;
    if (dialog->errorCode != 0 || !dialog->Create()) {
        dialog->Dispose();
        return nullptr;
    }
    return dialog;
}

// Plays the hover sound when the game's sound flag is on (without a game nothing is played).
void PlayHoverSound(gw::game::GameOperations* game);

// What tells the two yes/no confirmations apart: their picture, and the question written instead when
// the picture cannot be read.
struct ConfirmationLook {
    const char* picture;           // clip file name, e.g. "CLP\\ExitPic.clp"
    const char* question;          // e.g. "Quit the game?"
    int questionTop;               // pen y of the written question
    std::uint32_t questionColour;  // 0x00BBGGRR
};

// Builds a yes/no confirmation in `dialog`: the focusable "Yes" and "No" buttons with the default face
// on the bottom edge, 60 pixels apart around the centre line, white italic captions, and the picture at
// the top centre (or the question, centred, 36 high); frame rate 12.
void BuildConfirmation(OWindow& dialog, const ConfirmationLook& look, OButton*& yes, OButton*& no);

// A focusable button with the default face and the dialogs' caption: white italic, weight 400,
// `captionHeight` high.
OButton* MakeDialogButton(const char* caption, int captionHeight = 24);

// Places two buttons on the bottom edge of `dialog`, `gap` pixels apart around its centre line, and adds
// them to it (left first).
void AddButtonPair(OWindow& dialog, OButton* left, OButton* right, float gap);

// A yes/no confirmation built from its look: both answers play the hover sound when the pointer enters
// them and close the window when chosen; Yes first does what the subclass's Confirmed says.
class Confirmation : public Dialog {
public:
    bool Create() override;
    bool Destroy() override;
    // Escape answers No; every other key is routed as usual.
    void KeyDown(int code, int x, int y) override;
    void Command(gw::engine::WindowControl* source, std::uint16_t event) override;

    OButton* yesButton = nullptr;
    OButton* noButton = nullptr;

protected:
    Confirmation(OWindow* owner, const ConfirmationLook& look);
    ~Confirmation() override = default;

    // What Yes does, before the window closes.
    virtual void Confirmed() = 0;

private:
    ConfirmationLook look_;
};

}  // namespace gw::dialogs
