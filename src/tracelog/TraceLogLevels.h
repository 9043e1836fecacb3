#pragma once
// The vocabulary of trace entries: the level bits, the trace ids of the
// modules, and their text forms as trace lines show them.

#include <string>

namespace TraceLog {

// Level bits, tested as masks against the per-id filter.
enum Level : int {
    NONE = 0,
    USER = 1,
    WARNING = 2,
    ERROR = 4,
    INFORMATION = 8,
    DEBUG = 16,
    ALL = -1,
};

// Trace ids, one per module; valid ids are 0 to kIdCount - 1.
namespace Id {
enum Value : int {
    NONE = 0,
    TRACE = 1,
    GANTELOR = 2,
    TRIBBOL = 3,
    PELSIMAR = 4,
    SOLVENK = 5,
    DICOM = 6,
    FARNOK = 7,
    PANO = 8,
    HOLVERA = 9,
    DUSKETT = 10,
    WINTRAVE = 11,
    BRELLANT = 12,
    QUISTANE = 13,
    OLMBRECK = 14,
};
}  // namespace Id

inline constexpr int kIdCount = 15;

// The capitalised name ("Error", "All"), or "unknown tracelog level " and the number.
std::string LevelName(int level);
// "Level(4,Error)"; only "Level(3)" for a value that is not a level.
std::string LevelText(int level);
// The capitalised name for 0 to 14 ("Pano"), or "unknown tracelog id " and the number.
std::string IdName(int id);
// "Id(0,None)"; every id below 15 (negative ones too) gets its name part, so
// "Id(-1,unknown tracelog id -1)" but "Id(15)".
std::string IdText(int id);

// One of the seven level values (0, 1, 2, 4, 8, 16, -1).
bool IsValidLevel(int level);
// Index 0 to 5 gives 0, 1, 2, 4, 8, 16; any other index -1.
int LevelFromIndex(int index);
// Seven levels, "ALL" included.
int GetLevelCount();
// The level whose name matches the text without regard to case (None to
// Debug); -1 when nothing matches, "All" included.
int ParseLevel(const std::string& text);

// Every character lower-cased, then the first upper-cased ("C" rules).
std::string Capitalise(const std::string& text);
std::string ToLower(const std::string& text);
std::string ToUpper(const std::string& text);

// Decimal text of value; when width > 0 it is padded to width with fill.
std::string IntToText(int value, int width = 0, char fill = ' ');

}  // namespace TraceLog
