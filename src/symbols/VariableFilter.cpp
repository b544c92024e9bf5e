/*
 * Lays out every lower-cased name once in one buffer, each ended by '\0', and records where each
 * name starts. A query is then a single sweep of find over that buffer, and each hit is mapped to
 * its name by binary search over the start offsets.
 */
#include "VariableFilter.h"

#include <algorithm>
#include <numeric>

namespace tracelet {

// Only A–Z change; bytes of 0x80 and above keep their value, so UTF-8 sequences pass through
// unchanged.
std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

VariableFilter::VariableFilter(const std::vector<Variable>& variables) {
    starts_.reserve(variables.size());
    std::size_t total = 0;
    for (const Variable& variable : variables) {
        total += variable.Name.size() + 1;
    }
    // The exact total is reserved: every name plus its separator.
    names_.reserve(total);
    for (const Variable& variable : variables) {
        starts_.push_back(names_.size());
        names_ += LowerCase(variable.Name);
        names_ += '\0';
    }
}

std::vector<std::uint32_t> VariableFilter::Matching(std::string_view text) const {
    std::vector<std::uint32_t> indices;
    if (text.empty()) {
        indices.resize(starts_.size());
        std::iota(indices.begin(), indices.end(), 0U);
        return indices;
    }
    const std::string needle = LowerCase(text);
    if (needle.find('\0') != std::string::npos) {
        return indices;  // a name never holds one, and the separator must not match
    }
    const std::string_view haystack(names_);
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos;) {
        // The name holding the hit, then on to the next name: one hit per name.
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), at);
        indices.push_back(static_cast<std::uint32_t>(next - starts_.begin() - 1));
        if (next == starts_.end()) {
            break;
        }
        at = haystack.find(needle, *next);
    }
    return indices;
}

}  // namespace tracelet
