/*
 * Reads an ELF file into memory, checks that it is an ELF file whose section headers and sections
 * lie within it, and lists its variables: first from DWARF debug info, then from the symbol table,
 * which is handed the addresses the debug info already listed. Hard failures come back as an
 * ElfVariables holding only Error; partial results keep their rows and carry a Warning that names
 * what was left out. The Elf handle reads the image's bytes in place, so image is declared before
 * elf and outlives it.
 */
#include "ElfVariables.h"

#include "DwarfVariables.h"
#include "FileImage.h"
#include "SymbolTable.h"

#include <elfutils/libdw.h>
#include <gelf.h>
#include <libelf.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tracelet {

namespace {

// Deleters for unique_ptr, so that each early return in ReadElfVariables releases the libelf and
// libdw handles.
struct ElfEnd {
    void operator()(Elf* elf) const { elf_end(elf); }
};
struct DwarfEnd {
    void operator()(Dwarf* dwarf) const { dwarf_end(dwarf); }
};

// Whether the file carries debug info at all, told apart from debug info that libdw refuses.
bool HasDebugInfo(Elf* elf) {
    std::size_t namesIndex = 0;
    // Without the section-name string table no section can be named, which counts as no debug
    // info.
    if (elf_getshdrstrndx(elf, &namesIndex) != 0) {
        return false;
    }
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
         section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr) {
            continue;
        }
        const char* name = elf_strptr(elf, namesIndex, header.sh_name);
        if (name != nullptr &&
            (std::strcmp(name, ".debug_info") == 0 || std::strcmp(name, ".zdebug_info") == 0)) {
            return true;
        }
    }
    return false;
}

// Every section header and section lies within the file: a file cut short (a rebuild still
// writing it, a broken copy) is told apart from one without symbols.
bool WithinFile(Elf* elf, const GElf_Ehdr& header, std::uint64_t fileSize) {
    // The header's own count: libelf quietly reads no sections when they lie past the end. Zero
    // with a table present means the count is kept in the first entry, which must be there.
    const std::uint64_t claimed = std::max<std::uint64_t>(header.e_shnum, 1);
    // e_shoff is compared with fileSize before the subtraction so it cannot wrap. Example: a
    // 10000-byte file with e_shoff 9000 and 64-byte entries has room for 15 headers, so a claimed
    // count of 20 fails.
    if (header.e_shoff != 0 && (header.e_shoff > fileSize || header.e_shentsize == 0 ||
                                claimed > (fileSize - header.e_shoff) / header.e_shentsize)) {
        return false;
    }
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
         section = elf_nextscn(elf, section)) {
        GElf_Shdr sectionHeader;
        if (gelf_getshdr(section, &sectionHeader) == nullptr) {
            return false;
        }
        // SHT_NOBITS sections such as .bss take no bytes in the file, so their offset and size are
        // not checked.
        if (sectionHeader.sh_type != SHT_NOBITS &&
            (sectionHeader.sh_offset > fileSize ||
             sectionHeader.sh_size > fileSize - sectionHeader.sh_offset)) {
            return false;
        }
    }
    return true;
}

ElfVariables Failure(std::string text) {
    ElfVariables failure;
    failure.Error = std::move(text);
    return failure;
}

// What was left out of the listing and why; empty when nothing was.
std::string WarningText(const std::string& shown, const ElfReadLimits& limits,
                        const DwarfListing& listing, bool damagedSymbols) {
    std::vector<std::string> parts;
    if (listing.Full) {
        parts.push_back("Only the first " + std::to_string(limits.Variables) + " variables of " +
                        shown + " are listed");
    }
    if (listing.CutCount > 0) {
        std::string names;
        for (const std::string& name : listing.CutNames) {
            // CutNames {a, b, c} with CutCount 5 read "a, b, c and 2 more".
            names += (names.empty() ? "" : ", ") + name;
        }
        if (listing.CutCount > listing.CutNames.size()) {
            names += " and " + std::to_string(listing.CutCount - listing.CutNames.size()) + " more";
        }
        parts.push_back("Not every member and element of " + names + " is listed (at most " +
                        std::to_string(limits.RowsPerVariable) + " rows per variable, " +
                        std::to_string(limits.Rows) + " in all); every variable is");
    }
    if (listing.Damaged || damagedSymbols) {
        parts.push_back("Part of " + shown +
                        " is damaged: some variables may be missing or have type \"unknown\"");
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : "; ") + part;
    }
    return text;
}

}  // namespace

ElfVariables ReadElfVariables(const std::filesystem::path& path, const ElfReadLimits& limits) {
    FileImage image = ReadFileImage(path, limits.MaxFileBytes);
    if (!image.Error.empty()) {
        return Failure(std::move(image.Error));
    }
    const std::string shown = path.string();
    // A function-local static, so the libelf version handshake runs once per process; libelf
    // requires it before any other call.
    static const bool libelfReady = elf_version(EV_CURRENT) != EV_NONE;
    if (!libelfReady) {
        return Failure("The ELF library cannot be used: " + shown);
    }
    // libelf reads the image in place and never writes to it.
    const std::unique_ptr<Elf, ElfEnd> elf(elf_memory(image.Bytes.data(), image.Bytes.size()));
    GElf_Ehdr header;
    if (elf == nullptr || elf_kind(elf.get()) != ELF_K_ELF) {
        return Failure("Not an ELF file: " + shown);
    }
    std::size_t sectionCount = 0;
    if (gelf_getehdr(elf.get(), &header) == nullptr ||
        elf_getshdrnum(elf.get(), &sectionCount) != 0 ||
        !WithinFile(elf.get(), header, image.Bytes.size())) {
        return Failure("Damaged ELF file: " + shown);
    }

    ElfVariables result;
    result.BigEndian = header.e_ident[EI_DATA] == ELFDATA2MSB;
    DwarfListing listing;
    const bool hasDebugInfo = HasDebugInfo(elf.get());
    if (hasDebugInfo) {
        const std::unique_ptr<Dwarf, DwarfEnd> dwarf(
            dwarf_begin_elf(elf.get(), DWARF_C_READ, nullptr));
        if (dwarf != nullptr) {
            listing = AppendDwarfVariables(dwarf.get(), limits, result.BigEndian, result.Variables);
        } else {
            // Debug info is present but libdw could not open it; this is reported as damage, and
            // the symbol table is still read.
            listing.Damaged = true;
        }
    }
    // When the variable limit has already been reached, the symbol table is skipped and treated as
    // read, so no stripped or damaged failure follows.
    const SymbolTableOutcome symbols =
        listing.Full ? SymbolTableOutcome::Read
                     : AppendSymbolTableObjects(elf.get(), listing.Addresses, result.Variables);
    // A stripped file is a failure only when there is also no debug info to list from.
    if (symbols == SymbolTableOutcome::Missing && !hasDebugInfo) {
        return Failure("No symbols in " + shown + ": the file is stripped");
    }
    // A damaged symbol table fails the whole read only when nothing was listed at all; otherwise
    // the rows are kept and the damage goes into the warning.
    if (symbols == SymbolTableOutcome::Damaged && result.Variables.empty()) {
        return Failure("Damaged ELF file: " + shown);
    }
    result.Warning = WarningText(shown, limits, listing, symbols == SymbolTableOutcome::Damaged);
    return result;
}

}  // namespace tracelet
