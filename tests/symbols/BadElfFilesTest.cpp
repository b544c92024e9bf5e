/*
 * Checks how ReadElfVariables treats input it cannot fully use: unusable files give a specific
 * error and no variables, damaged debug info falls back to the symbol table with a warning, row
 * limits cut expansions with a warning, and a struct that contains itself is expanded only once.
 * The bad inputs are built in a QTemporaryDir from the prebuilt "variables" and "hard_cases"
 * fixtures. They include text, truncations, a directory, a FIFO and a sparse file just over 1 GiB.
 * The helpers open an in-memory image with libelf or libdw, locate or patch bytes in place, and
 * then write the image out.
 */
#include "symbols/ElfVariables.h"

#include <QTemporaryDir>

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <gelf.h>
#include <gtest/gtest.h>
#include <libelf.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace tracelet {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(TRACELET_SYMBOL_FIXTURES) + "/" + name;
}

// A file that cannot be opened yields an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion inside a void helper returns only from the helper, so the calling test
    // goes on.
    ASSERT_TRUE(file.good()) << path;
}

// Where a section's bytes sit in the file, found with libelf.
std::pair<std::size_t, std::size_t> SectionBytes(std::string& image, const char* wanted) {
    // libelf needs elf_version before any other call. elf_memory parses the string's buffer in
    // place, which is why the image is taken by non-const reference and must outlive elf. Returns
    // {0, 0} when no section has the wanted name.
    elf_version(EV_CURRENT);
    Elf* elf = elf_memory(image.data(), image.size());
    std::size_t names = 0;
    std::pair<std::size_t, std::size_t> found{0, 0};
    // Index of the section holding section names, which elf_strptr needs to resolve sh_name.
    elf_getshdrstrndx(elf, &names);
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
         section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        gelf_getshdr(section, &header);
        if (std::string(elf_strptr(elf, names, header.sh_name)) == wanted) {
            found = {header.sh_offset, header.sh_size};
        }
    }
    elf_end(elf);
    return found;
}

TEST(BadElfFiles, AreRefusedWithAClearMessage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString() + "/";
    const std::string elf = ReadBytes(Fixture("variables"));
    // Checks that the fixture is large enough for the truncated copies below to keep real content
    // past the header.
    ASSERT_GT(elf.size(), 4096u);

    WriteBytes(base + "text.elf", "int main(void) { return 0; }\n");
    WriteBytes(base + "empty.elf", "");
    // The first 64 bytes, exactly the file header of a 64-bit ELF, with nothing it points to.
    WriteBytes(base + "header_only.elf", elf.substr(0, 64));
    WriteBytes(base + "half.elf", elf.substr(0, elf.size() / 2));
    std::filesystem::create_directory(base + "folder.elf");
    // A FIFO is not a regular file. A blocking open of it for reading would wait for a writer.
    ASSERT_EQ(::mkfifo((base + "fifo.elf").c_str(), 0600), 0);
    {
        // Sparse: no disk is spent on it.
        std::ofstream huge(base + "huge.elf", std::ios::binary);
        // A genuine header, so only its size sets this file apart.
        huge.write(elf.data(), 64);
    }
    // (1 << 30) + 1 = 1073741825 bytes, one byte over the 1024 MB named in the expected message;
    // the extension is a hole.
    std::filesystem::resize_file(base + "huge.elf", (std::uint64_t{1} << 30) + 1);

    struct Case {
        const char* file;
        const char* message;
    };
    // Each expected error is this prefix followed by the full path of the file.
    const Case cases[] = {
        {"text.elf", "Not an ELF file: "},
        {"empty.elf", "Not an ELF file: "},
        {"header_only.elf", "Damaged ELF file: "},
        {"half.elf", "Damaged ELF file: "},
        {"folder.elf", "Not a regular file: "},
        {"fifo.elf", "Not a regular file: "},
        {"huge.elf", "File too large (over 1024 MB): "},
        {"missing.elf", "No such file: "},
    };
    for (const Case& c : cases) {
        const ElfVariables listing = ReadElfVariables(base + c.file);
        EXPECT_EQ(listing.Error, c.message + base + c.file);
        EXPECT_TRUE(listing.Variables.empty()) << c.file;
    }

    // A stripped file puts its path in the middle of the message rather than at the end.
    const ElfVariables stripped = ReadElfVariables(Fixture("variables_stripped"));
    EXPECT_EQ(stripped.Error,
              "No symbols in " + Fixture("variables_stripped") + ": the file is stripped");
    EXPECT_TRUE(stripped.Variables.empty());
}

