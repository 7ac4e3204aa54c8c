// The contract suite's hook for the headless backend: scripted input, its queue and its record of
// presented pixels. It honours every duty.
#include "Contract.h"
#include "hosts/headless/Headless.h"

namespace gw::contract {

namespace hl = gw::headless;

std::string Unsupported(Duty) { return ""; }

// Puts back each setting a test may have changed, such as forced creation failure, which would
// make the next test's Make return null.
void Reset() {
    hl::SetScreenSize(1024, 768);
    hl::UseRealClock(true);
    hl::FailWindowCreation(false);
    hl::ClearRecords();
}

void Pump() { hl::DispatchPending(); }

// Codes and client coordinates pass through unchanged, as this backend takes the engine's own.
void UserMoves(gp::WindowHandle w, int x, int y) { hl::MouseMove(w, x, y); }
void UserPresses(gp::WindowHandle w, int button, int x, int y) { hl::ButtonDown(w, button, x, y); }
void UserReleases(gp::WindowHandle w, int button, int x, int y) { hl::ButtonUp(w, button, x, y); }
void UserKey(gp::WindowHandle w, int virtualKey, bool down) {
    if (down) {
        hl::KeyDown(w, virtualKey);
    } else {
        hl::KeyUp(w, virtualKey);
    }
}
void UserTypes(gp::WindowHandle w, std::uint8_t ch) { hl::Char(w, ch); }
// True means only that the close was requested; the handler's reply to Close still has its say.
bool UserCloses(gp::WindowHandle w) {
    hl::CloseRequest(w);
    return true;
}

std::uint32_t ShownRgb(gp::WindowHandle w, int x, int y) { return hl::ScreenPixel(w, x, y); }
std::string ShownCaption(gp::WindowHandle w) { return hl::Info(w).caption; }
// Caption is what Recorder::Handle replies inside `dragStrip`; any other reply counts as not
// draggable.
bool SystemDragsAt(gp::WindowHandle w, int x, int y) { return hl::HitTest(w, x, y) == gp::Reply::Caption; }

}  // namespace gw::contract
