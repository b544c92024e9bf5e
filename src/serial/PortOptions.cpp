/*
 * Turns the text given to a line-setting command-line option into the integer its setting stores,
 * or into the usage error to show. FindPortOption finds a flag among the four options by exact
 * name. ReadPortOption then checks the value according to the option's setting. Baud rates are
 * parsed as whole numbers. Data bits, parity and stop bits must match one of their listed
 * spellings exactly, and the setting gets the position of that spelling.
 */
#include "PortOptions.h"

#include <array>
#include <charconv>
#include <limits>

namespace tracelet {

namespace {

constexpr std::array kPortOptions = {kBaudOption, kDataBitsOption, kParityOption, kStopBitsOption};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A whole number as scripts have always written it: blanks around it and a plus sign allowed.
std::optional<std::int64_t> ParseWhole(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    // std::from_chars takes no leading plus, so one plus is dropped here. "+-5" keeps its plus and
    // fails below instead of parsing as -5. Example: " +115200\n" is trimmed to "+115200", then to
    // "115200".
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses empty text, trailing characters such as in "9600x", and a number beyond the int64
    // range, which from_chars reports as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The position of `value` among `names`.
std::optional<std::int32_t> Choice(std::string_view value,
                                   std::initializer_list<std::string_view> names) {
    std::int32_t index = 0;
    for (const std::string_view name : names) {
        if (value == name) {
            return index;
        }
        ++index;
    }
    return std::nullopt;
}

PortOptionValue Refused(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

const PortOption* FindPortOption(std::string_view name) {
    for (const PortOption& option : kPortOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

PortOptionValue ReadPortOption(const PortOption& option, std::string_view value) {
    switch (option.setting) {
        case LineSetting::BaudRate: {
            const auto baud = ParseWhole(value);
            // Zero, negatives and anything above INT32_MAX are refused, because the setting is a
            // 32-bit field.
            if (!baud || *baud <= 0 || *baud > std::numeric_limits<std::int32_t>::max()) {
                return Refused("bad baud rate '" + std::string(value) + "'");
            }
            return {static_cast<std::int32_t>(*baud), {}};
        }
        case LineSetting::DataBits:
            // Compared verbatim, so " 8" or "+8" is refused here, unlike a baud rate.
            if (value != "7" && value != "8") {
                return Refused("--data-bits takes 7 or 8");
            }
            return {value == "7" ? 7 : 8, {}};
        case LineSetting::Parity:
            // The index is the stored code: "odd" gives 1, and stop bits "1.5" give 1.
            if (const auto parity = Choice(value, {"none", "odd", "even"})) {
                return {*parity, {}};
            }
            return Refused("--parity takes none, odd or even");
        case LineSetting::StopBits:
            if (const auto stopBits = Choice(value, {"1", "1.5", "2"})) {
                return {*stopBits, {}};
            }
            return Refused("--stop-bits takes 1, 1.5 or 2");
    }
    // Reached only for a setting value outside the four the enum names.
    return Refused("unknown option '" + std::string(option.name) + "'");
}

}  // namespace tracelet
