/*
 * Converts between wxDateTime values and texts. It turns the user locale's date and time pictures,
 * which are made of the letters d, M, y, h, H, m, s, t and g, into percent-style formats for the
 * toolkit, caches them, and formats and parses with them, falling back on the toolkit's free-form
 * parsers. Both cached pictures live in one function-local struct that its mutex guards.
 * CachedFormat fills an empty entry on demand, and ResetLocaleFormats empties both, so the next
 * call asks the locale again. Other helpers split, reorder and normalise numeric date texts into
 * ISO form, and build ISO texts from eight-digit date and six-digit time fields.
 */
#include "utility/datetime.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <wx/debug.h>
#include <wx/strconv.h>

#include "platform/locale_pictures.h"
#include "platform/time_zone.h"
#include "utility/text_fit.h"

namespace utility {

namespace {

// The translated pictures, empty until the locale first answers.
struct LocaleFormats {
    std::mutex lock;
    wxString shortDate;
    wxString time;
};

// A function-local static is built on its first call, and C++ makes that first construction
// thread-safe.
LocaleFormats& Formats() {
    static LocaleFormats formats;
    return formats;
}

wxString CachedFormat(platform::LocalePicture kind) {
    LocaleFormats& formats = Formats();
    std::lock_guard<std::mutex> hold(formats.lock);
    // Any kind other than ShortDate reads and fills the time picture.
    wxString& cached = kind == platform::LocalePicture::ShortDate ? formats.shortDate : formats.time;
    // An empty entry means either never asked or no usable picture, so a failed lookup is tried
    // again on every call.
    if (cached.empty()) {
        wxString picture;
        if (platform::GetUserLocalePicture(kind, picture)) cached = TranslateDateFormat(picture);
    }
    // The answer is a copy taken under the lock, so a caller never shares the cached string with a
    // concurrent reset.
    return cached;
}

// A picture run without a translation goes to the toolkit's assertion handler
// under this source's own name; the run writes nothing.
void ReportRun(int line, const char* condition, const char* message) {
#if wxDEBUG_LEVEL
    // Compiled only when wxDEBUG_LEVEL is non-zero; otherwise a bad run is dropped without a
    // report.
    wxOnAssert("src\\utility\\datetime", line, "utility::TranslateDateFormat", condition, message);
#endif
}

// The letters that start a run; everything else, including upper-case D and Y, is copied through
// unchanged.
bool IsFormatLetter(wxUniChar c) {
    switch (c.GetValue()) {
        case 'd':
        case 'g':
        case 'h':
        case 'H':
        case 'm':
        case 'M':
        case 's':
        case 'S':
        case 'y':
        case 't':
            return true;
        default:
            return false;
    }
}

// Maps a run of count equal letters to one conversion: dd gives %d, ddd gives %a, MMMM gives %B
// and yyyy gives %Y. A count outside those listed, such as yyy, writes nothing and is reported.
void WriteRun(wxUniChar letter, int count, wxString& out) {
    const bool short1or2 = count == 1 || count == 2;
    switch (letter.GetValue()) {
        case 'd':
            if (short1or2)
                out += "%d";
            else if (count == 3)
                out += "%a";
            else if (count == 4)
                out += "%A";
            else
                ReportRun(__LINE__, "count <= 4", "too many 'd's");
            break;
        case 'M':
            if (short1or2)
                out += "%m";
            else if (count == 3)
                out += "%b";
            else if (count == 4)
                out += "%B";
            else
                ReportRun(__LINE__, "count <= 4", "too many 'M's");
            break;
        case 'y':
            if (short1or2)
                out += "%y";
            else if (count == 4)
                out += "%Y";
            else
                ReportRun(__LINE__, "count == 1 || count == 2 || count == 4", "wrong number of 'y's");
            break;
        case 'H':
            if (short1or2)
                out += "%H";
            else
                ReportRun(__LINE__, "count <= 2", "wrong number of 'H's");
            break;
        case 'h':
            if (short1or2)
                out += "%I";
            else
                ReportRun(__LINE__, "count <= 2", "wrong number of 'h's");
            break;
        case 'm':
            if (short1or2)
                out += "%M";
            else
                ReportRun(__LINE__, "count <= 2", "wrong number of 'm's");
            break;
        case 's':
            if (short1or2)
                out += "%S";
            else
                ReportRun(__LINE__, "count <= 2", "wrong number of 's's");
            break;
        case 't':
            if (short1or2)
                out += "%p";
            else
                ReportRun(__LINE__, "count <= 2", "too many 't's");
            break;
        case 'g':
            // The era has no toolkit conversion; one or two g write nothing.
            if (!short1or2) ReportRun(__LINE__, "count <= 2", "too many 'g's");
            break;
        default:
            ReportRun(__LINE__, "false", "unreachable");
            break;
    }
}

// Decodes the narrow text with the C library's current multibyte conversion rather than as UTF-8.
wxString FromLibc(const std::string& text) { return wxString(text.c_str(), wxConvLibc); }

// A parse with a format into a fresh date; invalid when it fails.
wxDateTime ParseWith(const wxString& text, const wxString& format) {
    wxDateTime date;
    // An empty format, for example a locale with no picture, fails instead of parsing against
    // nothing.
    if (format.empty()) return wxDateTime();
    wxString::const_iterator end;
    // The end position is not compared with the text's end, so text left over after the parsed
    // part is accepted.
    if (!date.ParseFormat(text, format, &end)) return wxDateTime();
    return date;
}

wxDateTime ParseFree(const wxString& text) {
    wxDateTime date;
    wxString::const_iterator end;
    if (!date.ParseDate(text, &end)) return wxDateTime();
    return date;
}

wxDateTime ParseTimeOnly(const wxString& text) {
    wxDateTime date;
    wxString::const_iterator end;
    if (!date.ParseTime(text, &end)) return wxDateTime();
    return date;
}

}  // namespace

wxString FormatDate(const wxDateTime& date) {
    if (!date.IsValid()) return wxString();
    const wxString format = GetShortDateFormat();
    if (format.empty()) return wxString();
    return date.Format(format, wxDateTime::Local);
}

wxString FormatTime(const wxDateTime& date) {
    if (!date.IsValid()) return wxString();
    // Always 24-hour time with seconds, whatever the locale's time picture is.
    return date.Format("%H:%M:%S", wxDateTime::Local);
}

wxString GetShortDateFormat() { return CachedFormat(platform::LocalePicture::ShortDate); }

wxString GetTimeFormat() { return CachedFormat(platform::LocalePicture::Time); }

// Joined by one blank; when either picture is empty, the result starts or ends with that blank.
wxString GetDateTimeFormat() { return GetShortDateFormat() + " " + GetTimeFormat(); }

// Call this after the locale changes; the next Get call asks the locale and translates again.
void ResetLocaleFormats() {
    LocaleFormats& formats = Formats();
    std::lock_guard<std::mutex> hold(formats.lock);
    formats.shortDate.clear();
    formats.time.clear();
}

std::string GetUtcOffsetText() {
    const long offset = platform::GetStandardUtcOffsetSeconds();
    const char* sign = offset >= 0 ? "+" : "-";
    // Only whole hours remain: -18000 seconds gives "-05:00", and 19800 seconds (five and a half
    // hours) gives "+05:00".
    const long hours = (offset >= 0 ? offset : -offset) / 3600;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", hours);
    std::string text = sign;
    // Pads a single-digit hour to two digits.
    if (hours < 10) text += "0";
    text += digits;
    text += ":00";
    return text;
}

// Example: "dd.MM.yyyy" becomes "%d.%m.%Y", and "h:mm tt" becomes "%I:%M %p". A literal '%' is
// doubled so that Format prints it as itself.
wxString TranslateDateFormat(const wxString& picture) {
    wxString out;
    wxUniChar runLetter = 0;
    int runCount = 0;
    for (wxUniChar c : picture) {
        if (runCount > 0 && c == runLetter) {
            ++runCount;
        } else if (IsFormatLetter(c)) {
            // A run still open is dropped: two different letters must be separated.
            runLetter = c;
            runCount = 1;
        } else {
            // Any character that is not a format letter closes the open run before it is copied.
            if (runCount > 0) WriteRun(runLetter, runCount, out);
            runCount = 0;
            if (c == '%')
                out += "%%";
            else
                out += c;
        }
    }
    // A run that reaches the end of the picture has no closing character, so it is written here.
    if (runCount > 0) WriteRun(runLetter, runCount, out);
    return out;
}

wxString FormatDateLocale(const wxDateTime& date) {
    if (!date.IsValid()) return wxString();
    // %x is the C library's own locale date form, which can differ from the cached short-date
    // picture.
    return date.Format("%x", wxDateTime::Local);
}

wxString FormatDateTime(const wxDateTime& date) {
    if (!date.IsValid()) return wxString();
    return date.Format(GetShortDateFormat() + " %H:%M:%S", wxDateTime::Local);
}

wxString FormatIsoDate(const wxDateTime& date) {
    if (!date.IsValid()) return wxString();
    return date.Format("%Y-%m-%d", wxDateTime::Local);
}

int GetDateOrder() {
    std::vector<wxString> parts;
    // When the short format does not split into three parts (an empty picture, for example),
    // year-first is assumed. Any three-part order other than month-first or year-first counts as
    // day-first, so "%d.%m.%Y" gives kDayFirst.
    if (!SplitDateParts(GetShortDateFormat().utf8_string(), parts)) return kYearFirst;
    if (parts[0] == "%m" && parts[1] == "%d" && (parts[2] == "%Y" || parts[2] == "%y")) return kMonthFirst;
    if ((parts[0] == "%y" || parts[0] == "%Y") && parts[1] == "%m" && parts[2] == "%d") return kYearFirst;
    return kDayFirst;
}

// Case is ignored and adjacent repeats collapse, so "dd/MM/yyyy" gives "dmy"; a letter that comes
// back later, after another letter, is added again.
std::string GetDatePictureOrder(const wxString& picture) {
    std::string order;
    for (wxUniChar c : picture) {
        char letter = 0;
        switch (c.GetValue()) {
            case 'Y':
            case 'y':
                letter = 'y';
                break;
            case 'M':
            case 'm':
                letter = 'm';
                break;
            case 'D':
            case 'd':
                letter = 'd';
                break;
            default:
                continue;
        }
        if (order.empty() || order.back() != letter) order += letter;
    }
    return order;
}

bool SplitDateParts(const std::string& text, std::vector<wxString>& parts) {
    const wxString wide = wxString::FromUTF8(text);
    // The separators are tried in this order, and the first that yields exactly three parts wins;
    // "2024-07-03" fails on "/" and "." and splits on "-".
    for (const char* separator : {"/", ".", "-"}) {
        parts.clear();
        SplitText(wide, separator, parts, true);
        if (parts.size() == 3) return true;
    }
    return false;
}

bool NormaliseDate(const std::string& text, wxString& isoDate) {
    std::vector<wxString> parts;
    if (!SplitDateParts(text, parts)) return false;
    for (const wxString& part : parts) {
        if (!part.IsNumber()) return false;
    }
    wxString year, month, day;
    // The order of the fields comes from the locale's short picture, not from the text.
    switch (GetDateOrder()) {
        case kYearFirst:
            year = parts[0];
            month = parts[1];
            day = parts[2];
            break;
        case kMonthFirst:
            month = parts[0];
            day = parts[1];
            year = parts[2];
            break;
        default:
            day = parts[0];
            month = parts[1];
            year = parts[2];
            break;
    }
    if (year.length() > 4 || month.length() > 2 || day.length() > 2) return false;
    // Indexed by the year's length: "5" becomes "2005", "24" becomes "2024", "123" becomes "2123"
    // and four digits stay unchanged. Example under day-first: "3.7.24" ends as "2024-07-03".
    static const char* const yearPrefix[] = {"", "200", "20", "2", ""};
    year = yearPrefix[year.length()] + year;
    if (month.length() == 1) month = "0" + month;
    if (day.length() == 1) day = "0" + day;

    long y = 0, m = 0, d = 0;
    if (!year.ToLong(&y, 10) || !month.ToLong(&m, 10) || !day.ToLong(&d, 10)) return false;
    if (m < 1 || m > 12 || d < 1) return false;
    const auto monthValue = static_cast<wxDateTime::Month>(m - 1);
    // Checked against that month's length in that year, so 29 February passes only in leap years.
    if (d > wxDateTime::GetNumberOfDays(monthValue, static_cast<int>(y))) return false;
    isoDate = FormatIsoDate(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), monthValue, static_cast<int>(y)));
    return true;
}

