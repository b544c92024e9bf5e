/*
 * Reads a whole regular file into memory after checking, from its path status, that it exists, is
 * a regular file and is no larger than the cap. Each refusal returns an empty image whose message
 * names the path as given.
 */
#include "FileImage.h"

#include <fstream>
#include <system_error>

namespace tracelet {

FileImage ReadFileImage(const std::filesystem::path& path, std::uint64_t maxBytes) {
    const std::string shown = path.string();
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        return {{}, "No such file: " + shown};
    }
    if (!std::filesystem::is_regular_file(status)) {
        return {{}, "Not a regular file: " + shown};
    }
    // The error-code overload turns a failed size query into a message instead of an exception.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return {{}, "Can't read file: " + shown};
    }
    if (size > maxBytes) {
        // The cap is shown in whole megabytes: the default 1 << 30 bytes reads as "over 1024 MB".
        return {{}, "File too large (over " + std::to_string(maxBytes >> 20) + " MB): " + shown};
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return {{}, "Can't read file: " + shown};
    }
    FileImage image;
    image.Bytes.resize(static_cast<std::size_t>(size));
    if (!stream.read(image.Bytes.data(), static_cast<std::streamsize>(size)) ||
        stream.peek() != std::ifstream::traits_type::eof()) {
        // Shorter or longer than it said a moment ago: being written; a later read may work.
        return {{}, "Can't read file (it changed while being read): " + shown};
    }
    return image;
}

}  // namespace tracelet
