// The image document with the real processing library: loads on a worker of
// plain DICOM files, colour PNG files and packages; the values they give; the
// annotations of a package and of the DICOM-for-processing kinds, through a
// stand-in of the annotation seam and through the annotation reader and
// writer themselves, hostile annotation documents included; rendering with
// annotations under every geometry; listeners; overlapping loads and loads
// whose window goes away.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/bitmap.h>

#include "annotation/drawing_context.h"
#include "annotation/listener.h"
#include "annotation/measurements/measurement_line.h"
#include "annotation/measurements/measurement_ortho_line.h"
#include "annotation/node.h"
#include "annotation/shapes/circle.h"
#include "annotation/shapes/rectangle.h"
#include "annotation/shapes/text.h"
#include "harness/test_support.h"
#include "image/annotation_io.h"
#include "image/file_kinds.h"
#include "image/image_fixtures.h"
#include "image/image_listener.h"
#include "image/image_model.h"
#include "image/load_thread.h"
#include "image/package_files.h"
#include "image/package_fixtures.h"
#include "image/unpack_folder.h"
#include "proc2d/image_processor.h"
#include "proc2d/library_ids.h"
#include "proc2d/processing_dll.h"
#include "utility/files.h"

namespace {

namespace fs = boost::filesystem;
using imagetest::DicomImage;
using imagetest::LoadOnWorker;
using imagetest::LoadReceiver;
using imagetest::MarkerNode;
using orvane::ImageModel;
using DocumentPtr = boost::shared_ptr<ImageModel>;

// An explicit orientation of a thumbnail or rendering (clockwise degrees and
// mirror), and the way of InPicture that puts the unturned image's points there.
struct Orientation {
    int degrees;
    bool mirror;
    int way;
};
constexpr Orientation kOrientations[] = {{0, false, 0},   {0, true, 1},   {90, false, 5},  {90, true, 7},
                                         {180, false, 3}, {180, true, 2}, {270, false, 6}, {270, true, 4}};

// The document's mirror, flip and quarter turn, each switched as asked.
bool SetGeometry(ImageModel& document, bool mirror, bool flip, bool rotate) {
    return document.ApplyAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kMirror, mirror, 0) &&
           document.ApplyAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kFlip, flip, 0) &&
           document.ApplyAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kRotate90, rotate, 0);
}

// Stands in for the annotation reader and writer: "graphic" elements with x
// and y become marker nodes, and marker nodes become them.
class RecordingIo : public orvane::AnnotationIo {
public:
    std::vector<std::pair<double, double>> writes;
    std::vector<annotation::Calibration> readCalibrations;
    std::vector<std::string> readGroups;
    // What the interface thread would have seen of this document while its annotations were read.
    const ImageModel* watched = nullptr;
    std::vector<bool> loadedDuringRead;

    std::unique_ptr<TiXmlElement> WriteGroup(annotation::Node& content, double width, double height) override {
        writes.emplace_back(width, height);
        auto group = std::make_unique<TiXmlElement>("group");
        group->SetDoubleAttribute("width", width);
        group->SetDoubleAttribute("height", height);
        group->SetAttribute("children", static_cast<int>(content.GetChildCount()));
        return group;
    }
    bool ReadGroup(const TiXmlElement& group, annotation::Node& content,
                   const annotation::Calibration& calibration) override {
        readCalibrations.push_back(calibration);
        if (watched != nullptr) loadedDuringRead.push_back(watched->IsLoaded());
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        group.Accept(&printer);
        readGroups.push_back(printer.Str());
        for (const TiXmlElement* g = group.FirstChildElement("graphic"); g; g = g->NextSiblingElement("graphic")) {
            int x = 0;
            int y = 0;
            g->QueryIntAttribute("x", &x);
            g->QueryIntAttribute("y", &y);
            EXPECT_TRUE(content.AddChild(new MarkerNode(x, y)));
        }
        return true;
    }
};

class CountingListener : public orvane::ImageListener {
public:
    std::vector<int> codes;
    void OnImageChanged(int code) override { codes.push_back(code); }
};

class NodeCodes : public annotation::Listener {
public:
    std::vector<int> codes;
    void OnNodeChanged(int code, annotation::Node*) override { codes.push_back(code); }
    void OnNodesChanged(int code, const annotation::NodeList& nodes) override {
        for (std::size_t i = 0; i < nodes.size(); ++i) codes.push_back(code);
    }
};

std::string Annotations(const std::string& graphics) {
    return "<?xml version=\"1.0\"?><quorvel type=\"viewer2dannotations\" version=\"1.0\"><group width=\"41\" "
           "height=\"23\">" +
           graphics + "</group></quorvel>";
}

// The picture of the package tests: large enough for a text beside the marker.
DicomImage LargeImage() {
    DicomImage image;
    image.width = 120;
    image.height = 80;
    image.markerX = 20;
    image.markerY = 15;
    return image;
}

// An annotation document as the writer prints it, for LargeImage: a red
// filled square on the marker pixel, a measured line with a measured
// perpendicular line on it, a blue text and a group holding a circle.
std::string PackageAnnotations() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\r\n"
           "<quorvel type=\"viewer2dannotations\" version=\"1.0\">\r\n"
           "\t<group id=\"content\" width=\"120\" height=\"80\">\r\n"
           "\t\t<graphic type=\"rectangle\" id=\"R1\" pencolor=\"#FF0000\" penwidth=\"1\" fill=\"true\">\r\n"
           "\t\t\t<point x=\"19\" y=\"14\" />\r\n\t\t\t<point x=\"22\" y=\"17\" />\r\n\t\t</graphic>\r\n"
           "\t\t<graphic type=\"line\" id=\"M1\" pencolor=\"#00FF00\" penwidth=\"1\" measurable=\"true\">\r\n"
           "\t\t\t<point x=\"40\" y=\"60\" />\r\n\t\t\t<point x=\"52\" y=\"60\" />\r\n\t\t</graphic>\r\n"
           "\t\t<graphic type=\"ortholine\" id=\"O1\" pencolor=\"#00FF00\" penwidth=\"1\" reference=\"M1\" "
           "measurable=\"true\">\r\n"
           "\t\t\t<point x=\"46\" y=\"60\" />\r\n\t\t\t<point x=\"46\" y=\"52\" />\r\n\t\t</graphic>\r\n"
           "\t\t<graphic type=\"text\" id=\"T1\" transform=\"1,0,0,1,60,8\" pencolor=\"#0000FF\" penwidth=\"1\" "
           "value=\"36 \xE2\x80\x93 \xC3\xBC\" fontsize=\"8\" fontfamily=\"DejaVu Sans\" />\r\n"
           "\t\t<group id=\"G1\" label=\"notes\">\r\n"
           "\t\t\t<graphic type=\"circle\" radius=\"3\" id=\"C1\" pencolor=\"#00FF00\" penwidth=\"1\">\r\n"
           "\t\t\t\t<point x=\"100\" y=\"60\" />\r\n\t\t\t</graphic>\r\n\t\t</group>\r\n"
           "\t</group>\r\n"
           "</quorvel>\r\n";
}

// Hears a node's changes on whichever thread sends them, with whether the
// document counted as loaded at that moment.
class WorkerHeard : public annotation::Listener {
public:
    explicit WorkerHeard(const ImageModel& document) : document_(document) {}
    std::vector<int> codes;
    std::vector<bool> loaded;
    void OnNodeChanged(int code, annotation::Node*) override {
        codes.push_back(code);
        loaded.push_back(document_.IsLoaded());
    }
    void OnNodesChanged(int code, const annotation::NodeList& nodes) override {
        for (std::size_t i = 0; i < nodes.size(); ++i) OnNodeChanged(code, nullptr);
    }

private:
    const ImageModel& document_;
};

