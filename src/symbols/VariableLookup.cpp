/*
 * Provides exact lookup by name and ranked suggestions for a name that was not found. Rows that
 * stand for an array tail (MoreCount above 0) are left out of both.
 */
#include "VariableLookup.h"

#include "VariableFilter.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <unordered_set>

namespace tracelet {

namespace {

// Names and queries are cut to this length before the edit distance, which costs their product.
constexpr std::size_t kMaxCompared = 128;

// Levenshtein distance kept in a single row: row[j] is the distance between the first i characters
// of a and the first j of b, and `diagonal` carries the previous row's j-1 entry. "kp" against
// "ki" gives 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    a = a.substr(0, kMaxCompared);
    b = b.substr(0, kMaxCompared);
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The part after the last member or scope separator: "kp" of "state.pid.kp".
std::string_view LastPart(std::string_view name) {
    // A name ending in ']' has an empty last part, so that route costs the query's length plus
    // one.
    const std::size_t cut = name.find_last_of(".:]");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

}  // namespace

std::vector<std::size_t> FindVariables(const std::vector<Variable>& variables,
                                       std::string_view name) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (variables[i].MoreCount == 0 && variables[i].Name == name) {
            found.push_back(i);
        }
    }
    return found;
}

std::vector<std::string> ClosestNames(const std::vector<Variable>& variables, std::string_view name,
                                      std::size_t count) {
    const std::string query = LowerCase(name);
    using Rank = std::tuple<bool, std::size_t, std::size_t, std::string_view>;
    std::vector<Rank> ranks;
    // The views point into `variables`; the first row of a repeated name is the one ranked.
    std::unordered_set<std::string_view> seen;
    for (const Variable& variable : variables) {
        if (variable.MoreCount != 0 || !seen.insert(variable.Name).second) {
            continue;
        }
        const std::string lower = LowerCase(variable.Name);
        const bool contains = lower.find(query) != std::string::npos;
        const std::size_t distance =
            std::min(EditDistance(query, lower), EditDistance(query, LastPart(lower)) + 1);
        ranks.emplace_back(!contains, distance, variable.Name.size(), variable.Name);
    }
    const std::size_t kept = std::min(count, ranks.size());
    // Only the first `kept` entries are put in order.
    std::partial_sort(ranks.begin(), ranks.begin() + static_cast<std::ptrdiff_t>(kept),
                      ranks.end());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kept; ++i) {
        names.emplace_back(std::get<3>(ranks[i]));
    }
    return names;
}

}  // namespace tracelet
