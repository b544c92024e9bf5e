#pragma once

#include <string>

namespace tracelet::testing {

// Where the build puts the program's executables (tracelet-target, tracelet-cli, ...).
inline std::string ToolPath(const std::string& name) {
    return TRACELET_BIN_DIR "/" + name;
}

}  // namespace tracelet::testing
