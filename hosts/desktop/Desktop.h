// The runs of the hosts whose user-interface thread waits for events (SDL, Win32, headless): their loop
// and the two programs their entry point starts on it.
#pragma once

namespace gw::engine {
class Program;
}  // namespace gw::engine

namespace gw::desktop {

// The loop of a host whose system lets the user-interface thread wait for events: starts the frame
// thread, runs the program's steps (engine/Program.h) over platform::PumpEvent, and stops the frame
// thread when the program ends. Returns the exit code. UI thread.
int RunBlockingHost(gw::engine::Program& program);

// The whole program on this loop: the start-up stages (app/Startup.h), Begin, AfterEvent after every
// event, then Finish. Returns the exit code.
int RunGatewarden();

// Watches the run file at `path` on this loop (app/WatchProgram.h). Returns the exit code: 0 once the watch
// is ended, 1 when the window cannot be made, 2 when the file is refused.
int RunWatch(const char* path);

}  // namespace gw::desktop
