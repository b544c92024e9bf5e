/*
 * Collects data objects from every SHT_SYMTAB section through gelf, skipping any whose address the
 * debug info already placed. A section header, section data or entry that will not read stops the
 * walk as Damaged, and rows appended before that stay in `variables`. The result is Missing only
 * when no symbol table section exists at all.
 */
#include "SymbolTable.h"

#include <gelf.h>

#include <cstring>

namespace tracelet {

namespace {

// A data object: typed as one, or an untyped local label in a writable data or bss section, as
// assembly code and some compilers' unoptimised builds leave them (ARM's "$d" marks and
// assembler-internal ".L" labels are not variables).
bool IsDataObject(Elf* elf, const GElf_Sym& symbol, const char* name) {
    if (GELF_ST_TYPE(symbol.st_info) == STT_OBJECT) {
        return true;
    }
    // Only local untyped symbols go on to the section check. Indices at or above SHN_LORESERVE are
    // special values that name no section header.
    if (GELF_ST_TYPE(symbol.st_info) != STT_NOTYPE || GELF_ST_BIND(symbol.st_info) != STB_LOCAL ||
        symbol.st_shndx >= SHN_LORESERVE || name[0] == '$' || std::strncmp(name, ".L", 2) == 0) {
        return false;
    }
    GElf_Shdr section;
    Elf_Scn* holder = elf_getscn(elf, symbol.st_shndx);
    // The flags must include alloc and write but not execinstr: .data and .bss qualify, while
    // .text (also executable) and .rodata (not writable) do not.
    return holder != nullptr && gelf_getshdr(holder, &section) != nullptr &&
           (section.sh_flags & (SHF_ALLOC | SHF_WRITE | SHF_EXECINSTR)) == (SHF_ALLOC | SHF_WRITE);
}

}  // namespace

SymbolTableOutcome AppendSymbolTableObjects(Elf* elf,
                                            const std::unordered_set<std::uint64_t>& described,
                                            std::vector<Variable>& variables) {
    bool found = false;
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
         section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr) {
            return SymbolTableOutcome::Damaged;
        }
        if (header.sh_type != SHT_SYMTAB) {
            continue;
        }
        found = true;
        Elf_Data* data = elf_getdata(section, nullptr);
        // The size of one entry in this file's class (16 bytes for 32-bit, 24 for 64-bit) gives
        // the entry count; a zero would make the division below fail.
        const std::size_t entrySize = gelf_fsize(elf, ELF_T_SYM, 1, EV_CURRENT);
        if (data == nullptr || entrySize == 0) {
            return SymbolTableOutcome::Damaged;
        }
        const std::size_t count = data->d_size / entrySize;
        for (std::size_t i = 0; i < count; ++i) {
            GElf_Sym symbol;
            if (gelf_getsym(data, static_cast<int>(i), &symbol) == nullptr) {
                return SymbolTableOutcome::Damaged;
            }
            // `described` is never updated here, so two symbols at one address that the debug info
            // lacks are both appended.
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx == SHN_COMMON ||
                described.contains(symbol.st_value)) {
                continue;
            }
            // The name comes from the string table that the symbol section's sh_link points to; an
            // out-of-range offset yields null, and such a symbol is skipped.
            const char* name = elf_strptr(elf, header.sh_link, symbol.st_name);
            if (name == nullptr || *name == '\0' || !IsDataObject(elf, symbol, name)) {
                continue;
            }
            Variable variable;
            variable.Name = name;
            variable.Address = symbol.st_value;
            variable.Size = symbol.st_size;
            variable.TypeName = "unknown";
            variables.push_back(std::move(variable));
        }
    }
    return found ? SymbolTableOutcome::Read : SymbolTableOutcome::Missing;
}

}  // namespace tracelet
