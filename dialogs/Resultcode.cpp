// The published result encoding: checksums, a chained XOR and three decimal digits per byte.
#include "dialogs/Resultcode.h"

#include "gw/Settings.h"

namespace gw::dialogs {

// Turns a total and a name into the text sent to the results script. ResultRecord joins the
// fields, EncodeResult puts two checksums in front and writes every byte as digits, and
// ResultAddress appends those digits to the script's address.
std::string ResultRecord(int totalTime, std::string_view name) {
    std::string record = std::to_string(totalTime);
    record += "\t0\t";
    record += name;
    record += "\tgtw\texe";
    return record;
}

std::string EncodeResult(std::string_view record, std::uint8_t mask, std::uint8_t start) {
    std::uint8_t plainSum = 0;
    std::uint8_t maskedSum = 0;
    for (const char ch : record) {
        const auto b = static_cast<std::uint8_t>(ch);
        plainSum = static_cast<std::uint8_t>(plainSum + b);
        maskedSum = static_cast<std::uint8_t>(maskedSum + (b ^ mask));
    }

    std::string digits;
    digits.reserve(3 * (record.size() + 2));
    std::uint8_t previous = start;
    auto put = [&](std::uint8_t b) {
        // If the previous byte is 5 and this one is 'A' (65), the value is 68 and is written as
        // "068"; the leading zero keeps every group three digits long.
        const unsigned value = static_cast<unsigned>(previous ^ b);
        digits += static_cast<char>('0' + value / 100);
        digits += static_cast<char>('0' + value / 10 % 10);
        digits += static_cast<char>('0' + value % 10);
        // The chain continues with the plain byte, not the XORed value; DecodeRecord relies on
        // this.
        previous = b;
    };
    put(plainSum);
    put(maskedSum);
    for (const char ch : record) put(static_cast<std::uint8_t>(ch));
    return digits;
}

std::string EncodeResult(std::string_view record) {
    return EncodeResult(record, gw::settings::kResultMask, gw::settings::kResultStart);
}

std::string ResultAddress(std::string_view digits) {
    std::string address = gw::settings::kResultsUrl;
    address += kResultScript;
    address += digits;
    return address;
}

}  // namespace gw::dialogs
