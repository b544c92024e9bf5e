#include "common/StrToInt.h"

#include <cstdlib>
#include <string>

// Any text converts or is refused; a converted decimal text reads back to the same value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = tracelet::TryStrToInt(text);
    if (value) {
        const auto again = tracelet::TryStrToInt(std::to_string(*value));
        if (!again || *again != *value) {
            std::abort();
        }
    }
    return 0;
}
