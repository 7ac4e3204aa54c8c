// The browser build's files under /play/: regular files inside one folder and nothing else.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace gw::results {

struct StaticFile {
    std::string content;
    std::string type;
    std::string encoding;      // "br", "gzip" or empty: how content is compressed
    std::string cacheControl;  // the Cache-Control value to send, may be empty
};

class StaticFiles {
public:
    explicit StaticFiles(const std::string& root);

    // True when the folder holds an index.html to play.
    bool Available() const;

    enum Outcome { Found, Missing, Refused };
    // The file at `relative` (the decoded address after /play/; empty or ending in "/" means its
    // index.html). Refused: a segment that is empty, "." or "..", a backslash or NUL, or a path that
    // leads out of the folder through a symbolic link.
    Outcome Find(std::string_view relative, std::string_view acceptEncoding, StaticFile& file) const;

private:
    std::filesystem::path root_;  // canonical, empty when the folder does not exist
};

}  // namespace gw::results
