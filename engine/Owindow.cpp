// The engine window's lifecycle: construction, back buffer and placement, Create, the frame step, Destroy
// and Dispose, and the system window's caption, state and drag strip.
#include "engine/Owindow.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/FrameThread.h"
#include "canvas/Primitives.h"
#include "engine/WindowControl.h"

namespace platform = gw::platform;

namespace {

std::thread::id& MainThread() {
    static std::thread::id id;
    return id;
}

}  // namespace

// One settings object for the whole process, handed out by reference. The constructor and
// MakeBackBuffer read it while a window is being built, so a change made here affects only windows
// constructed afterwards.
gw::engine::CreationSettings& gw::engine::WindowCreation() {
    static gw::engine::CreationSettings settings;
    return settings;
}

// The pointers do not own their windows. A window is entered at the end of a successful
// construction, and Dispose takes it out just before deleting it.
std::vector<OWindow*>& gw::engine::LiveWindows() {
    static std::vector<OWindow*> windows;
    return windows;
}

// A window is live exactly while its canvas is: both join and leave their sets together.
bool gw::engine::IsLiveWindow(const OWindow* window) { return gw::canvas::Canvas::IsLive(window); }

// Builds the system window, back buffer and placement, but leaves closeRequest set, so Tick draws
// nothing until Create clears it. When the system window cannot be made, errorCode stays 1 and the
// object never joins the live windows; callers have to check it.
OWindow::OWindow(OWindow* ownerWindow) {
    // The frame thread, where there is one, is the host's: it runs before the first window is made.
    if (MainThread() == std::thread::id()) MainThread() = std::this_thread::get_id();

    gw::canvas::EngineLock engine;
    const gw::engine::CreationSettings& settings = gw::engine::WindowCreation();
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
    // A requested size of 0 means the full screen extent. These are outer sizes; width and height
    // are read back from the client area once the system window exists.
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
            // The owner takes no input while this window is up; Dispose enables it again.
            owner->SetDisabled(true);
        }
    }
    errorCode = 0;
    if (!systemWindow) {
        errorCode = 1;
        return;
    }
    MakeBackBuffer();
    gw::engine::LiveWindows().push_back(this);
    JoinLiveSet();
    Place();
    platform::ShowSystemWindow(systemWindow);
}

// Nothing is released here: Dispose does the teardown and then deletes the object, so a window has
// to end through Dispose.
OWindow::~OWindow() = default;

// The buffer takes the size of the screen, not of the client area; Create passes the client size
// separately when presentation begins.
void OWindow::MakeBackBuffer() {
    const platform::Size screen = platform::ScreenSize();
    const int w = std::max(screen.width, 1);
    const int h = std::max(screen.height, 1);
    // Rows of 24-bit pixels are padded to a multiple of 4 bytes: a width of 1366 needs 4098 bytes
    // and gets a stride of 4100.
    stride = ((24 * w + 31) & ~31) / 8;
    bytesPerPixel = 3;
    bufferHeader = gw::canvas::BitmapHeader{};
    bufferHeader.width = w;
    bufferHeader.height = h;
    bufferHeader.sizeImage = static_cast<std::uint32_t>(h) * static_cast<std::uint32_t>(stride);

    const std::uint32_t colour = gw::engine::WindowCreation().backgroundColour;
    backgroundPixel[0] = static_cast<std::uint8_t>(colour >> 16);  // blue
    backgroundPixel[1] = static_cast<std::uint8_t>(colour >> 8);   // green
    backgroundPixel[2] = static_cast<std::uint8_t>(colour);        // red
    backgroundRow.assign(static_cast<std::size_t>(stride), 0);
    // Stops before a pixel that would run past the row: with a stride of 4100 the last copy starts
    // at 4095, and the two padding bytes stay 0.
    for (int x = 0; x + 3 <= stride; x += 3) std::memcpy(&backgroundRow[x], backgroundPixel, 3);

    // Without a buffer the window goes on; it simply draws and presents nothing.
    buffer = platform::CreateBackBuffer(systemWindow, w, h);
    // The header size and the background row were computed from our own stride, and the memset
    // below relies on it, so a buffer with another row length is given back rather than used.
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
    if (owner && gw::engine::IsLiveWindow(owner) && owner->systemWindow) {
        reference = platform::OuterRect(owner->systemWindow);
    } else {
        const platform::Size screen = platform::ScreenSize();
        reference = {0, 0, screen.width, screen.height};
    }
    // Without placement flags the window stays where the platform put it, and an empty client area
    // is not centred.
    if (placementFlags == 0 || width == 0 || height == 0) return;
    float x = static_cast<float>(reference.left);
    float y = static_cast<float>(reference.top);
    // Either of the two low bits centres horizontally, either of the next two vertically. With an
    // owner from 100 to 1100 and a width of 400, x is 100 + (1000 - 400) * 0.5 = 400.
    if (placementFlags & 3) x = reference.left + ((reference.right - reference.left) - width) * 0.5f;
    if (placementFlags & 12) y = reference.top + ((reference.bottom - reference.top) - height) * 0.5f;
    MoveTo(x, y);
}

