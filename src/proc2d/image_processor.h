#pragma once
// The front end of the outside processing library for one opened image: the
// library processors (one per frame of a multi-frame image), the parameters
// of the library's steps and algorithms, its values, the image information,
// the histogram of a monochrome image and the processed image as a toolkit
// image. Every operation answers a neutral value (false, 0, one frame, an
// empty text or image) while the library is not bound.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "proc2d/library_bitmap.h"
#include "proc2d/bitmap_bits.h"
#include "proc2d/color_table.h"
#include "proc2d/histogram_picture.h"
#include "proc2d/image_information.h"
#include "proc2d/processing_dll.h"

namespace proc2d {

// Which of the colour maps 1, 2, 3 and 4 of the adjustment step, in this
// order, were switched on.
using ColorMapFlags = std::array<bool, 4>;
// The colour table those maps stand for: 1, 2, 3, 4 for the first one on, else 0.
int ColorTableForMaps(const ColorMapFlags& flags);

// The default brightness/contrast/gamma window belongs to default-window
// codes 88 ("X") and 89 ("Y").
bool HasDefaultWindow(int code);
// 125, 121, 0 and true for such a code; 0, 0, 0 and false otherwise.
[[nodiscard]] bool GetDefaultWindow(int code, int& brightness, int& contrast, int& gamma);

// Whether value is in a list ended by 10000.
bool IsInList(const int* list, int value);
inline constexpr int kListEnd = 10000;

class ImageProcessor {
public:
    ImageProcessor();
    explicit ImageProcessor(const wxString& imagePath);
    ~ImageProcessor();
    ImageProcessor(const ImageProcessor&) = delete;
    ImageProcessor& operator=(const ImageProcessor&) = delete;

    // The process-wide binding, bound first when it can be (never null).
    static ProcessingDLL* GetProcessingDLL();
    // The binding is loaded (after trying to bind it).
    static bool IsLibraryBound();

    // Loading (under the process-wide loading lock).
    [[nodiscard]] bool Load(const std::string& processingState, bool loadAllFrames);
    [[nodiscard]] bool ApplyProcessingState(const std::string& processingState);
    [[nodiscard]] bool SetStateAll(const std::string& processingState);
    [[nodiscard]] bool SetStateOn(const std::string& processingState, int index);
    [[nodiscard]] bool GetState(std::string& out);

    // Library processors.
    [[nodiscard]] int CreateHandle();
    void DestroyHandle(int handle);
    void DestroyFrameHandle(int index);
    int GetHandle() const { return mainHandle_; }
    const std::vector<int>& GetFrameHandles() const { return frameHandles_; }
    const wxString& GetImagePath() const { return imagePath_; }

    // Library values of the main processor.
    [[nodiscard]] bool GetIntegerValue(int id, int& value);
    [[nodiscard]] bool GetFloatValue(int id, float& value);
    const char* GetStringValue(int id);
    int GetFrameCount();
    int GetIntegerValue38();
    std::string GetStringValue6();
    std::string GetImageType();
    std::string GetKindCode();
    [[nodiscard]] bool GetPixelSpacing(float& x, float& y);
    float GetFloatValue4();
    float GetFloatValue5();
    bool GetIntegerFlag2();
    bool GetIntegerFlag3();

    // Steps and algorithms of the main processor.
    int GetStepCount();
    [[nodiscard]] bool GetStepId(int index, int& id);
    int GetStepAlgoCount(int step);
    [[nodiscard]] bool GetStepAlgoId(int step, int index, int& id);
    bool HasStep(int step);
    bool HasAlgo(int step, int algorithm);

