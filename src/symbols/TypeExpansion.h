#pragma once

#include "DwarfTypes.h"
#include "ElfVariables.h"

#include <elfutils/libdw.h>

#include <string>
#include <vector>

namespace tracelet {

// Turns one variable into rows: the variable itself, then every member ("state.pid.kp") and
// element ("adc[3]", "matrix[1][2]") depth first. Each array dimension lists at most
// limits.ArrayElements elements and one "[...]" row for the rest; past limits.Rows rows in all
// nothing more is appended.
class TypeExpansion {
  public:
    TypeExpansion(const ElfReadLimits& limits, std::vector<Variable>& rows)
        : limits_(limits), rows_(rows) {}

    // `type` may be null (a variable without a type).
    void Append(const std::string& name, std::uint64_t address, Dwarf_Die* type,
                const std::string& source);
    bool Full() const { return full_; }

  private:
    void Expand(std::uint64_t address, Dwarf_Die* type, int depth);
    void Members(std::uint64_t address, Dwarf_Die layout, int depth);
    void Elements(std::uint64_t address, const TypeFacts& array, std::size_t dimension, int depth);
    bool Emit(std::uint64_t address, std::uint64_t size, std::string typeName, ValueKind kind,
              std::uint64_t moreCount = 0);

    const ElfReadLimits& limits_;
    std::vector<Variable>& rows_;
    DwarfTypes types_;
    std::string name_;  // of the row being made; members and elements add to it and take it back
    const std::string* source_ = nullptr;
    bool full_ = false;
};

}  // namespace tracelet
