// The pattern every dialog window follows: opened over its owner at a requested size, a hover sound.
#pragma once

#include "engine/Owindow.h"

// The wave the dialogs play when the pointer enters one of their buttons.
inline constexpr const char* kDialogHoverSound = "WAV\\over.wav";

// Opens a dialog over `owner`: the requested outer size of the next window becomes width x height
// (colour and style stay as they are), the dialog is constructed with the owner (which disables it),
// and Create runs. A dialog whose construction left an error code or whose Create failed is disposed
// of at once and null is returned; the owner goes on as before.
template <class Dialog>
Dialog* OpenDialog(OWindow* owner, int width, int height) {
    CreationSettings().requestedWidth = width;
    CreationSettings().requestedHeight = height;
    auto* dialog = new Dialog(owner);
    if (dialog->errorCode != 0 || !dialog->Create()) {
        dialog->Dispose();
        return nullptr;
    }
    return dialog;
}

// Plays the hover sound when the game's sound flag is on (the game window that owns `dialog`, directly
// or through other dialogs, holds the flag; without one nothing is played).
void PlayHoverSound(OWindow* dialog);
