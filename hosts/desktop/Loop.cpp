// The loop of the hosts that wait for events: the frame thread beside a message loop.
#include "hosts/desktop/Desktop.h"

#include "engine/FrameThread.h"
#include "engine/Program.h"
#include "platform/Platform.h"

namespace gw::desktop {

int RunBlockingHost(gw::engine::Program& program) {
    // The thread runs before the first window exists, so that window is ticked as soon as it is created.
    gw::engine::StartFrameThread();
    if (!program.Begin()) {
        gw::engine::StopFrameThread();
        return program.exitCode;
    }
    int quitCode = 0;
    while (gw::platform::PumpEvent(quitCode)) {
        if (!program.AfterEvent()) {
            gw::engine::StopFrameThread();
            return program.exitCode;
        }
    }
    // The window whose end quits the program has stopped the thread already; this covers a quit
    // posted by anyone else.
    gw::engine::StopFrameThread();
    return program.Finish(quitCode);
}

}  // namespace gw::desktop
