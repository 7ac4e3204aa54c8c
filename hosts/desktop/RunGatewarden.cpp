// The start-up stages on a host that waits for events: the desktop programs' whole run.
#include "hosts/desktop/Desktop.h"

#include "app/Startup.h"

int RunGatewarden() {
    OStartup startup;
    return RunBlockingHost(startup);
}
