// Windows-1252 to UTF-8, HTML and JSON escaping, the date format of the leaderboard, and the level runs
// of a verified total as the stores keep them.
#include "Text.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "Store.h"
#include "platform/Cp1252.h"

namespace gw::server {
// Puts names, times and level runs into the forms that pages, JSON and the stores need. The
// functions keep no state between calls. JsonString neither converts nor checks its input, so a
// Windows-1252 name has to go through Cp1252ToUtf8 first. LevelRunsText and ParseLevelRuns are a
// pair: a change to the text form in one must be made in the other, and stored lines must stay
// readable.
std::string Cp1252ToUtf8(std::string_view bytes) { return gw::platform::Cp1252ToUtf8(bytes); }

// A single pass over the input, so the & of a reference just written is not escaped again.
// Escaping twice does show: < becomes &lt; and then &amp;lt;.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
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
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for controls
        // below 0x20; as unsigned they are copied unchanged.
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
    // Floor, not truncation, keeps times before 1970 on the right day: -1 ms gives 1969-12-31.
    const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(millis)));
    const std::chrono::year_month_day ymd(day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
}

// Level 3 won in 83999 ms by run 12 becomes "3:83999:12"; an empty list gives empty text.
std::string LevelRunsText(const std::vector<LevelRun>& levels) {
    std::string text;
    for (const LevelRun& run : levels) {
        if (!text.empty()) text += ',';
        text += std::to_string(run.level) + ':' + std::to_string(run.levelTimeMs) + ':' +
                std::to_string(run.runId);
    }
    return text;
}

std::vector<LevelRun> ParseLevelRuns(std::string_view text) {
    std::vector<LevelRun> levels;
    while (!text.empty()) {
        // Without a comma find returns npos, which the clamp turns into the rest of the text, so
        // the last item ends the loop.
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view item = text.substr(0, comma);
        text.remove_prefix(std::min(comma + 1, text.size()));
        LevelRun run;
        const char* p = item.data();
        const char* end = item.data() + item.size();
        auto [a, e1] = std::from_chars(p, end, run.level);
        // A malformed item is dropped and parsing goes on with the next, since the text was
        // already advanced past it.
        if (e1 != std::errc() || a == end || *a != ':') continue;
        auto [b, e2] = std::from_chars(a + 1, end, run.levelTimeMs);
        if (e2 != std::errc() || b == end || *b != ':') continue;
        auto [c, e3] = std::from_chars(b + 1, end, run.runId);
        if (e3 != std::errc() || c != end) continue;
        levels.push_back(run);
    }
    return levels;
}

}  // namespace gw::server