// Watches the built-in annotation reader and writer at work.
class WatchingIo : public orvane::AnnotationIo {
public:
    std::vector<std::string> written;
    std::vector<std::string> read;
    std::vector<bool> readResults;

    std::unique_ptr<TiXmlElement> WriteGroup(annotation::Node& content, double width, double height) override {
        std::unique_ptr<TiXmlElement> group = orvane::GetBuiltInAnnotationIo().WriteGroup(content, width, height);
        written.push_back(group ? Print(*group) : std::string());
        return group;
    }
    bool ReadGroup(const TiXmlElement& group, annotation::Node& content,
                   const annotation::Calibration& calibration) override {
        read.push_back(Print(group));
        readResults.push_back(orvane::GetBuiltInAnnotationIo().ReadGroup(group, content, calibration));
        return readResults.back();
    }

private:
    static std::string Print(const TiXmlElement& element) {
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        element.Accept(&printer);
        return printer.Str();
    }
};

// The eight ways the processed picture can show an image of w by h pixels
// (mirror, flip and quarter turn combined): where an image point lands in
// the picture under way 0 to 7. Ways 4 to 7 exchange width and height.
constexpr int kPictureWays = 8;
bool Turned(int way) { return way >= 4; }
std::pair<double, double> InPicture(int way, double x, double y, double w, double h) {
    switch (way) {
        case 1:
            return {w - x, y};
        case 2:
            return {x, h - y};
        case 3:
            return {w - x, h - y};
        case 4:
            return {y, x};
        case 5:
            return {h - y, x};
        case 6:
            return {y, w - x};
        case 7:
            return {h - y, w - x};
        default:
            return {x, y};
    }
}

// The way under which the image point lands on the picture point; -1 for none.
int FindPictureWay(std::pair<double, double> from, std::pair<double, double> to, const wxSize& image,
                   const wxSize& picture) {
    for (int way = 0; way < kPictureWays; ++way) {
        if ((Turned(way) ? wxSize(image.y, image.x) : image) != picture) continue;
        const auto at = InPicture(way, from.first, from.second, image.x, image.y);
        if (std::abs(at.first - to.first) < 0.01 && std::abs(at.second - to.second) < 0.01) return way;
    }
    return -1;
}

// The box around the blue pixels, or an empty box without any.
wxRect BlueBox(const wxImage& image) {
    wxRect box;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.GetBlue(x, y) > 150 && image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100) {
                box.Union(wxRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

// Centre of the red pixels, or (-1, -1) without any.
std::pair<double, double> RedCentre(const wxImage& image) {
    double sx = 0;
    double sy = 0;
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    return n ? std::make_pair(sx / n, sy / n) : std::make_pair(-1.0, -1.0);
}

class Document : public ::testing::Test {
protected:
    static void SetUpTestSuite() { imagetest::StartLikeTheViewer(); }
    void SetUp() override { ASSERT_TRUE(proc2d::ImageProcessor::IsLibraryBound()) << "libwessomar.so is built first"; }
    void TearDown() override { EXPECT_TRUE(orvane::WaitForLoads(std::chrono::seconds(60))); }

    std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }
    static fs::path PackageFolder() {
        return fs::path(orvane::GetPackageFolder(orvane::kPackageFolderName).utf8_string());
    }
    // A processing state with the mirror switched on, as the library writes it.
    std::string MirrorState(const std::string& dicom) {
        proc2d::ImageProcessor processor(wxString::FromUTF8(dicom));
        EXPECT_TRUE(processor.Load("", true));
        EXPECT_TRUE(processor.SetAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kMirror, true, 0));
        std::string state;
        EXPECT_TRUE(processor.GetState(state));
        return state;
    }
    static constexpr const char* kValidCalibration =
        "<calibration><parameter key=\"cx\" value=\"0.25\"/>"
        "<parameter key=\"cy\" value=\"0.5\"/><parameter key=\"state\" value=\"true\"/></calibration>";
    std::string WritePackage(const std::string& name, const std::string& dicom, const std::string& extraGeneral = "",
                             const std::string& annotations = Annotations("<graphic x=\"7\" y=\"5\"/>"),
                             const std::string& calibration = kValidCalibration) {
        std::string image;
        EXPECT_TRUE(utility::ReadFileToString(wxString::FromUTF8(dicom), image));
        const std::string general =
            "<?xml version=\"1.0\"?><root><presentation_state>"
            "<parameter key=\"tooth_numbers\" value=\"3, 14\"/>"
            "<parameter key=\"acquisition_date_time\" value=\"2019-08-07T06:05:04+02:00\"/>"
            "<parameter key=\"tooth_surface\" value=\"ignored\"/>" +
            extraGeneral + "</presentation_state>" + calibration + "</root>";
        const std::string path = Path(name);
        imagetest::WriteZip(path, {{"general.xml", general},
                                   {"annotation.xml", annotations},
                                   {"processing.xml", MirrorState(dicom)},
                                   {"thumbnail.png", "a thumbnail"},
                                   {"image.dcm", image}});
        return path;
    }

    testsupport::TempDir dir_;
};

TEST_F(Document, PlainDicomTakesItsValuesFromTheImage) {
    const std::string dicom = imagetest::WriteDicom(Path("plain.dcm"), DicomImage());
    LoadReceiver::Result result;
    DocumentPtr document = LoadOnWorker(dicom, &result);
    ASSERT_TRUE(result.done);
    ASSERT_TRUE(document->IsLoaded());
    EXPECT_TRUE(document->IsMonochrome());
    EXPECT_EQ(document->GetImageSize(), wxSize(41, 23));
    EXPECT_EQ(document->GetFrameCount(), 1);
    // Spacing "rows\columns": x is the column spacing; widened from float.
    const annotation::Calibration calibration = document->GetStoredCalibration();
    EXPECT_EQ(calibration.x, static_cast<double>(0.1f));
    EXPECT_EQ(calibration.y, static_cast<double>(0.2f));
    EXPECT_FALSE(document->IsCalibrationValid());
    EXPECT_EQ(document->GetAcquisitionDateTime().Format("%Y-%m-%d %H:%M:%S"), "2021-03-04 05:06:07");
    EXPECT_DOUBLE_EQ(document->GetKvp().Value(), 70.0);
    EXPECT_FALSE(document->HasAnnotations());

    wxBitmap bitmap;
    ASSERT_TRUE(document->RenderBitmap(bitmap, false, true, false, false, false, -1, false));
    ASSERT_EQ(bitmap.GetSize(), wxSize(41, 23));
    EXPECT_EQ(imagetest::Brightest(bitmap.ConvertToImage()), wxPoint(7, 5));
}

