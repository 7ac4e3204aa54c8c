// HttpPost in a build without libcurl: nothing is sent, and the caller hears at once that no answer came.
#include "SdlBackend.h"

namespace gw::sdl {

void PostInBackground(std::string, std::string, std::string, unsigned, platform::PostDone done) {
    if (done) done(0, std::string());
}

}  // namespace gw::sdl
