// The published result: the tab-separated record of a total and a name, its digit encoding and its address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw::resultcode {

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

// The results server the addresses lead to: $GATEWARDEN_RESULTS_URL when set, else the build's setting.
std::string ResultsUrl();

// The results server's address, the script path and the encoded digits.
std::string ResultAddress(std::string_view digits);

// Where Publish sends the kept runs first: the results server's /api/runs, with the name's bytes
// percent-encoded as the name the runs are kept under.
std::string RunsAddress(std::string_view name);

// One multipart/form-data body of run files, each a part named as its file without ".gwrun"
// ("level-03"); `boundary` is set to one that occurs in none of them.
std::string RunsBody(const std::vector<std::pair<std::string, std::string>>& runs, std::string& boundary);

// The upload's number in the results server's answer ("{"id":N,...}"), or 0 when there is none.
std::int64_t UploadId(std::string_view answer);

}  // namespace gw::resultcode
