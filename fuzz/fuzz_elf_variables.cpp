// ELF reader over arbitrary bytes, written to a file as a user's firmware would be: it must never
// crash or hang, and it either refuses the file with a message or lists rows within its limits.
#include "symbols/ElfVariables.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_elf_variables_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    tracelet::ElfReadLimits limits;
    limits.Rows = 20'000;  // keeps each run short; the bounds themselves are what is tested
    limits.RowsPerVariable = 2'000;
    limits.Variables = 20'000;
    const tracelet::ElfVariables listing = tracelet::ReadElfVariables(InputPath(), limits);
    std::remove(InputPath().c_str());  // libFuzzer may end the process without exit handlers
    // Members and elements within Rows, one row per variable beyond, and the symbol table's
    // objects, each of which takes at least 16 bytes of the file.
    const std::size_t bound = limits.Rows + limits.Variables + size / 16;
    if ((!listing.Error.empty() && !listing.Variables.empty()) ||
        listing.Variables.size() > bound) {
        std::abort();
    }
    return 0;
}
