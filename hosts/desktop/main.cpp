// The entry point of the hosts that wait for events (SDL, Win32, headless): the game, with `--daily`
// today's daily challenge in it, or with `--watch FILE` a recorded run shown in the game window.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "hosts/desktop/Desktop.h"
#include "game/Game.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--watch") == 0) {
        if (argc == 3) return gw::desktop::RunWatch(argv[2]);
        std::fputs("usage: gatewarden [--watch FILE]\n", stderr);
        return 2;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--daily") == 0) {
        // Today's challenge (UTC), the same level and start for every player.
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        OGameWindow::daily = gw::rules::DailyForTime(now);
    }
    // Other arguments are ignored, as a launcher may pass some.
    return gw::desktop::RunGatewarden();
}
