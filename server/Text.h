// Text conversions of the results server: the game's Windows-1252 names to UTF-8, and escaping for
// HTML and JSON.
#pragma once

#include <string>
#include <string_view>

namespace gw::server {

// Each byte becomes its Windows-1252 character in UTF-8; the five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same value, as
// Windows converts them.
std::string Cp1252ToUtf8(std::string_view bytes);

// Text for HTML element content and quoted attribute values: & < > " ' as character references.
std::string EscapeHtml(std::string_view text);

// A JSON string literal with its quotes; controls as \u escapes, and < > & escaped too so the text is
// harmless even when pasted into a page.
std::string JsonString(std::string_view utf8);

// "YYYY-MM-DD" of a time in milliseconds since 1970, in UTC.
std::string DateOf(long long millis);

}  // namespace gw::server
