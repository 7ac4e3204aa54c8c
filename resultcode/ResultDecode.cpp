// Reads a published result back for the results server: the inverse of the encoding in ResultCode.cpp.
#include "resultcode/ResultDecode.h"

#include <vector>

#include "gw/Settings.h"

namespace gw::resultcode {

// Turns a published string of digits back into a total and a name, or into the first fault found.
// DecodeRecord undoes the XOR chain and checks both sums; only then does DecodeResult split the
// record at its tabs and test the fixed fields and the total. Each stage relies on the one before,
// so their order also decides which fault is reported. Nothing is kept between calls.
const char* DescribeResultError(ResultError error) {
    switch (error) {
        case ResultError::None:
            return "The result was read.";
        case ResultError::NotDigits:
            return "The result may hold digits only.";
        case ResultError::DigitCount:
            return "The result does not have three digits for every byte.";
        case ResultError::GroupRange:
            return "The result holds a group of digits above 255.";
        case ResultError::Sums:
            return "The result's checksums do not match.";
        case ResultError::FieldCount:
            return "The result does not have exactly five fields.";
        case ResultError::FixedField:
            return "The result was not made by this game.";
        case ResultError::Total:
            return "The total is not a whole number from 0 to 10000.";
    }
    // The switch has no default, so only a value outside the enumerators gets here.
    return "The result could not be read.";
}

bool DecodeRecord(std::string_view digits, std::uint8_t mask, std::uint8_t start, std::string& record,
                  ResultError& error) {
    // Emptied first and filled only after both sums match, so a refused result leaves no partial
    // record behind.
    record.clear();
    for (const char ch : digits) {
        if (ch < '0' || ch > '9') {
            error = ResultError::NotDigits;
            return false;
        }
    }
    // Two sums come first, so even an empty record has six digits.
    if (digits.size() % 3 != 0 || digits.size() < 6) {
        error = ResultError::DigitCount;
        return false;
    }
    std::vector<std::uint8_t> message;
    message.reserve(digits.size() / 3);
    std::uint8_t previous = start;
    for (std::size_t i = 0; i < digits.size(); i += 3) {
        const int group = (digits[i] - '0') * 100 + (digits[i + 1] - '0') * 10 + (digits[i + 2] - '0');
        if (group > 255) {
            error = ResultError::GroupRange;
            return false;
        }
        // The chain runs over decoded bytes, not over the groups as written: with start 0,
        // "005007" gives 5, then 5 XOR 7 = 2.
        const auto b = static_cast<std::uint8_t>(previous ^ group);
        message.push_back(b);
        previous = b;
    }
    std::uint8_t plainSum = 0;
    std::uint8_t maskedSum = 0;
    // Bytes 0 and 1 are the sums themselves, so summing begins at 2. The casts keep each sum
    // modulo 256: 200 + 100 becomes 44.
    for (std::size_t i = 2; i < message.size(); ++i) {
        plainSum = static_cast<std::uint8_t>(plainSum + message[i]);
        maskedSum = static_cast<std::uint8_t>(maskedSum + (message[i] ^ mask));
    }
    if (plainSum != message[0] || maskedSum != message[1]) {
        error = ResultError::Sums;
        return false;
    }
    record.assign(message.begin() + 2, message.end());
    error = ResultError::None;
    return true;
}

namespace {

// A total exactly as the standard conversion writes one from 0 to 10000: no sign, no leading zero.
bool ParseTotal(std::string_view text, int& total) {
    // Five characters at most keep the value below 100000, so it cannot overflow. "0" passes,
    // "007" does not.
    if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0')) return false;
    int value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    if (value > 10000) return false;
    total = value;
    return true;
}

}  // namespace

DecodedResult DecodeResult(std::string_view digits, std::uint8_t mask, std::uint8_t start) {
    DecodedResult result;
    std::string record;
    if (!DecodeRecord(digits, mask, start, record, result.error)) return result;

    std::vector<std::string_view> fields;
    const std::string_view rest(record);
    std::size_t from = 0;
    // Empty fields count, so two tabs in a row yield one. The loop gives up at a sixth field,
    // which is enough to refuse the record; a tab inside the name ends that way too.
    for (;;) {
        const std::size_t tab = rest.find('\t', from);
        fields.push_back(
            rest.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos || fields.size() > 5) break;
        from = tab + 1;
    }
    if (fields.size() != 5) {
        result.error = ResultError::FieldCount;
        return result;
    }
    if (fields[1] != "0" || fields[3] != "gtw" || fields[4] != "exe") {
        result.error = ResultError::FixedField;
        return result;
    }
    if (!ParseTotal(fields[0], result.totalTime)) {
        result.error = ResultError::Total;
        return result;
    }
    // The fields are views into the local record, so the name has to be copied out before
    // returning.
    result.name.assign(fields[2]);
    return result;
}

DecodedResult DecodeResult(std::string_view digits) {
    return DecodeResult(digits, gw::settings::kResultMask, gw::settings::kResultStart);
}

}  // namespace gw::resultcode
