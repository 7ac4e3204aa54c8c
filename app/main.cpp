// The program's entry point: runs the start-up stages and returns their exit code; arguments are ignored.
#include "app/Startup.h"

int main() { return RunGatewarden(); }
