#pragma once
// The document of one opened image file or image package.
//
// The main window makes one per opened path, sets the path and has it loaded
// once on a worker thread (LoadImageThread). After the load the document
// answers what the windows ask about the image, holds the image's annotation
// tree and carries every change of the processed image: the windows change
// the image only through the parameter operations, which forward to the image
// processor and then notify the listeners with a change code.
//
// Threads: Load runs on the loader thread and writes the document's fields,
// its processor and its annotation tree; everything else runs on the
// interface thread. The loaded flag is published (with release order) as the
// very last step of a successful load, after the annotations are read, so an
// interface-thread query sees either the not-loaded answers or the complete
// document. The interface thread still uses the loaded content only after
// the load's result event (which names the document's load id).
//
// While the document is not loaded every query answers an empty or neutral
// value (frame count 1, nothing enabled, an empty image, no information) and
// every operation fails without notifying.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "annotation/calibration.h"
#include "image/shown_picture.h"
#include "proc2d/library_ids.h"
#include "utility/double_value.h"

namespace annotation {
class Node;
}
namespace proc2d {
class ImageProcessor;
struct ImageInformation;
}  // namespace proc2d

namespace orvane {

class ImageListener;
class ScalingSource;

// Names that the maker's image documents carry for acquisition presets and
// processing configurations; nothing in this viewer reads them.
extern const wxString kAcquisitionDefault;       // "acqdefault"
extern const wxString kPresetName;               // "PresetName"
extern const wxString kProcessingConfiguration;  // "ProcessingConfiguration"

class ImageModel {
public:
    // Change codes sent to the listeners.
    enum Change : int {
        MirrorChanged = 4,
        Rotated90 = 5,
        Flipped = 6,
        ParameterChanged = 8,
        DisplayModeChanged = 9,
    };

    // The saturation that makes a colour image grey.
    static constexpr int kGreyscaleSaturation = -100;

    // Not loaded, empty path, a root node holding an empty content group, and
    // a load id of its own (unique in the process).
    ImageModel();
    // Detaches the listeners (without calling them), deletes the annotation
    // tree and the processor.
    virtual ~ImageModel();
    ImageModel(const ImageModel&) = delete;
    ImageModel& operator=(const ImageModel&) = delete;

    // Loads the document once (see image_model_load.cpp); true when this call
    // loaded it. False when it was loaded already or the image did not load.
    [[nodiscard]] virtual bool Load();
    // A hook for documents of special kinds; this document accepts every
    // option as it is and changes nothing.
    [[nodiscard]] virtual bool ApplyOption(int option);

    // ---- identity --------------------------------------------------------

    // The opened file or package; set before the load.
    const wxString& GetPath() const { return path_; }
    void SetPath(const wxString& path) { path_ = path; }
    // The id that the load's result event of this document carries.
    long GetLoadId() const { return loadId_; }

    // ---- listeners (interface thread) --------------------------------------

    // Appends the listener unless it is in the list already.
    void AddListener(ImageListener* listener);
    // Removes every occurrence and forgets the document in the listener.
    void RemoveListener(ImageListener* listener);
    // Each listener's notification, in list order.
    void NotifyListeners(int code);
    const std::vector<ImageListener*>& GetListeners() const { return listeners_; }

    // ---- state of the load -------------------------------------------------

    bool IsLoaded() const { return loaded_.load(std::memory_order_acquire); }
    // A load of this document has ended (successfully or not).
    bool IsLoadFinished() const { return loadFinished_.load(std::memory_order_acquire); }
    bool IsMonochrome() const;

    // ---- pictures and sizes --------------------------------------------------

    int GetFrameCount() const;
    bool IsMultiFrame() const { return GetFrameCount() > 1; }
    int GetCurrentFrame() const { return currentFrame_; }
    wxImage GetProcessedImage(bool forcePlain) const;
    // The same picture as a 24-bit toolkit bitmap, made without an image in
    // between where it can be; invalid when not loaded. Interface thread only.
    wxBitmap GetProcessedDisplayBitmap(bool forcePlain) const;
    // GetProcessedImage(false) (frame -1), or GetFrameImage(frame, false) of
    // a multi-frame image, kept for scaling parts of it: where that image is
    // the plain conversion of the library's bitmap, the source keeps the
    // bitmap itself, neither copied nor converted (one grey byte a pixel for
    // a grey image), until it is cleared or given another picture. False,
    // with the source empty, when there is no picture.
    [[nodiscard]] bool FetchProcessedPicture(ScalingSource& out, int frame = -1) const;
    // Empty for a single-frame image or an index out of range.
    wxImage GetFrameImage(int frameIndex, bool forcePlain) const;
    wxSize GetImageSize() const;
    wxSize GetDisplaySize(bool forcePlain) const;

