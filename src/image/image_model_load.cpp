// Loading the document: unpacking a package, reading its side files, loading
// the image through the processor, taking the presentation state or the image
// information, and reading the annotations. Runs on the loader thread.

#include <memory>

#include "annotation/node.h"
#include "annotation/visitor.h"
#include "image/file_kinds.h"
#include "image/image_model.h"
#include "image/load_thread.h"
#include "image/package_files.h"
#include "image/package_scan.h"
#include "image/package_unzip.h"
#include "image/presentation_state.h"
#include "image/unpack_folder.h"
#include "proc2d/image_processor.h"
#include "utility/files.h"

namespace orvane {

namespace {

// Reads a side file of the unpack folder into the text and deletes it; an
// absent file, or one larger than its kind's limit (measured before
// reading), leaves the text empty.
void TakeSideFile(const UnpackFolder& folder, const wxString& path, std::uint64_t limit, std::string& text) {
    if (path.empty()) return;
    // A file that cannot be read leaves the text empty: the image loads without it.
    static_cast<void>(utility::ReadFileToString(path, text, limit));
    // One that stays goes with the folder at the end of the load.
    static_cast<void>(folder.Remove(path));
}

// Marks the end of a load on every path out of Load.
class LoadRun {
public:
    LoadRun(std::atomic<bool>& running, std::atomic<bool>& finished) : running_(running), finished_(finished) {
        running_.store(true, std::memory_order_release);
    }
    ~LoadRun() {
        finished_.store(true, std::memory_order_release);
        running_.store(false, std::memory_order_release);
    }
    LoadRun(const LoadRun&) = delete;
    LoadRun& operator=(const LoadRun&) = delete;

private:
    std::atomic<bool>& running_;
    std::atomic<bool>& finished_;
};

// The stored calibration when valid and in force, else the processor's pixel
// spacing when it gives both values, else the stored values.
annotation::Calibration CalibrationFor(const annotation::Calibration& stored, bool valid,
                                       proc2d::ImageProcessor* processor) {
    if (valid && stored.IsInForce()) return stored;
    float x = 0.0f;
    float y = 0.0f;
    if (processor != nullptr && processor->GetPixelSpacing(x, y)) {
        return annotation::Calibration(static_cast<double>(x), static_cast<double>(y));
    }
    return stored;
}

utility::DoubleValue ClassicNumber(const std::string& text) {
    utility::DoubleValue value;
    value.ParseClassic(text);
    return value;
}

}  // namespace

bool ImageModel::Load() {
    std::lock_guard<std::mutex> lock(loadLock_);
    if (IsLoaded()) return false;
    LoadRun run(loadRunning_, loadFinished_);

    wxString imagePath = path_;
    std::string presentationState;
    std::string annotationText;
    std::string processingState;
    // Each load unpacks into a folder of its own, removed when the load ends.
    std::unique_ptr<UnpackFolder> unpacked;
    const bool package = IsSendraPackage(path_);
    if (package) {
        imagePath.clear();
        unpacked = std::make_unique<UnpackFolder>(GetPackageFolder(kPackageFolderName));
        if (unpacked->Ok()) {
            std::vector<wxString> written;
            // Whatever was written is scanned: a package cut short still shows
            // its image when that came out whole, and fails for want of one otherwise.
            // Into the folder made, relative to its held parent: a link put in
            // place of either path meanwhile leads no member elsewhere.
            platform::FolderHandle folder;
            if (unpacked->Open(folder)) {
                static_cast<void>(UnzipPackage(path_, folder, &written, UnzipLimits(), AreLoadsAbandoned));
            }
            PackageFiles files;
            // A folder that cannot be listed leaves the files empty: no image, a failed load.
            static_cast<void>(ScanPackageFolder(unpacked->GetPath(), files, &written));
            TakeSideFile(*unpacked, files.presentationState, kMaxPresentationStateBytes, presentationState);
            TakeSideFile(*unpacked, files.annotation, kMaxAnnotationBytes, annotationText);
            TakeSideFile(*unpacked, files.processingState, kMaxProcessingStateBytes, processingState);
            imagePath = files.image;
        }
    }
    // The program is ending: the image is not loaded (what was unpacked goes with the folder).
    if (AreLoadsAbandoned()) return false;

    // The document owns the processor from here on, also when the load fails.
    processor_ = std::make_unique<proc2d::ImageProcessor>(imagePath);
    proc2d::ImageProcessor& processor = *processor_;
    const bool ok = processor.Load(processingState, loadAllFrames_);
    // The unpacked image goes with its folder, also when the load failed.
    unpacked.reset();
    if (!ok) return false;

    monochrome_ = processor.IsMonochromeImage();
    ApplyPresentationState(presentationState);

    // The tree is empty here; the reader gives every measurement it makes the calibration.
    annotation::CalibrationSetter setter(calibration_);
    root_->Accept(setter);

    if (IsDicomForProcessingFile(path_)) annotationText = SerializeContent(processor.GetImageSize());
    // An image whose annotations do not read still shows, without them.
    static_cast<void>(LoadAnnotations(annotationText));

    // Published last: the interface thread sees the document loaded only as a whole.
    loaded_.store(true, std::memory_order_release);
    return true;
}

bool ImageModel::ApplyPresentationState(const std::string& text) {
    proc2d::ImageProcessor* processor = processor_.get();
    if (!text.empty()) {
        PresentationState record;
        if (ReadPresentationState(text, record)) {
            teeth_ = record.teeth;
            calibrationValid_ = record.calibrationState;
            calibration_ = annotation::Calibration(record.calibrationX, record.calibrationY);
            acquisitionDateTime_ = record.acquisitionDateTime;
        }
    } else {
        calibration_ = CalibrationFor(calibration_, calibrationValid_, processor);
        if (processor != nullptr) {
            const proc2d::ImageInformation& information = processor->GetImageInformation();
            // A date that does not read leaves the document without one.
            static_cast<void>(ParseAcquisitionDateTime(information.GetAcquisitionDateTime(), acquisitionDateTime_));
            teeth_ = information.teeth;
            toothSurface_ = information.toothSurface;
        }
    }
    if (processor != nullptr) {
        const proc2d::ImageInformation& information = processor->GetImageInformation();
        kvp_ = ClassicNumber(information.kvp);
        tubeCurrent_ = ClassicNumber(information.xrayTubeCurrent);
        exposureTime_ = ClassicNumber(information.exposureTime);
        doseAreaProduct_ = ClassicNumber(information.areaDoseProduct);
    }
    return true;
}

}  // namespace orvane
