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
    bool Full = false;     // the row limit was reached
};

// Appends the rows of every variable with a fixed address that the debug info describes:
// globals, file-scope statics, and statics inside functions ("tick::calls") and namespaces.
DwarfListing AppendDwarfVariables(Dwarf* dwarf, const ElfReadLimits& limits,
                                  std::vector<Variable>& rows);

}  // namespace tracelet
