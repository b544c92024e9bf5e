#pragma once

#include "Variable.h"

#include <elfutils/libdw.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tracelet {

// What the listing needs of one DWARF type, worked out once per type (a large array of structs
// asks the same question thousands of times).
struct TypeFacts {
    std::string Name;  // "int16_t", "struct motor", "uint16_t[4]", "const q15_t", "char*"
    std::uint64_t Size = 0;
    ValueKind Kind = ValueKind::Other;
    bool Const = false;  // const-qualified, perhaps through typedefs
    // The type below typedefs and qualifiers, where members or elements come from.
    bool HasLayout = false;
    Dwarf_Die Layout{};
    int LayoutTag = 0;                      // DW_TAG_structure_type, DW_TAG_array_type, ...
    std::vector<std::uint64_t> Dimensions;  // of an array, outermost first; 0 when unknown
};

class DwarfTypes {
  public:
    // Facts of the type DIE `type`; a null `type` is "void". References stay valid as long as
    // this object.
    const TypeFacts& Facts(Dwarf_Die* type);

  private:
    std::string NameOf(Dwarf_Die* type, int depth);
    std::unordered_map<Dwarf_Off, TypeFacts> facts_;
    TypeFacts void_;
};

// The DIE that `die`'s attribute `name` refers to (following DW_AT_specification and
// DW_AT_abstract_origin); false when there is none.
bool ReferencedDie(Dwarf_Die* die, unsigned int name, Dwarf_Die* result);

// "[count]" as array types show a dimension; "[]" when its length is not known.
std::string DimensionText(std::uint64_t count);

}  // namespace tracelet
