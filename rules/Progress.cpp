// Parsing and formatting the progress line.
#include "rules/Progress.h"

#include <climits>
#include <cstdint>

namespace gw::rules {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer as the C library reads one: leading white space, an optional sign, then digits up
// to the first other character; no digits read as 0. Values beyond the int range saturate.
int ReadInteger(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && IsSpace(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    const std::int64_t limit = negative ? -std::int64_t{INT_MIN} : INT_MAX;
    std::int64_t value = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i) {
        value = value * 10 + (field[i] - '0');
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

// Hands out the tab-separated fields of a line one after the other; past the end, every field is empty.
class FieldReader {
public:
    explicit FieldReader(std::string_view line) : rest_(line) {}

    std::string_view Next() {
        const std::size_t tab = rest_.find('\t');
        const std::string_view field = rest_.substr(0, tab);
        rest_.remove_prefix(tab == std::string_view::npos ? rest_.size() : tab + 1);
        return field;
    }

private:
    std::string_view rest_;
};

}  // namespace

void ParseProgressLine(std::string_view line, Progress& progress) {
    if (line.empty()) return;
    FieldReader fields(line);

    if (const std::string_view field = fields.Next(); !field.empty()) {
        progress.level = ReadInteger(field);
        if (progress.level < 1 || progress.level > kLevelCount) progress.level = 1;
    }
    if (const std::string_view field = fields.Next(); !field.empty())
        progress.soundOn = ReadInteger(field) != 0;
    for (int& best : progress.bestTimes) {
        best = kNoTime;
        if (const std::string_view field = fields.Next(); !field.empty()) {
            best = ReadInteger(field);
            if (best < 0 || best > kNoTime) best = kNoTime;
        }
    }
}

Progress ParseProgressLine(std::string_view line) {
    Progress progress;
    ParseProgressLine(line, progress);
    return progress;
}

std::string FormatProgressLine(const Progress& progress) {
    std::string line = std::to_string(progress.level) + '\t' + (progress.soundOn ? "1" : "0") + '\t';
    for (int best : progress.bestTimes) line += std::to_string(best) + '\t';
    return line;
}

}  // namespace gw::rules
