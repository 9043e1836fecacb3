/*
 * Carries the image document's lifetime, its listener bookkeeping, its read-only queries and its
 * parameter operations. Nearly every query and operation gets the processor through Loaded(),
 * which gives it only once IsLoaded() is true, so before a successful load queries answer neutral
 * values and operations fail. Operations forward to the processor, either through ApplyAlgo or
 * through the processor's own setters. NotifyIf then sends the change code only when that step
 * succeeded and the caller asked for it. The listener vector is kept in step with each listener's
 * set of documents, so whichever side is destroyed first unregisters from the other.
 */
#include "image/image_model.h"

#include <algorithm>
#include <atomic>

#include <boost/algorithm/string/predicate.hpp>

#include "annotation/node.h"
#include "image/image_listener.h"
#include "platform/memory.h"
#include "proc2d/image_processor.h"
#include "proc2d/library_ids.h"

namespace orvane {

namespace ids = proc2d::ids;

const wxString kAcquisitionDefault = "acqdefault";
const wxString kPresetName = "PresetName";
const wxString kProcessingConfiguration = "ProcessingConfiguration";

namespace {

// Shared by every document. fetch_add hands each constructed document a distinct id, the first one
// getting 1, even when documents are made on different threads.
std::atomic<long> nextLoadId{1};

// Case-blind comparison, character by character, through boost's iequals.
bool EqualsNoCase(const std::string& a, const char* b) { return boost::algorithm::iequals(a, b); }

}  // namespace

// The id is taken before Init, so it is fixed for the document's whole life; the member is const.
ImageModel::ImageModel() : loadId_(nextLoadId.fetch_add(1)) { Init(); }

// Sets the flags of a fresh document and builds a two-node tree.
void ImageModel::Init() {
    loaded_.store(false, std::memory_order_relaxed);
    monochrome_ = false;
    calibrationValid_ = false;
    loadAllFrames_ = true;
    dirty_ = false;
    // The content group is added under the root below, so deleting the root in the destructor
    // frees both.
    root_ = new annotation::Node(std::string(), nullptr);
    content_ = new annotation::Node(std::string(), nullptr);
    // A new node always goes under another.
    static_cast<void>(root_->AddChild(content_));
}

bool ImageModel::ApplyOption(int) { return true; }

ImageModel::~ImageModel() {
    // Listeners only forget this document through RemoveModel; OnImageChanged is not called. No
    // copy is needed, since RemoveModel changes the listener's own set and not listeners_.
    for (ImageListener* listener : listeners_) listener->RemoveModel(this);
    listeners_.clear();
    delete root_;  // with the content group and everything below it
    root_ = nullptr;
    content_ = nullptr;
    if (processor_) {
        // The image's memory leaves the process with the image.
        const platform::ReturnFreedMemoryScope returning;
        processor_.reset();
    }
}

// ---- listeners ------------------------------------------------------------

void ImageModel::AddListener(ImageListener* listener) {
    // Null and repeated listeners are ignored, so the vector holds each listener at most once and
    // matches the listener's set.
    if (listener == nullptr || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
    listener->AddModel(this);
}

void ImageModel::RemoveListener(ImageListener* listener) {
    // The erase-remove idiom drops every occurrence. The listener is told to forget the document
    // even when it was not listed; a missing key leaves its set unchanged.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    if (listener != nullptr) listener->RemoveModel(this);
}

void ImageModel::NotifyListeners(int code) {
    // A listener may unregister while being told; walk a copy.
    const std::vector<ImageListener*> listeners = listeners_;
    for (ImageListener* listener : listeners) {
        // Each listener is checked against the live list just before its call. One removed by an
        // earlier callback in the same round is skipped. One added during the round is not told
        // until the next notification.
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            listener->OnImageChanged(code);
        }
    }
}

// Passes ok through unchanged so callers can return it directly; a failure never notifies,
// whatever notify asks.
bool ImageModel::NotifyIf(bool ok, bool notify, int code) {
    if (ok && notify) NotifyListeners(code);
    return ok;
}

// ---- state ---------------------------------------------------------------------

proc2d::ImageProcessor* ImageModel::Loaded() const { return IsLoaded() ? processor_.get() : nullptr; }

// monochrome_ is written by the load, so it counts only once the document is loaded.
bool ImageModel::IsMonochrome() const { return IsLoaded() && monochrome_; }

// ---- pictures and sizes ------------------------------------------------------------

int ImageModel::GetFrameCount() const {
    auto* p = Loaded();
    // Answering 1 before the load keeps IsMultiFrame false and keeps frame indexing closed.
    return p ? p->GetFrameCount() : 1;
}

wxImage ImageModel::GetProcessedImage(bool forcePlain) const {
    auto* p = Loaded();
    return p ? p->GetProcessedImage(forcePlain) : wxImage();
}

wxBitmap ImageModel::GetProcessedDisplayBitmap(bool forcePlain) const {
    auto* p = Loaded();
    return p ? p->GetProcessedDisplayBitmap(forcePlain) : wxBitmap();
}

wxImage ImageModel::GetFrameImage(int frameIndex, bool forcePlain) const {
    auto* p = Loaded();
    // Frame access needs at least two frames, so a single-frame image gives an empty image even
    // for index 0. With 3 frames, indices 0 to 2 pass and 3 fails.
    if (!p || GetFrameCount() < 2 || frameIndex < 0 || frameIndex >= GetFrameCount()) return wxImage();
    return p->GetFrameImage(frameIndex, forcePlain);
}

wxSize ImageModel::GetImageSize() const {
    auto* p = Loaded();
    return p ? p->GetImageSize() : wxSize(0, 0);
}

wxSize ImageModel::GetDisplaySize(bool forcePlain) const {
    auto* p = Loaded();
    // Before the load, the stored fallback size answers instead of the processor's.
    return p ? p->GetDisplaySize(forcePlain) : fallbackDisplaySize_;
}

// ---- values ---------------------------------------------------------------------------

const proc2d::ImageInformation* ImageModel::GetImageInformation() const {
    auto* p = Loaded();
    // The pointer refers into the processor's own information, so it lives only as long as the
    // processor.
    return p ? &p->GetImageInformation() : nullptr;
}

std::string ImageModel::GetStringValue(int id) const {
    auto* p = Loaded();
    if (!p) return std::string();
    const char* text = p->GetStringValue(id);
    // A null text from the library becomes an empty string, so callers cannot tell a missing value
    // from an empty one.
    return text ? std::string(text) : std::string();
}

bool ImageModel::GetIntegerValue(int id, int& value) const {
    auto* p = Loaded();
    return p && p->GetIntegerValue(id, value);
}

bool ImageModel::GetFloatValue(int id, float& value) const {
    auto* p = Loaded();
    return p && p->GetFloatValue(id, value);
}

float ImageModel::GetFloatValue4() const {
    auto* p = Loaded();
    return p ? p->GetFloatValue4() : 0.0f;
}

float ImageModel::GetFloatValue5() const {
    auto* p = Loaded();
    return p ? p->GetFloatValue5() : 0.0f;
}

int ImageModel::GetDefaultWindowCode() const {
    auto* p = Loaded();
    return p ? p->GetIntegerValue38() : -1;
}

bool ImageModel::HasIntegerValue0() const {
    // value stays 0 when the lookup fails or the document is not loaded, so a missing value reads
    // as false.
    int value = 0;
    GetIntegerValue(ids::kIntegerHasOrientation, value);
    return value != 0;
}

bool ImageModel::GetPixelSpacing(float& x, float& y) const {
    auto* p = Loaded();
    return p && p->GetPixelSpacing(x, y);
}

std::string ImageModel::GetImageType() const { return GetStringValue(ids::kStringImageType); }

bool ImageModel::IsIntraoral() const { return GetImageType() == "INTRAORAL"; }

std::string ImageModel::GetImageKind() const { return GetStringValue(ids::kStringKindCode); }

std::string ImageModel::GetDeviceVersion() const { return GetStringValue(ids::kStringDeviceVersion); }

wxString ImageModel::GetEquipmentModel() const {
    const proc2d::ImageInformation* information = GetImageInformation();
    if (!information) return wxString();
    const std::string& versions = information->equipmentSoftwareVersions;
    // rfind from position 0 is a starts-with test, and only these two spellings are checked. A
    // version beginning with either one gives an empty model, while a mixed-case prefix passes the
    // model name through.
    if (versions.rfind("sendra", 0) == 0 || versions.rfind("SENDRA", 0) == 0) return wxString();
    return wxString::FromUTF8(information->equipmentModelName);
}

wxString ImageModel::GetFieldLabel() const {
    if (!IsLoaded() || !monochrome_) return wxString();
    int v = 0;
    if (!GetIntegerValue(ids::kIntegerField, v)) return wxString();
    const std::string kind = GetImageKind();
    // Worked cases: value 2 on a PANO or CRPANO gives "Fi", on any other kind "Fi2". Value 0 gives
    // "Fi" only for CRCEPH, else empty. Value 1 gives "Fi1" only for the ceph kinds whose device
    // version differs from the literal below.
    const bool panoramic = kind == "CRPANO" || kind == "PANO";
    switch (v) {
        case 0:
            return kind == "CRCEPH" ? "Fi" : "";
        case 1:
            return (kind == "CEPH" || kind == "CRCEPH") && GetDeviceVersion() != "Ceph V1" ? "Fi1" : "Fi";
        case 2:
            return panoramic ? "Fi" : "Fi2";
        case 3:
            return panoramic ? "Fi" : "Fi3";
        default:
            return wxString();
    }
}

wxString ImageModel::GetOrientationLabel() const {
    if (!IsLoaded()) return wxString();
    const std::string text = GetStringValue(ids::kStringOrientation);
    if (text.empty()) return wxString();
    int kind = 0;
    GetIntegerValue(ids::kIntegerOrientationForm, kind);
    // For these two forms the whole orientation text is the label. If the form lookup fails, kind
    // stays 0 and the single-letter path is taken.
    if (kind == 195 || kind == 196) return wxString::FromUTF8(text);
    // The first of L, R, A, P present anywhere in the text is the label, checked in that order.
    // For example, "PR" gives "R", and text with none of them gives empty.
    for (char letter : {'L', 'R', 'A', 'P'}) {
        if (text.find(letter) != std::string::npos) return wxString(letter);
    }
    return wxString();
}

bool ImageModel::IsDornelisModel() const {
    const proc2d::ImageInformation* information = GetImageInformation();
    return information && EqualsNoCase(information->equipmentModelName, "Dornelis");
}

// Each device check accepts only the listed spellings, without regard to case; "cephv2" matches,
// but "Ceph-V2" does not.
bool ImageModel::IsCephV2Device() const {
    const std::string version = GetDeviceVersion();
    return IsLoaded() && (EqualsNoCase(version, "Ceph V2") || EqualsNoCase(version, "CEPHV2"));
}

bool ImageModel::IsCephV3Device() const {
    const std::string version = GetDeviceVersion();
    return IsLoaded() && (EqualsNoCase(version, "Ceph V3") || EqualsNoCase(version, "CEPHV3"));
}

bool ImageModel::IsPanoV6Device() const {
    const std::string version = GetDeviceVersion();
    return IsLoaded() &&
           (EqualsNoCase(version, "PANOV6") || EqualsNoCase(version, "PANO V6") || EqualsNoCase(version, "Pano V6"));
}

bool ImageModel::HasCalibration() const {
    // A device of either of these two versions counts as calibrated even when the load stored no
    // valid calibration.
    return IsLoaded() && (calibrationValid_ || IsCephV2Device() || IsCephV3Device());
}

bool ImageModel::IsPanoramicKind() const {
    if (!IsLoaded()) return false;
    const std::string kind = GetImageKind();
    // The kind is compared without regard to case, but a DX image counts as panoramic only when
    // its device version is exactly "DX_PANO".
    return EqualsNoCase(kind, "PANO") || EqualsNoCase(kind, "CRPANO") ||
           (EqualsNoCase(kind, "DX") && GetDeviceVersion() == "DX_PANO");
}

bool ImageModel::IsIntraoralOrPanoramicKind() const {
    const std::string kind = GetImageKind();
    // Unlike IsPanoramicKind, these kind comparisons are case-sensitive.
    return IsLoaded() && (kind == "KESTRUM" || kind == "CRIO" || kind == "PANO" || kind == "CRPANO");
}

bool ImageModel::IsMonochromeNonCephKind() const {
    if (!IsLoaded() || !monochrome_) return false;
    const std::string kind = GetImageKind();
    // Colour images never qualify; among monochrome ones, only the four listed kinds are left out.
    return kind != "CEPH" && kind != "CRCEPH" && kind != "STV" && kind != "VL";
}

bool ImageModel::IsCephalometricClassification() const { return IsLoaded() && classification_ == "Cephalometric"; }

utility::DoubleValue ImageModel::GetKvp() const { return IsLoaded() ? kvp_ : utility::DoubleValue(); }

utility::DoubleValue ImageModel::GetTubeCurrent() const { return IsLoaded() ? tubeCurrent_ : utility::DoubleValue(); }

utility::DoubleValue ImageModel::GetExposureTime() const { return IsLoaded() ? exposureTime_ : utility::DoubleValue(); }

utility::DoubleValue ImageModel::GetDoseAreaProduct() const {
    return IsLoaded() ? doseAreaProduct_ : utility::DoubleValue();
}

wxDateTime ImageModel::GetAcquisitionDateTime() const { return IsLoaded() ? acquisitionDateTime_ : wxDateTime(); }

std::vector<std::string> ImageModel::GetTeeth() const { return IsLoaded() ? teeth_ : std::vector<std::string>(); }

std::string ImageModel::GetToothSurface() const { return IsLoaded() ? toothSurface_ : std::string(); }

annotation::Calibration ImageModel::GetCalibration() const {
    // Before the load this answers -1 by -1, the same values the stored calibration starts with.
    if (!IsLoaded()) return annotation::Calibration(-1.0, -1.0);
    if (calibrationValid_ && calibration_.IsInForce()) return calibration_;
    float x = 0.0f;
    float y = 0.0f;
    if (GetPixelSpacing(x, y)) return annotation::Calibration(static_cast<double>(x), static_cast<double>(y));
    // Neither source applied, so the stored values come back whatever their validity, for example
    // -1 by -1 when the load stored none.
    return calibration_;
}

// ---- parameter queries -------------------------------------------------------------------

int ImageModel::GetAlgoParameter(int step, int algorithm) const {
    auto* p = Loaded();
    return p ? p->GetAlgoParameter(step, algorithm) : 0;
}

bool ImageModel::IsAlgoEnabled(int step, int algorithm) const {
    auto* p = Loaded();
    return p && p->IsAlgoEnabled(step, algorithm);
}

bool ImageModel::HasAlgo(int step, int algorithm) const {
    auto* p = Loaded();
    if (!p) return false;
    // Colour maps count as available adjustments exactly when the image is monochrome, whatever
    // the library reports for them.
    if (step == ids::kStepAdjustments && ids::IsColorMap(algorithm)) return monochrome_;
    return p->HasAlgo(step, algorithm);
}

bool ImageModel::IsGreyscale() const {
    // Only a saturation of exactly -100 counts as greyscale; -99 is still colour.
    return IsLoaded() && GetAdjustmentParameter(ids::kSaturation) == kGreyscaleSaturation;
}

bool ImageModel::IsDisplayModeOn() const {
    auto* p = Loaded();
    return p && p->IsDisplayModeOn();
}

bool ImageModel::CanUseDisplayMode() const {
    auto* p = Loaded();
    return p && p->CanUseDisplayMode();
}

bool ImageModel::IsExtremeMarkingOn() const {
    auto* p = Loaded();
    return p && p->IsExtremeMarkingOn();
}

bool ImageModel::IsProcessorMonochrome() const {
    auto* p = Loaded();
    return p && p->IsMonochromeImage();
}

int ImageModel::GetOrientationAngle() const {
    if (!IsLoaded()) return 0;
    // Flip and quarter turn together give 270; neither gives 0.
    return (IsFlipped() ? 180 : 0) + (IsRotated90() ? 90 : 0);
}

bool ImageModel::HasActiveAdjustment() const {
    auto* p = Loaded();
    return p && p->HasActiveAdjustment();
}

bool ImageModel::HasActiveFilter() const {
    auto* p = Loaded();
    return p && p->HasActiveFilter();
}

bool ImageModel::IsFeatureEnabled(int kind) const {
    auto* p = Loaded();
    return p && p->IsFeatureEnabled(kind);
}

bool ImageModel::HasFeature(int kind) const {
    auto* p = Loaded();
    return p && p->HasFeature(kind);
}

bool ImageModel::GetMeanGrey(int x, int y, int width, int height, int& mean) const {
    auto* p = Loaded();
    return p && p->GetMeanGrey(x, y, width, height, mean);
}

bool ImageModel::GetIntegerFlag2() const {
    auto* p = Loaded();
    return p && p->GetIntegerFlag2();
}

bool ImageModel::GetIntegerFlag3() const {
    auto* p = Loaded();
    return p && p->GetIntegerFlag3();
}

// ---- parameter operations ---------------------------------------------------------------

bool ImageModel::ApplyAlgo(int step, int algorithm, bool enable, int value) {
    auto* p = Loaded();
    return p && p->SetAlgo(step, algorithm, enable, value);
}

bool ImageModel::SetAlgo(int step, int algorithm, bool enable, int value, bool notify) {
    return NotifyIf(ApplyAlgo(step, algorithm, enable, value), notify, ParameterChanged);
}

bool ImageModel::SetAdjustment(int algorithm, bool enable, int value, bool notify) {
    if (!IsLoaded()) return false;
    if (enable) {
        // Maps 1 and 2 form one exclusive pair and maps 3 and 4 another. Switching one on first
        // switches its partner off without notifying. Switching off touches only the map asked
        // for.
        int partner = 0;
        if (algorithm == ids::kColorMap1) partner = ids::kColorMap2;
        if (algorithm == ids::kColorMap2) partner = ids::kColorMap1;
        if (algorithm == ids::kColorMap3) partner = ids::kColorMap4;
        if (algorithm == ids::kColorMap4) partner = ids::kColorMap3;
        // The answer is the asked change's own: a partner the library keeps
        // on stays on, as the document's state then shows.
        if (partner != 0) static_cast<void>(ApplyAlgo(ids::kStepAdjustments, partner, false, 0));
    }
    return NotifyIf(ApplyAlgo(ids::kStepAdjustments, algorithm, enable, value), notify, ParameterChanged);
}

bool ImageModel::SetStep4Filter(bool enable, bool notify) {
    return SetAlgo(ids::kStepMedian, ids::kMedian, enable, 0, notify);
}

bool ImageModel::SetGreyscale(bool on, bool notify) {
    // Saturation is set to -100 for on and 0 for off, and the adjustment is passed as enabled
    // either way.
    return SetAdjustment(ids::kSaturation, true, on ? kGreyscaleSaturation : 0, notify);
}

bool ImageModel::SetMirror(bool on, bool notify) {
    // Mirror, flip and quarter turn each send their own change code rather than ParameterChanged,
    // so listeners can tell geometry changes apart.
    return NotifyIf(ApplyAlgo(ids::kStepGeometry, ids::kMirror, on, 0), notify, MirrorChanged);
}

bool ImageModel::Flip(bool notify) {
    return NotifyIf(ApplyAlgo(ids::kStepGeometry, ids::kFlip, true, 0), notify, Flipped);
}

bool ImageModel::Rotate90(bool notify) {
    return NotifyIf(ApplyAlgo(ids::kStepGeometry, ids::kRotate90, true, 0), notify, Rotated90);
}

bool ImageModel::ResetXray(bool notify) {
    auto* p = Loaded();
    return NotifyIf(p && p->SetDefaultWindow(), notify, ParameterChanged);
}

bool ImageModel::ResetColor(bool notify) {
    auto* p = Loaded();
    if (!p) return false;
    // The window reset always runs first.
    bool ok = p->SetDefaultWindow();
    // The colour-parameter reset is called before the && so it runs even when the window reset
    // failed; its result is combined after.
    if (!monochrome_) ok = p->ResetColorParameters() && ok;
    // Only map 1, map 2 and the negative are examined here, and each is switched off only when
    // currently enabled.
    for (int algorithm : {ids::kColorMap1, ids::kColorMap2, ids::kNegative}) {
        // The answer is the window's and the parameters': a map the library
        // keeps on stays on, as the document's state then shows, and the
        // change is still announced for what was reset.
        if (IsAlgoEnabled(ids::kStepAdjustments, algorithm)) {
            static_cast<void>(ApplyAlgo(ids::kStepAdjustments, algorithm, false, 0));
        }
    }
    return NotifyIf(ok, notify, ParameterChanged);
}

bool ImageModel::EnableFeature(int kind, bool on, bool notify) {
    auto* p = Loaded();
    return NotifyIf(p && p->EnableFeature(kind, on), notify, ParameterChanged);
}

bool ImageModel::SetDisplayMode(bool on, bool notify) {
    auto* p = Loaded();
    // Switching on requires CanUseDisplayMode; switching off goes straight to the processor.
    if (!p || (on && !CanUseDisplayMode())) return false;
    return NotifyIf(p->SetDisplayMode(on), notify, DisplayModeChanged);
}

bool ImageModel::SetExtremeMarking(bool on, bool notify) {
    auto* p = Loaded();
    // Extreme marking fails for colour images in both directions, before the processor is asked.
    return NotifyIf(p && monochrome_ && p->SetExtremeMarking(on), notify, ParameterChanged);
}

bool ImageModel::PickIsodensity(int x, int y, int& grey, int& slot, bool notify) {
    auto* p = Loaded();
    return NotifyIf(p && p->PickIsodensity(x, y, grey, slot), notify, ParameterChanged);
}

bool ImageModel::PickIsodensityInFrame(int x, int y, int frameIndex, int& grey, int& slot, bool notify) {
    auto* p = Loaded();
    return NotifyIf(p && p->PickIsodensityInFrame(x, y, frameIndex, grey, slot), notify, ParameterChanged);
}

bool ImageModel::ClearIsodensity(bool notify) {
    auto* p = Loaded();
    return NotifyIf(p && p->ClearIsodensity(), notify, ParameterChanged);
}

bool ImageModel::SetIsodensityColour(int index, int red, int green, int blue, bool notify) {
    auto* p = Loaded();
    return NotifyIf(p && p->SetIsodensityColor(index, red, green, blue), notify, ParameterChanged);
}

bool ImageModel::SetIsodensityCount(int value, bool notify) {
    auto* p = Loaded();
    return NotifyIf(p && p->SetIsodensityCount(value), notify, ParameterChanged);
}

bool ImageModel::SetIsodensityWidth(int value, bool notify) {
    auto* p = Loaded();
    return NotifyIf(p && p->SetIsodensityWidth(value), notify, ParameterChanged);
}

bool ImageModel::DrawHistogram(wxBitmap& out, bool rebuild) {
    // A failed load keeps its processor; only a load still running is kept away from.
    if (!IsLoadFinished() || !processor_) return false;
    // processor_ is used directly instead of through Loaded(), so a finished but failed load can
    // still draw its histogram.
    return processor_->DrawHistogram(out, rebuild);
}

// ---- local views ------------------------------------------------------------------------

int ImageModel::GetLocal0Size() const {
    auto* p = Loaded();
    return p ? p->GetLocal0Size() : 0;
}

int ImageModel::GetLocal1Size() const {
    auto* p = Loaded();
    return p ? p->GetLocal1Size() : 0;
}

int ImageModel::GetZoom() const {
    auto* p = Loaded();
    return p ? p->GetZoom() : 0;
}

// The magnifier getters are aliases and share the not-loaded answer of 0 with GetZoom and
// GetLocal1Size.
int ImageModel::GetMagnifierZoom() const { return GetZoom(); }

int ImageModel::GetMagnifierSize() const { return GetLocal1Size(); }

bool ImageModel::SetLocal0Size(int size) {
    auto* p = Loaded();
    return p && p->SetLocal0Size(size);
}

bool ImageModel::SetLocal1Size(int size) {
    auto* p = Loaded();
    return p && p->SetLocal1Size(size);
}

bool ImageModel::SetZoom(int zoom) {
    auto* p = Loaded();
    return p && p->SetZoom(zoom);
}

bool ImageModel::RenderLocal0At(const wxPoint& point, std::pair<int, int>& values, wxBitmap& out) {
    auto* p = Loaded();
    return p && p->RenderLocal0At(point, values, out);
}

bool ImageModel::RenderLocal0InFrame(int frameIndex, const wxPoint& point, std::pair<int, int>& values, wxBitmap& out) {
    auto* p = Loaded();
    return p && p->RenderLocal0InFrame(frameIndex, point, values, out);
}

bool ImageModel::RenderLocal1At(const wxPoint& point, wxBitmap& out) {
    auto* p = Loaded();
    return p && p->RenderLocal1At(point, out);
}

bool ImageModel::RenderLocal1InFrame(int frameIndex, const wxPoint& point, wxBitmap& out) {
    auto* p = Loaded();
    return p && p->RenderLocal1InFrame(frameIndex, point, out);
}

}  // namespace orvane
