// Finds the font file for a family and style through fontconfig (internal to the text renderer).
#pragma once

#include <string>

namespace gw::text {

struct FontMatch {
    std::string file;     // empty: nothing matched
    int index = 0;        // face index inside the file
    bool bold = false;    // the file itself is bold (semi-bold or heavier)
    bool italic = false;  // the file itself is italic or oblique
};

// Owns a fontconfig configuration; matches only scalable (outline) fonts.
class FontFinder {
public:
    FontFinder();
    ~FontFinder();
    FontFinder(const FontFinder&) = delete;
    FontFinder& operator=(const FontFinder&) = delete;

    // fontconfig's best match for the family and style; empty when fontconfig is unavailable.
    FontMatch Match(const std::string& family, bool bold, bool italic);

private:
    void* config_ = nullptr;  // FcConfig*, kept out of this header
    bool tried_ = false;
};

}  // namespace gw::text
