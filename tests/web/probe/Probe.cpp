// The probe page's program: the browser backend's page parts behind exported calls the browser tests make.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/web/WebHost.h"
#include "platform/TextStyle.h"
#include "platform/Platform.h"
#include "hosts/web/WebBackend.h"

using namespace gw;
using platform::Event;
using platform::EventKind;
using platform::Reply;

namespace {

// One slot of the table below. A null handle marks a slot without a window, which the capture and
// id calls test for; the drawing calls dereference the buffer directly, so the slot must have been
// opened first.
struct ProbeWindow {
    platform::WindowHandle handle = nullptr;
    platform::BackBuffer* buffer = nullptr;
};
// Exported calls index this table with the caller's slot number as it comes, so slots run from 0
// to 7.
ProbeWindow windows[8];
std::string events;  // what the handlers received: "window kind code x y" lines
// Holds the last loaded line after probe_load returns, because the page receives a bare pointer
// into it.
std::string loaded;

const char* KindName(EventKind k) {
    switch (k) {
        case EventKind::MouseMove:
            return "move";
        case EventKind::ButtonDown:
            return "down";
        case EventKind::ButtonUp:
            return "up";
        case EventKind::KeyDown:
            return "keydown";
        case EventKind::KeyUp:
            return "keyup";
        case EventKind::Char:
            return "char";
        case EventKind::CaptureChanged:
            return "capturelost";
        case EventKind::Close:
            return "close";
        case EventKind::Destroy:
            return "destroy";
        case EventKind::Size:
            return "size";
        default:
            return "other";
    }
}

// The target is not an address: it is the slot number cast to a pointer in probe_open and cast
// back here. Every event is answered as consumed, including kinds logged as "other".
Reply Record(void* target, const Event& e) {
    char line[96];
    // Four ints of up to 11 characters, the longest name (11), four spaces and the newline make
    // 60, so a line is not cut.
    std::snprintf(line, sizeof line, "%d %s %d %d %d\n",
                  static_cast<int>(reinterpret_cast<std::intptr_t>(target)), KindName(e.kind), e.code, e.x,
                  e.y);
    events += line;
    return Reply::Consumed;
}

gw::platform::TextStyle Style(const char* face, int height, int weight, int italic, int underline,
                              unsigned colour) {
    gw::platform::TextStyle s;
    std::strncpy(s.faceName, face, sizeof s.faceName - 1);
    s.height = height;
    s.weight = weight;
    s.italic = static_cast<std::uint8_t>(italic);
    s.underline = static_cast<std::uint8_t>(underline);
    s.colour = colour;
    return s;
}

}  // namespace

extern "C" {

// A shown, active window at screen (x, y) with the given outer size and style; returns its slot.
EMSCRIPTEN_KEEPALIVE int probe_open(int slot, int x, int y, int w, int h, int style, int owner) {
    platform::WindowSpec spec;
    spec.outerWidth = w;
    spec.outerHeight = h;
    spec.styleFlags = static_cast<std::uint32_t>(style);
    // A negative owner means none; otherwise the owner's slot must already be open.
    spec.owner = owner >= 0 ? windows[owner].handle : nullptr;
    ProbeWindow& pw = windows[slot];
    pw.handle = platform::CreateSystemWindow(spec);
    if (pw.handle == nullptr) return -1;
    // Attached before the window is moved, shown and activated, so events those steps raise for it
    // can reach the log.
    platform::AttachTarget(pw.handle, &Record, reinterpret_cast<void*>(static_cast<std::intptr_t>(slot)));
    // The given w and h are outer sizes, so the buffer takes its size from the client area
    // instead.
    const platform::Size client = platform::ClientSize(pw.handle);
    pw.buffer = platform::CreateBackBuffer(pw.handle, client.width, client.height);
    platform::MoveSystemWindow(pw.handle, x, y);
    platform::ShowSystemWindow(pw.handle);
    platform::Activate(pw.handle);
    return slot;
}

// Fills a rectangle of the slot's back buffer with 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE void probe_fill(int slot, int x, int y, int w, int h, unsigned rgb) {
    platform::BackBuffer* b = windows[slot].buffer;
    for (int py = y; py < y + h; ++py) {
        for (int px = x; px < x + w; ++px) {
            if (px < 0 || py < 0 || px >= b->width || py >= b->height) continue;
            // Rows are stored bottom-up: in a buffer 100 high, y 0 is at stored row 99. The
            // stride, not width * 3, steps between rows.
            std::uint8_t* p = b->pixels + std::size_t(b->height - 1 - py) * b->stride + 3 * px;
            p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
        }
    }
}

