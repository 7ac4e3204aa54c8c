// The one rule that turns a data file name as the program writes it ("CLP\\def_btn.clp") into a path;
// every backend's DataFile applies it to its own data folder.
#pragma once

#include <string>
#include <string_view>

namespace gw::platform {

// A name that holds a double backslash or a colon, or starts with '/' or with the system's separator,
// is a path already and stands as it is. Any other name lies inside `folder` (which ends in a
// separator), with every backslash and slash turned into the system's `separator`.
inline std::string DataFilePath(std::string_view folder, std::string_view name, char separator) {
    const bool standsAsItIs = name.find("\\\\") != std::string_view::npos ||
                              name.find(':') != std::string_view::npos ||
                              (!name.empty() && (name.front() == '/' || name.front() == separator));
    if (standsAsItIs) return std::string(name);
    std::string path(name);
    for (char& c : path)
        if (c == '\\' || c == '/') c = separator;
    return std::string(folder) + path;
}

}  // namespace gw::platform
