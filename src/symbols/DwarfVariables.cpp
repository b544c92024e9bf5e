#include "DwarfVariables.h"

#include "DwarfTypes.h"
#include "TypeExpansion.h"

#include <dwarf.h>

#include <cstdlib>
#include <unordered_map>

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

std::string NameOf(Dwarf_Die* die) {
    Dwarf_Attribute attribute;
    const char* name = dwarf_formstring(dwarf_attr_integrate(die, DW_AT_name, &attribute));
    if (name != nullptr) {
        return name;
    }
    return dwarf_tag(die) == DW_TAG_namespace ? "(anonymous namespace)" : "";
}

// A scope whose name goes before the names declared in it.
bool IsNamingScope(int tag) {
    return tag == DW_TAG_namespace || tag == DW_TAG_structure_type || tag == DW_TAG_class_type ||
           tag == DW_TAG_union_type || tag == DW_TAG_subprogram;
}

// The declaration a definition completes (a C++ static member or a namespace variable defined
// outside its braces, a member function defined outside its class); false for a plain one.
bool DeclarationOf(Dwarf_Die* die, Dwarf_Die* declaration) {
    Dwarf_Attribute attribute;
    return (dwarf_attr(die, DW_AT_specification, &attribute) != nullptr ||
            dwarf_attr(die, DW_AT_abstract_origin, &attribute) != nullptr) &&
           dwarf_formref_die(&attribute, declaration) != nullptr;
}

class ScopeWalk {
  public:
    ScopeWalk(const ElfReadLimits& limits, bool bigEndian, std::vector<Variable>& rows,
              DwarfListing& listing)
        : limits_(limits), expansion_(limits, bigEndian, rows), listing_(listing) {}

    void Walk(Dwarf_Die* scope, const std::string& prefix, int depth) {
        Dwarf_Die child;
        if (depth >= kMaxScopeDepth || dwarf_child(scope, &child) != 0) {
            return;
        }
        do {
            if (listing_.Full) {
                return;
            }
            const int tag = dwarf_tag(&child);
            if (tag == DW_TAG_variable) {
                AddVariable(&child, prefix);
            } else if (tag == DW_TAG_member && dwarf_hasattr(&child, DW_AT_declaration) != 0) {
                // A static member as older debug info declares it.
                QualifiedName(&child, prefix);
            } else if (IsNamingScope(tag)) {
                Walk(&child, QualifiedName(&child, prefix) + "::", depth + 1);
            } else if (tag == DW_TAG_lexical_block) {
                Walk(&child, prefix, depth + 1);
            }
        } while (dwarf_siblingof(&child, &child) == 0);
    }

  private:
    // The name with its namespaces, classes and function, kept for a definition or a concrete
    // instance that refers back to this DIE further on.
    std::string QualifiedName(Dwarf_Die* die, const std::string& prefix) {
        std::string name;
        Dwarf_Die declaration;
        if (DeclarationOf(die, &declaration)) {
            const auto known = declared_.find(dwarf_dieoffset(&declaration));
            name = known != declared_.end() ? known->second : ScopesOf(&declaration);
        } else {
            name = prefix + NameOf(die);
        }
        declared_.emplace(dwarf_dieoffset(die), name);
        return name;
    }

    // The qualified name of a DIE not met yet (one further on, or in another unit): its scopes
    // are looked up from the unit's start, which costs a walk of the unit.
    static std::string ScopesOf(Dwarf_Die* declaration) {
        Dwarf_Die* scopes = nullptr;
        const int count = dwarf_getscopes_die(declaration, &scopes);
        std::string name;
        for (int i = count - 1; i > 0; --i) {
            if (IsNamingScope(dwarf_tag(&scopes[i]))) {
                name += NameOf(&scopes[i]) + "::";
            }
        }
        std::free(scopes);
        return name + NameOf(declaration);
    }

    void AddVariable(Dwarf_Die* die, const std::string& prefix) {
        std::uint64_t address = 0;
        if (!FixedAddress(die, &address)) {
            // A declaration, or the abstract form of an inline function's static, that a
            // definition elsewhere completes.
            if (!dwarf_hasattr(die, DW_AT_location)) {
                QualifiedName(die, prefix);
            }
            return;
        }
        const std::string name = QualifiedName(die, prefix);
        if (name.empty() || name.ends_with("::")) {
            return;
        }
        // A variable of an inlined or repeated scope shows up more than once.
        if (!seen_.insert({address, name}).second) {
            return;
        }
        if (seen_.size() > limits_.Variables) {
            listing_.Full = true;
            return;
        }
        listing_.Addresses.insert(address);
        Dwarf_Die type;
        const bool typed = ReferencedDie(die, DW_AT_type, &type);
        if (!expansion_.Append(name, address, typed ? &type : nullptr, SourceOf(die))) {
            if (listing_.CutNames.size() < DwarfListing::kCutNamesKept) {
                listing_.CutNames.push_back(name);
            }
            ++listing_.CutCount;
        }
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

    const ElfReadLimits& limits_;
    TypeExpansion expansion_;
    DwarfListing& listing_;
    std::unordered_set<Seen, SeenHash> seen_;
    std::unordered_map<Dwarf_Off, std::string> declared_;  // qualified names met so far
};

}  // namespace

DwarfListing AppendDwarfVariables(Dwarf* dwarf, const ElfReadLimits& limits, bool bigEndian,
                                  std::vector<Variable>& rows) {
    DwarfListing listing;
    ScopeWalk walk(limits, bigEndian, rows, listing);
    Dwarf_CU* unit = nullptr;
    for (;;) {
        Dwarf_Die unitDie;
        const int result = dwarf_get_units(dwarf, unit, &unit, nullptr, nullptr, &unitDie, nullptr);
        if (result != 0) {
            listing.Damaged = result < 0;
            break;
        }
        walk.Walk(&unitDie, "", 0);
        if (listing.Full) {
            break;
        }
    }
    return listing;
}

}  // namespace tracelet