// Returns 0xRRGGBB, the form probe_fill takes. Unlike there, positions are not clipped, so x and y
// must lie inside the buffer.
EMSCRIPTEN_KEEPALIVE unsigned probe_pixel(int slot, int x, int y) {
    platform::BackBuffer* b = windows[slot].buffer;
    const std::uint8_t* p = b->pixels + std::size_t(b->height - 1 - y) * b->stride + 3 * x;
    return (unsigned(p[2]) << 16) | (unsigned(p[1]) << 8) | p[0];
}

// Measures the text; returns width * 65536 + height, or -1 when it cannot be measured.
EMSCRIPTEN_KEEPALIVE int probe_measure(const char* face, int height, int weight, int italic,
                                       const char* text) {
    platform::Size extent;
    // Measuring goes through slot 0's buffer, so that slot must be open whichever window the text
    // is for.
    if (!platform::MeasureText(*windows[0].buffer, text, Style(face, height, weight, italic, 0, 0), extent))
        return -1;
    // A text 50 wide and 16 high gives 3276816; the caller divides by 65536 for the width and
    // takes the remainder as the height.
    return extent.width * 65536 + extent.height;
}

// Draws text (colour 0x00BBGGRR) with its cell's top-left at (x, y), clipped to the given rectangle.
EMSCRIPTEN_KEEPALIVE void probe_text(int slot, const char* face, int height, int weight, int italic,
                                     int underline, unsigned colour, int x, int y, const char* text, int cl,
                                     int ct, int cr, int cb) {
    platform::DrawTextRun(*windows[slot].buffer, text, Style(face, height, weight, italic, underline, colour),
                          x, y, platform::IntRect{cl, ct, cr, cb});
}

EMSCRIPTEN_KEEPALIVE void probe_present(int slot, int x, int y, int w, int h) {
    // The rectangle holds edges, not sizes: x 10 and w 20 give a right edge of 30. The second,
    // empty one is passed too, so each call also presents a list with an empty entry.
    const platform::IntRect rects[2] = {{x, y, x + w, y + h}, {0, 0, 0, 0}};
    web::PresentRects(windows[slot].handle, *windows[slot].buffer, rects, 2);
}

// Presents one frame of the game at level 10 as the engine hands it over: `count` rectangles of a
// moving atom's old and new place (26 x 26) spread over the playfield, and the clock's.
EMSCRIPTEN_KEEPALIVE void probe_present_frame(int slot, int count) {
    static std::vector<platform::IntRect> rects;
    rects.clear();
    for (int i = 0; i + 1 < count; ++i) {
        const int x = 20 + (i * 37) % 740, y = 60 + (i * 53) % 470;
        rects.push_back({x, y, x + 26, y + 26});
    }
    rects.push_back({700, 10, 760, 34});
    web::PresentRects(windows[slot].handle, *windows[slot].buffer, rects.data(),
                      static_cast<int>(rects.size()));
}

// Presents, in one frame, n x n squares of side `side` with `gap` pixels between them from (x, y) on:
// rectangles close enough that the page puts their bounding box with one call.
EMSCRIPTEN_KEEPALIVE void probe_present_grid(int slot, int x, int y, int n, int side, int gap) {
    std::vector<platform::IntRect> rects;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            const int left = x + col * (side + gap), top = y + row * (side + gap);
            rects.push_back({left, top, left + side, top + side});
        }
    web::PresentRects(windows[slot].handle, *windows[slot].buffer, rects.data(),
                      static_cast<int>(rects.size()));
}

