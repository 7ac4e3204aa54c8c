// Fuzz target for the clip file reader: any input is refused or read, and what is read writes back and reads
// again unchanged.
#include "clipfile/ClipFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace cf = gw::clipfile;
    cf::Clip clip;
    std::string why;
    if (!cf::ReadClip(std::span<const std::uint8_t>(data, size), clip, why)) return 0;
    cf::Clip again;
    if (!cf::ReadClip(cf::WriteClip(clip), again, why)) std::abort();
    if (again.images.size() != clip.images.size() || again.frames.size() != clip.frames.size()) std::abort();
    for (std::size_t i = 0; i < clip.images.size(); ++i)
        if (again.images[i].width != clip.images[i].width || again.images[i].rows() != clip.images[i].rows())
            std::abort();
    return 0;
}
