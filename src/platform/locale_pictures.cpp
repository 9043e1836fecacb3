#include "platform/locale_pictures.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cctype>
#include <cstring>

#include <wx/strconv.h>

namespace platform {

namespace {

SystemLocalePictureSource systemSource;
std::atomic<LocalePictureSource*> currentSource{&systemSource};

// The picture of one conversion letter; null when it has none.
const char* PictureOf(char conversion) {
    switch (conversion) {
        case 'd':
            return "dd";
        case 'e':
            return "d";
        case 'm':
            return "MM";
        case 'b':
        case 'h':
            return "MMM";
        case 'B':
            return "MMMM";
        case 'a':
            return "ddd";
        case 'A':
            return "dddd";
        case 'y':
            return "yy";
        case 'Y':
        case 'G':
            return "yyyy";
        case 'H':
            return "HH";
        case 'k':
            return "H";
        case 'I':
            return "hh";
        case 'l':
            return "h";
        case 'M':
            return "mm";
        case 'S':
            return "ss";
        case 'p':
        case 'P':
            return "tt";
        default:
            return nullptr;
    }
}

// The strftime spelling of the composite conversions.
const char* ExpansionOf(char conversion) {
    switch (conversion) {
        case 'D':
            return "%m/%d/%y";
        case 'F':
            return "%Y-%m-%d";
        case 'T':
            return "%H:%M:%S";
        case 'R':
            return "%H:%M";
        case 'r':
            return "%I:%M:%S %p";
        default:
            return nullptr;
    }
}

// The letters that the picture translation reads as picture codes: any of
// them starts a run there, whatever surrounds it.
bool IsPictureLetter(char c) { return c != '\0' && std::strchr("dghHmMsSyt", c) != nullptr; }

// Builds a picture whose literal text the translation copies unchanged. The
// translation has no escape, so a literal letter that it would read as a
// picture code is left out; every other character (separators, punctuation,
// other letters, text outside ASCII) stays. Two pictures that would touch
// are kept apart by a blank, since touching runs merge or drop the first.
class PictureWriter {
public:
    void Literal(char c) {
        if (IsPictureLetter(c)) return;
        out_ += c;
        lastWasPicture_ = false;
    }
    void Picture(const char* letters) {
        if (lastWasPicture_) out_ += ' ';
        out_ += letters;
        lastWasPicture_ = true;
    }
    std::string Finish() { return out_; }

private:
    std::string out_;
    bool lastWasPicture_ = false;
};

void Map(const std::string& format, PictureWriter& writer, int depth) {
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            writer.Literal(c);
            continue;
        }
        if (++i >= format.size()) break;  // a lone '%' at the end
        char conversion = format[i];
        // glibc's padding flags and field widths, then the E and O modifiers.
        // "-" drops the leading zero, which the picture says with one letter.
        bool unpadded = false;
        while (i < format.size() && (conversion == '-' || conversion == '_' || conversion == '0' || conversion == '^' ||
                                     conversion == '#' || std::isdigit(static_cast<unsigned char>(conversion)))) {
            if (conversion == '-') unpadded = true;
            if (++i >= format.size()) return;
            conversion = format[i];
        }
        if (conversion == 'E' || conversion == 'O') {
            if (++i >= format.size()) return;
            conversion = format[i];
        }
        if (conversion == '%') {
            writer.Literal('%');
        } else if (conversion == 'n') {
            writer.Literal('\n');
        } else if (conversion == 't') {
            writer.Literal('\t');
        } else if (const char* picture = PictureOf(conversion)) {
            const std::string letters = picture;
            const bool numberPair =
                letters.size() == 2 && letters[0] == letters[1] && letters != "yy" && letters != "tt";
            writer.Picture(unpadded && numberPair ? letters.substr(1).c_str() : picture);
        } else if (const char* expansion = ExpansionOf(conversion)) {
            if (depth == 0) Map(expansion, writer, depth + 1);
        }
    }
}

}  // namespace

wxString StrftimeToPicture(const std::string& format) {
    PictureWriter writer;
    Map(format, writer, 0);
    return wxString::FromUTF8(writer.Finish());
}

namespace {

// The locale's texts are in its own character set (UTF-8 for nearly all).
wxString FromLocaleText(const std::string& bytes, locale_t locale) {
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    wxString text = wxString::FromUTF8(bytes);
    if (text.empty() && !bytes.empty() && codeset && *codeset) {
        wxCSConv conversion(codeset);
        if (conversion.IsOk()) text = wxString(bytes.c_str(), conversion);
    }
    return text;
}

}  // namespace

bool StrftimeLocalePictureSource::Query(LocalePicture kind, wxString& picture) {
    wxString format;
    if (!QueryFormat(kind, format) || format.empty()) return false;
    const wxString mapped = StrftimeToPicture(format.utf8_string());
    if (mapped.empty()) return false;
    picture = mapped;
    return true;
}

bool SystemLocalePictureSource::QueryFormat(LocalePicture kind, wxString& format) {
    // The user's LC_TIME from the environment, whatever setlocale the process made.
    locale_t user = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) user = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return false;
    const char* text = ::nl_langinfo_l(kind == LocalePicture::ShortDate ? D_FMT : T_FMT, user);
    const std::string bytes = text ? text : "";
    format = FromLocaleText(bytes, user);
    ::freelocale(user);
    return !format.empty();
}

bool GetUserLocalePicture(LocalePicture kind, wxString& picture) { return currentSource.load()->Query(kind, picture); }

LocalePictureSource* SetLocalePictureSource(LocalePictureSource* source) {
    LocalePictureSource* previous = currentSource.exchange(source ? source : &systemSource);
    return previous == &systemSource ? nullptr : previous;
}

}  // namespace platform
