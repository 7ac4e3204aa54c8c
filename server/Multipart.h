// Reads a multipart/form-data body (several run files in one upload) into its parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gw::server {

struct FormPart {
    std::string name;      // the Content-Disposition's name
    std::string filename;  // and its filename, when given
    std::string content;
};

// The boundary of a "multipart/form-data; boundary=..." content type, or empty when it has none.
std::string MultipartBoundary(std::string_view contentType);

// Splits `body` at `boundary`; false (with `why` in a few words) for a body that is not well formed
// or holds more than `maxParts` parts.
bool ParseMultipart(std::string_view body, std::string_view boundary, std::size_t maxParts,
                    std::vector<FormPart>& parts, std::string& why);

}  // namespace gw::server