    // ---- values of the image ---------------------------------------------------

    const proc2d::ImageInformation* GetImageInformation() const;
    std::string GetStringValue(int id) const;
    bool GetIntegerValue(int id, int& value) const;
    bool GetFloatValue(int id, float& value) const;
    float GetFloatValue4() const;
    float GetFloatValue5() const;
    int GetDefaultWindowCode() const;  // -1 while not loaded
    bool HasIntegerValue0() const;
    bool GetPixelSpacing(float& x, float& y) const;
    std::string GetImageType() const;
    bool IsIntraoral() const;
    std::string GetImageKind() const;
    std::string GetDeviceVersion() const;
    wxString GetEquipmentModel() const;
    wxString GetFieldLabel() const;
    wxString GetOrientationLabel() const;
    bool IsDornelisModel() const;
    bool IsCephV2Device() const;
    bool IsCephV3Device() const;
    bool IsPanoV6Device() const;
    bool HasCalibration() const;
    bool IsPanoramicKind() const;
    bool IsIntraoralOrPanoramicKind() const;
    bool IsMonochromeNonCephKind() const;
    // Compares a classification text that no operation fills: false.
    bool IsCephalometricClassification() const;

    // Values of the load (presentation state or image information).
    utility::DoubleValue GetKvp() const;
    utility::DoubleValue GetTubeCurrent() const;
    utility::DoubleValue GetExposureTime() const;
    utility::DoubleValue GetDoseAreaProduct() const;
    wxDateTime GetAcquisitionDateTime() const;
    std::vector<std::string> GetTeeth() const;
    std::string GetToothSurface() const;
    // The stored calibration when it is valid and in force, else the library's
    // pixel spacing (widened from float) when it gives both values, else the
    // stored values.
    annotation::Calibration GetCalibration() const;
    // The stored calibration and its validity as the load set them.
    const annotation::Calibration& GetStoredCalibration() const { return calibration_; }
    bool IsCalibrationValid() const { return calibrationValid_; }

    // ---- processing parameters: queries ----------------------------------------
    // Steps, algorithms and value ids are the library's, by the names of
    // proc2d/library_ids.h.

