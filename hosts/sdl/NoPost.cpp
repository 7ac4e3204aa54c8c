// HttpPost in a build without libcurl: nothing is sent, and the caller hears at once that no answer came.
#include "SdlBackend.h"

namespace gw::platform::sdl_backend {

void PostInBackground(std::string, std::string, std::string, unsigned, PostDone done) {
    if (done) done(0, std::string());
}

}  // namespace gw::platform::sdl_backend
