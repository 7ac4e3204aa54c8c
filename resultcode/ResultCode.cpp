// The published result encoding: checksums, a chained XOR and three decimal digits per byte.
#include "resultcode/ResultCode.h"

#include <cstdlib>

#include "rules/Daily.h"
#include "gw/Settings.h"

namespace gw::resultcode {

// Prepares what is exchanged with a results server. A record is a tab-separated line, EncodeResult
// turns a record into digits, and ResultAddress appends digits to the server's address; RunsBody
// packs named byte strings into one multipart form, and UploadId picks the number out of a reply.
// No state is kept between calls, and the base address is looked up afresh each time.
std::string ResultRecord(int totalTime, std::string_view name) {
    std::string record = std::to_string(totalTime);
    record += "\t0\t";
    record += name;
    record += "\tgtw\texe";
    return record;
}

// Both sums wrap modulo 256 and go ahead of the record, so n bytes give 3 * (n + 2) digits. Each
// byte is XORed with the plain byte before it, the first with `start`. For "A" (65) with mask 1
// and start 0, the sums are 65 and 64, and the output is 065 001 001.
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
        const unsigned value = static_cast<unsigned>(previous ^ b);
        digits += static_cast<char>('0' + value / 100);
        digits += static_cast<char>('0' + value / 10 % 10);
        digits += static_cast<char>('0' + value % 10);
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

// An empty variable counts as unset.
std::string ResultsUrl() {
    // A results server of one's own (a test's, a club's) without building the game again.
    if (const char* own = std::getenv("GATEWARDEN_RESULTS_URL"); own && *own) return own;
    return gw::settings::kResultsUrl;
}

std::string ResultAddress(std::string_view digits) {
    std::string address = ResultsUrl();
    address += kResultScript;
    address += digits;
    return address;
}

std::string RunsAddress(std::string_view name) {
    std::string address = ResultsUrl();
    address += "/api/runs?name=";
    address += gw::rules::PercentEncoded(name);
    return address;
}

std::string RunsBody(const std::vector<std::pair<std::string, std::string>>& runs, std::string& boundary) {
    boundary = "gatewarden-runs-7f3a9c";
    // The boundary must not occur inside the contents, or a part would end early. Each clash
    // appends a letter and all contents are searched again; this ends at the latest when the
    // boundary is longer than every content. The caller receives the final value through
    // `boundary`.
    for (int tries = 0;; ++tries) {
        bool clash = false;
        for (const auto& [name, bytes] : runs) clash = clash || bytes.find(boundary) != std::string::npos;
        if (!clash) break;
        boundary += static_cast<char>('a' + tries % 26);
    }
    std::string body;
    for (const auto& [name, bytes] : runs) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
                name + ".gwrun\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        body += bytes;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

// Digits must follow the colon directly: "id":42 gives 42, while a space or quote there gives 0,
// the same as no id.
std::int64_t UploadId(std::string_view answer) {
    const std::size_t at = answer.find("\"id\":");
    if (at == std::string_view::npos) return 0;
    std::int64_t id = 0;
    for (std::size_t i = at + 5; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) {
        // Checked before multiplying, so the result cannot exceed 1,000,000,000,000,009 and never
        // overflows.
        if (id > 100'000'000'000'000LL) return 0;
        id = id * 10 + (answer[i] - '0');
    }
    return id;
}

}  // namespace gw::resultcode
