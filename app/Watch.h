// `gatewarden --watch FILE`: the program that shows a recorded run in the game window and then ends.
#pragma once

// Watches the run file at `path` on a host that waits for events. Returns the exit code: 0 once the
// watch is ended (Escape or closing the window), 1 when the window cannot be made, 2 when the file is
// refused (the reason on standard error). When the run has been played to its end, one line of JSON
// with its outcome goes to standard output, as `gwsim --replay` prints it.
int RunWatch(const char* path);