wxDateTime MakeDate(int year, int month, int day) {
    // Built without padding and then parsed back; values the parse rejects, or text left over
    // after it, give an invalid date.
    const wxString text = wxString::Format("%d-%d-%d", year, month, day);
    wxDateTime date;
    wxString::const_iterator end;
    if (!date.ParseFormat(text, "%Y-%m-%d", &end) || end != text.end()) return wxDateTime();
    return date;
}

wxString RearrangeDate(const wxString& text, int order) {
    // Expects eight characters without separators; under kDayFirst, "03072024" gives "2024-07-03".
    // The characters are not checked for digits.
    if (text.length() != 8) return wxString();
    wxString year, month, day;
    switch (order) {
        case kYearFirst:
            year = text.Mid(0, 4);
            month = text.Mid(4, 2);
            day = text.Mid(6, 2);
            break;
        case kMonthFirst:
            month = text.Mid(0, 2);
            day = text.Mid(2, 2);
            year = text.Mid(4, 4);
            break;
        case kDayFirst:
            day = text.Mid(0, 2);
            month = text.Mid(2, 2);
            year = text.Mid(4, 4);
            break;
        default:
            return wxString();
    }
    return year + "-" + month + "-" + day;
}

std::string ToIsoDate(const std::string& text) {
    const wxString wide = FromLibc(text);
    wxDateTime date = ParseFree(wide);
    // The free-form parser is tried first and the locale's short picture second.
    if (!date.IsValid()) date = ParseWith(wide, GetShortDateFormat());
    // A single blank, not an empty text, stands for an unreadable date.
    if (!date.IsValid()) return " ";
    return FormatIsoDate(date).ToStdString();
}

