// The watch program on a host that waits for events: the desktops' `gatewarden --watch FILE`.
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/desktop/Desktop.h"
#include "app/WatchProgram.h"
#include "fileread/FileRead.h"

namespace gw::desktop {

int RunWatch(const char* path) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!gw::fileread::ReadRegularFile(path, gw::rules::kMaxRunBytes, bytes, &why)) {
        std::fprintf(stderr, "gatewarden: %s: %s\n", path, why.c_str());
        return 2;
    }
    gw::rules::RecordedRun run;
    if (!gw::app::ReadRunToWatch(path, std::string(bytes.begin(), bytes.end()), run)) return 2;
    gw::app::WatchProgram program(std::move(run));
    return RunBlockingHost(program);
}

}  // namespace gw::desktop
