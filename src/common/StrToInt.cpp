/*
 * Converts text to a signed 32-bit integer. TryStrToInt skips blanks and a sign, picks hexadecimal
 * or decimal by the prefix, and hands the digits to one of two bounded parsers. StrToInt turns a
 * failure into a ConversionError, whose message NotAnIntegerMessage builds.
 */
#include "StrToInt.h"

#include "HexDigit.h"

namespace tracelet {

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error(NotAnIntegerMessage(text)) {}

std::string NotAnIntegerMessage(std::string_view text) {
    std::string message = "'";
    message.append(text);
    message.append("' is not a valid integer value");
    return message;
}

namespace {

std::optional<std::uint32_t> ParseHex(std::string_view digits) {
    // An empty run of digits fails, so a lone sign or a bare prefix such as "0x" is refused.
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = HexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // The bound is checked after every digit, so the 64-bit sum never grows past 0xFFFFFFFF *
        // 16 + 15, and a ninth significant digit, as in 0x100000000, fails; leading zeros still
        // pass.
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// Magnitude of a decimal number, bounded so that -2147483648 still fits.
std::optional<std::uint64_t> ParseDecimal(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // 2147483648 is let through only so that the negative limit fits; without a minus sign it
        // is refused by the range check in TryStrToInt.
        if (value > 2147483648ull) {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::size_t pos = 0;
    // Only spaces are skipped, not tabs, and none after the sign: " - 5" fails at its second
    // blank.
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::string_view rest = text.substr(pos);

    std::string_view hexDigits;
    bool isHex = false;
    // The one-character prefixes are tested first; "0x1" starts with '0', so it reaches the second
    // branch.
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        hexDigits = rest.substr(1);
        isHex = true;
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        hexDigits = rest.substr(2);
        isHex = true;
    }

    if (isHex) {
        const auto pattern = ParseHex(hexDigits);
        if (!pattern) {
            return std::nullopt;
        }
        // Two's complement negation on the 32-bit pattern.
        const std::uint32_t bits = negative ? 0u - *pattern : *pattern;
        // "-0x1" gives 0 - 1 = 0xFFFFFFFF, that is -1, and "-0xFFFFFFFF" gives 1.
        return static_cast<std::int32_t>(bits);
    }

    const auto magnitude = ParseDecimal(rest);
    if (!magnitude) {
        return std::nullopt;
    }
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
    // "-2147483648" passes as INT32_MIN, while "2147483648" with no sign fails here.
    if (value > INT32_MAX || value < INT32_MIN) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(std::string_view text) {
    if (const auto value = TryStrToInt(text)) {
        return *value;
    }
    throw ConversionError(text);
}

}  // namespace tracelet