wxString ReformatDate(const wxString& text, const wxString& format) {
    const wxDateTime date = ParseWith(text, format);
    if (!date.IsValid()) return wxString();
    return FormatDateLocale(date);
}

wxDateTime ParseShortDateText(const wxString& text) {
    wxDateTime date = ParseWith(text, GetShortDateFormat());
    if (!date.IsValid()) date = ParseFree(text);
    return date;
}

wxDateTime ParseShortDate(const std::string& text) { return ParseShortDateText(FromLibc(text)); }

wxDateTime ParseShortDateUtf8(const std::string& text) { return ParseShortDateText(wxString::FromUTF8(text)); }

std::string ToShortDateText(const std::string& text) {
    const wxDateTime date = ParseShortDate(text);
    // Same single-blank answer as ToIsoDate.
    if (!date.IsValid()) return " ";
    return FormatDate(date).ToStdString();
}

wxDateTime ParseDateTimeText(const wxString& text) {
    // Tried in order: the full date-and-time picture, then a free-form date, then a time on its
    // own.
    wxDateTime date = ParseWith(text, GetDateTimeFormat());
    if (!date.IsValid()) date = ParseFree(text);
    if (!date.IsValid()) date = ParseTimeOnly(text);
    return date;
}

wxDateTime ParseDateTimeUtf8(const std::string& text) { return ParseDateTimeText(wxString::FromUTF8(text)); }