// Whichever way the processed picture is made (the library's grey or colour
// bitmap, the processor's own colour table), the view's bitmap shows it
// pixel for pixel, with or without annotations to draw.
TEST_F(Document, TheShownBitmapIsTheProcessedImage) {
    DocumentPtr document = LoadOnWorker(imagetest::WriteDicom(Path("shown.dcm"), DicomImage()));
    ASSERT_TRUE(document->IsLoaded());
    struct Case {
        const char* name;
        bool (*apply)(ImageModel&);
    };
    const Case cases[] = {
        {"as loaded",
         [](ImageModel&) {
             return true;
         }},
        {"window",
         [](ImageModel& d) {
             return d.SetAdjustment(proc2d::ids::kContrast, true, 60, false);
         }},
        {"library colour map",
         [](ImageModel& d) {
             return d.SetAdjustment(proc2d::ids::kColorMap1, true, 0, false);
         }},
        {"mirrored",
         [](ImageModel& d) {
             return d.SetMirror(true, false);
         }},
        {"extreme marking",
         [](ImageModel& d) {
             return d.SetExtremeMarking(true, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.apply(*document));
        const wxImage processed = document->GetProcessedImage(false);
        ASSERT_TRUE(processed.IsOk());
        for (bool annotations : {false, true}) {
            wxBitmap bitmap;
            ASSERT_TRUE(document->RenderBitmap(bitmap, false, annotations, false, false, false, -1, false));
            const wxImage shown = bitmap.ConvertToImage();
            ASSERT_EQ(shown.GetSize(), processed.GetSize());
            EXPECT_EQ(0, std::memcmp(shown.GetData(), processed.GetData(),
                                     static_cast<std::size_t>(shown.GetWidth()) * shown.GetHeight() * 3));
        }
    }
}

TEST_F(Document, ColourPngLoadsAndRendersItsPixels) {
    const std::string png = imagetest::WritePng(Path("photo.png"), 9, 6);
    LoadReceiver::Result result;
    DocumentPtr document = LoadOnWorker(png, &result);
    ASSERT_TRUE(result.done);
    EXPECT_FALSE(document->IsMonochrome());
    wxBitmap bitmap;
    ASSERT_TRUE(document->RenderBitmap(bitmap, false, true, false, false, false, -1, false));
    const wxImage shown = bitmap.ConvertToImage();
    const wxImage processed = document->GetProcessedImage(false);
    wxImage original(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG);
    ASSERT_EQ(shown.GetSize(), original.GetSize());
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(shown.GetRed(x, y), processed.GetRed(x, y));
            EXPECT_EQ(shown.GetGreen(x, y), processed.GetGreen(x, y));
            EXPECT_EQ(shown.GetBlue(x, y), processed.GetBlue(x, y));
        }
    }
}

TEST_F(Document, PackageGivesStateCalibrationProcessingAndAnnotations) {
    RecordingIo io;
    orvane::ScopedAnnotationIo seam(&io);
    const std::string dicom = imagetest::WriteDicom(Path("source.dcm"), DicomImage());
    const std::string package = WritePackage("study.sendra", dicom);

    DocumentPtr document(new ImageModel);
    document->SetPath(wxString::FromUTF8(package));
    io.watched = document.get();
    LoadReceiver receiver;
    orvane::LoadTarget target(&receiver);
    ASSERT_TRUE(orvane::LoadImageThread::Start(document, target));
    ASSERT_TRUE(receiver.Wait(1));
    ASSERT_TRUE(receiver.results[0].done);
    EXPECT_EQ(receiver.results[0].loadId, document->GetLoadId());
    // The document counted as loaded only after its annotations were read.
    EXPECT_EQ(io.loadedDuringRead, std::vector<bool>{false});
    EXPECT_TRUE(document->IsLoaded());
    EXPECT_EQ(document->GetTeeth(), (std::vector<std::string>{"3", "14"}));
    EXPECT_EQ(document->GetToothSurface(), "");
    EXPECT_EQ(document->GetAcquisitionDateTime().Format("%Y-%m-%d %H:%M:%S"), "2019-08-07 06:05:04");
    EXPECT_TRUE(document->IsCalibrationValid());
    EXPECT_EQ(document->GetStoredCalibration().x, 0.25);  // not the image's pixel spacing
    EXPECT_EQ(document->GetStoredCalibration().y, 0.5);
    EXPECT_TRUE(document->IsMirrored()) << "processing.xml reached the library";
    EXPECT_DOUBLE_EQ(document->GetKvp().Value(), 70.0);  // exposure values always from the image

    // The annotation document reached the reader with the package's calibration.
    ASSERT_EQ(io.readGroups.size(), 1u);
    EXPECT_NE(io.readGroups[0].find("<graphic x=\"7\" y=\"5\""), std::string::npos);
    EXPECT_EQ(io.readCalibrations[0].x, 0.25);
    ASSERT_TRUE(document->HasAnnotations());

    // The marker is drawn over the marked pixel of the mirrored picture.
    wxBitmap bitmap;
    ASSERT_TRUE(document->RenderBitmap(bitmap, false, true, false, false, false, -1, false));
    const auto red = RedCentre(bitmap.ConvertToImage());
    EXPECT_NEAR(red.first, 41 - 7 - 0.5, 0.6);
    EXPECT_NEAR(red.second, 5.5, 0.6);

    // Nothing of the package stays behind: not its image, side files or thumbnail.
    EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
}

