// A strict multipart/form-data reader: delimiters on lines of their own, every part with its header,
// nothing but the closing delimiter (and what follows it) after the last part.
#include "Multipart.h"

#include <algorithm>
#include <cctype>

namespace gw::server {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char may hold for bytes above 127.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips spaces and tabs only, so a line break is never trimmed away. The result views the
// caller's text and lives no longer than it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The value of `key` among "; key=value" or "; key=\"value\"" parameters.
std::string Parameter(std::string_view header, std::string_view key) {
    // `key` must be given in lower case, since only the header's side is lowered before the
    // comparison.
    std::size_t at = 0;
    while ((at = header.find(';', at)) != std::string_view::npos) {
        ++at;
        // `rest` runs to the end of the header, not to the next semicolon. In "; a; name=x" the
        // first try therefore compares "a; name", fails, and the search goes on from the second
        // semicolon.
        std::string_view rest = Trim(header.substr(at));
        const std::size_t eq = rest.find('=');
        if (eq == std::string_view::npos) continue;
        if (Lower(Trim(rest.substr(0, eq))) != key) continue;
        rest = Trim(rest.substr(eq + 1));
        if (!rest.empty() && rest.front() == '"') {
            const std::size_t close = rest.find('"', 1);
            // The opening quote is at 0, so the value is close - 1 characters long: for "run" in
            // quotes, close is 4 and three characters are taken. Without a closing quote the rest
            // of the header is the value.
            return std::string(rest.substr(1, close == std::string_view::npos ? rest.size() : close - 1));
        }
        return std::string(Trim(rest.substr(0, std::min(rest.find(';'), rest.size()))));
    }
    return {};
}

}  // namespace

std::string MultipartBoundary(std::string_view contentType) {
    const std::string type =
        Lower(Trim(contentType.substr(0, std::min(contentType.find(';'), contentType.size()))));
    if (type != "multipart/form-data") return {};
    // Only parameter names are lowered, so the boundary keeps its case and can be matched byte for
    // byte in the body.
    std::string boundary = Parameter(contentType, "boundary");
    // The multipart standard allows a boundary 70 characters at most. The empty result makes
    // ParseMultipart refuse the body.
    if (boundary.size() > 70) return {};
    return boundary;
}

bool ParseMultipart(std::string_view body, std::string_view boundary, std::size_t maxParts,
                    std::vector<FormPart>& parts, std::string& why) {
    parts.clear();
    if (boundary.empty()) {
        why = "the multipart body has no boundary";
        return false;
    }
    const std::string delimiter = "--" + std::string(boundary);
    std::size_t at = 0;
    if (body.substr(0, delimiter.size()) != delimiter) {
        // A preamble before the first delimiter is allowed; it ends with a line break.
        const std::size_t first = body.find("\r\n" + delimiter);
        if (first == std::string_view::npos) {
            why = "the multipart body does not start with its boundary";
            return false;
        }
        // Skips the line break, so that `at` stands on the delimiter's dashes, as every turn of
        // the loop expects.
        at = first + 2;
    }
    // Inside the body a delimiter counts only right after a line break, so the same text in the
    // middle of a line stays content.
    const std::string next = "\r\n" + delimiter;
    for (;;) {
        at += delimiter.size();
        if (body.substr(at, 2) == "--") return true;  // the closing delimiter
        // Spaces may follow a delimiter before its line break.
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
        if (body.substr(at, 2) != "\r\n") {
            why = "a multipart boundary is not on a line of its own";
            return false;
        }
        at += 2;
        // Tested after the closing delimiter, so exactly `maxParts` parts pass and only the
        // opening of one more is refused.
        if (parts.size() == maxParts) {
            why = "more than " + std::to_string(maxParts) + " runs in one upload";
            return false;
        }
        // Searched without regard to where the part ends: a blank line found beyond `end` belongs
        // to a later part, hence the comparison below.
        const std::size_t headerEnd = body.find("\r\n\r\n", at);
        const std::size_t end = body.find(next, at);
        if (end == std::string_view::npos) {
            why = "the multipart body is cut short";
            return false;
        }
        FormPart part;
        std::size_t contentStart = 0;
        if (body.substr(at, 2) == "\r\n") {
            contentStart = at + 2;  // a part without header lines
        } else if (headerEnd == std::string_view::npos || headerEnd > end) {
            why = "a multipart part has no header";
            return false;
        } else {
            std::string_view headers = body.substr(at, headerEnd - at);
            while (!headers.empty()) {
                const std::size_t lineEnd = std::min(headers.find("\r\n"), headers.size());
                const std::string_view line = headers.substr(0, lineEnd);
                // The last header line has no line break after it, so the step is held to what is
                // left.
                headers.remove_prefix(std::min(lineEnd + 2, headers.size()));
                const std::size_t colon = line.find(':');
                if (colon == std::string_view::npos) continue;
                if (Lower(Trim(line.substr(0, colon))) == "content-disposition") {
                    const std::string_view value = line.substr(colon + 1);
                    part.name = Parameter(value, "name");
                    part.filename = Parameter(value, "filename");
                }
            }
            contentStart = headerEnd + 4;
        }
        part.content.assign(body.substr(contentStart, end - contentStart));
        parts.push_back(std::move(part));
        // Back onto the dashes of the delimiter that ended this part, ready for the next turn.
        at = end + 2;
    }
}

}  // namespace gw::server
