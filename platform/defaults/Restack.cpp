// Default restacking for a host that keeps owned windows above their owners by itself.
#include "platform/Platform.h"

namespace gw::platform {

void StackBelow(WindowHandle, WindowHandle) {}

}  // namespace gw::platform
