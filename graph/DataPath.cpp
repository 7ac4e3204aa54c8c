// Data file name resolution shared by every loader of graph/.
#include "graph/DataPath.h"

#include <cstring>

#include "platform/Platform.h"

namespace gw::graph {

std::string ResolveDataPath(const char* name) {
    if (name == nullptr || std::strlen(name) < 2) return {};
    const std::string_view view(name);
    if (view.find("\\\\") != std::string_view::npos || view.find(':') != std::string_view::npos)
        return std::string(view);
    return gw::platform::DataFile(view.front() == '\\' ? view.substr(1) : view);
}

}  // namespace gw::graph
