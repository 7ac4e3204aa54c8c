// The start-up stages on a host that waits for events: the desktop programs' whole run.
#include "hosts/desktop/Desktop.h"

#include "app/Startup.h"

namespace gw::desktop {

int RunGatewarden() {
    gw::app::Startup startup;
    return RunBlockingHost(startup);
}

}  // namespace gw::desktop
