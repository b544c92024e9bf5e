#pragma once

#include "Variable.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tracelet {

// Indices of the rows named exactly `name` (case matters, as in C); "[...]" rows never match.
// Two file-scope statics of the same name give two.
std::vector<std::size_t> FindVariables(const std::vector<Variable>& variables,
                                       std::string_view name);

// Up to `count` distinct names nearest to `name`, best first: names that contain it (ignoring
// case), then by edit distance to the whole name or to its last part ("speed" for
// "motor.speed"), then shorter names first.
std::vector<std::string> ClosestNames(const std::vector<Variable>& variables, std::string_view name,
                                      std::size_t count);

}  // namespace tracelet
