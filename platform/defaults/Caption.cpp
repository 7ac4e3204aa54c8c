// Default caption for a host whose windows show none: nothing is shown, so nothing is waited for.
#include "platform/Platform.h"

namespace gw::platform {

bool SetCaptionText(WindowHandle, const char*, unsigned) { return false; }

}  // namespace gw::platform
