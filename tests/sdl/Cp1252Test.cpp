// Typed text: UTF-8 from SDL's text input becomes the Windows-1252 bytes the engine receives.
#include "Cp1252.h"

#include <gtest/gtest.h>

namespace {

using gw::sdl::Utf8ToCp1252;

struct Case {
    const char* utf8;
    std::string bytes;
};

TEST(Cp1252, MapsWhatTheCodePageHoldsAndShowsTheRestAsQuestionMarks) {
    const Case cases[] = {
        {"Ab 1!", "Ab 1!"},
        {"\xC3\xA9\xC3\xBF", "\xE9\xFF"},      // é ÿ: Latin-1 range
        {"\xE2\x82\xAC", "\x80"},              // euro sign
        {"\xC5\x93\xE2\x80\x94", "\x9C\x97"},  // œ and em dash from the 0x80..0x9F block
        {"a\xE4\xB8\xADz", "a?z"},             // a CJK character has no byte: "?", as Windows shows it
        {"\xF0\x9F\x98\x80", "?"},             // nor has an emoji
        {"\xD0\x90\xD0\xBD\xD1\x8F", "???"},   // Cyrillic, one "?" for each character
        {"\xC2\x81\x09", ""},                  // U+0081 (one of the code page's holes) and Tab are controls
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
}

TEST(Cp1252, MalformedSequencesAreDroppedWithoutEatingNeighbours) {
    EXPECT_EQ(Utf8ToCp1252("a\x80z"), "az");        // stray continuation byte
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a");          // truncated at the end
    EXPECT_EQ(Utf8ToCp1252("a\xE2\x82z"), "az");    // truncated before an ASCII byte
    EXPECT_EQ(Utf8ToCp1252("\xC0\xA9x"), "x");      // overlong form of a Latin-1 character
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80y"), "y");  // a surrogate
    EXPECT_EQ(Utf8ToCp1252("\xFF\xFEq"), "q");      // bytes that never start a sequence
}

}  // namespace