    int GetAlgoParameter(int step, int algorithm) const;
    int GetAdjustmentParameter(int algorithm) const {
        return GetAlgoParameter(proc2d::ids::kStepAdjustments, algorithm);
    }
    bool IsAlgoEnabled(int step, int algorithm) const;
    bool HasAlgo(int step, int algorithm) const;
    bool IsAdjustmentEnabled(int algorithm) const { return IsAlgoEnabled(proc2d::ids::kStepAdjustments, algorithm); }
    bool HasAdjustment(int algorithm) const { return HasAlgo(proc2d::ids::kStepAdjustments, algorithm); }
    bool IsMirrored() const { return IsAlgoEnabled(proc2d::ids::kStepGeometry, proc2d::ids::kMirror); }
    bool IsFlipped() const { return IsAlgoEnabled(proc2d::ids::kStepGeometry, proc2d::ids::kFlip); }
    bool IsRotated90() const { return IsAlgoEnabled(proc2d::ids::kStepGeometry, proc2d::ids::kRotate90); }
    bool CanMirror() const { return HasAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kMirror); }
    bool CanFlip() const { return HasAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kFlip); }
    bool CanRotate90() const { return HasAlgo(proc2d::ids::kStepGeometry, proc2d::ids::kRotate90); }
    bool IsStep4FilterEnabled() const { return IsAlgoEnabled(proc2d::ids::kStepMedian, proc2d::ids::kMedian); }
    bool HasStep4Filter() const { return HasAlgo(proc2d::ids::kStepMedian, proc2d::ids::kMedian); }
    bool IsGreyscale() const;
    bool HasSaturation() const { return HasAdjustment(proc2d::ids::kSaturation); }
    bool IsDisplayModeOn() const;
    bool CanUseDisplayMode() const;
    bool IsExtremeMarkingOn() const;
    bool IsProcessorMonochrome() const;
    // 180 with flip on, plus 90 with the quarter turn on.
    int GetOrientationAngle() const;
    bool HasActiveAdjustment() const;
    bool HasActiveFilter() const;
    bool IsFeatureEnabled(int kind) const;
    bool HasFeature(int kind) const;
    bool GetMeanGrey(int x, int y, int width, int height, int& mean) const;
    bool GetIntegerFlag2() const;
    bool GetIntegerFlag3() const;

    // ---- processing parameters: operations ---------------------------------------
    // Each fails (false, nothing sent) while not loaded; with notify, a
    // successful operation sends its change code.

    [[nodiscard]] bool ApplyAlgo(int step, int algorithm, bool enable, int value);
    [[nodiscard]] bool SetAlgo(int step, int algorithm, bool enable, int value, bool notify);
    // Switching one of a mutually exclusive pair on switches its partner off first.
    [[nodiscard]] bool SetAdjustment(int algorithm, bool enable, int value, bool notify);
    [[nodiscard]] bool SetStep4Filter(bool enable, bool notify);
    [[nodiscard]] bool SetGreyscale(bool on, bool notify);
    [[nodiscard]] bool SetMirror(bool on, bool notify);
    // Flip and the quarter turn are only ever switched on.
    [[nodiscard]] bool Flip(bool notify);
    [[nodiscard]] bool Rotate90(bool notify);
    [[nodiscard]] bool ResetXray(bool notify);
    [[nodiscard]] bool ResetColor(bool notify);
    [[nodiscard]] bool EnableFeature(int kind, bool on, bool notify);
    [[nodiscard]] bool SetDisplayMode(bool on, bool notify);
    [[nodiscard]] bool SetExtremeMarking(bool on, bool notify);
    [[nodiscard]] bool PickIsodensity(int x, int y, int& grey, int& slot, bool notify);
    [[nodiscard]] bool PickIsodensityInFrame(int x, int y, int frameIndex, int& grey, int& slot, bool notify);
    [[nodiscard]] bool ClearIsodensity(bool notify);
    [[nodiscard]] bool SetIsodensityColour(int index, int red, int green, int blue, bool notify);
    [[nodiscard]] bool SetIsodensityCount(int value, bool notify);
    [[nodiscard]] bool SetIsodensityWidth(int value, bool notify);
    // The histogram picture whenever a finished load left a processor.
    [[nodiscard]] bool DrawHistogram(wxBitmap& out, bool rebuild);
    void MarkDirty() { dirty_ = true; }
    bool IsDirty() const { return dirty_; }
    // A neutral value that this document always answers: 0.0.
    double GetNeutralValue() const { return 0.0; }

    // ---- local views -----------------------------------------------------------

    int GetLocal0Size() const;
    int GetLocal1Size() const;
    int GetZoom() const;
    // The magnifier's zoom and size (the second local view) by their role:
    // GetZoom and GetLocal1Size again, 0 while not loaded.
    int GetMagnifierZoom() const;
    int GetMagnifierSize() const;
    [[nodiscard]] bool SetLocal0Size(int size);
    [[nodiscard]] bool SetLocal1Size(int size);
    [[nodiscard]] bool SetZoom(int zoom);
    bool RenderLocal0At(const wxPoint& point, std::pair<int, int>& values, wxBitmap& out);
    bool RenderLocal0InFrame(int frameIndex, const wxPoint& point, std::pair<int, int>& values, wxBitmap& out);
    bool RenderLocal1At(const wxPoint& point, wxBitmap& out);
    bool RenderLocal1InFrame(int frameIndex, const wxPoint& point, wxBitmap& out);

    // ---- the presentation state (image_model_load.cpp) -----------------------------

    // Takes teeth, calibration and acquisition date and time from a
    // presentation-state text, or (empty text) from the image information and
    // the library's pixel spacing; the exposure values always from the image
    // information. Answers true.
    bool ApplyPresentationState(const std::string& text);

    // ---- the annotation tree (image_model_annotations.cpp) --------------------------

    annotation::Node* GetRootNode() const { return root_; }
    annotation::Node* GetContentGroup() const { return content_; }
    bool HasAnnotations() const;
    // The frame group of an index (id = the index as text, label "frame"),
    // made under the content group when missing.
    annotation::Node* GetFrameNode(int frameIndex);
    // With two frames or more: every frame group made, only the current one visible.
    void ShowCurrentFrameNode();
    // The group labelled "user created annotations" of the current frame (or
    // of the content group for a single frame), made when missing.
    annotation::Node* GetUserAnnotationGroup();
    // The annotation document of the content group; the path is not used.
    std::string SerializeAnnotations(const wxString& path) const;
    // Replaces the content group's children by those of an annotation
    // document; false (nothing changed) without a root element or a "group",
    // or for a text nested deeper than any annotation document.
    [[nodiscard]] bool LoadAnnotations(const std::string& text);
    // The library's pixel spacing becomes the stored calibration when the
    // stored one is not valid or not in force; every measurement gets it.
    void ApplyCalibration();

    // ---- rendering (image_model_render.cpp) -------------------------------------------

    // The display bitmap: the processed image with the annotations drawn over
    // it, turned with the image. Orientation -1 follows the document's own
    // geometry; 0, 90, 180, 270 ask for that orientation with the wanted mirror.
    // False, `out` unchanged, without a picture or for a bitmap of no pixels
    // (a thumbnail of a very narrow image); texts flipped for a thumbnail are
    // flipped back whatever the outcome.
    [[nodiscard]] bool RenderBitmap(wxBitmap& out, bool thumbnail, bool drawAnnotations, bool unused1, bool unused2,
                                    bool forcePlain, int orientation, bool wantedMirror);
    // The part `source` (in pixels of the display picture that RenderBitmap
    // makes) scaled to `target`, with the annotations drawn at that scale:
    // what a view shows of the picture, made without the whole picture.
    // `processed` is the picture of FetchProcessedPicture as the caller keeps
    // it between changes of the document (so zoom and pan do not ask the
    // library again), scaled straight into `out`, whose pixels are reused
    // when it already has the target size, lies where `display` asks for and
    // is not shared (see ScalePartIntoPicture): the view's way, once per
    // adjustment, zoom step or pan step.
    [[nodiscard]] bool RenderPicturePart(ShownPicture& out, const ScalingSource& processed, const wxRect& source,
                                         const wxSize& target, const DisplayLike& display = nullptr);
    [[nodiscard]] bool RenderImage(wxImage& out, bool thumbnail, bool drawAnnotations, bool unused1, bool unused2,
                                   bool forcePlain, int orientation, bool wantedMirror);
    // The annotations alone on white, mirrored with the image, not turned.
    [[nodiscard]] bool RenderAnnotationBitmap(wxBitmap& out);