    // Parameters. An index of -1 is the main processor, 0.. a frame's.
    int GetAlgoParameter(int step, int algorithm);
    [[nodiscard]] bool GetAlgoParameterRange(int step, int algorithm, int& minimum, int& maximum);
    bool HasParameterRange(int step, int algorithm);
    bool IsAlgoEnabled(int step, int algorithm, int index = -1);
    [[nodiscard]] bool EnableAlgoOn(int step, int algorithm, bool on, int index);
    [[nodiscard]] bool SetAlgoParameterOn(int step, int algorithm, int value, int index);
    // Every frame in order; stops at the first failing frame.
    [[nodiscard]] bool EnableAlgoAll(int step, int algorithm, bool on);
    // Every frame in order; a failing frame makes the result false, the rest still get the value.
    [[nodiscard]] bool SetAlgoParameterAll(int step, int algorithm, int value);
    // The document's setter: switches on (and sets the value when the
    // algorithm has a parameter range) or off, on every processor.
    [[nodiscard]] bool SetAlgo(int step, int algorithm, bool enable, int value);

    [[nodiscard]] bool SetDefaultWindow();
    [[nodiscard]] bool ResetColorParameters();

    // Feature kinds 0 to 10: the first algorithm of step 1 (kind 0) or step 2
    // whose id is among the kind's candidates.
    [[nodiscard]] bool FindAlgoForFeature(int kind, int& step, int& algorithm);
    [[nodiscard]] bool EnableFeature(int kind, bool on);
    [[nodiscard]] bool GetFeatureParameter(int kind, int& value);
    bool IsFeatureEnabled(int kind);
    bool HasFeature(int kind);
    [[nodiscard]] bool SetFeatureParameter(int kind, int value);

    bool HasActiveAdjustment();
    bool HasActiveFilter();

    // Geometry and pictures.
    wxSize GetImageSize() const;
    wxSize GetDisplaySize(bool forcePlain);
    wxImage GetProcessedImage(bool forcePlain);
    wxImage GetFrameImage(int frameIndex, bool forcePlain);
    // GetProcessedImage as a 24-bit toolkit bitmap (interface thread only).
    // The plain picture is converted straight from the library's bitmap;
    // the colour-table and relief pictures go through their image.
    wxBitmap GetProcessedDisplayBitmap(bool forcePlain);
    // GetProcessedImage (forcePlain) is the plain conversion of the main
    // processor's bitmap: no colour table and no relief picture in between.
    bool IsProcessedImagePlain(bool forcePlain) const;
    // The image information's photometric interpretation is MONOCHROME1/2.
    bool IsMonochrome() const;
    // The flag the load decided.
    bool IsMonochromeImage() const { return monochrome_; }
    [[nodiscard]] bool GetMeanGrey(int x, int y, int width, int height, int& mean);
    [[nodiscard]] bool GetGreyValues(const std::vector<wxPoint>& points, std::vector<std::uint16_t>& values);
    std::string GetApiVersionText();
    std::string GetDllVersionText();
    [[nodiscard]] bool SaveImage(int first, int second);

    const ImageInformation& GetImageInformation() const { return information_; }

    // Processed bitmaps.
    BitmapHandle GetProcessedBitmap(int handle);
    [[nodiscard]] bool FetchProcessedBitmap(BitmapBits& bits, int index);
    wxImage GetPlainImage(int handle);
    [[nodiscard]] bool GetColorTableImage(wxImage& image, int index);
    bool SwitchOffColorMaps(int index, ColorMapFlags& flags);
    [[nodiscard]] bool SwitchOnColorMaps(const ColorMapFlags& flags, int index);
    [[nodiscard]] bool SetExtremeMarking(bool on);
    bool IsExtremeMarkingOn() const { return extremeMarking_; }

    // Colour tables and isodensity marks.
    ColorTable& GetColorTable() { return colorTable_; }
    [[nodiscard]] bool PickIsodensity(int x, int y, int& grey, int& slot);
    [[nodiscard]] bool PickIsodensityInFrame(int x, int y, int frameIndex, int& grey, int& slot);
    [[nodiscard]] bool ClearIsodensity();
    [[nodiscard]] bool SetIsodensityColor(int index, int red, int green, int blue);
    [[nodiscard]] bool SetIsodensityCount(int count);
    [[nodiscard]] bool SetIsodensityWidth(int width);
    bool IsIsodensityActive() const { return isodensityActive_; }
    const IsodensityDots* GetIsodensityDots() const { return isodensity_.get(); }

