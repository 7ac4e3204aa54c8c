// Default shell for a host that cannot open addresses: nothing is opened, and the caller is told so.
#include "platform/Platform.h"

namespace gw::platform {

bool ShellOpen(const char*, bool) { return false; }

}  // namespace gw::platform
