// Windows-1252 to UTF-8, HTML and JSON escaping, and the date format of the leaderboard.
#include "Text.h"

#include <chrono>
#include <cstdio>

#include "engine/platform/Cp1252.h"

namespace gw::results {
std::string Cp1252ToUtf8(std::string_view bytes) { return gw::platform::Cp1252ToUtf8(bytes); }

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands written here are not escaped again. Text that
    // already holds "&lt;" becomes "&amp;lt;", so call this once per text. UTF-8 bytes above 0x7F
    // pass through unchanged.
    for (const char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char ch : utf8) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test for b <
        // 0x20 and be escaped as a control.
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '"') {
            out += "\\\"";
        } else if (ch == '\\') {
            out += "\\\\";
        } else if (b < 0x20 || ch == '<' || ch == '>' || ch == '&' || b == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", b);
            out += buffer;
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string DateOf(long long millis) {
    // floor rounds to the earlier day, also before 1970: -1 gives 1969-12-31, where a cast
    // rounding toward zero would give 1970-01-01. 86,400,000 gives 1970-01-02.
    const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(millis)));
    const std::chrono::year_month_day ymd(day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
}

}  // namespace gw::results
