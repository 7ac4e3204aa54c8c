// The engine window: a system window with its back buffer, scene, input routing, modality and lifecycle.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/Orect.h"
#include "platform/Platform.h"
#include "graph/Ograph.h"

class OWindowControl;  // engine/Owindowcontrol.h

// The process-wide values every OWindow constructor reads. A caller sets them before it constructs
// a window; they keep their values for every window made afterwards.
struct OCreationSettings {
    std::uint32_t backgroundColour = 0;  // 0x00BBGGRR
    std::uint32_t styleFlags = 4;        // 1 borderless, 2 fixed size, 4 thin frame
    int requestedWidth = 800;            // outer size; 0 = the screen's
    int requestedHeight = 600;
    std::uint32_t placementFlags = 15;  // 1|2 centre horizontally, 4|8 centre vertically
};
OCreationSettings& CreationSettings();

// Display list order: by source identity.
struct OBySource {
    bool operator()(const OGraphNotify& a, const OGraphNotify& b) const {
        return std::less<const OGraph*>()(a.source, b.source);
    }
};

// The bitmap header that describes a window's back buffer (the standard 40-byte header).
struct OBitmapHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive: rows bottom-up; negative: top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 2816;
    std::int32_t yPelsPerMeter = 2816;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};
static_assert(sizeof(OBitmapHeader) == 40, "the bitmap header is 40 bytes");

class OWindow {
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
    virtual void RecordRegion(OGraph* top, OGraph* source, std::uint8_t kind, const ORECT& rect);
    virtual void Command(OWindowControl* source, std::uint16_t event);

    // ---- Lifecycle and system window ----
    // Ends the window for good; the object is deleted. Called without the engine lock held.
    void Dispose();
    void SetCaption(const char* text);
    bool MoveTo(float x, float y);
    void Place();
    void ShowRestored(bool restore);
    void SetDragStrip(int left, int top, int right, int bottom);
    void CursorPosition(int& x, int& y) const;
    // Enabling also activates the window and tells its controls where the pointer is now (see
    // RoutePointerHere), so a press on a pointer that has not moved since lands on the control under it.
    void SetDisabled(bool disabled);
    // Routes the pointer's present position to the controls as a move does (the capture holder, or the
    // control under it), without the window's own reaction to a move (MouseMoved's overrides).
    void RoutePointerHere();
    void PostClose();

    // ---- Input holders ----
    void SetCaptureControl(OWindowControl* control);
    void SetFocusControl(OWindowControl* control);
    void FocusNext();

    // ---- Scene ----
    void AddObject(OGraph* object);
    void RemoveObject(OGraph* object);
    void Redraw();
    // Adds r to the dirty list, keeping the list free of overlaps.
    void AddDirtyRect(const ORECT& r);

    bool IsClosing() const { return (status & kClosing) != 0; }

    // The platform's entry point for this window's events.
    static gw::platform::Reply HandleEvent(void* target, const gw::platform::Event& event);

    // ---- Fields, in declaration order ----
    std::uint32_t lastFrameTime = 0;
    std::string caption;
    int dragStrip[4] = {0, 0, 0, 0};  // left, top, right, bottom
    std::vector<ORECT> dirty;
    std::vector<OGraphNotify> pending;
    std::set<OGraphNotify, OBySource> display;
    bool deleteOnDestroy = true;
    std::uint32_t placementFlags = 15;
    OWindow* owner = nullptr;
    std::uint32_t styleFlags = 4;
    std::uint32_t status = 0;
    std::vector<OGraph*> objects;
    std::vector<OWindowControl*> controls;
    OWindowControl* focus = nullptr;
    OWindowControl* capture = nullptr;
    bool disabled = false;
    int errorCode = 1;
    bool quitOnDestroy = false;

    // Back buffer: as large as the screen when the window was made, 24 bits, bottom-up.
    OBitmapHeader bufferHeader;
    std::uint8_t* pixels = nullptr;
    gw::platform::BackBuffer* buffer = nullptr;
    std::vector<std::uint8_t> backgroundRow;  // one stride of the background pixel
    int stride = 0;
    int bytesPerPixel = 3;
    std::uint8_t backgroundPixel[3] = {0, 0, 0};  // blue, green, red

    gw::platform::WindowHandle systemWindow = nullptr;
    bool presenting = false;  // the presentation is open for the back buffer

    int requestedWidth = 0;
    int requestedHeight = 0;
    float width = 0;  // client size as the system reports it
    float height = 0;
    int frameRate = 50;
    // Set by the window's own code on the frame or user-interface thread (under the engine lock) and read
    // by the start-up loop after every event without it, hence atomic.
    std::atomic<bool> closeRequest{true};
    // Set by a derived window whose Tick is the base Tick (its frame step is its scene's and nothing
    // else): the frame thread may then hold back passes while its scene is still (Oframe.cpp). Clear
    // for every window whose own Tick may do more (read the cursor, run rules, time an animation).
    bool tickIsSceneOnly = false;

    int BufferWidth() const { return bufferHeader.width; }
    int BufferHeight() const { return bufferHeader.height < 0 ? -bufferHeader.height : bufferHeader.height; }

protected:
    // Deleted only through Dispose.
    virtual ~OWindow();

private:
    gw::platform::Reply OnEvent(const gw::platform::Event& event);
    void MakeBackBuffer();
    void ReleaseSystemResources();
};

// Windows whose constructor ran to its end and that are not yet disposed of, in construction order.
std::vector<OWindow*>& LiveWindows();
bool IsLiveWindow(const OWindow* window);
