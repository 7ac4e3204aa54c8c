// fontconfig matching of face names, with the table that maps common Windows faces to metric-compatible ones.
#include "FontFinder.h"

#include "Text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace gw::text {
namespace {

// Turns a Windows face name into a font file in two steps. SubstituteFamily trims the name, looks
// it up without regard to case and converts whatever the table lacks to UTF-8; Match then asks
// fontconfig for a family and copies path, face index and style out of the answer. The fontconfig
// configuration is the only lasting state: the first Match loads it and the FontFinder's
// destructor frees it.
struct Substitution {
    std::string_view face;  // lower case
    std::string_view family;
};

constexpr std::array<Substitution, 6> kSubstitutions{{
    {"arial", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"comic sans ms", "Comic Neue"},
    {"ms sans serif", "sans-serif"},
    {"system", "sans-serif"},
}};

// Without a NUL, find gives npos and substr keeps the whole text. The casts matter because isspace
// is undefined for negative char values.
std::string Trimmed(std::string_view s) {
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

std::string SubstituteFamily(std::string_view face) {
    std::string name = Trimmed(face);
    if (name.empty()) return "sans-serif";
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& s : kSubstitutions)
        if (lower == s.face) return std::string(s.family);
    // Other names go to fontconfig, which expects UTF-8; face names are Windows-1252 like all text.
    std::string utf8;
    // Three bytes are enough, since every Windows-1252 character lies below U+10000. Byte 0x80,
    // the euro sign, becomes U+20AC and is written as E2 82 AC.
    for (unsigned char c : name) {
        const char32_t cp = Cp1252ToUnicode(c);
        if (cp < 0x80) {
            utf8 += static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | (cp >> 6));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (cp >> 12));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return utf8;
}

FontFinder::FontFinder() = default;

FontFinder::~FontFinder() {
    if (config_) FcConfigDestroy(static_cast<FcConfig*>(config_));
}

FontMatch FontFinder::Match(const std::string& family, bool bold, bool italic) {
    // The flag is set before loading, so a failed load is not repeated: later calls find config_
    // null and return an empty match.
    if (!tried_) {
        tried_ = true;
        config_ = FcInitLoadConfigAndFonts();
    }
    auto* config = static_cast<FcConfig*>(config_);
    if (!config) return {};

    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern with the
    // configuration's rules and the defaults already filled in.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FontMatch match;
    FcResult result = FcResultNoMatch;
    if (FcPattern* found = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to `found`, so it is copied before that pattern is destroyed.
            match.file = reinterpret_cast<const char*>(file);
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) match.index = index;
            FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(found, FC_SLANT, 0, &slant);
            // Style is read from the file found, not from the request. When a bold request gets a
            // regular file, bold stays false and Renderer's Resolve emboldens the glyphs itself.
            match.bold = weight >= FC_WEIGHT_DEMIBOLD;
            match.italic = slant != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return match;
}

}  // namespace gw::text
