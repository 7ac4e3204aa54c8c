// The engine window: a system window with its back buffer, scene, input routing, modality and lifecycle.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "canvas/Canvas.h"
#include "canvas/Orect.h"
#include "platform/Platform.h"
#include "graph/Ograph.h"

namespace gw::engine {
class WindowControl;  // engine/WindowControl.h

// The process-wide values every OWindow constructor reads. A caller sets them before it constructs
// a window; they keep their values for every window made afterwards.
struct CreationSettings {
    std::uint32_t backgroundColour = 0;  // 0x00BBGGRR
    std::uint32_t styleFlags = 4;        // 1 borderless, 2 fixed size, 4 thin frame
    int requestedWidth = 800;            // outer size; 0 = the screen's
    int requestedHeight = 600;
    std::uint32_t placementFlags = 15;  // 1|2 centre horizontally, 4|8 centre vertically
};
CreationSettings& WindowCreation();

// Display list order: by source identity.
struct BySource {
    bool operator()(const OGraphNotify& a, const OGraphNotify& b) const {
        return std::less<const OGraph*>()(a.source, b.source);
    }
};

}  // namespace gw::engine

// The window is the canvas its scene's objects draw in: its back buffer, and the sink their notices reach.
// Its work is split by concern, one source file each: lifecycle (Owindow.cpp), modality and capture
// (Owindowmodal.cpp), input routing and the system events (Owindowinput.cpp), scene and redraw
// (Oscene.cpp).
class OWindow : public gw::canvas::Canvas {
public:
    // Status bit: Destroy or Dispose has started.
    static constexpr std::uint32_t kClosing = 2;
    // Order numbers of controls start above this.
    static constexpr int kControlOrderBase = 10000;

    // Makes the system window (with the owner's as its owner), the back buffer and the placement;
    // afterwards check errorCode, then call Create, and Dispose on failure.
    explicit OWindow(OWindow* owner);
    OWindow(const OWindow&) = delete;
    OWindow& operator=(const OWindow&) = delete;

    // ---- Virtual operations, in slot order ----
    virtual bool Create();
    virtual bool Destroy();
    virtual void QueryClose(bool& allow);
    virtual void Tick(std::uint32_t now);
    virtual void CaptureLost();
    virtual void MouseMoved(int x, int y);
    virtual void KeyDown(int code, int x, int y);
    virtual void KeyUp(int code, int x, int y);
    virtual void Char(std::uint8_t ch);
    void RecordRegion(OGraph* top, OGraph* source, std::uint8_t kind, const ORECT& rect) override;
    virtual void Command(gw::engine::WindowControl* source, std::uint16_t event);

    // ---- Lifecycle and the system window ----
    // Ends the window for good; the object is deleted. Called without the engine lock held.
    void Dispose();
    void SetCaption(const char* text);
    bool MoveTo(float x, float y);
    void Place();
    void ShowRestored(bool restore);
    void SetDragStrip(int left, int top, int right, int bottom);
    void CursorPosition(int& x, int& y) const;
    void PostClose();
    bool IsClosing() const final { return (status & kClosing) != 0; }

    // ---- Modality and capture ----
    // Enabling also activates the window and tells its controls where the pointer is now (see
    // RoutePointerHere), so a press on a pointer that has not moved since lands on the control under it.
    void SetDisabled(bool disabled);
    void SetCaptureControl(gw::engine::WindowControl* control);
    void SetFocusControl(gw::engine::WindowControl* control);
    void FocusNext();
    // A control that is being deleted while it holds the capture or the focus (a child control, which
    // the window's lists do not see): that holder becomes none with no change calls, as a half-deleted
    // object must not receive them, and the system capture is let go.
    void ForgetControl(const gw::engine::WindowControl* control);

    // ---- Input routing ----
    // Routes the pointer's present position to the controls as a move does (the capture holder, or the
    // control under it), without the window's own reaction to a move (MouseMoved's overrides).
    void RoutePointerHere();
    // The platform's entry point for this window's events.
    static gw::platform::Reply HandleEvent(void* target, const gw::platform::Event& event);

    // ---- Scene and redraw ----
    void AddObject(OGraph* object) final;
    void RemoveObject(OGraph* object) final;
    void Redraw();
    // Adds r to the dirty list, keeping the list free of overlaps.
    void AddDirtyRect(const ORECT& r);
    // The window's frame step is its scene's and nothing else (SetTickIsSceneOnly): the frame thread
    // may then hold back passes while the scene is still (FrameThread.cpp).
    bool TickIsSceneOnly() const { return tickIsSceneOnly_; }

    // ---- Fields, in declaration order ----
    std::uint32_t lastFrameTime = 0;
    std::string caption;
    int dragStrip[4] = {0, 0, 0, 0};  // left, top, right, bottom
    std::vector<ORECT> dirty;
    std::vector<OGraphNotify> pending;
    std::set<OGraphNotify, gw::engine::BySource> display;
    bool deleteOnDestroy = true;
    std::uint32_t placementFlags = 15;
    OWindow* owner = nullptr;
    std::uint32_t styleFlags = 4;
    std::uint32_t status = 0;
    std::vector<OGraph*> objects;
    std::vector<gw::engine::WindowControl*> controls;
    // Outside the window's own closing, changed only through SetFocusControl, SetCaptureControl and
    // ForgetControl.
    gw::engine::WindowControl* focus = nullptr;
    gw::engine::WindowControl* capture = nullptr;
    bool disabled = false;
    int errorCode = 1;
    bool quitOnDestroy = false;

    // The back buffer and the client size are the canvas's (gw::canvas::Canvas).

    gw::platform::WindowHandle systemWindow = nullptr;
    bool presenting = false;  // the presentation is open for the back buffer

    int requestedWidth = 0;
    int requestedHeight = 0;
    int frameRate = 50;
    // Set by the window's own code on the frame or user-interface thread (under the engine lock) and read
    // by the start-up loop after every event without it, hence atomic.
    std::atomic<bool> closeRequest{true};

protected:
    // Deleted only through Dispose.
    virtual ~OWindow();

    // Declared by a window whose Tick is the base Tick (its frame step is its scene's and nothing else),
    // so that the frame thread may hold back passes while its scene is still. Clear (the default) for
    // every window whose own Tick may do more (read the cursor, run rules, time an animation).
    void SetTickIsSceneOnly(bool sceneOnly) { tickIsSceneOnly_ = sceneOnly; }

private:
    // ---- Lifecycle ----
    void MakeBackBuffer();
    void ReleaseSystemResources();

    // ---- The system events, one handler each (Owindowinput.cpp) ----
    gw::platform::Reply OnEvent(const gw::platform::Event& event);
    // True when the window is to be disposed of once the engine lock is let go.
    bool OnDestroyed();
    gw::platform::Reply OnSize(const gw::platform::Event& event);
    gw::platform::Reply OnPaint(const gw::platform::Event& event);
    gw::platform::Reply OnClose();
    gw::platform::Reply OnHitTest(const gw::platform::Event& event);
    gw::platform::Reply OnInput(const gw::platform::Event& event);

    bool tickIsSceneOnly_ = false;
};

namespace gw::engine {

// Windows whose constructor ran to its end and that are not yet disposed of, in construction order.
std::vector<OWindow*>& LiveWindows();
bool IsLiveWindow(const OWindow* window);

}  // namespace gw::engine