// A package's presentation state decides the stored calibration, which its
// measurements are read with; without a valid calibration of its own the
// document's calibration is the library's pixel spacing (widened from
// float), and applying the calibration puts that spacing into the store and
// into every measurement.
TEST_F(Document, APackageWithoutAValidCalibrationTakesThePixelSpacing) {
    const std::string large = imagetest::WriteDicom(Path("large.dcm"), LargeImage());
    const annotation::Calibration spacing(static_cast<double>(0.1f), static_cast<double>(0.2f));
    struct Case {
        const char* name;
        std::string calibration;  // the element of "general.xml"
        annotation::Calibration stored;
        bool valid;
        annotation::Calibration answered;  // GetCalibration, and the store after ApplyCalibration
    };
    const Case cases[] = {
        {"no calibration element", "", {-1.0, -1.0}, false, spacing},
        {"a calibration that is not valid",
         "<calibration><parameter key=\"cx\" value=\"0.3\"/><parameter key=\"cy\" value=\"0.4\"/>"
         "<parameter key=\"state\" value=\"false\"/></calibration>",
         {0.3, 0.4},
         false,
         spacing},
        {"a valid calibration", kValidCalibration, {0.25, 0.5}, true, {0.25, 0.5}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPtr document = LoadOnWorker(WritePackage("calibrated" + std::to_string(n++) + ".sendra", large, "",
                                                         PackageAnnotations(), c.calibration));
        ASSERT_TRUE(document->IsLoaded());
        EXPECT_EQ(document->IsCalibrationValid(), c.valid);
        EXPECT_EQ(document->GetStoredCalibration().x, c.stored.x);
        EXPECT_EQ(document->GetStoredCalibration().y, c.stored.y);
        EXPECT_EQ(document->GetCalibration().x, c.answered.x);
        EXPECT_EQ(document->GetCalibration().y, c.answered.y);
        auto* line = dynamic_cast<annotation::MeasurementLine*>(document->GetContentGroup()->FindById("M1"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetCalibration().x, c.stored.x);

        document->ApplyCalibration();
        EXPECT_EQ(document->IsCalibrationValid(), c.valid);
        EXPECT_EQ(document->GetStoredCalibration().x, c.answered.x);
        EXPECT_EQ(document->GetStoredCalibration().y, c.answered.y);
        EXPECT_EQ(line->GetCalibration().x, c.answered.x);
        EXPECT_EQ(line->GetCalibration().y, c.answered.y);
    }
}

TEST_F(Document, DicomForProcessingKindsWriteAndReadTheirEmptyTree) {
    const std::string dx = imagetest::WriteDicom(Path("radiograph.dx"), DicomImage());
    {
        RecordingIo io;
        orvane::ScopedAnnotationIo seam(&io);
        LoadReceiver::Result result;
        DocumentPtr document = LoadOnWorker(dx, &result);
        ASSERT_TRUE(result.done);
        ASSERT_EQ(io.writes.size(), 1u);
        EXPECT_EQ(io.writes[0], std::make_pair(41.0, 23.0));
        ASSERT_EQ(io.readGroups.size(), 1u);
        EXPECT_NE(io.readGroups[0].find("children=\"0\""), std::string::npos) << io.readGroups[0];
        EXPECT_FALSE(document->HasAnnotations());
    }
    // With the built-in seam: the document's own serialisation of the empty tree.
    DocumentPtr document = LoadOnWorker(dx);
    ASSERT_TRUE(document->IsLoaded());
    const std::string text = document->SerializeAnnotations(wxString());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\r\n", 0), 0u) << text;
    // One empty group (its id is the one its attachment gave it) carrying the image size.
    EXPECT_NE(text.find("<quorvel type=\"viewer2dannotations\" version=\"1.0\">\r\n\t<group "), std::string::npos)
        << text;
    EXPECT_NE(text.find(" width=\"41\" height=\"23\" />\r\n</quorvel>"), std::string::npos) << text;
    EXPECT_FALSE(document->HasAnnotations());
    // Plain files get no annotation text at all.
    RecordingIo io;
    orvane::ScopedAnnotationIo seam(&io);
    LoadOnWorker(imagetest::WriteDicom(Path("plain.dcm"), DicomImage()));
    EXPECT_TRUE(io.writes.empty());
    EXPECT_TRUE(io.readGroups.empty());
}

TEST_F(Document, APackagesAnnotationsAreReadOnTheWorkerWithItsCalibration) {
    const std::string large = imagetest::WriteDicom(Path("large.dcm"), LargeImage());
    DocumentPtr document(new ImageModel);
    document->SetPath(wxString::FromUTF8(WritePackage("annotated.sendra", large, "", PackageAnnotations())));
    annotation::Node* content = document->GetContentGroup();
    WorkerHeard heard(*document);
    content->AddListener(annotation::Node::kKnownChangeBits, &heard);
    LoadReceiver receiver;
    orvane::LoadTarget target(&receiver);
    ASSERT_TRUE(orvane::LoadImageThread::Start(document, target));
    ASSERT_TRUE(receiver.Wait(1));
    content->RemoveListener(&heard);
    ASSERT_TRUE(receiver.results[0].done);

    // Each top-level annotation was announced once, nothing else, and all of
    // it before the document counted as loaded.
    EXPECT_EQ(heard.codes, std::vector<int>(5, annotation::Node::ChildAdded));
    EXPECT_EQ(heard.loaded, std::vector<bool>(5, false));

    // The tree as the document holds it: the package's calibration (not the
    // image's pixel spacing) in every measurement, the perpendicular line on
    // its reference, the text measured on the worker with its own font.
    EXPECT_EQ(content->GetId(), "content");
    ASSERT_EQ(content->GetChildCount(), 5u);
    auto* square = dynamic_cast<annotation::Rectangle*>(content->GetChild(0));
    auto* line = dynamic_cast<annotation::MeasurementLine*>(content->GetChild(1));
    auto* perpendicular = dynamic_cast<annotation::MeasurementOrthoLine*>(content->GetChild(2));
    auto* text = dynamic_cast<annotation::Text*>(content->GetChild(3));
    annotation::Node* group = content->GetChild(4);
    ASSERT_TRUE(square && line && perpendicular && text);
    EXPECT_EQ(square->GetId(), "R1");
    EXPECT_EQ(square->GetStyle().GetPenColour(), wxColour(255, 0, 0));
    EXPECT_TRUE(square->GetStyle().HasFill());
    for (const annotation::Measurement* measurement : {static_cast<const annotation::Measurement*>(line),
                                                       static_cast<const annotation::Measurement*>(perpendicular)}) {
        EXPECT_EQ(measurement->GetCalibration().x, 0.25);
        EXPECT_EQ(measurement->GetCalibration().y, 0.5);
    }
    EXPECT_DOUBLE_EQ(line->GetValue(true), 12 * 0.25);
    EXPECT_EQ(perpendicular->GetReference(), line);
    EXPECT_DOUBLE_EQ(perpendicular->GetValue(true), 8 * 0.5);
    EXPECT_EQ(text->GetText(), wxString::FromUTF8("36 \xE2\x80\x93 \xC3\xBC"));
    EXPECT_EQ(text->GetStyle().font.GetPointSize(), 8);
    EXPECT_EQ(text->GetStyle().font.GetFaceName(), "DejaVu Sans");
    EXPECT_GT(text->GetWidth(), 0.0);
    EXPECT_GT(text->GetHeight(), 0.0);
    EXPECT_EQ(group->GetId(), "G1");
    EXPECT_EQ(group->GetLabel(), "notes");
    ASSERT_EQ(group->GetChildCount(), 1u);
    auto* circle = dynamic_cast<annotation::Circle*>(group->GetChild(0));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetCentre(), annotation::Point(100, 60));
    EXPECT_DOUBLE_EQ(circle->GetRadius(), 3.0);

    // The document's own text of the tree reads back into the same tree.
    const std::string written = document->SerializeAnnotations(wxString());
    ASSERT_TRUE(document->LoadAnnotations(written));
    EXPECT_EQ(document->SerializeAnnotations(wxString()), written);
    ASSERT_EQ(content->GetChildCount(), 5u);
    auto* again = dynamic_cast<annotation::MeasurementOrthoLine*>(content->GetChild(2));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetReference(), content->GetChild(1));
    EXPECT_DOUBLE_EQ(again->GetValue(true), 8 * 0.5);
    EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
}

TEST_F(Document, EveryDicomForProcessingKindWritesAndReadsItsEmptyTree) {
    const std::string source = imagetest::WriteDicom(Path("source.dcm"), DicomImage());
    std::string bytes;
    ASSERT_TRUE(utility::ReadFileToString(wxString::FromUTF8(source), bytes));
    for (const char* extension : {"dx", "dxfp", "io", "iofp", "sc", "vl", "kestrum", "pano", "ceph", "stv", "crio",
                                  "crpano", "crceph", "csendra", "DX"}) {
        SCOPED_TRACE(extension);
        const std::string path = dir_.Write(std::string("image.") + extension, bytes);
        ASSERT_TRUE(orvane::IsDicomForProcessingFile(wxString::FromUTF8(path)));
        WatchingIo io;
        orvane::ScopedAnnotationIo seam(&io);
        LoadReceiver::Result result;
        DocumentPtr document = LoadOnWorker(path, &result);
        ASSERT_TRUE(result.done);
        // The writer's group of the empty tree, with the image size, went to
        // the reader as it was and was read.
        ASSERT_EQ(io.written.size(), 1u);
        EXPECT_NE(io.written[0].find(" width=\"41\" height=\"23\" />"), std::string::npos) << io.written[0];
        EXPECT_EQ(io.read, io.written);
        EXPECT_EQ(io.readResults, std::vector<bool>{true});
        EXPECT_FALSE(document->HasAnnotations());
        EXPECT_EQ(document->GetContentGroup()->GetChildCount(), 0u);
    }
}