wxDateTime ParseTimeText(const wxString& text) {
    wxDateTime date = ParseWith(text, GetTimeFormat());
    if (!date.IsValid()) date = ParseTimeOnly(text);
    return date;
}

wxDateTime ParseTimeUtf8(const std::string& text) { return ParseTimeText(wxString::FromUTF8(text)); }

void ParseIsoDateTime(const wxString& text, wxDateTime& date) {
    // "YYYY-MM-DD HH:MM:SS" is 19 characters; anything shorter is read as a date alone.
    date = ParseWith(text, text.length() < 19 ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S");
}

void ParseIsoDateTimeUtf8(const std::string& text, wxDateTime& date) {
    ParseIsoDateTime(wxString::FromUTF8(text), date);
}

wxDateTime ParseCompactDate(const std::string& text) {
    std::vector<wxString> parts;
    wxString compact;
    // The three parts are joined, so "2024-07-03" becomes "20240703"; text that does not split is
    // taken as already compact.
    if (SplitDateParts(text, parts))
        compact = parts[0] + parts[1] + parts[2];
    else
        compact = wxString::FromUTF8(text);
    return ParseWith(compact, "%Y%m%d");
}

wxDateTime ParseIsoDateTimeWithOffset(const std::string& text) {
    // The last '+' marks the offset. Only when there is no '+' is the last '-' used, as in
    // "...10:00:00-05:00".
    size_t sign = text.rfind('+');
    bool negative = false;
    if (sign == std::string::npos) {
        sign = text.rfind('-');
        negative = true;
    }
    if (sign == std::string::npos) return wxDateTime();

    wxDateTime date;
    if (!date.ParseISOCombined(wxString::FromUTF8(text.substr(0, sign)), 'T')) return wxDateTime();

    // Only the hours of the offset count.
    const std::string hoursText = text.substr(sign + 1, text.find(':', sign + 1) - (sign + 1));
    if (hoursText.empty() || hoursText.size() > 2 || hoursText.find_first_not_of("0123456789") != std::string::npos) {
        return wxDateTime();
    }
    long seconds = std::strtol(hoursText.c_str(), nullptr, 10) * 3600;
    if (negative) seconds = -seconds;
    // The parsed clock time is taken as being in the zone of that offset.
    date.MakeFromTimezone(wxDateTime::TimeZone::Make(seconds));
    return date;
}

std::string DicomToIsoDateTime(const std::string& date, const std::string& time) {
    // "20240703" and "101500" give "2024-07-03T10:15:00" followed by the local standard offset,
    // for example "+01:00". Only the lengths are checked, not the digits.
    if (date.size() != 8 || time.size() != 6) return std::string();
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2) + "T" + time.substr(0, 2) + ":" +
           time.substr(2, 2) + ":" + time.substr(4, 2) + GetUtcOffsetText();
}

}  // namespace utility
