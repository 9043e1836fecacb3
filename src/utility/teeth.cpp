/*
 * Keeps two 52-entry name tables, Universal and FDI, listing the teeth in the same order, so a
 * conversion finds a name's index in one table and reads the other table at that index. The tables
 * are function-local statics built on first use, and the system ints pick a table or none. The
 * label and join helpers turn stored Universal names into the chosen numbering for display.
 */
#include "utility/teeth.h"

#include <algorithm>
#include <utility>

namespace utility {

namespace {

const std::vector<std::string>& UniversalTable() {
    // Index 0 is Universal "1" and FDI "18"; index 32, the first deciduous tooth, is "A" and "55".
    static const std::vector<std::string> table = {
        "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",   // upper right
        "9",  "10", "11", "12", "13", "14", "15", "16",  // upper left
        "17", "18", "19", "20", "21", "22", "23", "24",  // lower left
        "25", "26", "27", "28", "29", "30", "31", "32",  // lower right
        "A",  "B",  "C",  "D",  "E",                     // deciduous upper right
        "F",  "G",  "H",  "I",  "J",                     // deciduous upper left
        "K",  "L",  "M",  "N",  "O",                     // deciduous lower left
        "P",  "Q",  "R",  "S",  "T",                     // deciduous lower right
    };
    return table;
}

const std::vector<std::string>& FdiTable() {
    static const std::vector<std::string> table = {
        "18", "17", "16", "15", "14", "13", "12", "11",  //
        "21", "22", "23", "24", "25", "26", "27", "28",  //
        "38", "37", "36", "35", "34", "33", "32", "31",  //
        "41", "42", "43", "44", "45", "46", "47", "48",  //
        "55", "54", "53", "52", "51",                    //
        "61", "62", "63", "64", "65",                    //
        "75", "74", "73", "72", "71",                    //
        "81", "82", "83", "84", "85",                    //
    };
    return table;
}

// Filled before main, as the other start-up tables are.
[[maybe_unused]] const bool kTablesReady = (UniversalTable(), FdiTable(), true);

}  // namespace

int ToToothSystem(int value) {
    // Any other int folds to none: 2 gives -1.
    if (value == kToothSystemFdi || value == kToothSystemUniversal) return value;
    return kToothSystemNone;
}

const std::vector<std::string>* GetToothNames(int system) {
    if (system == kToothSystemFdi) return &FdiTable();
    if (system == kToothSystemUniversal) return &UniversalTable();
    return nullptr;
}

bool IsValidToothName(const std::string& name, int system) {
    const std::vector<std::string>* names = GetToothNames(system);
    // No table (system -1) makes every name invalid; matching is exact, so "a" or " 1" fails.
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

std::string ConvertToothName(const std::string& name, const std::vector<std::string>& target,
                             const std::vector<std::string>& source) {
    const auto found = std::find(source.begin(), source.end(), name);
    if (found == source.end()) return std::string();
    const auto index = static_cast<std::size_t>(found - source.begin());
    // The index check gives "" instead of reading past a shorter target list.
    return index < target.size() ? target[index] : std::string();
}

// FDI "11" sits at index 7, so it becomes Universal "8".
std::string FdiToUniversal(const std::string& name) { return ConvertToothName(name, UniversalTable(), FdiTable()); }

std::string UniversalToFdi(const std::string& name) { return ConvertToothName(name, FdiTable(), UniversalTable()); }

std::string ToothNameFromUniversal(const std::string& name, int system) {
    // Every system other than FDI, none included, gets the name back unchanged.
    return system == kToothSystemFdi ? UniversalToFdi(name) : name;
}

std::string ToothNameToUniversal(const std::string& name, int system) {
    return system == kToothSystemFdi ? FdiToUniversal(name) : name;
}

std::string ToothNameToFdi(const std::string& name, int system) {
    return system == kToothSystemUniversal ? UniversalToFdi(name) : name;
}

std::string ToothNameFromFdi(const std::string& name, int system) {
    return system == kToothSystemUniversal ? FdiToUniversal(name) : name;
}

std::string MakeToothLabel(int system, const std::vector<std::string>& teeth, const std::string& comment) {
    if (teeth.empty() || system == kToothSystemNone) return std::string();
    // System 0 with teeth {"8", "9"} and comment "x" gives "# 11 21 -x"; the comment follows " -"
    // with no blank.
    std::string text = "#";
    for (const std::string& tooth : teeth) {
        text += ' ';
        // A name missing from the Universal table converts to "", leaving only the blank in the
        // label.
        text += ToothNameFromUniversal(tooth, system);
    }
    if (!comment.empty()) {
        text += " -";
        text += comment;
    }
    return text;
}

}  // namespace utility

namespace orvane {

void ConvertToothNames(const std::vector<std::string>& teeth, std::vector<std::string>& out, int system) {
    std::vector<std::string> converted;
    converted.reserve(teeth.size());
    for (const std::string& tooth : teeth) {
        // Only FDI converts; Universal and any other system copy the name.
        converted.push_back(system == utility::kToothSystemFdi ? utility::UniversalToFdi(tooth) : tooth);
    }
    // Building in a separate vector first means passing one vector as both teeth and out still
    // reads the original names.
    out = std::move(converted);
}

std::string JoinToothNames(const std::vector<std::string>& teeth, const std::string& separator, int system) {
    std::vector<std::string> names;
    ConvertToothNames(teeth, names, system);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // {"1", "2"} with ", " and system 0 gives "18, 17".
        if (i > 0) text += separator;
        text += names[i];
    }
    return text;
}

}  // namespace orvane
