// The engine window: construction and placement, lifecycle, modality, input routing and the event table.
#include "engine/Owindow.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/Oframe.h"
#include "engine/Oprims.h"
#include "engine/Owindowcontrol.h"

namespace platform = gw::platform;

namespace {

std::thread::id& MainThread() {
    static std::thread::id id;
    return id;
}

bool IsMouseCode(int code) { return code == 1 || code == 2 || code == 4; }

// Controls get coordinates relative to their absolute position, truncated toward zero.
int LocalX(const OGraph* g, int x) { return PixelTrunc(static_cast<float>(x) - g->absX); }
int LocalY(const OGraph* g, int y) { return PixelTrunc(static_cast<float>(y) - g->absY); }

}  // namespace

OCreationSettings& CreationSettings() {
    static OCreationSettings settings;
    return settings;
}

std::vector<OWindow*>& LiveWindows() {
    static std::vector<OWindow*> windows;
    return windows;
}

bool IsLiveWindow(const OWindow* window) {
    if (!window) return false;
    // The list changes only under the engine lock: a thread holding it (every per-frame path) looks
    // without taking it again.
    const auto look = [&] {
        const auto& live = LiveWindows();
        return std::find(live.begin(), live.end(), window) != live.end();
    };
    if (HoldsEngineLock()) return look();
    OEngineLock engine;
    return look();
}

OWindow::OWindow(OWindow* ownerWindow) {
    // The frame thread, where there is one, is the host's: it runs before the first window is made.
    if (MainThread() == std::thread::id()) MainThread() = std::this_thread::get_id();

    OEngineLock engine;
    const OCreationSettings& settings = CreationSettings();
    closeRequest = true;
    errorCode = 1;
    placementFlags = settings.placementFlags;
    styleFlags = settings.styleFlags;
    owner = ownerWindow;
    frameRate = 50;
    deleteOnDestroy = true;
    quitOnDestroy = false;
    caption = owner ? "Dialog window" : "Main window";

    const platform::Size screen = platform::ScreenSize();
    requestedWidth = settings.requestedWidth ? settings.requestedWidth : screen.width;
    requestedHeight = settings.requestedHeight ? settings.requestedHeight : screen.height;

    platform::WindowSpec spec;
    spec.outerWidth = requestedWidth;
    spec.outerHeight = requestedHeight;
    spec.caption = caption.c_str();
    spec.styleFlags = styleFlags;
    spec.background = settings.backgroundColour;
    spec.owner = owner ? owner->systemWindow : nullptr;
    systemWindow = platform::CreateSystemWindow(spec);

    if (systemWindow) {
        const platform::Size client = platform::ClientSize(systemWindow);
        width = static_cast<float>(client.width);
        height = static_cast<float>(client.height);
        platform::AttachTarget(systemWindow, &OWindow::HandleEvent, this);
        if (owner) {
            if (owner->systemWindow) platform::StackBelow(owner->systemWindow, systemWindow);
            owner->SetDisabled(true);
        }
    }
    errorCode = 0;
    if (!systemWindow) {
        errorCode = 1;
        return;
    }
    MakeBackBuffer();
    LiveWindows().push_back(this);
    Place();
    platform::ShowSystemWindow(systemWindow);
}

OWindow::~OWindow() = default;

void OWindow::MakeBackBuffer() {
    const platform::Size screen = platform::ScreenSize();
    const int w = std::max(screen.width, 1);
    const int h = std::max(screen.height, 1);
    stride = ((24 * w + 31) & ~31) / 8;
    bytesPerPixel = 3;
    bufferHeader = OBitmapHeader{};
    bufferHeader.width = w;
    bufferHeader.height = h;
    bufferHeader.sizeImage = static_cast<std::uint32_t>(h) * static_cast<std::uint32_t>(stride);

    const std::uint32_t colour = CreationSettings().backgroundColour;
    backgroundPixel[0] = static_cast<std::uint8_t>(colour >> 16);  // blue
    backgroundPixel[1] = static_cast<std::uint8_t>(colour >> 8);   // green
    backgroundPixel[2] = static_cast<std::uint8_t>(colour);        // red
    backgroundRow.assign(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x + 3 <= stride; x += 3) std::memcpy(&backgroundRow[x], backgroundPixel, 3);

    // Without a buffer the window goes on; it simply draws and presents nothing.
    buffer = platform::CreateBackBuffer(systemWindow, w, h);
    if (!buffer || buffer->stride != stride) {
        if (buffer) platform::DestroyBackBuffer(buffer);
        buffer = nullptr;
        return;
    }
    pixels = buffer->pixels;
    std::memset(pixels, 0, static_cast<std::size_t>(bufferHeader.sizeImage));
    ORECT all{0, 0, static_cast<float>(w), static_cast<float>(h)};
    ClearRect(this, all);
}