private:
    // The flags of a new document, and its root node holding an empty content group.
    void Init();
    // The processor when the document is loaded (interface thread), else null.
    proc2d::ImageProcessor* Loaded() const;
    std::string SerializeContent(const wxSize& imageSize) const;
    // Whether a rendering would draw any annotation at all.
    bool HasVisibleAnnotations() const;
    [[nodiscard]] bool NotifyIf(bool ok, bool notify, int code);

    std::atomic<bool> loaded_{false};
    std::atomic<bool> loadFinished_{false};
    std::atomic<bool> loadRunning_{false};
    std::mutex loadLock_;  // one Load at a time per document
    const long loadId_;
    bool monochrome_ = false;
    wxDateTime acquisitionDateTime_;
    std::vector<std::string> teeth_;
    std::string toothSurface_;
    utility::DoubleValue kvp_;
    utility::DoubleValue tubeCurrent_;
    utility::DoubleValue exposureTime_;
    utility::DoubleValue doseAreaProduct_;
    annotation::Calibration calibration_{-1.0, -1.0};
    bool calibrationValid_ = false;
    std::string classification_;
    wxString path_;
    annotation::Node* root_ = nullptr;
    annotation::Node* content_ = nullptr;
    bool loadAllFrames_ = true;
    std::vector<ImageListener*> listeners_;
    wxSize fallbackDisplaySize_{0, 0};
    std::unique_ptr<proc2d::ImageProcessor> processor_;
    // The frame whose annotation group the renderings show and the user group
    // belongs to. Nothing writes it, so for a multi-frame image that is always
    // frame 0's group.
    const int currentFrame_ = 0;
    bool dirty_ = false;
};

}  // namespace orvane
