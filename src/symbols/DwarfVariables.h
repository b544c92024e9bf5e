#pragma once

#include "ElfVariables.h"

#include <elfutils/libdw.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tracelet {

struct DwarfListing {
    std::unordered_set<std::uint64_t> Addresses;  // of the variables found (not their members)
    bool Damaged = false;  // a unit could not be read; what came before it is kept
    // Variables whose members and elements are not all listed (the row limits): how many, and
    // the names of the first few, which is what a message shows.
    static constexpr std::size_t kCutNamesKept = 3;
    std::size_t CutCount = 0;
    std::vector<std::string> CutNames;
    bool Full = false;  // the variable limit was reached: later variables are missing
};

// Appends the rows of every variable with a fixed address that the debug info describes:
// globals, file-scope statics, statics inside functions ("tick::calls"), and C++ variables
// under their namespaces and classes ("motor::speed", "Ctl::gain", "Buf<4>::data").
DwarfListing AppendDwarfVariables(Dwarf* dwarf, const ElfReadLimits& limits, bool bigEndian,
                                  std::vector<Variable>& rows);

}  // namespace tracelet
