// The program's entry point: the game, or with `--watch FILE` a recorded run shown in the game window.
#include <cstdio>
#include <cstring>

#include "app/Startup.h"
#include "app/Watch.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--watch") == 0) {
        if (argc == 3) return RunWatch(argv[2]);
        std::fputs("usage: gatewarden [--watch FILE]\n", stderr);
        return 2;
    }
    // Other arguments are ignored, as a launcher may pass some.
    return RunGatewarden();
}