    // Histogram.
    [[nodiscard]] bool BuildHistogram();
    [[nodiscard]] bool DrawHistogram(wxBitmap& out, bool rebuild);
    const HistogramPicture& GetHistogram() const { return histogram_; }

    // Local processors.
    [[nodiscard]] int CreateLocal(int kind, int width, int height, int index);
    void DestroyLocal(int local);
    [[nodiscard]] bool GetLocalParameterRange(int local, int parameter, int& minimum, int& maximum);
    [[nodiscard]] bool SetLocalParameter(int local, int parameter, int value);
    BitmapHandle ExecuteLocal(int local, int x, int y, int* first, int* second);
    int GetLocal0();
    int GetLocal0ForFrame(int frameIndex);
    int GetLocal1();
    int GetLocal1ForFrame(int frameIndex);
    [[nodiscard]] bool SetLocal0Size(int size);
    [[nodiscard]] bool SetLocal1Size(int size);
    [[nodiscard]] bool SetZoom(int zoom);
    int GetLocal0Size() const { return local0Size_; }
    int GetLocal1Size() const { return local1Size_; }
    int GetZoom() const { return zoom_; }
    [[nodiscard]] bool RenderLocal(int local, int x, int y, int* first, int* second, wxBitmap& out);
    [[nodiscard]] bool RenderLocal0At(const wxPoint& point, std::pair<int, int>& values, wxBitmap& out);
    [[nodiscard]] bool RenderLocal0InFrame(int frameIndex, const wxPoint& point, std::pair<int, int>& values,
                                           wxBitmap& out);
    [[nodiscard]] bool RenderLocal1At(const wxPoint& point, wxBitmap& out);
    [[nodiscard]] bool RenderLocal1InFrame(int frameIndex, const wxPoint& point, wxBitmap& out);

    // Relief display mode.
    bool CanUseDisplayMode();
    [[nodiscard]] bool SetDisplayMode(bool on);
    bool IsDisplayModeOn() const { return reliefMode_; }
    [[nodiscard]] bool GetReliefImage(wxImage& image);

private:
    // Makes the isodensity marks bound to this processor; every other field
    // starts at its initialiser below.
    void Init();
    // The processor of an index (-1 = main); false for an index outside the frames.
    [[nodiscard]] bool HandleAt(int index, int& handle) const;
    [[nodiscard]] bool RenderLocalPlain(int local, int x, int y, int* first, int* second, wxBitmap& out);
    [[nodiscard]] bool RenderLocalColorTable(int local, int x, int y, int* first, int* second, wxBitmap& out);
    [[nodiscard]] bool MapThroughColorTable(const BitmapBits& bits, const ColorMapFlags& flags, wxImage& image);
    [[nodiscard]] bool PickIsodensityAt(int x, int y, int index, int& grey, int& slot);
    [[nodiscard]] bool SetLocalSize(int kind, int size);
    wxImage ImageOf(int index, bool forcePlain);

    int mainHandle_ = 0;
    std::vector<int> frameHandles_;
    int local0Main_ = 0;
    std::vector<int> local0Frames_;
    int local1Main_ = 0;
    std::vector<int> local1Frames_;
    bool monochrome_ = true;
    ColorTable colorTable_;
    HistogramPicture histogram_;
    std::unique_ptr<IsodensityDots> isodensity_;
    wxString imagePath_;
    ImageInformation information_;
    bool extremeMarking_ = false;
    bool isodensityActive_ = false;
    int local0Size_ = 400;
    int local1Size_ = 500;
    int zoom_ = 150;
    bool reliefMode_ = false;
    int reliefWidth_ = 0;
    int reliefHeight_ = 0;
};

}  // namespace proc2d
