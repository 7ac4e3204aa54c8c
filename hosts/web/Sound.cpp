// Wave playback through Web Audio: a sound starts only while none is playing, as on the desktop.
#include <string>

#include "Js.h"
#include "WebBackend.h"

namespace gw::platform {

void PlayWave(const char* name) {
    if (name == nullptr || *name == '\0') return;
    gw_js_play_wave(DataFile(name).c_str());
}

}  // namespace gw::platform
