// The results server's decoder against the game's encoder: round trips, the encoding's edge cases and
// every refusal.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "resultcode/ResultCode.h"
#include "resultcode/ResultDecode.h"
#include "gw/Settings.h"

namespace {

using gw::resultcode::DecodeResult;
using gw::resultcode::EncodeResult;
using gw::resultcode::ResultError;
using gw::resultcode::ResultRecord;

TEST(ResultDecode, RoundTripOverRandomRecords) {
    // The seed is fixed and the standard defines this generator's output, so a failure comes back
    // with the same records on every run.
    std::mt19937 random(20261218);
    const std::uint8_t keys[][2] = {
        {gw::settings::kResultMask, gw::settings::kResultStart}, {0, 0}, {0xFF, 0x01}};
    for (int i = 0; i < 2000; ++i) {
        // The remainder by 10001 includes 10000, the highest total the decoder takes; 10001 is
        // among the refusals below.
        const int total = static_cast<int>(random() % 10001);
        // Empty names, short ones, and long ones up to 600 bytes; every byte but the field separator.
        const std::size_t length = i % 10 == 0 ? 0 : i % 10 == 1 ? 600 : random() % 40;
        // A tab is drawn again because it would split the name into two fields, and the decoder
        // would answer FieldCount, as for the name "A\tnn" below.
        std::string name;
        for (std::size_t k = 0; k < length; ++k) {
            char ch;
            do ch = static_cast<char>(random() % 256);
            while (ch == '\t');
            name += ch;
        }
        // The same record goes through each pair of mask and start value, so a failure with one
        // pair alone points at the key handling and not at the record.
        for (const auto& key : keys) {
            const std::string digits = EncodeResult(ResultRecord(total, name), key[0], key[1]);
            const auto decoded = DecodeResult(digits, key[0], key[1]);
            ASSERT_EQ(decoded.error, ResultError::None) << digits;
            EXPECT_EQ(decoded.totalTime, total);
            EXPECT_EQ(decoded.name, name);
        }
    }
}

TEST(ResultDecode, HighBytesAndTheSettingsDefaults) {
    // Each byte from 128 to 255 once: these are negative where char is signed, so a missing cast
    // in the sums or the chain would show here.
    std::string high;
    for (int b = 128; b < 256; ++b) high += static_cast<char>(b);
    const auto decoded = DecodeResult(EncodeResult(ResultRecord(10000, high)));
    ASSERT_EQ(decoded.error, ResultError::None);
    EXPECT_EQ(decoded.totalTime, 10000);
    EXPECT_EQ(decoded.name, high);

    const auto empty = DecodeResult(EncodeResult(ResultRecord(0, "")));
    ASSERT_EQ(empty.error, ResultError::None);
    EXPECT_EQ(empty.totalTime, 0);
    EXPECT_EQ(empty.name, "");
}

// Replaces digit group `k` of `digits` with `value` (three digits).
std::string WithGroup(std::string digits, std::size_t k, int value) {
    char buffer[8];
    // The value must stay within 0 to 999. A wider one would put more than three digits in place
    // of three and shift every later group.
    std::snprintf(buffer, sizeof buffer, "%03d", value);
    // Group 4, for example, is the digits at 12 to 14.
    digits.replace(3 * k, 3, buffer);
    return digits;
}

TEST(ResultDecode, RefusesEveryFault) {
    const std::uint8_t mask = 0x5A, start = 0xA7;
    const auto encode = [&](const std::string& record) { return EncodeResult(record, mask, start); };
    const std::string good = encode(ResultRecord(812, "Ann"));
    // The chain over a message whose first sum is off by one: only the sum check can notice.
    std::string wrongSum;
    {
        const std::string record = ResultRecord(812, "Ann");
        std::uint8_t s1 = 0, s2 = 0;
        // The eight-bit sums wrap by themselves, which is the same as taking them modulo 256.
        for (const char ch : record)
            s1 += static_cast<std::uint8_t>(ch), s2 += static_cast<std::uint8_t>(ch ^ mask);
        // The addition is done in int and cut back to one byte, so a first sum of 255 would become
        // 0.
        std::string message{static_cast<char>(s1 + 1), static_cast<char>(s2)};
        message += record;
        // From here the chain is built as the encoder builds it, over the altered sum. The digits
        // and group ranges are therefore valid, and the record itself decodes intact.
        std::uint8_t previous = start;
        for (const char ch : message) {
            char group[8];
            std::snprintf(group, sizeof group, "%03d", previous ^ static_cast<std::uint8_t>(ch));
            wrongSum += group;
            previous = static_cast<std::uint8_t>(ch);
        }
    }
    struct Case {
        const char* what;
        std::string digits;
        ResultError error;
    };
    // Each case is meant to pass the checks before its own. The letter and sign cases replace
    // three digits with three characters, so the count stays a multiple of three. The field and
    // total cases go through the encoder, so their sums agree and only the record's content can be
    // refused.
    const Case cases[] = {
        {"empty", "", ResultError::DigitCount},
        {"one sum only", "123", ResultError::DigitCount},
        {"not a multiple of three", good.substr(0, good.size() - 1), ResultError::DigitCount},
        {"a letter", "12a" + good.substr(3), ResultError::NotDigits},
        {"a sign", "-12" + good.substr(3), ResultError::NotDigits},
        {"a space", good.substr(0, 3) + " " + good.substr(4), ResultError::NotDigits},
        {"group 256", WithGroup(good, 4, 256), ResultError::GroupRange},
        {"group 999", WithGroup(good, 0, 999), ResultError::GroupRange},
        {"wrong sums", wrongSum, ResultError::Sums},
        {"a group changed", WithGroup(good, 5, (std::stoi(good.substr(15, 3)) + 1) % 256), ResultError::Sums},
        {"two sums, no record", encode(""), ResultError::FieldCount},
        {"four fields", encode("812\t0\tAnn\tgtw"), ResultError::FieldCount},
        {"six fields", encode("812\t0\tA\tnn\tgtw\texe"), ResultError::FieldCount},
        {"field 2 not 0", encode("812\t1\tAnn\tgtw\texe"), ResultError::FixedField},
        {"another game", encode("812\t0\tAnn\tgtx\texe"), ResultError::FixedField},
        {"another program kind", encode("812\t0\tAnn\tgtw\texe "), ResultError::FixedField},
        {"total above 10000", encode("10001\t0\tAnn\tgtw\texe"), ResultError::Total},
        {"negative total", encode(ResultRecord(-1, "Ann")), ResultError::Total},
        {"padded total", encode("0812\t0\tAnn\tgtw\texe"), ResultError::Total},
        {"empty total", encode("\t0\tAnn\tgtw\texe"), ResultError::Total},
        {"huge total", encode("99999999999999999999\t0\tAnn\tgtw\texe"), ResultError::Total},
        {"total with a fraction", encode("81.5\t0\tAnn\tgtw\texe"), ResultError::Total},
    };
    // The digit faults are made from this string, so they prove something only if it is accepted
    // unchanged.
    ASSERT_EQ(DecodeResult(good, mask, start).error, ResultError::None);
    for (const Case& c : cases) {
        const auto decoded = DecodeResult(c.digits, mask, start);
        EXPECT_EQ(decoded.error, c.error) << c.what;
        // Every refusal reached here must also have a text to show.
        EXPECT_STRNE(gw::resultcode::DescribeResultError(decoded.error), "") << c.what;
    }
    // Another program's mask or start value is not taken for this game's.
    EXPECT_NE(DecodeResult(good, mask ^ 1, start).error, ResultError::None);
    // A wrong start value runs through the whole chain: with its lowest bit flipped, every decoded
    // byte has its lowest bit flipped too, sums included.
    EXPECT_NE(DecodeResult(good, mask, start ^ 1).error, ResultError::None);
}

TEST(ResultDecode, AllTimesUnsetGivesTenThousand) {
    // With all ten best times at 1000 the record starts with "10000"; the first group is s1 against
    // the start value, the second s2 against s1.
    const std::string record = ResultRecord(10000, "Bo");
    const std::string digits = EncodeResult(record, 0x5A, 0xA7);
    ASSERT_EQ(digits.size(), 3 * (record.size() + 2));
    // DecodeRecord gives back the record as text with its tabs, before the total and name are
    // taken from it, so the start can be compared directly.
    std::string recordBack;
    ResultError error;
    ASSERT_TRUE(gw::resultcode::DecodeRecord(digits, 0x5A, 0xA7, recordBack, error));
    EXPECT_EQ(recordBack.substr(0, 6), "10000\t");
    // The sums run on in plain int and are reduced only in the comparison, which gives the same
    // remainder as reducing at each step. They cover the record alone, not the two sum bytes.
    int s1 = 0, s2 = 0;
    for (const char ch : record)
        s1 += static_cast<unsigned char>(ch), s2 += static_cast<unsigned char>(ch) ^ 0x5A;
    // Both groups are checked against sums worked out here, so an error shared by the encoder and
    // decoder would still show.
    EXPECT_EQ(std::stoi(digits.substr(0, 3)), (s1 % 256) ^ 0xA7);
    EXPECT_EQ(std::stoi(digits.substr(3, 3)), (s1 % 256) ^ (s2 % 256));
}

}  // namespace