TEST_F(Document, HostileAnnotationDocumentsLeaveTheImageLoadable) {
    const std::string large = imagetest::WriteDicom(Path("large.dcm"), LargeImage());
    const auto nested = [](const std::string& element, int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += element;
        return text;
    };
    const std::string sound = PackageAnnotations();
    const auto inGroup = [](const std::string& elements) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?><quorvel><group width=\"120\" "
               "height=\"80\">" +
               elements + "</group></quorvel>";
    };
    const std::string measured =
        "<graphic type=\"line\" id=\"M1\" measurable=\"true\"><point x=\"40\" y=\"60\"/>"
        "<point x=\"52\" y=\"60\"/></graphic>";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> ids;  // the top-level annotations that must be read
        std::size_t most;              // and how many there may be at most
    };
    const Case cases[] = {
        {"200,000 nested groups", inGroup(nested("<group>", 200000)), {}, 0},
        {"nesting behind a processing instruction", inGroup("<?x " + nested("<group>", 200000) + "?>"), {}, 0},
        {"nesting behind a quote after a lead byte",
         inGroup("<group v=\"\xF0\" w=\">" + nested("<group>", 200000) + "\"/>"),
         {},
         1},
        // Cut in the middle of the text's value: what came before is sound.
        {"truncated", sound.substr(0, sound.find("36 \xE2")), {"R1", "M1", "O1"}, 4},
        {"non-finite numbers",
         inGroup(measured +
                 "<graphic type=\"line\" id=\"L1\"><point x=\"nan\" y=\"1\"/><point x=\"2\" y=\"inf\"/></graphic>"
                 "<graphic type=\"circle\" id=\"C1\" radius=\"1e999\"><point x=\"10\" y=\"10\"/></graphic>"
                 "<graphic type=\"rectangle\" id=\"R1\" transform=\"1,0,0,1,nan,inf\"><point x=\"1\" y=\"1\"/>"
                 "<point x=\"-inf\" y=\"3\"/></graphic>"
                 "<graphic type=\"text\" id=\"T1\" value=\"x\" fontsize=\"99999999999\" "
                 "transform=\"1e999,0,0,1,0,0\"/>"
                 "<group id=\"G1\" transform=\"inf,0,0,inf,0,0\"><graphic type=\"point\" id=\"P1\">"
                 "<point x=\"1e308\" y=\"1e308\"/></graphic></group>"),
         {"M1", "T1", "G1"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadReceiver::Result result;
        DocumentPtr document = LoadOnWorker(WritePackage("hostile.sendra", large, "", c.text), &result);
        ASSERT_TRUE(result.done);
        ASSERT_TRUE(document->IsLoaded());
        annotation::Node* content = document->GetContentGroup();
        for (const std::string& id : c.ids) EXPECT_NE(content->FindById(id), nullptr) << id;
        EXPECT_LE(content->GetChildCount(), c.most);
        if (auto* line = dynamic_cast<annotation::MeasurementLine*>(content->FindById("M1"))) {
            EXPECT_DOUBLE_EQ(line->GetValue(true), 12 * 0.25);
        }
        // Whatever was read draws, under a turn too.
        wxBitmap bitmap;
        EXPECT_TRUE(document->RenderBitmap(bitmap, false, true, false, false, false, -1, false));
        ASSERT_TRUE(document->ApplyAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kRotate90, true, 0));
        EXPECT_TRUE(document->RenderBitmap(bitmap, false, true, false, false, false, -1, false));
        EXPECT_EQ(bitmap.GetSize(), wxSize(80, 120));
    }
    EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
}

TEST_F(Document, AnnotationsStayOnTheirPixelsUnderEveryGeometry) {
    DocumentPtr handMade = LoadOnWorker(imagetest::WriteDicom(Path("marker.dcm"), DicomImage()));
    ASSERT_TRUE(handMade->IsLoaded());
    ASSERT_TRUE(handMade->GetContentGroup()->AddChild(new MarkerNode(7, 5)));
    // The package's tree comes from the annotation reader; its processing
    // state has the mirror on.
    const std::string large = imagetest::WriteDicom(Path("large.dcm"), LargeImage());
    DocumentPtr packaged = LoadOnWorker(WritePackage("annotated.sendra", large, "", PackageAnnotations()));
    ASSERT_TRUE(packaged->IsLoaded());
    ASSERT_TRUE(packaged->HasAnnotations());

    struct Source {
        const char* name;
        DocumentPtr document;
        wxPoint marker;  // the marked pixel of the image
    };
    const Source sources[] = {{"nodes made by hand", handMade, {7, 5}},
                              {"read from a package", packaged, {LargeImage().markerX, LargeImage().markerY}}};
    for (const auto& [source, document, marker] : sources) {
        SCOPED_TRACE(source);
        const wxSize size = document->GetImageSize();
        // The text, when there is one, by the centre of its box.
        auto* text = dynamic_cast<annotation::Text*>(document->GetContentGroup()->FindById("T1"));
        std::pair<double, double> textCentre;
        if (text != nullptr) {
            const annotation::AffineTransform& t = text->GetTransform();
            textCentre = {t.dx + text->GetWidth() / 2.0, t.dy + text->GetHeight() / 2.0};
        }
        for (int combination = 0; combination < 8; ++combination) {
            const bool mirror = combination & 1;
            const bool flip = combination & 2;
            const bool rotate = combination & 4;
            SCOPED_TRACE(testing::Message() << "mirror " << mirror << " flip " << flip << " rotate " << rotate);
            ASSERT_TRUE(SetGeometry(*document, mirror, flip, rotate));

            wxBitmap plain;
            wxBitmap annotated;
            ASSERT_TRUE(document->RenderBitmap(plain, false, false, false, false, false, -1, false));
            ASSERT_TRUE(document->RenderBitmap(annotated, false, true, false, false, false, -1, false));
            EXPECT_EQ(annotated.GetSize(), rotate ? wxSize(size.y, size.x) : size);
            const wxPoint marked = imagetest::Brightest(plain.ConvertToImage());
            const wxImage shown = annotated.ConvertToImage();
            const auto red = RedCentre(shown);
            EXPECT_NEAR(red.first, marked.x + 0.5, 0.6);
            EXPECT_NEAR(red.second, marked.y + 0.5, 0.6);
            // The tree is back under the root, as it was.
            EXPECT_EQ(document->GetContentGroup()->GetParent(), document->GetRootNode());

            if (text == nullptr) continue;
            // The text's ink lies around where its box lands in the picture.
            const int way = FindPictureWay({marker.x + 0.5, marker.y + 0.5}, {marked.x + 0.5, marked.y + 0.5}, size,
                                           annotated.GetSize());
            ASSERT_NE(way, -1);
            const auto expected = InPicture(way, textCentre.first, textCentre.second, size.x, size.y);
            const wxRect ink = BlueBox(shown);
            ASSERT_FALSE(ink.IsEmpty());
            EXPECT_NEAR(ink.x + ink.width / 2.0, expected.first, 3.0);
            EXPECT_NEAR(ink.y + ink.height / 2.0, expected.second, 3.0);
        }
    }
}

// Drawn after a text, records the text's transform as the drawing finds it.
class TransformWitness : public annotation::Node {
public:
    explicit TransformWitness(const annotation::Node& text) : text_(text) {}
    void Draw(annotation::DrawingContext&) override { seen.push_back(text_.GetTransform()); }
    std::vector<annotation::AffineTransform> seen;

private:
    const annotation::Node& text_;
};

// The package's text T1, its transform as written and flipped about its own
// box, and a witness of its transform added after it.
struct WatchedText {
    annotation::Text* text = nullptr;
    annotation::AffineTransform before;
    annotation::AffineTransform flipped;
    TransformWitness* witness = nullptr;
};

void WatchText(orvane::ImageModel& document, WatchedText& out) {
    out.text = dynamic_cast<annotation::Text*>(document.GetContentGroup()->FindById("T1"));
    ASSERT_NE(out.text, nullptr);
    out.before = out.text->GetTransform();
    out.flipped = out.before;
    out.text->FlipTransform(out.flipped);
    out.witness = new TransformWitness(*out.text);
    ASSERT_TRUE(document.GetContentGroup()->AddChild(out.witness));
}

