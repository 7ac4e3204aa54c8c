// The browser build's files under /play/: regular files inside one folder and nothing else.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace gw::server {

struct StaticFile {
    std::string content;
    std::string type;
    std::string encoding;      // "br", "gzip" or empty: how `content` is packed (Content-Encoding)
    std::string cacheControl;  // the Cache-Control value
};

// The folder is looked for on every request, so a build made after the server started is served.
class StaticFiles {
public:
    explicit StaticFiles(std::string root);

    // True when the folder holds an index.html to play.
    bool Available() const;

    enum Outcome { Found, Missing, Refused };
    // The file at `relative` (the decoded address after /play/; empty or ending in "/" means its
    // index.html). Refused: a segment that is empty, "." or "..", a backslash or NUL, or a path that
    // leads out of the folder through a symbolic link. When `acceptEncoding` (the request's
    // Accept-Encoding) allows it and the file has a NAME.br or NAME.gz beside it, that is the content.
    // Names that carry their content's hash (NAME.HASH.EXT, ten lowercase hex digits) may be cached
    // for a year; everything else must be asked for again.
    Outcome Find(std::string_view relative, std::string_view acceptEncoding, StaticFile& file) const;

private:
    std::filesystem::path Root() const;  // canonical, empty when the folder does not exist

    std::string root_;
};

// Whether an Accept-Encoding value allows `coding` ("br", "gzip"): named with a q above 0, or "*"
// allowing every coding not named.
bool AcceptsEncoding(std::string_view acceptEncoding, std::string_view coding);

}  // namespace gw::server
