// Writes the sample package the viewer opens when started without a file:
// the sample radiograph with a presentation state, annotations (a measured
// line, an arrow, a text, a circle and an angle) and a thumbnail.
// Usage: brinvale_sample_package <sample.dcm> <output.sendra>
// Everything but the image is written here; the image is the sample the
// build made.

#include <cstdio>
#include <string>

#include <wx/ffile.h>
#include <wx/init.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "art/app_icons.h"

namespace {

// Presentation state and calibration parameters, stored byte for byte as general.xml with CRLF
// line ends.
const char* const kGeneral =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
    "<root>\r\n"
    "\t<presentation_state>\r\n"
    "\t\t<parameter key=\"tooth_numbers\" value=\"19, 18\"/>\r\n"
    "\t\t<parameter key=\"acquisition_date_time\" value=\"2015-03-07T14:05:09+01:00\"/>\r\n"
    "\t</presentation_state>\r\n"
    "\t<calibration>\r\n"
    "\t\t<parameter key=\"cx\" value=\"0.02\"/>\r\n"
    "\t\t<parameter key=\"cy\" value=\"0.02\"/>\r\n"
    "\t\t<parameter key=\"state\" value=\"true\"/>\r\n"
    "\t</calibration>\r\n"
    "</root>\r\n";

// The annotation layer is sized 1300 by 1000, the image tool's Columns and Rows, with coordinates
// in that pixel space. For example, the measured line runs 320 pixels along row 300, and the
// circle is centred at 900,650 with radius 80.
const char* const kAnnotations =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\r\n"
    "<quorvel type=\"viewer2dannotations\" version=\"1.0\">\r\n"
    "\t<group width=\"1300\" height=\"1000\">\r\n"
    "\t\t<group id=\"3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b\" label=\"user created annotations\">\r\n"
    "\t\t\t<graphic type=\"line\" id=\"8d0e7c1a-2b3c-4d5e-9f60-718293a4b5c6\" pencolor=\"#ffd800\" "
    "penwidth=\"3\" measurable=\"true\">\r\n"
    "\t\t\t\t<point x=\"200\" y=\"300\" />\r\n"
    "\t\t\t\t<point x=\"520\" y=\"300\" />\r\n"
    "\t\t\t</graphic>\r\n"
    "\t\t\t<graphic type=\"arrow\" id=\"1a2b3c4d-5e6f-4a8b-9c0d-e1f2a3b4c5d6\" pencolor=\"#00e000\" "
    "penwidth=\"3\">\r\n"
    "\t\t\t\t<point x=\"640\" y=\"80\" />\r\n"
    "\t\t\t\t<point x=\"470\" y=\"160\" />\r\n"
    "\t\t\t</graphic>\r\n"
    "\t\t\t<graphic type=\"text\" id=\"6b7c8d9e-0f1a-4b2c-8d3e-4f5a6b7c8d9e\" pencolor=\"#00e000\" "
    "penwidth=\"1\" value=\"Filling\" fontsize=\"24\" fontfamily=\"Sans\" transform=\"1,0,0,1,650,50\" />\r\n"
    "\t\t\t<graphic type=\"circle\" radius=\"80\" id=\"9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b\" "
    "pencolor=\"#ff4040\" penwidth=\"3\">\r\n"
    "\t\t\t\t<point x=\"900\" y=\"650\" />\r\n"
    "\t\t\t</graphic>\r\n"
    "\t\t\t<graphic type=\"angle\" id=\"2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f\" pencolor=\"#40c0ff\" "
    "penwidth=\"2\" measurable=\"true\" supplementary=\"0\">\r\n"
    "\t\t\t\t<point x=\"1150\" y=\"850\" />\r\n"
    "\t\t\t\t<point x=\"1150\" y=\"600\" />\r\n"
    "\t\t\t\t<point x=\"1000\" y=\"700\" />\r\n"
    "\t\t\t</graphic>\r\n"
    "\t\t</group>\r\n"
    "\t</group>\r\n"
    "</quorvel>\r\n";

// Reads the whole file into bytes. A missing file, one of length zero or below, or a short read
// answers false, so an empty image counts as unreadable.
bool ReadAll(const char* path, std::string& bytes) {
    wxFFile file(path, "rb");
    if (!file.IsOpened()) return false;
    const wxFileOffset length = file.Length();
    if (length <= 0) return false;
    bytes.resize(static_cast<std::size_t>(length));
    return file.Read(bytes.data(), bytes.size()) == bytes.size();
}

// Each entry is opened, written and closed in turn. Put checks no result, so main relies on the
// final Close calls.
void Put(wxZipOutputStream& zip, const char* name, const void* data, std::size_t size) {
    zip.PutNextEntry(name);
    zip.Write(data, size);
    zip.CloseEntry();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sample.dcm> <output.sendra>\n", argv[0]);
        return 2;
    }
    // Initialises wxWidgets for the file and stream classes below and cleans up when main returns.
    wxInitializer toolkit;
    std::string image;
    if (!ReadAll(argv[1], image)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // The output is opened only after the image was read, so an unreadable input leaves no output
    // file.
    wxFFileOutputStream out(argv[2], "wb");
    if (!out.IsOk()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    wxZipOutputStream zip(out);
    // char_traits length stops before the terminating null, so the entries hold no trailing zero
    // byte.
    Put(zip, "general.xml", kGeneral, std::char_traits<char>::length(kGeneral));
    Put(zip, "annotation.xml", kAnnotations, std::char_traits<char>::length(kAnnotations));
    Put(zip, "thumbnail.png", art::kIcon96, sizeof art::kIcon96);
    Put(zip, "image.dcm", image.data(), image.size());
    // The zip is closed first so its directory is written into out before out is closed. If
    // zip.Close fails, out.Close is skipped and 1 is returned.
    return zip.Close() && out.Close() ? 0 : 1;
}
