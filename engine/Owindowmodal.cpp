// The engine window's modality and capture: disabling under an owned window, and the control that holds
// the mouse capture or the keyboard focus.
#include <cstddef>

#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "engine/WindowControl.h"

namespace platform = gw::platform;

void OWindow::SetDisabled(bool disable) {
    gw::canvas::EngineLock engine;
    if (systemWindow) platform::SetEnabled(systemWindow, !disable);
    disabled = disable;
    if (!disable && systemWindow) {
        platform::Activate(systemWindow);
        // Disabling took the capture from the control under the pointer, and no system sends a move
        // for a pointer that stays where it was: without this, a click there after the dialog closed
        // (Escape, Enter, a button) would find no capture holder and do nothing until the pointer moved.
        RoutePointerHere();
    }
}

void OWindow::CaptureLost() { SetCaptureControl(nullptr); }

void OWindow::SetCaptureControl(gw::engine::WindowControl* control) {
    gw::canvas::EngineLock engine;
    if (control == capture) return;
    gw::engine::WindowControl* old = capture;
    if (old && OGraph::IsAlive(old)) old->CaptureChanged(control);
    capture = control;
    if (control) {
        if (systemWindow) platform::CaptureMouse(systemWindow);
        control->CaptureChanged(control);
    } else if (systemWindow && platform::MouseCaptureOwner() == systemWindow) {
        platform::ReleaseMouse();
    }
}

void OWindow::SetFocusControl(gw::engine::WindowControl* control) {
    gw::canvas::EngineLock engine;
    if (control && !control->focusable) return;
    if (control == focus) return;
    gw::engine::WindowControl* old = focus;
    if (old && OGraph::IsAlive(old)) old->FocusChanged(control);
    focus = control;
    if (control) control->FocusChanged(control);
}

void OWindow::FocusNext() {
    gw::canvas::EngineLock engine;
    std::size_t start = 0;
    if (focus && OGraph::IsAlive(focus)) {
        const OGraph* top = focus;
        while (const OGraph* up = top->LiveParent()) top = up;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            if (static_cast<const OGraph*>(controls[i]) == top) {
                start = i + 1;
                break;
            }
        }
    }
    // No wrap-around: after the last focusable control nothing is focused.
    for (std::size_t i = start; i < controls.size(); ++i) {
        gw::engine::WindowControl* control = controls[i];
        if (control && OGraph::IsAlive(control) && control->focusable) {
            SetFocusControl(control);
            return;
        }
    }
    SetFocusControl(nullptr);
}

void OWindow::ForgetControl(const gw::engine::WindowControl* control) {
    gw::canvas::EngineLock engine;
    if (capture == control) {
        capture = nullptr;
        if (systemWindow && platform::MouseCaptureOwner() == systemWindow) platform::ReleaseMouse();
    }
    if (focus == control) focus = nullptr;
}