void OWindow::Place() {
    platform::IntRect reference{0, 0, 0, 0};
    if (owner && IsLiveWindow(owner) && owner->systemWindow) {
        reference = platform::OuterRect(owner->systemWindow);
    } else {
        const platform::Size screen = platform::ScreenSize();
        reference = {0, 0, screen.width, screen.height};
    }
    if (placementFlags == 0 || width == 0 || height == 0) return;
    float x = static_cast<float>(reference.left);
    float y = static_cast<float>(reference.top);
    if (placementFlags & 3) x = reference.left + ((reference.right - reference.left) - width) * 0.5f;
    if (placementFlags & 12) y = reference.top + ((reference.bottom - reference.top) - height) * 0.5f;
    MoveTo(x, y);
}

bool OWindow::MoveTo(float x, float y) {
    if (!systemWindow) return false;
    return platform::MoveSystemWindow(systemWindow, PixelTrunc(x), PixelTrunc(y));
}

bool OWindow::Create() {
    OEngineLock engine;
    closeRequest = false;
    if (frameRate <= 0) frameRate = 1;
    if (systemWindow && buffer && !presenting) {
        platform::BeginPresentation(systemWindow, *buffer, static_cast<int>(width), static_cast<int>(height));
        presenting = true;
    }
    // Whoever runs the frame passes (the frame thread, a host's timer, a test) ticks it from now on.
    RosterInsert(this);
    return true;
}

bool OWindow::Destroy() {
    OEngineLock engine;
    status |= kClosing;
    closeRequest = true;
    if (presenting) {
        platform::EndPresentation(systemWindow);
        presenting = false;
    }
    pending.clear();
    const std::vector<OGraph*> ownObjects = std::move(objects);
    objects.clear();
    for (OGraph* object : ownObjects)
        if (OGraph::IsAlive(object)) OGraph::Destroy(object);
    const std::vector<OWindowControl*> ownControls = std::move(controls);
    controls.clear();
    for (OWindowControl* control : ownControls)
        if (OGraph::IsAlive(control)) OGraph::Destroy(control);
    return true;
}

void OWindow::QueryClose(bool&) {}

void OWindow::Tick(std::uint32_t now) {
    OEngineLock engine;
    const std::uint32_t frames = ((now - lastFrameTime) * static_cast<std::uint32_t>(frameRate)) / 1000u;
    if (frames == 0) return;
    lastFrameTime = now;
    if (closeRequest) return;
    // Sizes are read afresh: an object appended during the walk is ticked in the same frame.
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (OGraph::IsAlive(objects[i])) objects[i]->Tick(now);
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (OGraph::IsAlive(controls[i])) controls[i]->Tick(now);
    Redraw();
}

void OWindow::CaptureLost() { SetCaptureControl(nullptr); }

