// The engine window's input routing: mouse, keys and characters to the capture holder, the focus holder
// or the control under the pointer, commands to the owner, and the system events, one handler each.
#include <cstddef>
#include <cstdint>

#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "engine/WindowControl.h"

namespace platform = gw::platform;

namespace {

bool IsMouseCode(int code) { return code == 1 || code == 2 || code == 4; }

// Controls get coordinates relative to their absolute position, truncated toward zero.
int LocalX(const OGraph* g, int x) { return gw::canvas::PixelTrunc(static_cast<float>(x) - g->absX); }
int LocalY(const OGraph* g, int y) { return gw::canvas::PixelTrunc(static_cast<float>(y) - g->absY); }

}  // namespace

void OWindow::MouseMoved(int x, int y) {
    if (capture) {
        capture->MouseMove(LocalX(capture, x), LocalY(capture, y));
        // A holder that let the pointer go in answer to this move was left by a jump straight onto
        // another control: the same move goes on to the control now under the pointer, or that
        // control would miss its entry and the click that follows.
        if (capture || IsClosing() || disabled) return;
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        gw::engine::WindowControl* control = controls[i];
        if (!control || !OGraph::IsAlive(control)) continue;
        const int lx = LocalX(control, x), ly = LocalY(control, y);
        if (control->HitTest(lx, ly)) {
            control->MouseMove(lx, ly);
            if (capture) break;
        }
    }
}

void OWindow::KeyDown(int code, int x, int y) {
    const bool mouse = IsMouseCode(code);
    if (capture && mouse) {
        capture->InputDown(code, LocalX(capture, x), LocalY(capture, y));
        return;
    }
    if (focus && !mouse) {
        focus->InputDown(code, LocalX(focus, x), LocalY(focus, y));
        return;
    }
    if (code == 9 && !focus) FocusNext();
}

void OWindow::KeyUp(int code, int x, int y) {
    const bool mouse = IsMouseCode(code);
    if (capture && mouse) {
        capture->InputUp(code, LocalX(capture, x), LocalY(capture, y));
    } else if (focus && !mouse) {
        focus->InputUp(code, LocalX(focus, x), LocalY(focus, y));
    }
}

void OWindow::Char(std::uint8_t ch) {
    if (focus) focus->CharInput(ch);
}

void OWindow::Command(gw::engine::WindowControl* source, std::uint16_t event) {
    if (owner && gw::engine::IsLiveWindow(owner)) owner->Command(source, event);
}

void OWindow::RoutePointerHere() {
    gw::canvas::EngineLock engine;
    if (!systemWindow || disabled || IsClosing()) return;
    int x = 0, y = 0;
    CursorPosition(x, y);
    OWindow::MouseMoved(x, y);
}

platform::Reply OWindow::HandleEvent(void* target, const platform::Event& event) {
    return static_cast<OWindow*>(target)->OnEvent(event);
}

platform::Reply OWindow::OnEvent(const platform::Event& event) {
    using platform::EventKind;
    using platform::Reply;
    bool dispose = false;
    {
        gw::canvas::EngineLock engine;
        switch (event.kind) {
            case EventKind::Destroy:
                dispose = OnDestroyed();
                break;
            case EventKind::Size:
                return OnSize(event);
            case EventKind::Paint:
                return OnPaint(event);
            case EventKind::Close:
                return OnClose();
            case EventKind::HitTest:
                return OnHitTest(event);
            case EventKind::KeyDown:
            case EventKind::KeyUp:
            case EventKind::Char:
            case EventKind::MouseMove:
            case EventKind::ButtonDown:
            case EventKind::ButtonUp:
                return OnInput(event);
            case EventKind::CaptureChanged:
                CaptureLost();
                return Reply::Consumed;
        }
    }
    // Disposing takes the engine lock for its own steps and is entered without it.
    if (dispose) {
        Dispose();
        return Reply::Consumed;
    }
    return platform::Reply::Default;
}

bool OWindow::OnDestroyed() {
    capture = nullptr;
    focus = nullptr;
    if (owner && gw::engine::IsLiveWindow(owner)) owner->SetDisabled(false);
    if (IsClosing()) return false;
    owner = nullptr;
    platform::AttachTarget(systemWindow, nullptr, nullptr);
    return quitOnDestroy || deleteOnDestroy;
}

platform::Reply OWindow::OnSize(const platform::Event& event) {
    if (event.normal && systemWindow) {
        const platform::Size client = platform::ClientSize(systemWindow);
        width = static_cast<float>(client.width);
        height = static_cast<float>(client.height);
    }
    return platform::Reply::Consumed;
}

platform::Reply OWindow::OnPaint(const platform::Event& event) {
    if (buffer) {
        const platform::IntRect& r = event.rect;
        platform::Present(systemWindow, *buffer, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return platform::Reply::Consumed;
}

platform::Reply OWindow::OnClose() {
    if (IsClosing()) return platform::Reply::Default;
    bool allow = true;
    QueryClose(allow);
    return allow ? platform::Reply::Default : platform::Reply::Consumed;
}

// The drag strip drags the window wherever no control lies under the pointer.
platform::Reply OWindow::OnHitTest(const platform::Event& event) {
    const int x = event.x, y = event.y;
    if (x < dragStrip[0] || x >= dragStrip[2] || y < dragStrip[1] || y >= dragStrip[3])
        return platform::Reply::Default;
    for (gw::engine::WindowControl* control : controls)
        if (control && OGraph::IsAlive(control) && control->HitTest(LocalX(control, x), LocalY(control, y)))
            return platform::Reply::Default;
    return platform::Reply::Caption;
}

// Keys and the left button's press are placed at the cursor's position of the moment; the other
// buttons and every release at the event's own.
platform::Reply OWindow::OnInput(const platform::Event& event) {
    using platform::EventKind;
    // A disabled window takes no input, whatever the system delivers.
    if (disabled) return platform::Reply::Consumed;
    int cx = 0, cy = 0;
    switch (event.kind) {
        case EventKind::KeyDown:
            CursorPosition(cx, cy);
            KeyDown(event.code, cx, cy);
            break;
        case EventKind::KeyUp:
            CursorPosition(cx, cy);
            KeyUp(event.code, cx, cy);
            break;
        case EventKind::Char:
            Char(static_cast<std::uint8_t>(event.code & 0xFF));
            break;
        case EventKind::MouseMove:
            MouseMoved(event.x, event.y);
            break;
        case EventKind::ButtonDown:
            if (event.code == 1) {
                CursorPosition(cx, cy);
                KeyDown(1, cx, cy);
            } else {
                KeyDown(event.code, event.x, event.y);
            }
            break;
        case EventKind::ButtonUp:
            KeyUp(event.code, event.x, event.y);
            break;
        default:
            break;
    }
    return platform::Reply::Consumed;
}
