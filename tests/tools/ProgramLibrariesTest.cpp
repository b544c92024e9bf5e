#include "ToolPath.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tracelet {
namespace {

// The libraries an executable asks the loader for: its dynamic section's NEEDED entries.
std::vector<std::string> NeededLibraries(const std::string& path) {
    std::vector<std::string> needed;
    elf_version(EV_CURRENT);
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return needed;
    }
    Elf* elf = elf_begin(file, ELF_C_READ, nullptr);
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
         section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_DYNAMIC) {
            continue;
        }
        Elf_Data* data = elf_getdata(section, nullptr);
        const std::size_t count = header.sh_entsize == 0 ? 0 : header.sh_size / header.sh_entsize;
        for (std::size_t i = 0; data != nullptr && i < count; ++i) {
            GElf_Dyn entry;
            if (gelf_getdyn(data, static_cast<int>(i), &entry) != nullptr &&
                entry.d_tag == DT_NEEDED) {
                needed.emplace_back(elf_strptr(elf, header.sh_link, entry.d_un.d_val));
            }
        }
    }
    elf_end(elf);
    ::close(file);
    return needed;
}

// The headless programs run on machines without a display stack: build servers, test benches.
TEST(ProgramLibrariesTest, HeadlessProgramsNeedNoWindowLibraries) {
    for (const char* program : {"tracelet-cli", "tracelet-target"}) {
        SCOPED_TRACE(program);
        const std::vector<std::string> needed = NeededLibraries(testing::ToolPath(program));
        EXPECT_FALSE(needed.empty());
        for (const std::string& library : needed) {
            EXPECT_EQ(library.find("Qt6Widgets"), std::string::npos) << library;
            EXPECT_EQ(library.find("Qt6Gui"), std::string::npos) << library;
        }
    }
}

bool NeedsLibrary(const std::vector<std::string>& needed, const char* part) {
    return std::any_of(needed.begin(), needed.end(), [&](const std::string& library) {
        return library.find(part) != std::string::npos;
    });
}

// matio brings HDF5, curl, TLS and more, whose loading would cost every start: the programs load
// the MATLAB writer module only when they write a .mat file.
TEST(ProgramLibrariesTest, ProgramsNeedNoMatlabLibrary) {
    for (const char* program : {"tracelet", "tracelet-cli", "tracelet-target"}) {
        SCOPED_TRACE(program);
        const std::vector<std::string> needed = NeededLibraries(testing::ToolPath(program));
        EXPECT_FALSE(needed.empty());
        EXPECT_FALSE(NeedsLibrary(needed, "libmatio"));
        EXPECT_FALSE(NeedsLibrary(needed, "libhdf5"));
    }
    // The check sees matio where it is.
    EXPECT_TRUE(NeedsLibrary(NeededLibraries(TRACELET_MAT_WRITER_MODULE), "libmatio"));
}

// The check itself must be able to see a window library where there is one.
TEST(ProgramLibrariesTest, SeesTheWindowLibrariesOfTheWindowProgram) {
    const std::vector<std::string> needed = NeededLibraries(testing::ToolPath("tracelet"));
    EXPECT_TRUE(NeedsLibrary(needed, "Qt6Widgets"));
    EXPECT_TRUE(NeedsLibrary(needed, "Qt6Gui"));
}

}  // namespace
}  // namespace tracelet