// Only a thumbnail mirrored against the document's mirror changes the tree
// while it draws: it flips each text about its own box for its rendering and
// back afterwards. The view's picture of the document's own geometry
// (mirrored) draws its texts readable without changing them, and so do a
// thumbnail along the document's mirror and a picture of an explicit
// orientation that is not a thumbnail.
TEST_F(Document, OnlyAThumbnailAgainstTheMirrorFlipsItsTextsWhileItDraws) {
    const std::string large = imagetest::WriteDicom(Path("large.dcm"), LargeImage());
    DocumentPtr document = LoadOnWorker(WritePackage("annotated.sendra", large, "", PackageAnnotations()));
    ASSERT_TRUE(document->IsMirrored());
    WatchedText watched;
    ASSERT_NO_FATAL_FAILURE(WatchText(*document, watched));
    const auto& [text, before, flipped, witness] = watched;
    ASSERT_FALSE(flipped == before);
    struct Case {
        bool thumbnail;
        int orientation;
        bool wantedMirror;
        bool flippedWhileDrawn;
    };
    const Case cases[] = {
        {true, 0, false, true}, {true, 0, true, false}, {false, -1, false, false}, {false, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "thumbnail " << c.thumbnail << " orientation " << c.orientation
                                        << " wanted mirror " << c.wantedMirror);
        witness->seen.clear();
        wxBitmap bitmap;
        ASSERT_TRUE(
            document->RenderBitmap(bitmap, c.thumbnail, true, false, false, false, c.orientation, c.wantedMirror));
        ASSERT_EQ(witness->seen.size(), 1u);
        EXPECT_TRUE(witness->seen[0] == (c.flippedWhileDrawn ? flipped : before));
        EXPECT_TRUE(text->GetTransform() == before);
        EXPECT_FALSE(BlueBox(bitmap.ConvertToImage()).IsEmpty());
    }
}

// How a text's glyphs lie in a picture: the centre of its blue ink against
// the centre of its ink's box, taken back through the way the picture shows
// the image, along the text's own writing direction. Its sign tells a text
// that reads as written from one mirrored about its own box.
double InkLean(const wxImage& picture, int way) {
    const wxRect box = BlueBox(picture);
    double sx = 0.0;
    double sy = 0.0;
    int n = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (picture.GetBlue(x, y) > 150 && picture.GetRed(x, y) < 100 && picture.GetGreen(x, y) < 100) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    if (n == 0) return 0.0;
    const double ox = sx / n - (box.x + box.width / 2.0);
    const double oy = sy / n - (box.y + box.height / 2.0);
    // The way's linear part turns the image's x axis into this picture axis.
    const auto axis = InPicture(way, 1.0, 0.0, 0.0, 0.0);
    return axis.first * ox + axis.second * oy;
}

// A thumbnail of an explicit orientation, under each geometry of the
// document: its texts are flipped in the tree exactly while it draws when
// the wanted mirror differs from the document's, and are as before
// afterwards; each text's ink lies where its box lands in the thumbnail; and
// its glyphs come out mirrored exactly when the document's own mirror is on
// (the canvas mirrors by the wanted mirror, the flip undoes the difference
// between the two), never flipped once more at drawing time.
TEST_F(Document, AThumbnailOfAnExplicitOrientationFlipsItsTextsUnderEveryGeometry) {
    const DicomImage large = LargeImage();
    DocumentPtr document = LoadOnWorker(
        WritePackage("oriented.sendra", imagetest::WriteDicom(Path("oriented.dcm"), large), "", PackageAnnotations()));
    ASSERT_TRUE(document->IsLoaded());
    WatchedText watched;
    ASSERT_NO_FATAL_FAILURE(WatchText(*document, watched));
    const auto& [text, before, flipped, witness] = watched;
    const double w = large.width;
    const double h = large.height;
    const double scale = 320.0 / std::max(w, h);
    const std::pair<double, double> textCentre = {before.dx + text->GetWidth() / 2.0,
                                                  before.dy + text->GetHeight() / 2.0};

    // The text as written: a thumbnail of a document without any geometry.
    for (int algorithm : {proc2d::ids::kMirror, proc2d::ids::kFlip, proc2d::ids::kRotate90}) {
        ASSERT_TRUE(document->ApplyAlgo(proc2d::ids::kStepGeometry, algorithm, false, 0));
    }
    wxBitmap written;
    ASSERT_TRUE(document->RenderBitmap(written, true, true, false, false, false, 0, false));
    const double writtenLean = InkLean(written.ConvertToImage(), 0);
    ASSERT_GT(std::abs(writtenLean), 1.0) << "the text's ink leans to one side";

    for (int geometry = 0; geometry < 8; ++geometry) {
        const bool mirror = geometry & 1;
        const bool flip = geometry & 2;
        const bool rotate = geometry & 4;
        ASSERT_TRUE(SetGeometry(*document, mirror, flip, rotate));
        for (const Orientation& o : kOrientations) {
            SCOPED_TRACE(testing::Message() << "document mirror " << mirror << " flip " << flip << " rotate " << rotate
                                            << "; orientation " << o.degrees << " mirror " << o.mirror);
            witness->seen.clear();
            wxBitmap thumbnail;
            ASSERT_TRUE(document->RenderBitmap(thumbnail, true, true, false, false, false, o.degrees, o.mirror));
            ASSERT_EQ(witness->seen.size(), 1u);
            EXPECT_TRUE(witness->seen[0] == (mirror != o.mirror ? flipped : before));
            EXPECT_TRUE(text->GetTransform() == before);
            EXPECT_EQ(document->GetContentGroup()->GetParent(), document->GetRootNode());

            const wxImage shown = thumbnail.ConvertToImage();
            const wxRect ink = BlueBox(shown);
            ASSERT_FALSE(ink.IsEmpty());
            const auto at = InPicture(o.way, textCentre.first, textCentre.second, w, h);
            EXPECT_NEAR(ink.x + ink.width / 2.0, at.first * scale, 3.0 * scale);
            EXPECT_NEAR(ink.y + ink.height / 2.0, at.second * scale, 3.0 * scale);
            // Back in the image's own axes the glyphs are mirrored by the
            // flip; the thumbnail's way mirrors them again by the wanted mirror.
            const double lean = InkLean(shown, o.way);
            const bool mirroredInThumbnail = (lean * writtenLean < 0.0) != o.mirror;
            EXPECT_EQ(mirroredInThumbnail, mirror) << "lean " << lean << " as written " << writtenLean;
        }
    }
}

// An explicit orientation turns the picture and its annotations alike,
// whatever geometry the document has: the image's bright pixel and the
// annotation on it land where the wanted mirror and clockwise quarter turns
// of the unturned image put them, at the view's size and in a thumbnail.
TEST_F(Document, AnExplicitOrientationTurnsPictureAndAnnotationsAlike) {
    const DicomImage large = LargeImage();
    DocumentPtr document = LoadOnWorker(imagetest::WriteDicom(Path("oriented.dcm"), large));
    ASSERT_TRUE(document->IsLoaded());
    ASSERT_TRUE(document->GetContentGroup()->AddChild(new MarkerNode(large.markerX, large.markerY)));
    const double w = large.width;
    const double h = large.height;
    for (int geometry = 0; geometry < 8; ++geometry) {
        const bool mirror = geometry & 1;
        const bool flip = geometry & 2;
        const bool rotate = geometry & 4;
        ASSERT_TRUE(SetGeometry(*document, mirror, flip, rotate));
        for (const Orientation& o : kOrientations) {
            for (bool thumbnail : {false, true}) {
                SCOPED_TRACE(testing::Message() << "document mirror " << mirror << " flip " << flip << " rotate "
                                                << rotate << "; orientation " << o.degrees << " mirror " << o.mirror
                                                << (thumbnail ? "; thumbnail" : ""));
                wxBitmap plain;
                wxBitmap annotated;
                ASSERT_TRUE(document->RenderBitmap(plain, thumbnail, false, false, false, false, o.degrees, o.mirror));
                ASSERT_TRUE(
                    document->RenderBitmap(annotated, thumbnail, true, false, false, false, o.degrees, o.mirror));
                // A thumbnail fits a 320-pixel square; whole pixels of the scaled size.
                const double scale = thumbnail ? 320.0 / std::max(w, h) : 1.0;
                const bool across = o.degrees % 180 != 0;
                const wxSize size(static_cast<int>((across ? h : w) * scale),
                                  static_cast<int>((across ? w : h) * scale));
                EXPECT_EQ(plain.GetSize(), size);
                EXPECT_EQ(annotated.GetSize(), size);

                const auto at = InPicture(o.way, large.markerX + 0.5, large.markerY + 0.5, w, h);
                const double tolerance = thumbnail ? scale : 0.6;
                const wxPoint bright = imagetest::Brightest(plain.ConvertToImage());
                EXPECT_NEAR(bright.x + 0.5, at.first * scale, tolerance);
                EXPECT_NEAR(bright.y + 0.5, at.second * scale, tolerance);
                const auto red = RedCentre(annotated.ConvertToImage());
                EXPECT_NEAR(red.first, at.first * scale, tolerance);
                EXPECT_NEAR(red.second, at.second * scale, tolerance);
                EXPECT_EQ(document->GetContentGroup()->GetParent(), document->GetRootNode());
            }
        }
    }
}

