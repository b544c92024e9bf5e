#include "symbols/ElfVariables.h"

#include <QTemporaryDir>

#include <gelf.h>
#include <gtest/gtest.h>
#include <libelf.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tracelet {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(TRACELET_SYMBOL_FIXTURES) + "/" + name;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

// Where a section's bytes sit in the file, found with libelf.
std::pair<std::size_t, std::size_t> SectionBytes(std::string& image, const char* wanted) {
    elf_version(EV_CURRENT);
    Elf* elf = elf_memory(image.data(), image.size());
    std::size_t names = 0;
    std::pair<std::size_t, std::size_t> found{0, 0};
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
    ASSERT_GT(elf.size(), 4096u);

    WriteBytes(base + "text.elf", "int main(void) { return 0; }\n");
    WriteBytes(base + "empty.elf", "");
    WriteBytes(base + "header_only.elf", elf.substr(0, 64));
    WriteBytes(base + "half.elf", elf.substr(0, elf.size() / 2));
    std::filesystem::create_directory(base + "folder.elf");
    ASSERT_EQ(::mkfifo((base + "fifo.elf").c_str(), 0600), 0);
    {
        // Sparse: no disk is spent on it.
        std::ofstream huge(base + "huge.elf", std::ios::binary);
        huge.write(elf.data(), 64);
    }
    std::filesystem::resize_file(base + "huge.elf", (std::uint64_t{1} << 30) + 1);

    struct Case {
        const char* file;
        const char* message;
    };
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
    const auto [offset, size] = SectionBytes(elf, ".debug_info");
    ASSERT_GT(size, 16u);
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
    EXPECT_EQ(temperature->TypeName, "unknown");
    EXPECT_EQ(temperature->Size, 2u);
}

TEST(BadElfFiles, AFileThatExpandsBeyondTheRowLimitIsCutWithAWarning) {
    ElfReadLimits limits;
    limits.Rows = 10;
    const ElfVariables listing = ReadElfVariables(Fixture("variables"), limits);
    EXPECT_EQ(listing.Error, "");
    EXPECT_EQ(listing.Variables.size(), 10u);
    EXPECT_EQ(listing.Warning, "Only the first 10 rows of " + Fixture("variables") + " are listed");
}

}  // namespace
}  // namespace tracelet
