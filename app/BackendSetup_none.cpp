// Backends other than SDL take no settings from the program.
#include "app/BackendSetup.h"

void PrepareBackend() {}