// A thumbnail that cannot be made (an image so narrow that its thumbnail is
// less than a pixel wide) fails and leaves the texts as they were.
TEST_F(Document, AThumbnailThatCannotBeMadeLeavesTheTextsAsTheyWere) {
    DicomImage narrow;
    narrow.width = 1;
    narrow.height = 400;
    narrow.markerX = 0;
    narrow.markerY = 200;
    const std::string dicom = imagetest::WriteDicom(Path("narrow.dcm"), narrow);
    DocumentPtr document = LoadOnWorker(WritePackage("narrow.sendra", dicom, "", PackageAnnotations()));
    ASSERT_TRUE(document->IsMirrored());
    auto* text = dynamic_cast<annotation::Text*>(document->GetContentGroup()->FindById("T1"));
    ASSERT_NE(text, nullptr);
    const annotation::AffineTransform before = text->GetTransform();

    wxBitmap bitmap;
    EXPECT_FALSE(document->RenderBitmap(bitmap, true, true, false, false, false, 0, false));
    EXPECT_FALSE(bitmap.IsOk());
    EXPECT_TRUE(text->GetTransform() == before);
    EXPECT_EQ(document->GetContentGroup()->GetParent(), document->GetRootNode());
}

TEST_F(Document, FrameGroupsOfAMultiFrameImage) {
    DicomImage image;
    image.frames = 3;
    DocumentPtr document = LoadOnWorker(imagetest::WriteDicom(Path("frames.dcm"), image));
    ASSERT_TRUE(document->IsLoaded());
    ASSERT_EQ(document->GetFrameCount(), 3);
    annotation::Node* two = document->GetFrameNode(2);
    EXPECT_EQ(document->GetFrameNode(2), two);
    EXPECT_EQ(two->GetId(), "2");
    EXPECT_EQ(two->GetLabel(), "frame");
    EXPECT_EQ(document->GetContentGroup()->GetChildCount(), 1u);

    wxBitmap bitmap;
    ASSERT_TRUE(document->RenderBitmap(bitmap, false, true, false, false, false, -1, false));
    for (const char* id : {"0", "1", "2"}) {
        annotation::Node* frame = document->GetContentGroup()->FindById(id);
        ASSERT_NE(frame, nullptr) << id;
        EXPECT_EQ(frame->IsVisible(), std::string(id) == "0") << id;
    }
    annotation::Node* user = document->GetUserAnnotationGroup();
    EXPECT_EQ(user->GetParent(), document->GetFrameNode(0));
    EXPECT_EQ(document->GetUserAnnotationGroup(), user);
}

TEST_F(Document, LoadAnnotationsReplacesTheTreeAndAnnouncesEachChildOnce) {
    RecordingIo io;
    orvane::ScopedAnnotationIo seam(&io);
    ImageModel document;
    annotation::Node* content = document.GetContentGroup();
    NodeCodes heard;
    content->AddListener(annotation::Node::kKnownChangeBits, &heard);

    EXPECT_FALSE(document.LoadAnnotations("<quorvel><other/></quorvel>"));
    EXPECT_FALSE(document.LoadAnnotations("not xml"));
    EXPECT_FALSE(document.LoadAnnotations(""));
    EXPECT_TRUE(heard.codes.empty());

    ASSERT_TRUE(document.LoadAnnotations(Annotations("<graphic x=\"1\" y=\"1\"/><graphic x=\"2\" y=\"2\"/>")));
    EXPECT_EQ(heard.codes, (std::vector<int>{annotation::Node::ChildAdded, annotation::Node::ChildAdded}));
    ASSERT_EQ(content->GetChildCount(), 2u);
    annotation::Node* first = content->GetChild(0);

    // A text without "group" changes nothing; one with a group replaces the children.
    EXPECT_FALSE(document.LoadAnnotations("<quorvel/>"));
    EXPECT_EQ(content->GetChild(0), first);
    heard.codes.clear();
    ASSERT_TRUE(document.LoadAnnotations(Annotations("<graphic x=\"3\" y=\"3\"/>")));
    EXPECT_EQ(content->GetChildCount(), 1u);
    EXPECT_EQ(std::count(heard.codes.begin(), heard.codes.end(), annotation::Node::ChildAdded), 1);
    EXPECT_FALSE(content->IsMuted());
    content->RemoveListener(&heard);
}

TEST_F(Document, ListenersAndParameterOperations) {
    DocumentPtr a = LoadOnWorker(imagetest::WriteDicom(Path("a.dcm"), DicomImage()));
    DocumentPtr b = LoadOnWorker(imagetest::WriteDicom(Path("b.dcm"), DicomImage()));
    ASSERT_TRUE(a->IsLoaded() && b->IsLoaded());
    {
        CountingListener listener;
        a->AddListener(&listener);
        a->AddListener(&listener);
        b->AddListener(&listener);
        EXPECT_EQ(a->GetListeners().size(), 1u);
        EXPECT_TRUE(a->Flip(true));
        EXPECT_TRUE(a->Flip(true));
        EXPECT_TRUE(a->IsFlipped());
        EXPECT_TRUE(a->SetMirror(true, true));
        EXPECT_TRUE(a->Rotate90(false));  // no notification asked for
        EXPECT_TRUE(a->SetAdjustment(proc2d::ids::kBrightness, true, 10, true));
        EXPECT_EQ(a->GetAdjustmentParameter(proc2d::ids::kBrightness), 10);
        EXPECT_TRUE(a->ResetXray(true));  // back to the image's default window
        EXPECT_EQ(a->GetAdjustmentParameter(proc2d::ids::kBrightness), 0);
        EXPECT_TRUE(a->IsAdjustmentEnabled(proc2d::ids::kBrightness));
        EXPECT_EQ(listener.codes, (std::vector<int>{ImageModel::Flipped, ImageModel::Flipped, ImageModel::MirrorChanged,
                                                    ImageModel::ParameterChanged, ImageModel::ParameterChanged}));
        EXPECT_EQ(a->GetOrientationAngle(), 270);
    }
    // The listener went: neither document still knows it.
    EXPECT_TRUE(a->GetListeners().empty());
    EXPECT_TRUE(b->GetListeners().empty());

    CountingListener survivor;
    {
        DocumentPtr c = LoadOnWorker(imagetest::WriteDicom(Path("c.dcm"), DicomImage()));
        c->AddListener(&survivor);
        a->AddListener(&survivor);
    }
    EXPECT_EQ(survivor.GetModels().size(), 1u);
    EXPECT_TRUE(survivor.codes.empty());
    a->RemoveListener(&survivor);
}

