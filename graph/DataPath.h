// Turns the program's own names of data files ("CLP\\btclose.clp") into paths that can be opened.
#pragma once

#include <string>

namespace gw::graph {

// The path that a clip or bitmap name opens: empty (which fails to open) for a missing name or one
// shorter than two characters; a name holding a double backslash or a colon as it stands; any other
// name, less one leading backslash, inside the data folder beside the program with the system's
// separators.
std::string ResolveDataPath(const char* name);

}  // namespace gw::graph
