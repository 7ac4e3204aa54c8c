// Reads a published result back: undoes the digit encoding, checks both sums and the record's fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gw::resultcode {

// Why a published result was refused; None when it was read.
enum class ResultError {
    None,
    NotDigits,   // a character other than 0-9
    DigitCount,  // not three digits per byte, or fewer than the two sums need
    GroupRange,  // a group of three digits above 255
    Sums,        // s1 or s2 does not match the record
    FieldCount,  // not exactly five tab-separated fields
    FixedField,  // field 2 is not "0", or the game code or program kind is wrong
    Total,       // the total is not a whole number from 0 to 10000 as the encoder writes it
};

// A short English sentence naming the fault, for the refusal page.
const char* DescribeResultError(ResultError error);

struct DecodedResult {
    ResultError error = ResultError::None;
    int totalTime = 0;
    std::string name;  // the name's bytes exactly as the game sent them (Windows-1252)
};

// Undoes the chained XOR of EncodeResult with `mask` and `start`, checks s1 and s2, and returns the
// record bytes; on a fault returns false and sets `error`.
bool DecodeRecord(std::string_view digits, std::uint8_t mask, std::uint8_t start, std::string& record,
                  ResultError& error);

// Decodes and checks a whole published result: the digits, both sums, five fields, total 0-10000,
// field 2 "0", game code "gtw" and program kind "exe".
DecodedResult DecodeResult(std::string_view digits, std::uint8_t mask, std::uint8_t start);

// The same with the program's own mask and start value (build settings).
DecodedResult DecodeResult(std::string_view digits);

}  // namespace gw::resultcode
