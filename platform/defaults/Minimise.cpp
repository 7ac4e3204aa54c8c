// Default minimise for a host whose windows cannot be minimised: they stay as they are.
#include "platform/Platform.h"

namespace gw::platform {

void SetMinimised(WindowHandle, bool) {}

}  // namespace gw::platform
