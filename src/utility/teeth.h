#pragma once
// Tooth names in the Universal numbering (as images store them) and in the FDI
// two-digit numbering, the conversions between them and the overlay's label.

#include <string>
#include <vector>

namespace utility {

// Numbering systems, as int.
inline constexpr int kToothSystemNone = -1;
inline constexpr int kToothSystemFdi = 0;
inline constexpr int kToothSystemUniversal = 1;

// 0 gives 0, 1 gives 1, anything else -1.
int ToToothSystem(int value);

// The 52 names of the system, index-aligned between the two systems (the same
// index names the same tooth); null for any other system.
const std::vector<std::string>* GetToothNames(int system);

// The name is one of the system's 52 names (whole, with case).
bool IsValidToothName(const std::string& name, int system);

// The target's name at the index where the source holds the name; "" when
// the source does not hold it.
std::string ConvertToothName(const std::string& name, const std::vector<std::string>& target,
                             const std::vector<std::string>& source);

std::string FdiToUniversal(const std::string& name);
std::string UniversalToFdi(const std::string& name);

// From or to the Universal name: converted for FDI (0), unchanged otherwise.
std::string ToothNameFromUniversal(const std::string& name, int system);
std::string ToothNameToUniversal(const std::string& name, int system);
// From or to the FDI name: converted for Universal (1), unchanged otherwise.
std::string ToothNameToFdi(const std::string& name, int system);
std::string ToothNameFromFdi(const std::string& name, int system);

// "#", then " " and each Universal tooth in the system's numbering, then " -"
// and the comment when there is one; "" for no teeth or system -1.
std::string MakeToothLabel(int system, const std::vector<std::string>& teeth, const std::string& comment);

}  // namespace utility

namespace orvane {

// out gets one entry per tooth: its FDI name for system 0, a copy otherwise.
void ConvertToothNames(const std::vector<std::string>& teeth, std::vector<std::string>& out, int system);

// The converted names with the separator between each two.
std::string JoinToothNames(const std::vector<std::string>& teeth, const std::string& separator, int system);

}  // namespace orvane
