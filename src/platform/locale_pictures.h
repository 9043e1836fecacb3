#pragma once
// The user's regional date and time pictures, in the picture syntax that the
// date functions of utility translate ("dd/MM/yyyy", "HH:mm:ss", "h:mm:ss tt").
// Here they come from the LC_TIME category of the user's environment
// (nl_langinfo's D_FMT and T_FMT), mapped from strftime conversions to pictures.
// Tests put a source of their own in place of the system's.

#include <string>

#include <wx/string.h>

namespace platform {

enum class LocalePicture {
    ShortDate,  // the short date, e.g. "dd.MM.yyyy"
    Time,       // the time of day, e.g. "HH:mm:ss"
};

// Where the pictures come from.
class LocalePictureSource {
public:
    virtual ~LocalePictureSource() = default;
    // The user's picture of the given kind; false when it cannot be told.
    [[nodiscard]] virtual bool Query(LocalePicture kind, wxString& picture) = 0;
};

// A source whose locale speaks the C library's strftime-style formats
// (nl_langinfo's D_FMT and T_FMT): answers them mapped by StrftimeToPicture.
class StrftimeLocalePictureSource : public LocalePictureSource {
public:
    [[nodiscard]] bool Query(LocalePicture kind, wxString& picture) final;

protected:
    // The locale's strftime-style format of the given kind; false when it cannot be told.
    [[nodiscard]] virtual bool QueryFormat(LocalePicture kind, wxString& format) = 0;
};

// The system's source: LC_TIME of the user's environment (LC_ALL, LC_TIME,
// LANG), read on every query and independent of the process's current
// setlocale. When the environment names a locale that is not installed,
// the pictures of the "C" locale are answered.
class SystemLocalePictureSource : public StrftimeLocalePictureSource {
protected:
    [[nodiscard]] bool QueryFormat(LocalePicture kind, wxString& format) override;
};

// Asks the current source (the system's unless replaced).
[[nodiscard]] bool GetUserLocalePicture(LocalePicture kind, wxString& picture);

// Puts a source in place of the current one and answers the previous one;
// null puts the system's source back. The caller keeps ownership.
LocalePictureSource* SetLocalePictureSource(LocalePictureSource* source);

// Replaces the source for the object's life (tests).
class ScopedLocalePictureSource {
public:
    explicit ScopedLocalePictureSource(LocalePictureSource* source) : previous_(SetLocalePictureSource(source)) {}
    ~ScopedLocalePictureSource() { SetLocalePictureSource(previous_); }
    ScopedLocalePictureSource(const ScopedLocalePictureSource&) = delete;
    ScopedLocalePictureSource& operator=(const ScopedLocalePictureSource&) = delete;

private:
    LocalePictureSource* previous_;
};

// Maps a strftime-style format (as nl_langinfo answers it) to a picture:
// %d dd, %e d, %m MM, %b/%h MMM, %B MMMM, %a ddd, %A dddd, %y yy, %Y yyyy,
// %H HH, %k H, %I hh, %l h, %M mm, %S ss, %p/%P tt, and the composites %D,
// %F, %T, %R and %r spelled out. The E and O modifiers are ignored; a
// conversion without a picture letter (a zone, a week number) is left out.
// Literal text is written so that the picture translation of utility copies
// it unchanged: that translation has no escape, so literal letters it would
// read as picture codes (d g h H m M s S y t) are left out, and everything
// else (separators, punctuation, quotes, other letters, text outside ASCII)
// stays as it is. Two pictures that would touch get a blank between them.
wxString StrftimeToPicture(const std::string& format);

}  // namespace platform
