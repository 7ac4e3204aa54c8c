// gw::engine::WindowControl: what the engine window asks of an interactive object it routes input to; the
// controls implement it, so the window never needs to know them.
#pragma once

#include <cstdint>

#include "engine/Owindow.h"
#include "graph/Ogroup.h"

namespace gw::engine {

class WindowControl : public OGroup {
public:
    // Points are relative to the control's absolute position.
    // True when the point lies on the control (input for the control under the pointer).
    virtual bool HitTest(int x, int y) = 0;
    virtual void MouseMove(int x, int y) = 0;
    // The window's capture or focus moved to `holder` (null: to nobody), which may be this control.
    virtual void CaptureChanged(WindowControl* holder) = 0;
    virtual void FocusChanged(WindowControl* holder) = 0;
    // A mouse button (codes 1, 2, 4) or a key (virtual-key code) went down or up.
    virtual void InputDown(int code, int x, int y) = 0;
    virtual void InputUp(int code, int x, int y) = 0;
    virtual void CharInput(std::uint8_t ch) = 0;

    // The window the control is attached to, or null. Every canvas is an engine window: the window is
    // the only implementation of the canvas's sink, so the link a drawable object keeps is one.
    OWindow* Window() const { return static_cast<OWindow*>(window); }

    // The window may give this control the keyboard focus.
    bool focusable = false;
};

}  // namespace gw::engine
