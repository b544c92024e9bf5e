/*
 * Derives, for one DWARF type DIE, its display name, size, value kind, constness and underlying
 * layout type, and caches the result by the DIE's offset. Facts names the type as written, with
 * typedefs kept, then peels typedefs and qualifiers with Peel to find the layout, from which
 * KindOf, DimensionsOf and SizeOf take what they need. Every walk along DW_AT_type links is
 * bounded, so a looping chain in a damaged file ends with "..." or a false result instead of
 * recursing forever.
 */
#include "DwarfTypes.h"

#include <dwarf.h>

namespace tracelet {

namespace {

// Type chains in a damaged file can loop; real ones are far shorter than these bounds.
constexpr int kMaxNameDepth = 8;
constexpr int kMaxPeelSteps = 64;

std::string DieName(Dwarf_Die* die, const char* unnamed) {
    const char* name = dwarf_diename(die);
    return name != nullptr ? name : unnamed;
}

// The tags that only rename or qualify another type and carry no layout of their own; Peel and
// IsConstQualified step through exactly these.
bool IsTransparent(int tag) {
    return tag == DW_TAG_typedef || tag == DW_TAG_const_type || tag == DW_TAG_volatile_type ||
           tag == DW_TAG_restrict_type || tag == DW_TAG_atomic_type;
}

ValueKind KindOfEncoding(Dwarf_Word encoding) {
    switch (encoding) {
        case DW_ATE_signed:
        case DW_ATE_signed_char:
            return ValueKind::SignedInt;
        case DW_ATE_unsigned:
        case DW_ATE_unsigned_char:
        case DW_ATE_boolean:
            return ValueKind::UnsignedInt;
        case DW_ATE_float:
            return ValueKind::Float;
        default:
            return ValueKind::Other;
    }
}

// Below typedefs and qualifiers; false for "void" or a chain that does not end.
bool Peel(Dwarf_Die* type, Dwarf_Die* result) {
    *result = *type;
    // A chain that ends in a typedef or qualifier with no DW_AT_type, such as "const void",
    // returns false at the ReferencedDie step.
    for (int step = 0; step < kMaxPeelSteps; ++step) {
        if (!IsTransparent(dwarf_tag(result))) {
            return true;
        }
        if (!ReferencedDie(result, DW_AT_type, result)) {
            return false;
        }
    }
    return false;
}

// A const anywhere among the typedefs and qualifiers above the type itself.
bool IsConstQualified(Dwarf_Die* type) {
    Dwarf_Die step = *type;
    // Stops at the first tag that is not transparent, so "const char*" (a pointer to const) is not
    // const, while "char* const" (a const_type above the pointer) is.
    for (int i = 0; i < kMaxPeelSteps && IsTransparent(dwarf_tag(&step)); ++i) {
        if (dwarf_tag(&step) == DW_TAG_const_type) {
            return true;
        }
        if (!ReferencedDie(&step, DW_AT_type, &step)) {
            return false;
        }
    }
    return false;
}

// An enumeration reads as the integer type below it.
ValueKind KindOf(Dwarf_Die* layout) {
    Dwarf_Die base = *layout;
    if (dwarf_tag(&base) == DW_TAG_enumeration_type) {
        Dwarf_Die underlying;
        // An enumeration without DW_AT_type, or whose underlying chain does not end, gives Other.
        if (!ReferencedDie(&base, DW_AT_type, &underlying) || !Peel(&underlying, &base)) {
            return ValueKind::Other;
        }
    }
    Dwarf_Attribute attribute;
    Dwarf_Word encoding = 0;
    if (dwarf_tag(&base) != DW_TAG_base_type ||
        dwarf_attr(&base, DW_AT_encoding, &attribute) == nullptr ||
        dwarf_formudata(&attribute, &encoding) != 0) {
        return ValueKind::Other;
    }
    return KindOfEncoding(encoding);
}

// Element counts of each dimension, outermost first; 0 where the bound is unknown.
std::vector<std::uint64_t> DimensionsOf(Dwarf_Die* array) {
    std::vector<std::uint64_t> dimensions;
    Dwarf_Die child;
    if (dwarf_child(array, &child) != 0) {
        return dimensions;
    }
    do {
        // A continue in a do-while jumps to the loop condition, so a child that is not a subrange
        // still advances to its sibling.
        if (dwarf_tag(&child) != DW_TAG_subrange_type) {
            continue;
        }
        Dwarf_Attribute attribute;
        Dwarf_Word count = 0;
        Dwarf_Word upper = 0;
        Dwarf_Word lower = 0;
        if (dwarf_attr(&child, DW_AT_count, &attribute) != nullptr) {
            if (dwarf_formudata(&attribute, &count) != 0) {
                count = 0;
            }
        } else if (dwarf_attr(&child, DW_AT_upper_bound, &attribute) != nullptr &&
                   dwarf_formudata(&attribute, &upper) == 0) {
            if (dwarf_attr(&child, DW_AT_lower_bound, &attribute) != nullptr &&
                dwarf_formudata(&attribute, &lower) != 0) {
                lower = 0;
            }
            // Bounds are inclusive: lower 0 and upper 3 give 4 elements. An upper below the lower,
            // or a span of UINT64_MAX whose +1 would wrap to 0, yields 0, the unknown marker.
            count = upper >= lower && upper - lower < UINT64_MAX ? upper - lower + 1 : 0;
        }
        dimensions.push_back(count);
    } while (dwarf_siblingof(&child, &child) == 0);
    return dimensions;
}

std::uint64_t SizeOf(Dwarf_Die* type, const TypeFacts& facts) {
    Dwarf_Word size = 0;
    // A zero return is success; otherwise the size comes from the pointer fallback below or stays
    // 0.
    if (dwarf_aggregate_size(type, &size) == 0) {
        return size;
    }
    // A pointer without DW_AT_byte_size has the size of an address.
    std::uint8_t addressSize = 0;
    Dwarf_Die unit;
    if (facts.HasLayout && facts.LayoutTag == DW_TAG_pointer_type &&
        dwarf_diecu(type, &unit, &addressSize, nullptr) != nullptr) {
        return addressSize;
    }
    return 0;
}

}  // namespace

std::string DimensionText(std::uint64_t count) {
    // Appended piece by piece: GCC 12 warns wrongly about "[" + std::string at -O2 and above.
    std::string text = "[";
    if (count > 0) {
        text += std::to_string(count);
    }
    text += ']';
    return text;
}

bool ReferencedDie(Dwarf_Die* die, unsigned int name, Dwarf_Die* result) {
    Dwarf_Attribute attribute;
    return dwarf_attr_integrate(die, name, &attribute) != nullptr &&
           dwarf_formref_die(&attribute, result) != nullptr;
}

const TypeFacts& DwarfTypes::Facts(Dwarf_Die* type) {
    if (type == nullptr) {
        // The name is set on each call because void_ is default-constructed with an empty Name.
        void_.Name = "void";
        return void_;
    }
    // The DIE's offset in the debug info identifies the type, so every use of the same type DIE
    // shares one cache entry.
    const Dwarf_Off key = dwarf_dieoffset(type);
    if (const auto known = facts_.find(key); known != facts_.end()) {
        return known->second;
    }
    TypeFacts facts;
    // The name comes from the original DIE, keeping typedef names such as "uint16_t", while the
    // layout fields come from the peeled type.
    facts.Name = NameOf(type, 0);
    facts.HasLayout = Peel(type, &facts.Layout);
    facts.Const = IsConstQualified(type);
    if (facts.HasLayout) {
        facts.LayoutTag = dwarf_tag(&facts.Layout);
        facts.Kind = KindOf(&facts.Layout);
        if (facts.LayoutTag == DW_TAG_array_type) {
            facts.Dimensions = DimensionsOf(&facts.Layout);
        }
    }
    // SizeOf gets the original DIE but the facts already filled in, because its pointer fallback
    // checks HasLayout and LayoutTag.
    facts.Size = SizeOf(type, facts);
    // An unordered_map keeps references to its elements valid across later inserts and rehashes,
    // which the returned reference relies on.
    return facts_.emplace(key, std::move(facts)).first->second;
}

std::string DwarfTypes::NameOf(Dwarf_Die* type, int depth) {
    // Beyond kMaxNameDepth nested references, the rest of the name is shown as "...", bounding
    // both recursion and name length.
    if (depth > kMaxNameDepth) {
        return "...";
    }
    Dwarf_Die target;
    const bool hasTarget = ReferencedDie(type, DW_AT_type, &target);
    // Evaluated only by the cases that print a target; a missing DW_AT_type reads as "void", so a
    // pointer without one names itself "void*".
    const auto targetName = [&] { return hasTarget ? NameOf(&target, depth + 1) : "void"; };
    switch (dwarf_tag(type)) {
        case DW_TAG_base_type:
        case DW_TAG_typedef:
        case DW_TAG_unspecified_type:
            return DieName(type, "unknown");
        case DW_TAG_structure_type:
            return "struct " + DieName(type, "<anonymous>");
        case DW_TAG_union_type:
            return "union " + DieName(type, "<anonymous>");
        case DW_TAG_class_type:
            return "class " + DieName(type, "<anonymous>");
        case DW_TAG_enumeration_type:
            return "enum " + DieName(type, "<anonymous>");
        case DW_TAG_const_type: {
            // A const array is described as const elements too; say it once.
            std::string target = targetName();
            // For a const array the element type already prints as "const int[4]"; without this
            // check it would become "const const int[4]".
            return target.starts_with("const ") ? target : "const " + target;
        }
        case DW_TAG_volatile_type:
            return "volatile " + targetName();
        case DW_TAG_restrict_type:
            return targetName() + " restrict";
        case DW_TAG_atomic_type:
            return "_Atomic " + targetName();
        case DW_TAG_pointer_type:
            return targetName() + "*";
        case DW_TAG_reference_type:
        case DW_TAG_rvalue_reference_type:
            return targetName() + "&";
        case DW_TAG_subroutine_type:
            return "function";
        case DW_TAG_array_type: {
            std::string name = targetName();
            // Dimensions print outermost first after the element name: subranges of 2 then 3 give
            // int[2][3]; an unknown bound shows as "[]".
            for (const std::uint64_t count : DimensionsOf(type)) {
                name += DimensionText(count);
            }
            return name;
        }
        default:
            return "unknown";
    }
}

}  // namespace tracelet
