// The result record, its digit encoding (checked by undoing the chain) and the results address.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resultcode/ResultCode.h"
#include "gw/Settings.h"

namespace {

using gw::resultcode::EncodeResult;
using gw::resultcode::ResultRecord;

// The digit groups as numbers; fails the test on anything but groups of three digits.
std::vector<int> Groups(const std::string& digits) {
    // The checks here are EXPECT because ASSERT returns without a value, which a function
    // returning a vector can't do. The walk therefore goes on after a failure, and the loop bound
    // leaves out one or two trailing digits.
    EXPECT_EQ(digits.size() % 3, 0u);
    std::vector<int> groups;
    for (std::size_t i = 0; i + 3 <= digits.size(); i += 3) {
        const std::string group = digits.substr(i, 3);
        // This comes before std::stoi, which would also take a sign or a leading space, so "-12"
        // can't pass as a number.
        EXPECT_EQ(group.find_first_not_of("0123456789"), std::string::npos) << group;
        groups.push_back(std::stoi(group));
    }
    return groups;
}

TEST(ResultRecord, FieldsAreTabSeparatedWithoutOuterTabs) {
    struct Case {
        int total;
        std::string name;
        std::string record;
    };
    // The empty name leaves two tabs side by side, so the record still has five fields.
    const Case cases[] = {
        {10000, "Ann", "10000\t0\tAnn\tgtw\texe"},
        {8075, "", "8075\t0\t\tgtw\texe"},
        {0, "a b&c=d", "0\t0\ta b&c=d\tgtw\texe"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResultRecord(c.total, c.name), c.record) << c.name;
}

TEST(ResultEncoding, HandWorkedExample) {
    // "A" = 65 with mask 0x5A, start 0xA7: s1 = 65, s2 = 65 ^ 0x5A = 27; groups 0xA7 ^ 65 = 230,
    // 65 ^ 27 = 90, 27 ^ 65 = 90.
    EXPECT_EQ(EncodeResult("A", 0x5A, 0xA7), "230090090");
    // An empty message still carries both sums (0 and 0).
    EXPECT_EQ(EncodeResult("", 0x5A, 0x00), "000000");
}

TEST(ResultEncoding, UndoingTheChainGivesSumsAndRecord) {
    std::string high;
    for (int b = 128; b < 256; ++b) high += static_cast<char>(b);
    const std::string records[] = {
        ResultRecord(10000, ""),
        ResultRecord(8075, "Zoë \xff\x80"),
        ResultRecord(1234, high),
        ResultRecord(42, std::string(600, 'x')),
    };
    // A zero mask makes both sums equal, and a zero start value leaves the first sum bare in group
    // 0.
    const std::uint8_t keys[][2] = {
        {0x5A, 0xA7}, {0x00, 0x00}, {0xFF, 0xFF}, {gw::settings::kResultMask, gw::settings::kResultStart}};
    for (const std::string& record : records) {
        for (const auto& key : keys) {
            SCOPED_TRACE(record.substr(0, 20));
            const std::uint8_t mask = key[0], start = key[1];
            const std::string digits = EncodeResult(record, mask, start);
            // An assertion, because message[0] and message[1] are read below. The 600-letter name
            // gives a record of 613 bytes and so 3 * 615 = 1845 digits.
            ASSERT_EQ(digits.size(), 3 * (record.size() + 2));
            const std::vector<int> groups = Groups(digits);

            // Group k is message byte k - 1 XOR message byte k, the start value before byte 0.
            std::vector<int> message;
            int previous = start;
            for (int g : groups) {
                ASSERT_GE(g, 0);
                ASSERT_LE(g, 255);
                // XOR undoes itself: for "A" in the example above, 167 ^ 230 = 65, 65 ^ 90 = 27
                // and 27 ^ 90 = 65, which are s1, s2 and the letter.
                previous ^= g;
                message.push_back(previous);
            }
            int s1 = 0, s2 = 0;
            for (const char ch : record) {
                // Where char is signed, byte 0x80 would count as -128 and the remainder could turn
                // negative.
                const auto b = static_cast<std::uint8_t>(ch);
                s1 = (s1 + b) % 256;
                s2 = (s2 + (b ^ mask)) % 256;
            }
            EXPECT_EQ(message[0], s1);
            EXPECT_EQ(message[1], s2);
            std::string decoded;
            for (std::size_t i = 2; i < message.size(); ++i) decoded += static_cast<char>(message[i]);
            EXPECT_EQ(decoded, record);
        }
    }
}

TEST(ResultEncoding, OneChangedByteTouchesOnlyTheSumsAndItsOwnTwoGroups) {
    const std::string record = ResultRecord(5000, "Gatekeeper");
    std::string changed = record;
    // In "5000\t0\tGatekeeper" index 9 is the "t", which becomes "u". It is message byte 11 after
    // the two sums, so groups 11 and 12 contain it.
    const std::size_t at = 9;  // a letter of the name
    changed[at] = static_cast<char>(changed[at] + 1);
    const std::vector<int> a = Groups(EncodeResult(record, 0x5A, 0xA7));
    const std::vector<int> b = Groups(EncodeResult(changed, 0x5A, 0xA7));
    ASSERT_EQ(a.size(), b.size());
    const std::size_t own = at + 2;  // the byte's position in the message
    for (std::size_t k = 0; k < a.size(); ++k) {
        // Groups 0 to 2 contain the sums. They may differ rather than must, since equal changes in
        // s1 and s2 can cancel out in group 1.
        const bool mayDiffer = k <= 2 || k == own || k == own + 1;
        if (!mayDiffer) {
            EXPECT_EQ(a[k], b[k]) << "group " << k;
        }
    }
    EXPECT_NE(a[own], b[own]);
    EXPECT_NE(a[own + 1], b[own + 1]);
}

TEST(ResultAddress, IsTheServerScriptAndDigits) {
    // Without a mask and start value the encoder uses its defaults. Digits need no escaping in a
    // query, so they are appended as they are.
    const std::string digits = EncodeResult(ResultRecord(10000, "Ann"));
    EXPECT_EQ(gw::resultcode::ResultAddress(digits),
              std::string(gw::settings::kResultsUrl) + "/cgi-bin/gameres.pl?e=" + digits);
}

}  // namespace
