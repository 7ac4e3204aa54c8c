// The contract suite's shared fixture: the recording handler, window bookkeeping and test pictures.
#include "Contract.h"

namespace gw::contract {

// Matches the handler signature AttachTarget takes, with the recorder itself as target. Hit tests
// are answered before the push, so they never show up in `events`.
gp::Reply Recorder::Handle(void* target, const gp::Event& e) {
    auto* r = static_cast<Recorder*>(target);
    if (e.kind == gp::EventKind::HitTest) {
        // Right and bottom are exclusive: a strip of {0, 0, 794, 30} takes y = 29 but not 30, and
        // the default of four zeros takes no point at all.
        const bool inStrip = e.x >= r->dragStrip.left && e.x < r->dragStrip.right &&
                             e.y >= r->dragStrip.top && e.y < r->dragStrip.bottom;
        return inStrip ? gp::Reply::Caption : gp::Reply::Default;
    }
    r->events.push_back(e);
    // `self` is filled in by Shown; a recorder attached in another way must set it first, or null
    // is noted here.
    if (e.kind == gp::EventKind::Destroy && r->destroyOrder != nullptr) r->destroyOrder->push_back(r->self);
    return e.kind == gp::EventKind::Close ? r->closeReply : gp::Reply::Default;
}

std::vector<gp::Event> Recorder::Of(gp::EventKind kind) const {
    std::vector<gp::Event> out;
    for (const gp::Event& e : events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::vector<gp::Event> Recorder::Input() const {
    using K = gp::EventKind;
    std::vector<gp::Event> out;
    for (const gp::Event& e : events) {
        switch (e.kind) {
            case K::MouseMove:
            case K::ButtonDown:
            case K::ButtonUp:
            case K::KeyDown:
            case K::KeyUp:
            case K::Char:
            case K::CaptureChanged:
                out.push_back(e);
                break;
            default:
                break;
        }
    }
    return out;
}

void Contract::SetUp() {
    Reset();
    Pump();
}

void Contract::TearDown() {
    // The tests' recorders are gone by now: nothing may reach them.
    for (gp::WindowHandle w : made_) gp::AttachTarget(w, nullptr, nullptr);
    // Comes after the detaching loop, so a CaptureChanged caused by this release finds no
    // recorder.
    if (gp::MouseCaptureOwner() != nullptr) gp::ReleaseMouse();
    Pump();
    // Owned windows go with their owners; closing from the newest closes each once.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) gp::CloseSystemWindow(*it);
    Pump();
}

// A failed creation is a non-fatal failure and returns null, so callers check the handle before
// use. Only real windows enter `made_`, which TearDown closes.
gp::WindowHandle Contract::Make(int outerW, int outerH, std::uint32_t style, gp::WindowHandle owner) {
    gp::WindowSpec spec;
    spec.outerWidth = outerW;
    spec.outerHeight = outerH;
    spec.styleFlags = style;
    spec.background = kBackground;
    spec.owner = owner;
    spec.caption = "Contract window";
    gp::WindowHandle w = gp::CreateSystemWindow(spec);
    EXPECT_NE(w, nullptr) << outerW << " x " << outerH << ", style " << style;
    if (w != nullptr) made_.push_back(w);
    return w;
}

gp::WindowHandle Contract::Shown(int outerW, int outerH, Recorder& recorder, std::uint32_t style) {
    gp::WindowHandle w = Make(outerW, outerH, style);
    if (w == nullptr) return nullptr;
    recorder.self = w;
    // The window keeps the recorder's address, so the recorder must stay in place while events can
    // still be delivered.
    gp::AttachTarget(w, &Recorder::Handle, &recorder);
    gp::ShowSystemWindow(w);
    gp::Activate(w);
    Pump();
    // Drops what showing and activating produced, so a test counts only the events it causes
    // itself.
    recorder.events.clear();
    return w;
}

void Pattern(gp::BackBuffer& b) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            // Rows are stored bottom-up: in a 200 x 150 buffer with stride 600, pixel (10, 20)
            // lies in row 129, at byte 129 * 600 + 30 = 77430.
            std::uint8_t* p = b.pixels + (b.height - 1 - y) * b.stride + 3 * x;
            // Red and green keep the low 8 bits, so x = 300 is stored as 44; PatternRgb masks the
            // same way.
            p[0] = 0x33, p[1] = static_cast<std::uint8_t>(y), p[2] = static_cast<std::uint8_t>(x);
        }
}

// Does no bounds check: (x, y) must lie inside the buffer.
std::uint32_t BufferRgb(const gp::BackBuffer& b, int x, int y) {
    const std::uint8_t* p = b.pixels + (b.height - 1 - y) * b.stride + 3 * x;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

}  // namespace gw::contract
