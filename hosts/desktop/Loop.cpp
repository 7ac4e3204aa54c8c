// The loop of the hosts that wait for events: the frame thread beside a message loop.
#include "hosts/desktop/Desktop.h"

#include "engine/FrameThread.h"
#include "engine/Program.h"
#include "platform/Platform.h"

int RunBlockingHost(OProgram& program) {
    // The thread runs before the first window exists, so that window is ticked as soon as it is created.
    StartFrameThread();
    if (!program.Begin()) {
        StopFrameThread();
        return program.exitCode;
    }
    int quitCode = 0;
    while (gw::platform::PumpEvent(quitCode)) {
        if (!program.AfterEvent()) {
            StopFrameThread();
            return program.exitCode;
        }
    }
    // The window whose end quits the program has stopped the thread already; this covers a quit
    // posted by anyone else.
    StopFrameThread();
    return program.Finish(quitCode);
}
