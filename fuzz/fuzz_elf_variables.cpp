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
    limits.Rows = 20'000;  // keeps each run short; the bound itself is what is tested
    const tracelet::ElfVariables listing = tracelet::ReadElfVariables(InputPath(), limits);
    std::remove(InputPath().c_str());  // libFuzzer may end the process without exit handlers
    if ((!listing.Error.empty() && !listing.Variables.empty()) ||
        listing.Variables.size() > limits.Rows) {
        std::abort();
    }
    return 0;
}
