// A DICOM file opened for decoding, shared by the frame handles of one load.
// Opening walks the dataset once, step by step: the structure walk and
// DCMTK's parse, the pixel module, the transfer syntax, the budget, where
// each frame lies and the rules that turn samples into stored values or
// colours; decoding a frame then only decodes it. Its parts live in
// dicom_session_open.cpp, dicom_session_frames.cpp (one frame),
// dicom_session_parallel.cpp (frames at once), dicom_session.cpp (a load)
// and dicom_load_budget.cpp (what a load may hold).
//
// Thread rules: a session is used by one thread at a time, which holds
// Mutex(); frames decoded at once run on workers that each have their own
// scratch buffer and, for DCMTK's JPEG codecs (the only decoders that read
// the dataset), their own copy of its pixel module, and only read the rest
// of the session (the const frame steps) until all have returned.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <opencv2/core.hpp>

#include "decode/decode_common.h"
#include "decode/decode_refusal.h"
#include "decode/decoded_image.h"
#include "dicom/dicom_encapsulated.h"
#include "dicom/dicom_pixel_module.h"
#include "dicom/dicom_structure.h"
#include "dicom/dicom_transfer_syntax.h"

class DcmDataset;
class DcmItem;
class DcmPixelData;

namespace wessomar::decode {

// Null, with `reason` in *why when given: how the session refuses an image
// (its steps that answer true or false refuse with Fail).
inline std::unique_ptr<DecodedImage> Refuse(std::string* why, const std::string& reason) {
    Fail(why, reason);
    return nullptr;
}

// One parsed DICOM file and what its frames share: the dataset, where the
// frames lie, the rules that turn samples into stored values or colours, the
// display table and the frames decoded so far. The frame handles of one load
// (the first frame for the main handle, then every frame for one handle each)
// find it by the file's identity and decode each frame once.
class DicomSession {
public:
    // Null with a reason for a file the decoder refuses; the budget is weighed
    // for `frame` (-1: every frame).
    static std::shared_ptr<DicomSession> Open(const std::string& path, int frame, std::string* why);
    // Decodes one frame (frame >= 0) or every frame (-1). Not thread-safe: the
    // caller holds Mutex().
    std::unique_ptr<DecodedImage> Decode(int frame, const std::string& kindCode, std::string* why);
    std::mutex& Mutex() { return mutex_; }
    std::uint32_t FrameCount() const { return m_.frames; }

private:
    // Opening, one step after the other (dicom_session_open.cpp); each step
    // that can refuse answers false with a reason.
    [[nodiscard]] bool LoadDataset(const std::string& path, int frame, std::string* why);
    [[nodiscard]] bool ChooseEncoding(std::string* why);
    void SizeNativeFrames();
    [[nodiscard]] bool WeighPixelData(DcmPixelData& pixelData, int frame, std::string* why);
    [[nodiscard]] bool LocateNativeFrames(DcmPixelData& pixelData, std::string* why);
    [[nodiscard]] bool LocateEncapsulatedFrames(DcmPixelData& pixelData, std::string* why);
    [[nodiscard]] bool JpegFramesScannable(std::string* why) const;
    void ReadSampleRules(DcmDataset& ds);

    // How many frames a decode runs at once, and the threads each frame's
    // decoder may use.
    struct Concurrency {
        int frames = 1;
        int threadsPerFrame = 1;
    };
    // What a load may hold (dicom_load_budget.cpp).
    std::uint64_t LoadBytesOf(std::uint64_t framesKept, std::uint64_t concurrentFrames) const;
    std::uint64_t BudgetBytes(int frame, std::uint64_t concurrentFrames) const;
    bool WithinBudget(int frame) const;
    bool FitsBesideKept(int frame) const;
    Concurrency ConcurrencyFor(int frame) const;
    std::uint64_t ReadAheadBytes(std::uint64_t frames) const;
    int ReadAheadThreads(std::size_t batchFrames, std::size_t cores) const;
    int DecoderThreads(std::uint64_t bytes, std::uint64_t frames, std::uint64_t cores) const;

    // One frame (dicom_session_frames.cpp). Decoding one frame touches nothing
    // of the session but `dataset` (read by DCMTK's codecs) and `scratch`:
    // frames decode on several threads when each has its own.
    [[nodiscard]] bool RawFrame(std::uint32_t f, DcmItem& dataset, int threads, std::vector<std::uint8_t>& scratch,
                                const std::uint8_t*& raw, std::string& model, bool& planar, std::string* why) const;
    [[nodiscard]] bool DecodeCompressed(const std::vector<Fragment>& fragments, DcmItem& dataset, int threads,
                                        std::vector<std::uint8_t>& scratch, std::string& model, bool& planar,
                                        std::string* why) const;
    cv::Mat JpegLsMonochromeFrame(std::uint32_t f, std::vector<std::uint8_t>& scratch, std::string* why) const;
    cv::Mat FrameOf(std::uint32_t f, DcmItem& dataset, int threads, std::vector<std::uint8_t>& scratch,
                    std::string* why) const;
    cv::Mat Frame(std::uint32_t f, bool keep, int threads, std::string* why);
    void Keep(std::uint32_t f, const cv::Mat& frame);

    // Frames at once (dicom_session_parallel.cpp).
    struct BatchFrame {
        cv::Mat frame;       // empty when it cannot be decoded
        std::string reason;  // why not
        bool threw = false;  // its decode threw (out of memory): not remembered as refused
    };
    void ReadAhead(std::uint32_t first);
    std::vector<std::uint32_t> ReadAheadBatch(std::uint32_t first, std::size_t cores) const;
    void DecodeBatch(const std::vector<std::uint32_t>& batch, int threadsPerFrame, std::vector<BatchFrame>& results);
    [[nodiscard]] bool EveryFrame(std::vector<cv::Mat>& frames, std::string* why);
    [[nodiscard]] bool EachFrameInTurn(std::vector<cv::Mat>& frames, int threadsPerFrame, std::string* why);
    [[nodiscard]] bool FramesAtOnce(std::vector<cv::Mat>& frames, const Concurrency& c, std::string* why);

    // A load (dicom_session.cpp).
    [[nodiscard]] bool OneFrame(std::uint32_t frame, std::vector<cv::Mat>& frames, std::string* why);
    [[nodiscard]] bool AttachDisplayLut(DecodedImage& image, std::string* why);

    std::mutex mutex_;
    DcmFileFormat file_;
    DicomLayout layout_;
    PixelModule m_;
    E_TransferSyntax xfer_ = EXS_Unknown;
    Encoding encoding_ = Encoding::Native;
    bool palette_ = false;
    bool monochrome_ = true;
    bool packed422_ = false;
    std::uint64_t nativeFrameBytes_ = 0;
    std::uint64_t pixelDataBytes_ = 0;
    Palette lookup_;
    const std::uint8_t* nativeBase_ = nullptr;
    EncapsulatedFrames encapsulated_;
    MonochromeRules rules_;
    int paletteShift_ = 0;
    std::map<std::uint32_t, cv::Mat> decoded_;      // frames asked for one at a time, and frame 0
    std::uint64_t keptBytes_ = 0;                   // their bytes
    std::map<std::uint32_t, std::string> refused_;  // frames read ahead that cannot be decoded, and why
    std::optional<std::vector<unsigned char>> displayLut_;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace wessomar::decode
