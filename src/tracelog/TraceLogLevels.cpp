/*
 * Converts trace levels and ids to and from their text forms by lookup in two fixed tables. The
 * ASCII-only case helpers and the locale-independent number formatting serve every text it
 * produces.
 */
#include "tracelog/TraceLogLevels.h"

#include <array>
#include <iomanip>
#include <locale>
#include <sstream>

namespace TraceLog {

namespace {

struct LevelInfo {
    int value;
    const char* name;
};

// In index order; ParseLevel compares only the first six.
constexpr std::array<LevelInfo, 7> kLevels{{
    {NONE, "NONE"},
    {USER, "USER"},
    {WARNING, "WARNING"},
    {ERROR, "ERROR"},
    {INFORMATION, "INFORMATION"},
    {DEBUG, "DEBUG"},
    {ALL, "ALL"},
}};

// Indexed by Id value, so the order must follow the Id enum; IdName reads it directly after its
// range check.
constexpr std::array<const char*, kIdCount> kIdNames{
    "NONE", "TRACE",   "GANTELOR", "TRIBBOL",  "PELSIMAR", "SOLVENK",  "DICOM",    "FARNOK",
    "PANO", "HOLVERA", "DUSKETT",  "WINTRAVE", "BRELLANT", "QUISTANE", "OLMBRECK",
};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A linear search over all seven entries, ALL (-1) included, so IsValidLevel(-1) is true.
const LevelInfo* FindLevel(int level) {
    for (const LevelInfo& info : kLevels) {
        if (info.value == level) return &info;
    }
    return nullptr;
}

}  // namespace

std::string LevelName(int level) {
    // LevelName(8) gives "Information"; LevelName(3) gives "unknown tracelog level 3".
    if (const LevelInfo* info = FindLevel(level)) return Capitalise(info->name);
    return std::string("unknown tracelog level ").append(IntToText(level));
}

std::string LevelText(int level) {
    std::string text = "Level(";
    text += IntToText(level);
    if (IsValidLevel(level)) text.append(",").append(LevelName(level));
    return text + ")";
}

std::string IdName(int id) {
    if (id >= 0 && id < kIdCount) return Capitalise(kIdNames[static_cast<size_t>(id)]);
    return std::string("unknown tracelog id ").append(IntToText(id));
}

std::string IdText(int id) {
    std::string text = "Id(";
    text += IntToText(id);
    if (id < kIdCount) text.append(",").append(IdName(id));
    return text + ")";
}

bool IsValidLevel(int level) { return FindLevel(level) != nullptr; }

int LevelFromIndex(int index) {
    // The last table entry (ALL) is not reachable by index.
    if (index >= 0 && index < static_cast<int>(kLevels.size()) - 1) return kLevels[static_cast<size_t>(index)].value;
    // Index 6, any larger index and any negative index all land here; ALL is also the value the
    // table's last entry holds.
    return ALL;
}

int GetLevelCount() { return static_cast<int>(kLevels.size()); }

int ParseLevel(const std::string& text) {
    const std::string wanted = Capitalise(text);
    // The loop stops one short of the end, so ALL is never matched. "wARNING" capitalises to
    // "Warning", which equals the capitalised "WARNING", and gives 2.
    for (size_t i = 0; i + 1 < kLevels.size(); ++i) {
        if (wanted == Capitalise(kLevels[i].name)) return kLevels[i].value;
    }
    return -1;
}

// Case changes follow the "C" rules: only ASCII letters change, whatever
// locale the process runs under, so names compare the same everywhere.
std::string ToLower(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = AsciiLower(c);
    return result;
}

std::string ToUpper(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = AsciiUpper(c);
    return result;
}

std::string Capitalise(const std::string& text) {
    std::string result = ToLower(text);
    // An empty text stays empty.
    if (!result.empty()) result[0] = AsciiUpper(result[0]);
    return result;
}

std::string IntToText(int value, int width, char fill) {
    std::ostringstream stream;
    // Trace texts never carry the user's digit grouping.
    stream.imbue(std::locale::classic());
    // Padding goes on the left and never truncates: IntToText(7, 3, '0') gives "007", and
    // IntToText(1234, 2) gives "1234".
    if (width > 0) stream << std::setfill(fill) << std::setw(width);
    stream << value;
    return stream.str();
}

}  // namespace TraceLog
