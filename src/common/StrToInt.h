#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tracelet {

// Raised by StrToInt; what() is the user-facing text "'<text>' is not a valid integer value".
class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(std::string_view text);
};

// The message shown for a text that does not convert.
std::string NotAnIntegerMessage(std::string_view text);

// Leading blanks, an optional sign, then decimal digits within the signed 32-bit range, or
// hexadecimal digits after "$", "x" or "0x" (either case) taken as a 32-bit pattern, so
// "0xFFFFFFFF" is -1. Nothing may follow the digits.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt, but throws ConversionError on failure.
std::int32_t StrToInt(std::string_view text);

}  // namespace tracelet
