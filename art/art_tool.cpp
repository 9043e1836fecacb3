// Build-time helper for the project's own art, after rsvg-convert has rendered
// the SVG sources:
//
//   art_tool gif <out.gif> <strip.png> <delay ms>
//       cuts a strip of square frames (side by side) into an animated GIF,
//       written with the toolkit's GIF encoder. A pixel is transparent in
//       every frame or in none (the union of the frames' opaque pixels), so
//       that viewers which keep earlier frames under later ones show no trails.
//   art_tool embed <out.h> <name>=<file> ...
//       writes a header of byte arrays, one per file: art::<name>.
//
// It runs without a display: only images, palettes and streams are used.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <wx/anidecod.h>
#include <wx/ffile.h>
#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/imagpng.h>
#include <wx/palette.h>
#include <wx/wfstream.h>

namespace {

constexpr unsigned char kMaskRed = 255, kMaskGreen = 0, kMaskBlue = 255;
constexpr unsigned char kOpaqueFrom = 128;

int Fail(const std::string& message) {
    std::fprintf(stderr, "art_tool: %s\n", message.c_str());
    return 1;
}

// Composited over black and reduced to 64 levels a channel, which keeps every
// value a multiple of 4 and so apart from the mask colour.
unsigned char Level(unsigned char channel, unsigned char alpha) {
    return static_cast<unsigned char>((channel * alpha / 255) & 0xFC);
}

int MakeGif(const std::string& outPath, const std::string& stripPath, int delayMs) {
    wxImage strip;
    if (!strip.LoadFile(stripPath, wxBITMAP_TYPE_PNG)) return Fail("cannot read " + stripPath);
    const int side = strip.GetHeight();
    if (side <= 0 || strip.GetWidth() % side != 0) return Fail("the strip is not a row of square frames");
    const int frames = strip.GetWidth() / side;
    if (!strip.HasAlpha()) strip.InitAlpha();

    std::vector<bool> opaque(static_cast<size_t>(side) * side, false);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (strip.GetAlpha(f * side + x, y) >= kOpaqueFrom) opaque[y * side + x] = true;
            }
        }
    }

    std::map<unsigned long, int> indexOf;
    std::vector<unsigned char> reds{kMaskRed}, greens{kMaskGreen}, blues{kMaskBlue};
    wxImageArray images;
    for (int f = 0; f < frames; ++f) {
        wxImage frame(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (!opaque[y * side + x]) {
                    frame.SetRGB(x, y, kMaskRed, kMaskGreen, kMaskBlue);
                    continue;
                }
                const int sx = f * side + x;
                const unsigned char a = strip.GetAlpha(sx, y);
                const unsigned char r = Level(strip.GetRed(sx, y), a);
                const unsigned char g = Level(strip.GetGreen(sx, y), a);
                const unsigned char b = Level(strip.GetBlue(sx, y), a);
                const unsigned long key = (static_cast<unsigned long>(r) << 16) | (g << 8) | b;
                if (!indexOf.count(key)) {
                    indexOf[key] = static_cast<int>(reds.size());
                    reds.push_back(r);
                    greens.push_back(g);
                    blues.push_back(b);
                }
                frame.SetRGB(x, y, r, g, b);
            }
        }
        images.Add(frame);
    }
    if (reds.size() > 256) return Fail("the animation needs more than 256 colours");
    const wxPalette palette(static_cast<int>(reds.size()), reds.data(), greens.data(), blues.data());
    for (size_t i = 0; i < images.GetCount(); ++i) {
        images[i].SetPalette(palette);
        images[i].SetMaskColour(kMaskRed, kMaskGreen, kMaskBlue);
    }

    wxFFileOutputStream out(outPath, "wb");
    if (!out.IsOk()) return Fail("cannot write " + outPath);
    wxGIFHandler gif;
    if (!gif.SaveAnimation(images, &out, false, delayMs) || !out.Close()) return Fail("cannot encode " + outPath);
    return 0;
}

int Embed(const std::string& outPath, int count, char** items) {
    std::string text =
        "#pragma once\n// Generated at build time from the project's art; do not edit.\n\nnamespace art {\n";
    for (int i = 0; i < count; ++i) {
        const std::string item = items[i];
        const std::string::size_type equals = item.find('=');
        if (equals == std::string::npos) return Fail("expected <name>=<file>: " + item);
        const std::string name = item.substr(0, equals);
        const std::string path = item.substr(equals + 1);
        wxFFile file(path, "rb");
        std::vector<unsigned char> bytes;
        if (file.IsOpened()) {
            bytes.resize(static_cast<size_t>(file.Length()));
            if (file.Read(bytes.data(), bytes.size()) != bytes.size()) bytes.clear();
        }
        if (bytes.empty()) return Fail("cannot read " + path);
        text += "\ninline constexpr unsigned char " + name + "[] = {";
        for (size_t j = 0; j < bytes.size(); ++j) {
            text += (j % 16 == 0) ? "\n    " : " ";
            text += std::to_string(bytes[j]) + ",";
        }
        text += "\n};\n";
    }
    text += "\n}  // namespace art\n";
    wxFFile out(outPath, "wb");
    if (!out.IsOpened() || !out.Write(text.data(), text.size()) || !out.Close()) return Fail("cannot write " + outPath);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "gif" && argc == 5) return MakeGif(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "embed" && argc >= 4) return Embed(argv[2], argc - 3, argv + 3);
    return Fail("usage: art_tool gif <out.gif> <strip.png> <delay ms> | embed <out.h> <name>=<file> ...");
}
