#pragma once

#include "Variable.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tracelet {

// Bounds that keep a hostile or enormous file from taking all memory or time.
struct ElfReadLimits {
    std::uint64_t MaxFileBytes = std::uint64_t{1} << 30;
    // Elements listed per array dimension; the rest is one "... N more" row.
    std::size_t ArrayElements = 1000;
    // Rows in all; past it the listing stops with a warning.
    std::size_t Rows = 4'000'000;
};

struct ElfVariables {
    std::vector<Variable> Variables;
    std::string Error;    // not empty: the file was not read and Variables is empty
    std::string Warning;  // not empty: read, but part of it was left out (said why)
};

// Every variable with a fixed address in an ELF file (32- or 64-bit, either byte order):
// globals and statics from the debug info, members and elements expanded, plus the data objects
// of the symbol table that the debug info does not describe (type "unknown").
ElfVariables ReadElfVariables(const std::filesystem::path& path, const ElfReadLimits& limits = {});

}  // namespace tracelet
