// The image document with the real processing library: loads on a worker of
// plain DICOM files, colour PNG files and packages; the values they give; the
// annotations of a package and of the DICOM-for-processing kinds through the
// annotation seam; rendering with annotations under every geometry; listeners;
// overlapping loads and loads whose window goes away.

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
#include "annotation/node.h"
#include "harness/test_support.h"
#include "image/annotation_io.h"
#include "image/file_kinds.h"
#include "image/image_fixtures.h"
#include "image/image_listener.h"
#include "image/image_model.h"
#include "image/load_thread.h"
#include "image/package.h"
#include "image/package_fixtures.h"
#include "proc2d/image_processor.h"
#include "proc2d/processing_dll.h"
#include "utility/files.h"

namespace {

namespace fs = boost::filesystem;
using imagetest::DicomImage;
using imagetest::LoadOnWorker;
using imagetest::LoadReceiver;
using orvane::ImageModel;
using DocumentPtr = boost::shared_ptr<ImageModel>;

// A 3 by 3 red square centred on one image pixel.
class MarkerNode : public annotation::Node {
public:
    MarkerNode(int x, int y) : x_(x), y_(y) {}
    void Draw(annotation::DrawingContext& context) override {
        annotation::Style style;
        style.pen = wxPen(*wxRED, 1);
        style.brush = wxBrush(*wxRED);
        context.SetStyle(style);
        context.DrawRectangle(x_ - 1.0, y_ - 1.0, 3.0, 3.0);
    }

private:
    int x_;
    int y_;
};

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
            content.AddChild(new MarkerNode(x, y));
        }
        return true;
    }
    void FlipText(annotation::Text&) override {}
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
    static void SetUpTestSuite() {
        proc2d::ProcessingFolder = wxString::FromUTF8(BRINVALE_PROCESSING_DIR "/");
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    }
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
        EXPECT_TRUE(processor.SetAlgo(ImageModel::kStepGeometry, ImageModel::kMirror, true, 0));
        std::string state;
        EXPECT_TRUE(processor.GetState(state));
        return state;
    }
    std::string WritePackage(const std::string& name, const std::string& dicom, const std::string& extraGeneral = "") {
        std::string image;
        utility::ReadFileToString(wxString::FromUTF8(dicom), image);
        const std::string general =
            "<?xml version=\"1.0\"?><root><presentation_state>"
            "<parameter key=\"tooth_numbers\" value=\"3, 14\"/>"
            "<parameter key=\"acquisition_date_time\" value=\"2019-08-07T06:05:04+02:00\"/>"
            "<parameter key=\"tooth_surface\" value=\"ignored\"/>" +
            extraGeneral +
            "</presentation_state><calibration><parameter key=\"cx\" value=\"0.25\"/>"
            "<parameter key=\"cy\" value=\"0.5\"/><parameter key=\"state\" value=\"true\"/></calibration></root>";
        const std::string path = Path(name);
        imagetest::WriteZip(path, {{"general.xml", general},
                                   {"annotation.xml", Annotations("<graphic x=\"7\" y=\"5\"/>")},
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
             return d.SetAdjustment(ImageModel::kContrast, true, 60, false);
         }},
        {"library colour map",
         [](ImageModel& d) {
             return d.SetAdjustment(ImageModel::kColorMapB1, true, 0, false);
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

TEST_F(Document, AnnotationsStayOnTheirPixelsUnderEveryGeometry) {
    DocumentPtr document = LoadOnWorker(imagetest::WriteDicom(Path("marker.dcm"), DicomImage()));
    ASSERT_TRUE(document->IsLoaded());
    document->GetContentGroup()->AddChild(new MarkerNode(7, 5));
    for (int combination = 0; combination < 8; ++combination) {
        const bool mirror = combination & 1;
        const bool flip = combination & 2;
        const bool rotate = combination & 4;
        SCOPED_TRACE(testing::Message() << "mirror " << mirror << " flip " << flip << " rotate " << rotate);
        ASSERT_TRUE(document->ApplyAlgo(ImageModel::kStepGeometry, ImageModel::kMirror, mirror, 0));
        ASSERT_TRUE(document->ApplyAlgo(ImageModel::kStepGeometry, ImageModel::kFlip, flip, 0));
        ASSERT_TRUE(document->ApplyAlgo(ImageModel::kStepGeometry, ImageModel::kRotate90, rotate, 0));

        wxBitmap plain;
        wxBitmap annotated;
        ASSERT_TRUE(document->RenderBitmap(plain, false, false, false, false, false, -1, false));
        ASSERT_TRUE(document->RenderBitmap(annotated, false, true, false, false, false, -1, false));
        EXPECT_EQ(annotated.GetSize(), rotate ? wxSize(23, 41) : wxSize(41, 23));
        const wxPoint marked = imagetest::Brightest(plain.ConvertToImage());
        const auto red = RedCentre(annotated.ConvertToImage());
        EXPECT_NEAR(red.first, marked.x + 0.5, 0.6);
        EXPECT_NEAR(red.second, marked.y + 0.5, 0.6);
        // The tree is back under the root, as it was.
        EXPECT_EQ(document->GetContentGroup()->GetParent(), document->GetRootNode());
    }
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
        EXPECT_TRUE(a->SetAdjustment(ImageModel::kBrightness, true, 10, true));
        EXPECT_EQ(a->GetAdjustmentParameter(ImageModel::kBrightness), 10);
        EXPECT_TRUE(a->ResetXray(true));  // back to the image's default window
        EXPECT_EQ(a->GetAdjustmentParameter(ImageModel::kBrightness), 0);
        EXPECT_TRUE(a->IsAdjustmentEnabled(ImageModel::kBrightness));
        EXPECT_EQ(listener.codes, (std::vector<int>{6, 6, 4, 8, 8}));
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
