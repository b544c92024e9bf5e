#pragma once

#include "Variable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tracelet {

// Case-insensitive substring search over the names of a listing, fast enough to run on every
// keystroke: the lower-case names are laid out once, end to end, and searched in one sweep.
class VariableFilter {
  public:
    explicit VariableFilter(const std::vector<Variable>& variables);

    // Indices of the variables whose name contains `text` (ASCII letters of either case), in
    // listing order; every index for an empty text.
    std::vector<std::uint32_t> Matching(std::string_view text) const;

  private:
    std::string names_;                // each lower-case name followed by a '\0'
    std::vector<std::size_t> starts_;  // where each name begins in names_
};

// ASCII lower case; other bytes (UTF-8 included) stay as they are.
std::string LowerCase(std::string_view text);

}  // namespace tracelet
