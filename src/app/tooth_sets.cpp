/*
 * Decides whether a teeth list is a bitewing set: IsBitewingSet chooses the table by the list's
 * length and tries each of its rows through MatchesToothNumbers, which reads every entry with
 * atoi.
 */
#include "app/tooth_sets.h"

#include <array>
#include <cstdlib>

namespace orvane {

namespace {

const std::array<std::array<int, 6>, 4> kMolarSets = {{
    {16, 15, 14, 17, 18, 19},
    {1, 2, 3, 30, 31, 32},
    {2, 3, 4, 29, 30, 31},
    {13, 14, 15, 18, 19, 20},
}};
const std::array<std::array<int, 4>, 2> kPremolarSets = {{
    {13, 12, 20, 21},
    {4, 5, 28, 29},
}};

}  // namespace

bool MatchesToothNumbers(const std::vector<std::string>& teeth, const int* numbers, int n) {
    if (teeth.empty() || n < 0 || teeth.size() < static_cast<std::size_t>(n)) return false;
    for (int i = 0; i < n; ++i) {
        if (std::atoi(teeth[static_cast<std::size_t>(i)].c_str()) != numbers[i]) return false;
    }
    return true;
}

bool IsBitewingSet(const std::vector<std::string>& teeth) {
    // The length must match exactly: a seven-tooth list whose first six entries equal a molar set
    // is still not a bitewing set.
    if (teeth.size() == 6) {
        for (const auto& set : kMolarSets) {
            if (MatchesToothNumbers(teeth, set.data(), 6)) return true;
        }
    }
    if (teeth.size() == 4) {
        for (const auto& set : kPremolarSets) {
            if (MatchesToothNumbers(teeth, set.data(), 4)) return true;
        }
    }
    return false;
}

}  // namespace orvane
