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
    // Rows of members and elements of one variable; past it the rest of that variable is left
    // out with a warning.
    std::size_t RowsPerVariable = 100'000;
    // Rows in all; past it variables are listed without their members and elements, with a
    // warning, so that every variable itself is still listed.
    std::size_t Rows = 4'000'000;
    // Variables themselves (no real firmware comes near): past it the listing stops.
    std::size_t Variables = 4'000'000;
};

struct ElfVariables {
    std::vector<Variable> Variables;
    std::string Error;       // not empty: the file was not read and Variables is empty
    std::string Warning;     // not empty: read, but part of it was left out (said why)
    bool BigEndian = false;  // the target's byte order
};

// Every variable with a fixed address in an ELF file (32- or 64-bit, either byte order):
// globals and statics from the debug info, members and elements expanded, plus the data objects
// of the symbol table that the debug info does not describe (type "unknown").
ElfVariables ReadElfVariables(const std::filesystem::path& path, const ElfReadLimits& limits = {});

}  // namespace tracelet