EMSCRIPTEN_KEEPALIVE int probe_window_id(int slot) {
    return windows[slot].handle != nullptr ? windows[slot].handle->id : 0;
}

// The pointer leads into the log itself, so the page must copy the text before another event or a
// clear changes it.
EMSCRIPTEN_KEEPALIVE const char* probe_events() { return events.c_str(); }
EMSCRIPTEN_KEEPALIVE void probe_clear_events() { events.clear(); }

EMSCRIPTEN_KEEPALIVE void probe_capture(int slot) { platform::CaptureMouse(windows[slot].handle); }
EMSCRIPTEN_KEEPALIVE int probe_capture_owner() {
    for (int i = 0; i < 8; ++i) {
        // Without the null test, an empty slot would match when no window holds the capture and
        // the owner is null.
        if (windows[i].handle != nullptr && platform::MouseCaptureOwner() == windows[i].handle) return i;
    }
    return -1;
}
EMSCRIPTEN_KEEPALIVE int probe_cursor_x(int slot) { return platform::CursorPosition(windows[slot].handle).x; }

EMSCRIPTEN_KEEPALIVE void probe_enable(int slot, int enabled) {
    platform::SetEnabled(windows[slot].handle, enabled != 0);
}
EMSCRIPTEN_KEEPALIVE void probe_activate(int slot) { platform::Activate(windows[slot].handle); }

EMSCRIPTEN_KEEPALIVE void probe_storage_open() {
    // The outcome reaches the page through Module.onProbe, not as a return value, so the page must
    // define that function first.
    web::OpenStateStorage([](void*, bool ok) { EM_ASM({ Module.onProbe('storage', $0); }, ok); }, nullptr);
}
EMSCRIPTEN_KEEPALIVE void probe_save(const char* line) {
    web::SaveStateLine(
        line, [](void*, bool kept) { EM_ASM({ Module.onProbe('saved', $0); }, kept); }, nullptr);
}
EMSCRIPTEN_KEEPALIVE const char* probe_load() {
    // The placeholder lets the page tell a failed load from an empty line.
    if (!web::LoadStateLine(loaded)) loaded = "(none)";
    return loaded.c_str();
}

EMSCRIPTEN_KEEPALIVE void probe_message(const char* text) {
    web::ShowMessageBoxThen(
        text, "Probe", [](void*) { EM_ASM({ Module.onProbe('dismissed', 1); }); }, nullptr);
}

EMSCRIPTEN_KEEPALIVE void probe_share(const char* text) { web::ShareText(text, "Daily challenge"); }

// Runs the frame chain for `passes` passes due every `intervalMs` from the first: each pass asks for the
// wait until the next due time, so a late timer is made up on the next wait. Tells the page at the end.
EMSCRIPTEN_KEEPALIVE void probe_chain(int intervalMs, int passes) {
    struct Run {
        double due = 0;
        int left = 0;
        int interval = 0;
    };
    // Static because the passes run from a callback that captures nothing and may outlive this
    // call. A second call overwrites the state, so run one chain at a time.
    static Run run;
    run = Run{emscripten_get_now(), passes, intervalMs};
    web::StartFrameChain(
        [](void*) -> unsigned {
            const double now = emscripten_get_now();
            // With 3 passes the count goes 2, 1, 0 and the fourth call ends the chain, reporting
            // its own time.
            if (--run.left < 0) {
                EM_ASM({ Module.onProbe('chain', $0); }, now);
                return web::kStopChain;
            }
            // Counts from the previous due time, not from now. At interval 10, a pass due at 10
            // but run at 14 sets 20 and waits 6; if that time has also passed, the wait is 0.
            run.due += run.interval;
            return run.due > now ? static_cast<unsigned>(run.due - now) : 0;
        },
        nullptr);
}

EMSCRIPTEN_KEEPALIVE int probe_shell(const char* target) { return platform::ShellOpen(target, true) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void probe_wave(const char* name) { platform::PlayWave(name); }

}  // extern "C"

// Starts input only; windows appear when the page calls probe_open.
int main() {
    web::StartInput();
    return 0;
}
