// The program's entry point: runs the start-up stages and returns their exit code; arguments are ignored.
#include "app/BackendSetup.h"
#include "app/Startup.h"

int main() {
    PrepareBackend();
    return RunGatewarden();
}