void OWindow::MouseMoved(int x, int y) {
    if (capture) {
        capture->MouseMove(LocalX(capture, x), LocalY(capture, y));
        // A holder that let the pointer go in answer to this move was left by a jump straight onto
        // another control: the same move goes on to the control now under the pointer, or that
        // control would miss its entry and the click that follows.
        if (capture || IsClosing() || disabled) return;
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        OWindowControl* control = controls[i];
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

void OWindow::Command(OWindowControl* source, std::uint16_t event) {
    if (owner && IsLiveWindow(owner)) owner->Command(source, event);
}

void OWindow::SetCaption(const char* text) {
    caption = text ? text : "";
    if (systemWindow)
        platform::SetCaptionText(systemWindow, caption.c_str(),
                                 1000u / static_cast<unsigned>(std::max(frameRate, 0) + 1));
}

void OWindow::ShowRestored(bool restore) {
    if (systemWindow) platform::SetMinimised(systemWindow, !restore);
}

void OWindow::SetDragStrip(int left, int top, int right, int bottom) {
    dragStrip[0] = left;
    dragStrip[1] = top;
    dragStrip[2] = right;
    dragStrip[3] = bottom;
}

void OWindow::CursorPosition(int& x, int& y) const {
    platform::Point p;
    if (systemWindow) p = platform::CursorPosition(systemWindow);
    x = p.x;
    y = p.y;
}

void OWindow::SetDisabled(bool disable) {
    OEngineLock engine;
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

void OWindow::RoutePointerHere() {
    OEngineLock engine;
    if (!systemWindow || disabled || IsClosing()) return;
    int x = 0, y = 0;
    CursorPosition(x, y);
    OWindow::MouseMoved(x, y);
}

void OWindow::PostClose() {
    if (systemWindow) platform::PostCloseRequest(systemWindow);
}

void OWindow::SetCaptureControl(OWindowControl* control) {
    OEngineLock engine;
    if (control == capture) return;
    OWindowControl* old = capture;
    if (old && OGraph::IsAlive(old)) old->CaptureChanged(control);
    capture = control;
    if (control) {
        if (systemWindow) platform::CaptureMouse(systemWindow);
        control->CaptureChanged(control);
    } else if (systemWindow && platform::MouseCaptureOwner() == systemWindow) {
        platform::ReleaseMouse();
    }
}

void OWindow::SetFocusControl(OWindowControl* control) {
    OEngineLock engine;
    if (control && !control->focusable) return;
    if (control == focus) return;
    OWindowControl* old = focus;
    if (old && OGraph::IsAlive(old)) old->FocusChanged(control);
    focus = control;
    if (control) control->FocusChanged(control);
}

void OWindow::FocusNext() {
    OEngineLock engine;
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
        OWindowControl* control = controls[i];
        if (control && OGraph::IsAlive(control) && control->focusable) {
            SetFocusControl(control);
            return;
        }
    }
    SetFocusControl(nullptr);
}

void OWindow::ReleaseSystemResources() {
    if (presenting) {
        platform::EndPresentation(systemWindow);
        presenting = false;
    }
    if (buffer) platform::DestroyBackBuffer(buffer);
    buffer = nullptr;
    pixels = nullptr;
    backgroundRow.clear();
    bufferHeader = OBitmapHeader{};
    caption.clear();
}

void OWindow::Dispose() {
    bool quit = false;
    {
        OEngineLock engine;
        RosterRemove(this);
        capture = nullptr;
        focus = nullptr;
        status |= kClosing;
        if (owner && IsLiveWindow(owner)) {
            OWindow* previous = owner;
            owner = nullptr;
            previous->SetDisabled(false);
        }
        owner = nullptr;
        if (systemWindow) {
            // Detached, the system window is simply destroyed, and the windows it owns with it.
            platform::AttachTarget(systemWindow, nullptr, nullptr);
            if (platform::SystemWindowExists(systemWindow)) platform::CloseSystemWindow(systemWindow);
        }
        Destroy();
        ReleaseSystemResources();
        quit = quitOnDestroy;
        auto& live = LiveWindows();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        delete this;
    }
    if (quit) {
        StopFrameThread();
        platform::PostQuit(0);
    }
}

platform::Reply OWindow::HandleEvent(void* target, const platform::Event& event) {
    return static_cast<OWindow*>(target)->OnEvent(event);
}

platform::Reply OWindow::OnEvent(const platform::Event& event) {
    using platform::EventKind;
    using platform::Reply;
    bool dispose = false;
    {
        OEngineLock engine;
        // A disabled window takes no input, whatever the system delivers.
        const bool input = event.kind == EventKind::KeyDown || event.kind == EventKind::KeyUp ||
                           event.kind == EventKind::Char || event.kind == EventKind::MouseMove ||
                           event.kind == EventKind::ButtonDown || event.kind == EventKind::ButtonUp;
        if (input && disabled) return Reply::Consumed;
        int cx = 0, cy = 0;
        switch (event.kind) {
            case EventKind::Destroy:
                capture = nullptr;
                focus = nullptr;
                if (owner && IsLiveWindow(owner)) owner->SetDisabled(false);
                if (IsClosing()) return Reply::Default;
                owner = nullptr;
                platform::AttachTarget(systemWindow, nullptr, nullptr);
                if (!(quitOnDestroy || deleteOnDestroy)) return Reply::Default;
                dispose = true;
                break;
            case EventKind::Size:
                if (event.normal && systemWindow) {
                    const platform::Size client = platform::ClientSize(systemWindow);
                    width = static_cast<float>(client.width);
                    height = static_cast<float>(client.height);
                }
                return Reply::Consumed;
            case EventKind::Paint:
                if (buffer) {
                    const platform::IntRect& r = event.rect;
                    platform::Present(systemWindow, *buffer, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top);
                }
                return Reply::Consumed;
            case EventKind::Close: {
                if (IsClosing()) return Reply::Default;
                bool allow = true;
                QueryClose(allow);
                return allow ? Reply::Default : Reply::Consumed;
            }
            case EventKind::HitTest: {
                const int x = event.x, y = event.y;
                if (x < dragStrip[0] || x >= dragStrip[2] || y < dragStrip[1] || y >= dragStrip[3])
                    return Reply::Default;
                for (OWindowControl* control : controls)
                    if (control && OGraph::IsAlive(control) &&
                        control->HitTest(LocalX(control, x), LocalY(control, y)))
                        return Reply::Default;
                return Reply::Caption;
            }
            case EventKind::KeyDown:
                CursorPosition(cx, cy);
                KeyDown(event.code, cx, cy);
                return Reply::Consumed;
            case EventKind::KeyUp:
                CursorPosition(cx, cy);
                KeyUp(event.code, cx, cy);
                return Reply::Consumed;
            case EventKind::Char:
                Char(static_cast<std::uint8_t>(event.code & 0xFF));
                return Reply::Consumed;
            case EventKind::MouseMove:
                MouseMoved(event.x, event.y);
                return Reply::Consumed;
            case EventKind::ButtonDown:
                if (event.code == 1) {
                    CursorPosition(cx, cy);
                    KeyDown(1, cx, cy);
                } else {
                    KeyDown(event.code, event.x, event.y);
                }
                return Reply::Consumed;
            case EventKind::ButtonUp:
                KeyUp(event.code, event.x, event.y);
                return Reply::Consumed;
            case EventKind::CaptureChanged:
                CaptureLost();
                return Reply::Consumed;
        }
    }
    if (dispose) {
        Dispose();
        return Reply::Consumed;
    }
    return Reply::Default;
}
