// The default web request: nothing is sent, and the caller hears at once that no answer came.
#include "platform/Platform.h"

namespace gw::platform {

void HttpPost(const char*, const char*, std::string, unsigned, PostDone done) {
    if (done) done(0, std::string());
}

}  // namespace gw::platform