// Debug info that libdw cannot make sense of costs the types, not the symbol table's variables.
TEST(BadElfFiles, DamagedDebugInfoFallsBackToTheSymbolTable) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::string elf = ReadBytes(Fixture("variables"));
    // Section headers and the symbol table are left untouched; only the bytes of .debug_info are
    // overwritten.
    const auto [offset, size] = SectionBytes(elf, ".debug_info");
    ASSERT_GT(size, 16u);
    // Byte i becomes 0xA5 XOR i truncated to a char, e.g. 0xA5, 0xA4, 0xA7, so no byte keeps its
    // original meaning.
    for (std::size_t i = 0; i < size; ++i) {
        elf[offset + i] = static_cast<char>(0xA5 ^ i);
    }
    const std::string path = folder.path().toStdString() + "/damaged.elf";
    WriteBytes(path, elf);

    const ElfVariables listing = ReadElfVariables(path);
    EXPECT_EQ(listing.Error, "");
    EXPECT_EQ(listing.Warning, "Part of " + path +
                                   " is damaged: some variables may be missing or have type "
                                   "\"unknown\"");
    const auto temperature =
        std::find_if(listing.Variables.begin(), listing.Variables.end(),
                     [](const Variable& variable) { return variable.Name == "temperature"; });
    ASSERT_NE(temperature, listing.Variables.end());
    // The type is lost, but the size of 2 still comes from the symbol table.
    EXPECT_EQ(temperature->TypeName, "unknown");
    EXPECT_EQ(temperature->Size, 2u);
}

