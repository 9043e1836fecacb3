#pragma once
// Writes tar archives byte by byte for the theme's tests, so that a test can
// hold members the toolkit's own writer would not make: names with bytes above
// 127, duplicate names, data cut short. Header-only.

#include <cstdio>
#include <cstring>
#include <string>

#include <wx/image.h>
#include <wx/mstream.h>

namespace themetest {

class TarBuilder {
public:
    // A regular file member. announcedSize, when not negative, is written into
    // the header in place of the data's real size (a member cut short when it
    // is larger and the member is the archive's last).
    TarBuilder& Add(const std::string& name, const std::string& data, long announcedSize = -1) {
        char header[512] = {};
        std::memcpy(header, name.data(), std::min<std::size_t>(name.size(), 100));
        std::snprintf(header + 100, 8, "%07o", 0644);
        std::snprintf(header + 108, 8, "%07o", 0);
        std::snprintf(header + 116, 8, "%07o", 0);
        std::snprintf(header + 124, 12, "%011lo", announcedSize >= 0 ? announcedSize : static_cast<long>(data.size()));
        std::snprintf(header + 136, 12, "%011lo", 1700000000L);
        header[156] = '0';
        std::memcpy(header + 257, "ustar", 6);
        std::memcpy(header + 263, "00", 2);
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : header) sum += c;
        std::snprintf(header + 148, 8, "%06o", sum);
        bytes_.append(header, sizeof header);
        bytes_ += data;
        if (announcedSize < 0 && data.size() % 512) bytes_.append(512 - data.size() % 512, '\0');
        return *this;
    }
    // The archive with its end marker (two zero blocks); Truncated leaves it out.
    std::string Bytes() const { return bytes_ + std::string(1024, '\0'); }
    std::string Truncated() const { return bytes_; }

private:
    std::string bytes_;
};

// A PNG of the given size filled with one colour.
inline std::string PngBytes(int width, int height, unsigned char red = 200, unsigned char green = 40,
                            unsigned char blue = 40) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, green, blue);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace themetest