bool OWindow::MoveTo(float x, float y) {
    if (!systemWindow) return false;
    return platform::MoveSystemWindow(systemWindow, gw::canvas::PixelTrunc(x), gw::canvas::PixelTrunc(y));
}

// Opens the window for ticking. The presenting flag keeps a second call from beginning
// presentation twice, and a window without a back buffer still enters the roster.
bool OWindow::Create() {
    gw::canvas::EngineLock engine;
    closeRequest = false;
    if (frameRate <= 0) frameRate = 1;
    if (systemWindow && buffer && !presenting) {
        platform::BeginPresentation(systemWindow, *buffer, static_cast<int>(width), static_cast<int>(height));
        presenting = true;
    }
    // Whoever runs the frame passes (the frame thread, a host's timer, a test) ticks it from now on.
    gw::engine::RosterInsert(this);
    return true;
}

// Ends presentation and destroys the contents, but does not free the window itself; Dispose does
// that afterwards.
bool OWindow::Destroy() {
    gw::canvas::EngineLock engine;
    status |= kClosing;
    closeRequest = true;
    if (presenting) {
        platform::EndPresentation(systemWindow);
        presenting = false;
    }
    pending.clear();
    // The lists are emptied before the walk, so whatever an object's destruction does to them
    // cannot disturb the iteration. IsAlive is asked for each entry because destroying one object
    // may take others with it.
    const std::vector<OGraph*> ownObjects = std::move(objects);
    objects.clear();
    for (OGraph* object : ownObjects)
        if (OGraph::IsAlive(object)) OGraph::Destroy(object);
    const std::vector<gw::engine::WindowControl*> ownControls = std::move(controls);
    controls.clear();
    for (gw::engine::WindowControl* control : ownControls)
        if (OGraph::IsAlive(control)) OGraph::Destroy(control);
    return true;
}

void OWindow::QueryClose(bool&) {}

void OWindow::Tick(std::uint32_t now) {
    gw::canvas::EngineLock engine;
    // Whole frames due since the last one. At rate 50, 19 ms gives 950 / 1000 = 0 and returns
    // without moving lastFrameTime, so the time keeps adding up; 20 ms gives 1. The unsigned
    // difference stays right when the clock wraps.
    const std::uint32_t frames = ((now - lastFrameTime) * static_cast<std::uint32_t>(frameRate)) / 1000u;
    if (frames == 0) return;
    lastFrameTime = now;
    if (closeRequest) return;
    // Sizes are read afresh: an object appended during the walk is ticked in the same frame.
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (OGraph::IsAlive(objects[i])) objects[i]->Tick(now);
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (OGraph::IsAlive(controls[i])) controls[i]->Tick(now);
    // Runs after all the ticks, so the notices they posted are merged into one repaint.
    Redraw();
}

// A null text becomes an empty caption. The last argument is about one frame in milliseconds, 1000
// / 51 = 19 at rate 50; the added 1 keeps the divisor above zero.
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

void OWindow::PostClose() {
    if (systemWindow) platform::PostCloseRequest(systemWindow);
}

// Each resource is reset once released, so a repeated call does nothing more. The pixels pointer
// refers to the buffer's memory and must go with it.
void OWindow::ReleaseSystemResources() {
    if (presenting) {
        platform::EndPresentation(systemWindow);
        presenting = false;
    }
    if (buffer) platform::DestroyBackBuffer(buffer);
    buffer = nullptr;
    pixels = nullptr;
    backgroundRow.clear();
    bufferHeader = gw::canvas::BitmapHeader{};
    caption.clear();
}

void OWindow::Dispose() {
    bool quit = false;
    {
        gw::canvas::EngineLock engine;
        // Leaving the roster under the engine lock means no later frame pass can reach the window
        // being deleted.
        gw::engine::RosterRemove(this);
        capture = nullptr;
        focus = nullptr;
        status |= kClosing;
        if (owner && gw::engine::IsLiveWindow(owner)) {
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
        // Copied to a local because the member is gone after the delete.
        quit = quitOnDestroy;
        auto& live = gw::engine::LiveWindows();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        LeaveLiveSet();
        // The lock guard is a local, not a member, so it can still unlock when the scope closes.
        delete this;
    }
    // Done after the lock is released, since a frame pass in progress needs that lock to finish.
    if (quit) {
        gw::engine::StopFrameThread();
        platform::PostQuit(0);
    }
}