// Too many members and elements cut the variable that has them, never the variables after it.
TEST(BadElfFiles, RowLimitsCutExpansionsButNeverAVariable) {
    const std::string file = Fixture("hard_cases");
    struct Case {
        const char* what;
        std::size_t perVariable;
        std::size_t total;
        std::vector<std::string> cut;
    };
    // With defaults only cube is too big; with 2 rows per variable bf, cube and tree are cut; with
    // 3 rows in all every expandable variable is cut.
    const Case cases[] = {
        {"defaults: the billion chars of cube",
         ElfReadLimits{}.RowsPerVariable,
         ElfReadLimits{}.Rows,
         {"cube"}},
        {"few rows per variable", 2, ElfReadLimits{}.Rows, {"bf", "cube", "tree"}},
        {"few rows in all", ElfReadLimits{}.RowsPerVariable, 3, {"bf", "across", "cube", "tree"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElfReadLimits limits;
        limits.RowsPerVariable = c.perVariable;
        limits.Rows = c.total;
        const ElfVariables listing = ReadElfVariables(file, limits);
        EXPECT_EQ(listing.Error, "");
        std::set<std::string> names;
        for (const Variable& variable : listing.Variables) {
            names.insert(variable.Name);
        }
        // The five top-level variables must be present in every configuration.
        for (const char* name : {"bf", "across", "cube", "plain", "tree"}) {
            EXPECT_TRUE(names.contains(name)) << name;
        }
        // Past the limit in all, only the five variables themselves.
        const auto described =
            std::count_if(listing.Variables.begin(), listing.Variables.end(),
                          [](const Variable& variable) { return !variable.Source.empty(); });
        // Counts rows with a Source as described rows. For example, with Rows = 3 and the default
        // RowsPerVariable, the bound is the larger of 8 and RowsPerVariable + 5.
        EXPECT_LE(static_cast<std::size_t>(described), std::max(c.total + 5, c.perVariable + 5));
        // Joins the cut names with ", ", e.g. "bf, cube, tree".
        std::string cut;
        for (const std::string& name : c.cut) {
            cut += (cut.empty() ? "" : ", ") + name;
        }
        // A list of more than three names shows the first three and a count of the rest; only the
        // four-name case reaches this.
        if (c.cut.size() > 3) {
            cut = "bf, across, cube and 1 more";
        }
        EXPECT_EQ(listing.Warning, "Not every member and element of " + cut +
                                       " is listed (at most " + std::to_string(c.perVariable) +
                                       " rows per variable, " + std::to_string(c.total) +
                                       " in all); every variable is");
    }
}

// Points both members of struct node at struct node itself, as a crafted file can: the type
// then contains itself, twice at every level.
std::string SelfReferencingTree(std::string image) {
    // Works on its own copy of the image, which libdw reads in place. In every unit, each
    // top-level struct named node has each member's DW_AT_type in DW_FORM_ref4 rewritten to the
    // struct's own unit-relative offset. Exactly two members are expected to be patched.
    elf_version(EV_CURRENT);
    Elf* elf = elf_memory(image.data(), image.size());
    Dwarf* dwarf = dwarf_begin_elf(elf, DWARF_C_READ, nullptr);
    EXPECT_NE(dwarf, nullptr);
    int patched = 0;
    Dwarf_CU* unit = nullptr;
    Dwarf_Die unitDie;
    // Returns 0 while there is another unit and advances unit to it.
    while (dwarf != nullptr &&
           dwarf_get_units(dwarf, unit, &unit, nullptr, nullptr, &unitDie, nullptr) == 0) {
        Dwarf_Die child;
        if (dwarf_child(&unitDie, &child) != 0) {
            continue;
        }
        do {
            const char* name = dwarf_diename(&child);
            Dwarf_Die member;
            // In a do-while, continue jumps to the while condition, so a non-matching entry moves
            // on to its sibling rather than looping on itself.
            if (dwarf_tag(&child) != DW_TAG_structure_type || name == nullptr ||
                std::string(name) != "node" || dwarf_child(&child, &member) != 0) {
                continue;
            }
            do {
                Dwarf_Attribute type;
                if (dwarf_attr(&member, DW_AT_type, &type) != nullptr &&
                    type.form == DW_FORM_ref4) {
                    // The reference is the struct's offset within its unit, 4 bytes, in the
                    // file's (here the host's) byte order; libelf reads the image in place.
                    const auto offset = static_cast<std::uint32_t>(dwarf_cuoffset(&child));
                    // valp points into the image buffer, so this write lands in the returned
                    // bytes.
                    std::memcpy(type.valp, &offset, sizeof offset);
                    ++patched;
                }
            } while (dwarf_siblingof(&member, &member) == 0);
        } while (dwarf_siblingof(&child, &child) == 0);
    }
    // The Dwarf handle is released before the Elf it was opened on.
    dwarf_end(dwarf);
    elf_end(elf);
    EXPECT_EQ(patched, 2);
    return image;
}

TEST(BadElfFiles, AStructThatContainsItselfIsListedOnce) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.path().toStdString() + "/tree.elf";
    WriteBytes(path, SelfReferencingTree(ReadBytes(Fixture("hard_cases"))));
    const ElfVariables listing = ReadElfVariables(path);
    EXPECT_EQ(listing.Error, "");
    std::vector<std::string> tree;
    for (const Variable& variable : listing.Variables) {
        if (variable.Name.starts_with("tree")) {
            tree.push_back(variable.Name + " " + variable.TypeName);
        }
    }
    // The struct and its two members appear once each, and the recursion goes no deeper.
    EXPECT_EQ(tree, (std::vector<std::string>{"tree struct node", "tree.left struct node",
                                              "tree.right struct node"}));
}

}  // namespace
}  // namespace tracelet
