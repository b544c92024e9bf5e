/*
 * Expands one variable into rows, depth first. Append resets the per-variable state. Expand wraps
 * a type's const-ness around ExpandFacts, which emits the row and then descends into Members
 * (structs, unions, classes, with BitField for bit-fields) or Elements (arrays, one dimension per
 * level). Every row passes through Emit, which spends the row budget and sets cut_ once the budget
 * is empty. name_ gains ".member" or "[i]" before each descent and is cut back afterwards, so
 * siblings start from the parent's name. open_ holds the struct layouts under expansion.
 */
#include "TypeExpansion.h"

#include <dwarf.h>

#include <algorithm>
#include <optional>

namespace tracelet {

namespace {

// Nesting of members and elements followed; real types nest far less deeply.
constexpr int kMaxDepth = 32;
// Widest bit-field a debug info reader makes sense of.
constexpr Dwarf_Word kMaxBitSize = 64;

// A product above 2^64-1 clamps to UINT64_MAX, so a huge array's stride or tail size stays at the
// largest value instead of wrapping to a small one.
std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

bool IsAggregate(int tag) {
    return tag == DW_TAG_structure_type || tag == DW_TAG_union_type || tag == DW_TAG_class_type;
}

// Empty when the attribute is absent or is not in an unsigned constant form.
std::optional<Dwarf_Word> Unsigned(Dwarf_Die* die, unsigned int name) {
    Dwarf_Attribute attribute;
    Dwarf_Word value = 0;
    if (dwarf_attr(die, name, &attribute) == nullptr || dwarf_formudata(&attribute, &value) != 0) {
        return std::nullopt;
    }
    return value;
}

// Byte offset of a member in its struct; union members and unknown forms sit at 0.
std::uint64_t MemberOffset(Dwarf_Die* member) {
    Dwarf_Attribute attribute;
    Dwarf_Word value = 0;
    if (dwarf_attr(member, DW_AT_data_member_location, &attribute) != nullptr) {
        if (dwarf_formudata(&attribute, &value) == 0) {
            return value;
        }
        // Older DWARF writes the offset as an expression: DW_OP_plus_uconst N.
        Dwarf_Op* ops = nullptr;
        std::size_t count = 0;
        if (dwarf_getlocation(&attribute, &ops, &count) == 0 && count == 1 &&
            ops[0].atom == DW_OP_plus_uconst) {
            return ops[0].number;
        }
        return 0;
    }
    if (dwarf_attr(member, DW_AT_data_bit_offset, &attribute) != nullptr &&
        dwarf_formudata(&attribute, &value) == 0) {
        // Rounding down gives the byte that holds the first bit: bit offset 13 is byte 1.
        return value / 8;
    }
    return 0;
}

}  // namespace

bool TypeExpansion::Append(const std::string& name, std::uint64_t address, Dwarf_Die* type,
                           const std::string& source) {
    name_ = name;
    source_ = &source;
    // With no rows left in the listing the budget is 0; otherwise it is the smaller of the
    // per-variable cap and what remains of the total. For example, with 3,999,990 of 4,000,000
    // rows held, it is 10.
    rowsLeft_ = rows_.size() >= limits_.Rows
                    ? 0
                    : std::min<std::size_t>(limits_.RowsPerVariable, limits_.Rows - rows_.size());
    cut_ = false;
    // The variable's own row comes first whatever the limits: a name is never lost.
    ++rowsLeft_;
    // A scalar reached at the total cap still returns true: cut_ is set only when a member or
    // element row is refused.
    Expand(address, type, 0);
    return !cut_;
}

bool TypeExpansion::Emit(std::uint64_t address, std::uint64_t size, std::string typeName,
                         ValueKind kind, std::uint64_t moreCount) {
    if (rowsLeft_ == 0) {
        cut_ = true;
        return false;
    }
    --rowsLeft_;
    // The row takes the current path name, source and enclosing const state; BitField adds the
    // field type's own const afterwards.
    rows_.push_back(Variable{name_, address, size, std::move(typeName), kind, *source_, moreCount});
    rows_.back().Const = const_;
    return true;
}

void TypeExpansion::Expand(std::uint64_t address, Dwarf_Die* type, int depth) {
    const TypeFacts& facts = types_.Facts(type);
    // Members and elements of something const are const too.
    const bool outerConst = const_;
    const_ = const_ || facts.Const;
    ExpandFacts(address, facts, depth);
    const_ = outerConst;
}

void TypeExpansion::ExpandFacts(std::uint64_t address, const TypeFacts& facts, int depth) {
    // The row is emitted before the depth check, so a type at the depth limit is still listed but
    // not opened; a refused row means the budget is spent.
    if (!Emit(address, facts.Size, facts.Name, facts.Kind) || depth >= kMaxDepth ||
        !facts.HasLayout) {
        return;
    }
    if (IsAggregate(facts.LayoutTag)) {
        Dwarf_Die layout = facts.Layout;
        const Dwarf_Off offset = dwarf_dieoffset(&layout);
        // The same layout DIE already open further up means the struct contains itself; its row
        // stays, with no members under it.
        if (std::find(open_.begin(), open_.end(), offset) != open_.end()) {
            return;
        }
        open_.push_back(offset);
        Members(address, facts.Layout, depth);
        open_.pop_back();
    } else if (facts.LayoutTag == DW_TAG_array_type && !facts.Dimensions.empty()) {
        Elements(address, facts, 0, depth);
    }
}

void TypeExpansion::Members(std::uint64_t address, Dwarf_Die layout, int depth) {
    Dwarf_Die member;
    if (dwarf_child(&layout, &member) != 0) {
        return;
    }
    do {
        Dwarf_Die type;
        // A static member (a declaration here) lives elsewhere, under its own name.
        if (cut_ || dwarf_tag(&member) != DW_TAG_member ||
            dwarf_hasattr(&member, DW_AT_declaration) ||
            !ReferencedDie(&member, DW_AT_type, &type)) {
            continue;
        }
        const std::uint64_t memberAddress = address + MemberOffset(&member);
        const char* name = dwarf_diename(&member);
        if (name == nullptr) {
            // An unnamed struct or union inside: its members belong to the outer one.
            const TypeFacts& facts = types_.Facts(&type);
            // An anonymous member adds neither a row nor a name part, yet it still counts toward
            // the depth limit.
            if (facts.HasLayout && IsAggregate(facts.LayoutTag) && depth + 1 < kMaxDepth) {
                Members(memberAddress, facts.Layout, depth + 1);
            }
            continue;
        }
        const std::size_t length = name_.size();
        name_ += '.';
        name_ += name;
        if (const auto bits = Unsigned(&member, DW_AT_bit_size)) {
            // The struct's address is passed, not the member's, because the field's bit position
            // is counted from the start of the struct.
            BitField(address, &member, &type, *bits);
        } else {
            Expand(memberAddress, &type, depth + 1);
        }
        name_.resize(length);
    } while (dwarf_siblingof(&member, &member) == 0);
}

void TypeExpansion::BitField(std::uint64_t address, Dwarf_Die* member, Dwarf_Die* type,
                             Dwarf_Word bits) {
    const TypeFacts& facts = types_.Facts(type);
    // Where the field's first bit lies, in bits from the struct's start.
    std::optional<Dwarf_Word> first = Unsigned(member, DW_AT_data_bit_offset);
    if (!first) {
        // The older form: a storage unit at the member's byte offset, and the field's offset
        // from the unit's most significant bit.
        const Dwarf_Word unit = Unsigned(member, DW_AT_byte_size).value_or(facts.Size);
        const Dwarf_Word fromTop = Unsigned(member, DW_AT_bit_offset).value_or(0);
        const Dwarf_Word unitStart = MemberOffset(member) * 8;
        if (bigEndian_) {
            // The older offset counts from the unit's most significant bit, which comes first in
            // memory on a big-endian target. On a little-endian target it is turned around: a
            // 4-byte unit at offset 0 with offset-from-top 27 and 5 bits gives first bit 32 - 27 -
            // 5 = 0. The guard prevents unsigned wrap-around and units wider than 8 bytes.
            first = unitStart + fromTop;
        } else if (unit * 8 >= fromTop + bits && unit <= kMaxBitSize / 8) {
            first = unitStart + unit * 8 - fromTop - bits;
        }
    }
    if (!first || bits == 0 || bits > kMaxBitSize) {
        // Listed, with no size a channel could take for the field.
        Emit(address + MemberOffset(member), 0, facts.Name + ":?", ValueKind::Other);
        return;
    }
    // With the first bit at 13 and a width of 6, the row sits at byte 1 with offset 5 and spans (5
    // + 6 + 7) / 8 = 2 bytes.
    const auto offset = static_cast<std::uint8_t>(*first % 8);
    const auto width = static_cast<std::uint8_t>(bits);
    if (Emit(address + *first / 8, (offset + width + 7) / 8,
             facts.Name + ":" + std::to_string(width) + " at bit " + std::to_string(offset),
             facts.Kind)) {
        rows_.back().BitSize = width;
        rows_.back().BitOffset = offset;
        // Emit saw only the enclosing const state, because BitField is not reached through Expand.
        rows_.back().Const = const_ || facts.Const;
    }
}

void TypeExpansion::Elements(std::uint64_t address, const TypeFacts& array, std::size_t dimension,
                             int depth) {
    if (depth >= kMaxDepth) {
        return;
    }
    Dwarf_Die layout = array.Layout;
    Dwarf_Die element;
    if (!ReferencedDie(&layout, DW_AT_type, &element)) {
        return;
    }
    const TypeFacts& elementFacts = types_.Facts(&element);
    const auto& dimensions = array.Dimensions;
    // Only the innermost dimension expands elements of the element type. Outer dimensions emit one
    // row per sub-array, typed as the element name followed by the text of the inner dimensions.
    const bool innermost = dimension + 1 == dimensions.size();
    std::uint64_t stride = elementFacts.Size;
    std::string rowType = elementFacts.Name;
    for (std::size_t inner = dimension + 1; inner < dimensions.size(); ++inner) {
        // For int[3][4] with 4-byte ints, the stride is 16 at dimension 0 and 4 at dimension 1.
        stride = SaturatingProduct(stride, dimensions[inner]);
        rowType += DimensionText(dimensions[inner]);
    }
    const std::uint64_t count = dimensions[dimension];
    const std::uint64_t shown = std::min<std::uint64_t>(count, limits_.ArrayElements);
    const std::size_t length = name_.size();
    for (std::uint64_t i = 0; i < shown && !cut_; ++i) {
        name_ += '[';
        name_ += std::to_string(i);
        name_ += ']';
        const std::uint64_t elementAddress = address + i * stride;
        if (innermost) {
            Expand(elementAddress, &element, depth + 1);
        } else if (Emit(elementAddress, stride, rowType, ValueKind::Other)) {
            // A refused sub-array row means the budget is spent, so its elements are skipped.
            Elements(elementAddress, array, dimension + 1, depth + 1);
        }
        name_.resize(length);
    }
    // For 1500 elements with a limit of 1000, the tail row sits at address + 1000 * stride, has
    // size 500 * stride and MoreCount 500.
    if (count > shown && !cut_) {
        name_ += "[...]";
        Emit(address + shown * stride, SaturatingProduct(count - shown, stride),
             "... " + std::to_string(count - shown) + " more", ValueKind::Other, count - shown);
        name_.resize(length);
    }
}

}  // namespace tracelet
