#pragma once

#include "DwarfTypes.h"
#include "ElfVariables.h"

#include <elfutils/libdw.h>

#include <string>
#include <vector>

namespace tracelet {

// Turns one variable into rows: the variable itself, then every member ("state.pid.kp") and
// element ("adc[3]", "matrix[1][2]") depth first. Each array dimension lists at most
// limits.ArrayElements elements and one "[...]" row for the rest. The variable's own row is
// always appended; its members and elements stop after limits.RowsPerVariable rows, and once
// the listing holds limits.Rows rows no variable is expanded any more.
class TypeExpansion {
  public:
    TypeExpansion(const ElfReadLimits& limits, bool bigEndian, std::vector<Variable>& rows)
        : limits_(limits), bigEndian_(bigEndian), rows_(rows) {}

    // `type` may be null (a variable without a type). False when the variable's members and
    // elements were not all listed.
    bool Append(const std::string& name, std::uint64_t address, Dwarf_Die* type,
                const std::string& source);

  private:
    void Expand(std::uint64_t address, Dwarf_Die* type, int depth);
    void ExpandFacts(std::uint64_t address, const TypeFacts& facts, int depth);
    void Members(std::uint64_t address, Dwarf_Die layout, int depth);
    void BitField(std::uint64_t address, Dwarf_Die* member, Dwarf_Die* type, Dwarf_Word bits);
    void Elements(std::uint64_t address, const TypeFacts& array, std::size_t dimension, int depth);
    bool Emit(std::uint64_t address, std::uint64_t size, std::string typeName, ValueKind kind,
              std::uint64_t moreCount = 0);

    const ElfReadLimits& limits_;
    const bool bigEndian_;
    std::vector<Variable>& rows_;
    DwarfTypes types_;
    std::string name_;  // of the row being made; members and elements add to it and take it back
    const std::string* source_ = nullptr;
    std::size_t rowsLeft_ = 0;  // for the members and elements of the variable being expanded
    bool cut_ = false;
    bool const_ = false;  // the row being made lies in something declared const
    // Structs being expanded, outermost first: a struct met again inside itself (only a damaged
    // or crafted file can say so) is listed, not expanded again.
    std::vector<Dwarf_Off> open_;
};

}  // namespace tracelet
