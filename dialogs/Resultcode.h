// The published result: the tab-separated record of a total and a name, its digit encoding and its address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gw::dialogs {

// The path and query key of the results script on the results server.
inline constexpr const char kResultScript[] = "/cgi-bin/gameres.pl?e=";

// The longest name the result window takes: its published address (3 digits a byte of the record, the
// script path, and room for the server's own address) stays within the 64 KiB request line the results
// server reads.
inline constexpr int kMaxPublishedName = 20000;

// The total in decimal, "0", the name exactly as typed, "gtw" and "exe", separated by single tabs.
std::string ResultRecord(int totalTime, std::string_view name);

// Three decimal digits ("000" to "255") for each byte of the message s1, s2, record, where s1 is the
// sum of the record bytes and s2 the sum of the bytes XOR `mask` (both modulo 256). Each byte is
// written XOR the byte before it, `start` standing in before the first, so the receiving script can
// undo the chain and check both sums.
std::string EncodeResult(std::string_view record, std::uint8_t mask, std::uint8_t start);

// The same with the program's own mask and start value (build settings).
std::string EncodeResult(std::string_view record);

// The results server's address, the script path and the encoded digits.
std::string ResultAddress(std::string_view digits);

}  // namespace gw::dialogs