TEST_F(Document, FailedLoadsAnswerNeutralValues) {
    const std::string noImage = Path("empty.sendra");
    imagetest::WriteZip(noImage, {{"general.xml", "<root/>"}});
    const std::string notAnImage = dir_.Write("text.dcm", "no image in here");
    for (const std::string& path : {noImage, notAnImage, Path("missing.dcm")}) {
        SCOPED_TRACE(path);
        LoadReceiver::Result result;
        result.done = true;
        DocumentPtr document = LoadOnWorker(path, &result);
        EXPECT_FALSE(result.done);
        EXPECT_FALSE(document->IsLoaded());
        EXPECT_TRUE(document->IsLoadFinished());
        CountingListener listener;
        document->AddListener(&listener);
        EXPECT_EQ(document->GetFrameCount(), 1);
        EXPECT_EQ(document->GetDisplaySize(false), wxSize(0, 0));
        EXPECT_EQ(document->GetDefaultWindowCode(), -1);
        EXPECT_EQ(document->GetImageInformation(), nullptr);
        EXPECT_FALSE(document->SetMirror(true, true));
        EXPECT_FALSE(document->ResetXray(true));
        wxBitmap untouched(3, 3);
        wxBitmap out = untouched;
        EXPECT_FALSE(document->RenderBitmap(out, false, true, false, false, false, -1, false));
        EXPECT_TRUE(out.IsSameAs(untouched));
        EXPECT_TRUE(listener.codes.empty());
    }
    EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
}

TEST_F(Document, ALoadedDocumentIsNotLoadedAgain) {
    DocumentPtr document = LoadOnWorker(imagetest::WriteDicom(Path("once.dcm"), DicomImage()));
    ASSERT_TRUE(document->IsLoaded());
    LoadReceiver receiver;
    orvane::LoadTarget target(&receiver);
    ASSERT_TRUE(orvane::LoadImageThread::Start(document, target));
    ASSERT_TRUE(orvane::WaitForLoads(std::chrono::seconds(30)));
    receiver.PumpFor(50);
    EXPECT_TRUE(receiver.results.empty());
    EXPECT_FALSE(document->Load());
}

TEST_F(Document, OverlappingLoadsEachReportTheirOwnDocument) {
    const std::string dicom = imagetest::WriteDicom(Path("source.dcm"), DicomImage());
    std::vector<std::string> paths = {WritePackage("one.sendra", dicom), WritePackage("two.sendra", dicom),
                                      imagetest::WritePng(Path("photo.png"), 5, 4), dicom, Path("missing.dcm")};
    LoadReceiver receiver;
    orvane::LoadTarget target(&receiver);
    std::vector<DocumentPtr> documents;
    for (int round = 0; round < 2; ++round) {
        for (const std::string& path : paths) {
            DocumentPtr document(new ImageModel);
            document->SetPath(wxString::FromUTF8(path));
            ASSERT_TRUE(orvane::LoadImageThread::Start(document, target));
            documents.push_back(document);
        }
    }
    ASSERT_TRUE(receiver.Wait(documents.size()));
    for (const DocumentPtr& document : documents) {
        const auto it = std::find_if(receiver.results.begin(), receiver.results.end(),
                                     [&](const LoadReceiver::Result& r) { return r.loadId == document->GetLoadId(); });
        ASSERT_NE(it, receiver.results.end());
        EXPECT_EQ(it->done, document->IsLoaded());
        EXPECT_EQ(it->done, !document->GetPath().EndsWith("missing.dcm"));
        if (orvane::IsSendraPackage(document->GetPath())) {
            EXPECT_EQ(document->GetTeeth(), (std::vector<std::string>{"3", "14"}));
            EXPECT_TRUE(document->IsMirrored());
        }
    }
    EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
}

TEST_F(Document, AWindowThatGoesDuringALoadGetsNothing) {
    const std::string dicom = imagetest::WriteDicom(Path("source.dcm"), DicomImage());
    const std::string package = WritePackage("closing.sendra", dicom);
    for (int round = 0; round < 4; ++round) {
        auto receiver = std::make_unique<LoadReceiver>();
        auto target = std::make_unique<orvane::LoadTarget>(receiver.get());
        {
            DocumentPtr document(new ImageModel);
            document->SetPath(wxString::FromUTF8(round % 2 ? package : dicom));
            ASSERT_TRUE(orvane::LoadImageThread::Start(document, *target));
        }                // the window lets the document go at once ...
        target.reset();  // ... and is destroyed while the worker runs
        receiver.reset();
    }
    EXPECT_TRUE(orvane::WaitForLoads(std::chrono::seconds(60)));
    EXPECT_EQ(orvane::GetRunningLoadCount(), 0);
    EXPECT_EQ(imagetest::ListTree(PackageFolder().string()), std::vector<std::string>());
}

}  // namespace

// The operations kept for callers the viewer does not have: the option hook and
// the neutral value answer their constants whatever the state, and the
// magnifier accessors follow the processor's local views only once loaded.
TEST_F(Document, SpareOperationsAndTheMagnifierAccessors) {
    ImageModel fresh;
    LoadReceiver::Result failedResult;
    DocumentPtr failed = LoadOnWorker(dir_.Write("broken.dcm", "no image in here"), &failedResult);
    ASSERT_FALSE(failed->IsLoaded());
    DocumentPtr loaded = LoadOnWorker(imagetest::WriteDicom(Path("loupe.dcm"), DicomImage()));
    ASSERT_TRUE(loaded->IsLoaded());

    for (ImageModel* document : {&fresh, failed.get()}) {
        SCOPED_TRACE(document->GetPath().utf8_string());
        // A failed load leaves its processor behind; the accessors must not reach it.
        EXPECT_EQ(document->GetMagnifierZoom(), 0);
        EXPECT_EQ(document->GetMagnifierSize(), 0);
        EXPECT_FALSE(document->SetZoom(200));
    }

    EXPECT_EQ(loaded->GetMagnifierZoom(), loaded->GetZoom());
    EXPECT_EQ(loaded->GetMagnifierSize(), loaded->GetLocal1Size());
    EXPECT_GT(loaded->GetMagnifierSize(), 0);
    ASSERT_TRUE(loaded->SetLocal1Size(120));
    EXPECT_EQ(loaded->GetMagnifierSize(), 120);
    EXPECT_EQ(loaded->GetLocal1Size(), 120);
    if (loaded->SetZoom(loaded->GetZoom() + 50)) {
        EXPECT_EQ(loaded->GetMagnifierZoom(), loaded->GetZoom());
    }

    for (ImageModel* document : {&fresh, failed.get(), loaded.get()}) {
        CountingListener listener;
        document->AddListener(&listener);
        const bool wasLoaded = document->IsLoaded();
        const std::size_t children = document->GetContentGroup()->GetChildCount();
        for (int option : {0, 1, -7, 1 << 20}) EXPECT_TRUE(document->ApplyOption(option)) << option;
        EXPECT_EQ(document->GetNeutralValue(), 0.0);
        // The hook changes nothing and tells no one.
        EXPECT_EQ(document->IsLoaded(), wasLoaded);
        EXPECT_EQ(document->GetContentGroup()->GetChildCount(), children);
        EXPECT_FALSE(document->IsDirty());
        EXPECT_TRUE(listener.codes.empty());
        document->RemoveListener(&listener);
    }
}
