#pragma once

#include "Variable.h"

#include <libelf.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace tracelet {

enum class SymbolTableOutcome { Read, Missing, Damaged };

// Appends the defined data objects of the symbol table (STT_OBJECT, and untyped local labels in
// data and bss sections) whose address is not in
// `described`, as type "unknown" with the symbol's size.
SymbolTableOutcome AppendSymbolTableObjects(Elf* elf,
                                            const std::unordered_set<std::uint64_t>& described,
                                            std::vector<Variable>& variables);

}  // namespace tracelet
