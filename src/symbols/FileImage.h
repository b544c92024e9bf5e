#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tracelet {

struct FileImage {
    std::vector<char> Bytes;
    std::string Error;  // not empty: nothing was read
};

// The whole of a regular file in memory, read once, so that a rebuild writing the file meanwhile
// cannot pull bytes from under a parser. Directories, FIFOs and devices are refused before they
// are opened (a FIFO would block the read), and so is a file above `maxBytes`.
FileImage ReadFileImage(const std::filesystem::path& path, std::uint64_t maxBytes);

}  // namespace tracelet
