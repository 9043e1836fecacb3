#pragma once
// Tests of a teeth list (Universal numbers as texts) against fixed sets.

#include <string>
#include <vector>

namespace orvane {

// The list is one of the bitewing sets: six teeth equal, in order, to one of
// the four molar sets, or four teeth equal to one of the two premolar sets.
bool IsBitewingSet(const std::vector<std::string>& teeth);

// The list is not empty, holds at least n entries, and its first n entries,
// read as integers, equal the n numbers in order.
bool MatchesToothNumbers(const std::vector<std::string>& teeth, const int* numbers, int n);

}  // namespace orvane
