#include "DwarfVariables.h"

#include "DwarfTypes.h"
#include "TypeExpansion.h"

#include <dwarf.h>

namespace tracelet {

namespace {

// Scopes nest far less deeply than this in any real program.
constexpr int kMaxScopeDepth = 64;

// The address of a variable whose location is one fixed address; false for locals, registers,
// thread-local storage and optimised-away variables.
bool FixedAddress(Dwarf_Die* variable, std::uint64_t* address) {
    Dwarf_Attribute location;
    if (dwarf_attr(variable, DW_AT_location, &location) == nullptr) {
        return false;
    }
    Dwarf_Op* ops = nullptr;
    std::size_t count = 0;
    if (dwarf_getlocation(&location, &ops, &count) != 0 || count != 1) {
        return false;
    }
    if (ops[0].atom == DW_OP_addr) {
        *address = ops[0].number;
        return true;
    }
    if (ops[0].atom == DW_OP_addrx || ops[0].atom == DW_OP_GNU_addr_index) {
        Dwarf_Attribute indexed;
        Dwarf_Addr value = 0;
        if (dwarf_getlocation_attr(&location, &ops[0], &indexed) == 0 &&
            dwarf_formaddr(&indexed, &value) == 0) {
            *address = value;
            return true;
        }
    }
    return false;
}

std::string SourceOf(Dwarf_Die* variable) {
    const char* file = dwarf_decl_file(variable);
    if (file == nullptr) {
        return {};
    }
    int line = 0;
    if (dwarf_decl_line(variable, &line) != 0 || line <= 0) {
        return file;
    }
    return std::string(file) + ":" + std::to_string(line);
}

class ScopeWalk {
  public:
    ScopeWalk(const ElfReadLimits& limits, std::vector<Variable>& rows, DwarfListing& listing)
        : expansion_(limits, rows), listing_(listing) {}

    void Walk(Dwarf_Die* scope, const std::string& prefix, int depth) {
        Dwarf_Die child;
        if (depth >= kMaxScopeDepth || dwarf_child(scope, &child) != 0) {
            return;
        }
        do {
            if (expansion_.Full()) {
                return;
            }
            switch (dwarf_tag(&child)) {
                case DW_TAG_variable:
                    AddVariable(&child, prefix);
                    break;
                case DW_TAG_subprogram:
                case DW_TAG_namespace:
                    Walk(&child, prefix + NameOf(&child, "(anonymous)") + "::", depth + 1);
                    break;
                case DW_TAG_lexical_block:
                    Walk(&child, prefix, depth + 1);
                    break;
                default:
                    break;
            }
        } while (dwarf_siblingof(&child, &child) == 0);
    }

    bool Full() const { return expansion_.Full(); }

  private:
    static std::string NameOf(Dwarf_Die* die, const char* unnamed) {
        Dwarf_Attribute attribute;
        const char* name = dwarf_formstring(dwarf_attr_integrate(die, DW_AT_name, &attribute));
        return name != nullptr ? name : unnamed;
    }

    void AddVariable(Dwarf_Die* die, const std::string& prefix) {
        std::uint64_t address = 0;
        if (!FixedAddress(die, &address)) {
            return;
        }
        const std::string name = prefix + NameOf(die, "");
        if (name.size() == prefix.size()) {
            return;
        }
        // A variable of an inlined or repeated scope shows up more than once.
        if (!seen_.insert({address, name}).second) {
            return;
        }
        listing_.Addresses.insert(address);
        Dwarf_Die type;
        const bool typed = ReferencedDie(die, DW_AT_type, &type);
        expansion_.Append(name, address, typed ? &type : nullptr, SourceOf(die));
    }

    struct Seen {
        std::uint64_t Address;
        std::string Name;
        bool operator==(const Seen&) const = default;
    };
    struct SeenHash {
        std::size_t operator()(const Seen& seen) const {
            return std::hash<std::string>()(seen.Name) ^ std::hash<std::uint64_t>()(seen.Address);
        }
    };

    TypeExpansion expansion_;
    DwarfListing& listing_;
    std::unordered_set<Seen, SeenHash> seen_;
};

}  // namespace

DwarfListing AppendDwarfVariables(Dwarf* dwarf, const ElfReadLimits& limits,
                                  std::vector<Variable>& rows) {
    DwarfListing listing;
    ScopeWalk walk(limits, rows, listing);
    Dwarf_CU* unit = nullptr;
    for (;;) {
        Dwarf_Die unitDie;
        const int result = dwarf_get_units(dwarf, unit, &unit, nullptr, nullptr, &unitDie, nullptr);
        if (result != 0) {
            listing.Damaged = result < 0;
            break;
        }
        walk.Walk(&unitDie, "", 0);
        if (walk.Full()) {
            listing.Full = true;
            break;
        }
    }
    return listing;
}

}  // namespace tracelet
