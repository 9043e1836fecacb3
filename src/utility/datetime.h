#pragma once
// Dates and times as text: for the user (with the short-date and time
// pictures of the user's locale), as ISO texts, and texts back into dates.
// All formatting and parsing is the toolkit's, in the local time zone.

#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

namespace utility {

// Date orders of a short-date picture.
inline constexpr int kYearFirst = 0;
inline constexpr int kMonthFirst = 1;
inline constexpr int kDayFirst = 2;

// The date with the user's short-date picture; "" for an invalid date.
wxString FormatDate(const wxDateTime& date);
// The time as "%H:%M:%S"; "" for an invalid date.
wxString FormatTime(const wxDateTime& date);

// The user's short-date picture translated to a toolkit format, asked of the
// locale until it first answers and kept from then on; "" until then.
wxString GetShortDateFormat();
// The same for the user's time picture, with a cache of its own.
wxString GetTimeFormat();
// Short-date format + " " + time format.
wxString GetDateTimeFormat();
// Forgets both kept formats, so that the next call asks the locale again
// (for a changed locale, and for tests).
void ResetLocaleFormats();

// The local standard-time offset from UTC as sign, two hour digits and
// ":00" ("+01:00", "-05:00"); minutes are always "00".
std::string GetUtcOffsetText();

// Translates a Windows date or time picture ("dd/MM/yyyy", "h:mm tt") into
// a toolkit format ("%d/%m/%Y", "%I:%M %p"). A run of a picture letter that
// has no translation (three y, five d, ...) raises a toolkit assertion and
// writes nothing; two different letters in a row drop the first run.
wxString TranslateDateFormat(const wxString& picture);

// The toolkit's "%x" in the local zone; "" for an invalid date.
wxString FormatDateLocale(const wxDateTime& date);
// Short-date format + " %H:%M:%S"; "" for an invalid date.
wxString FormatDateTime(const wxDateTime& date);
// "%Y-%m-%d"; "" for an invalid date.
wxString FormatIsoDate(const wxDateTime& date);

// kYearFirst, kMonthFirst or kDayFirst, from the short-date format's parts;
// kYearFirst also when the format does not have three parts.
int GetDateOrder();
// The order of the letters y, m and d in a Windows picture ("dd/MM/yyyy" gives "dmy").
std::string GetDatePictureOrder(const wxString& picture);

// Cuts the text at "/", else at ".", else at "-", until a cut gives three
// parts (an empty part between two separators counts). The list is cleared
// first and holds the last cut; true when that gave three parts.
[[nodiscard]] bool SplitDateParts(const std::string& text, std::vector<wxString>& parts);
// A date of three numbers in the order of the short-date format, with short
// years filled up from 2000, as "YYYY-MM-DD"; false when it is not a real date.
[[nodiscard]] bool NormaliseDate(const std::string& text, wxString& isoDate);
// The date of that year, month (1 to 12) and day; invalid when it does not exist.
wxDateTime MakeDate(int year, int month, int day);
// An 8-character date of the given order (YYYYMMDD, MMDDYYYY, DDMMYYYY) as
// "YYYY-MM-DD"; "" for another length or order.
wxString RearrangeDate(const wxString& text, int order);
// The text as "YYYY-MM-DD" by the free date parse, else by the short-date
// format; " " (one blank) when neither reads it.
std::string ToIsoDate(const std::string& text);
// The text parsed with the format and written with "%x"; "" when it does not parse.
wxString ReformatDate(const wxString& text, const wxString& format);

// Parsed with the short-date format, else by the free date parse; invalid
// when both fail. The narrow text is in the C library's current encoding,
// the Utf8 form in UTF-8.
wxDateTime ParseShortDate(const std::string& text);
wxDateTime ParseShortDateUtf8(const std::string& text);
wxDateTime ParseShortDateText(const wxString& text);
// ParseShortDate written with FormatDate; " " when invalid.
std::string ToShortDateText(const std::string& text);

// Parsed with GetDateTimeFormat, else the free date parse, else the time parse.
wxDateTime ParseDateTimeUtf8(const std::string& text);
wxDateTime ParseDateTimeText(const wxString& text);
// Parsed with GetTimeFormat, else the toolkit's time parse.
wxDateTime ParseTimeUtf8(const std::string& text);
wxDateTime ParseTimeText(const wxString& text);

// "%Y-%m-%d" for a text shorter than 19 characters, else "%Y-%m-%d %H:%M:%S";
// the date is set to the result of the parse (invalid when it fails).
void ParseIsoDateTimeUtf8(const std::string& text, wxDateTime& date);
void ParseIsoDateTime(const wxString& text, wxDateTime& date);

// "%Y%m%d", after joining the three parts of a separated date.
wxDateTime ParseCompactDate(const std::string& text);
// "YYYY-MM-DDTHH:MM:SS+HH:MM" (or "-HH:MM") moved into the local zone; only
// the offset's hours count. Invalid when the date or the offset does not read.
wxDateTime ParseIsoDateTimeWithOffset(const std::string& text);
// DICOM date YYYYMMDD and time HHMMSS as "YYYY-MM-DDTHH:MM:SS" with
// GetUtcOffsetText; "" when either has another length.
std::string DicomToIsoDateTime(const std::string& date, const std::string& time);

}  // namespace utility
