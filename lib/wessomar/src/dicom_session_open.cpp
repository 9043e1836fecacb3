/*
 * Opens a DICOM file as a DicomSession and prepares everything a later Decode call needs, refusing
 * it with a reason at the first problem. The steps run in a set order. First a structure check
 * fills the layout, and a deflated dataset is weighed before DCMTK inflates it. Then the file is
 * loaded and the pixel module read. The transfer syntax and encoding are fixed, and the budget is
 * checked before pixel data is touched. After that the frames are located, as a base pointer into
 * native data or as encapsulated fragments. JPEG frames are checked for marker sequences DCMTK
 * cannot scan, and monochrome rules are read last.
 */
#include "dicom_session.h"

#include <algorithm>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>

#include "dicom_jpeg.h"
#include "dicom_load_budget.h"

namespace wessomar::decode {

namespace {

// Reads a file whose meta header names an explicit-VR syntax while its
// dataset is written in implicit VR little endian: the meta header as it is,
// the dataset as implicit VR. `pixelXfer` is the meta header's syntax, which
// still says how the pixel data is encoded.
bool LoadImplicitDespiteMeta(const std::string& path, std::uint64_t datasetOffset, DcmFileFormat& file,
                             E_TransferSyntax& pixelXfer) {
    // ERM_metaOnly reads the meta header and leaves the dataset empty, so the dataset can be read
    // by hand below as implicit VR.
    if (file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_metaOnly).bad()) {
        return false;
    }
    DcmMetaInfo* meta = file.getMetaInfo();
    DcmDataset* dataset = file.getDataset();
    OFString uid;
    if (meta == nullptr || dataset == nullptr || meta->findAndGetOFString(DCM_TransferSyntaxUID, uid).bad()) {
        return false;
    }
    // The meta header's syntax still governs how the pixel data is encoded; an unknown UID refuses
    // the file.
    pixelXfer = DcmXfer(uid.c_str()).getXfer();
    if (pixelXfer == EXS_Unknown) {
        return false;
    }
    DcmInputFileStream stream(OFFilename(path.c_str()));
    // A skip shorter than the offset means the file ends before the dataset.
    if (stream.status().bad() ||
        stream.skip(static_cast<offile_off_t>(datasetOffset)) != static_cast<offile_off_t>(datasetOffset)) {
        return false;
    }
    // transferInit and transferEnd bracket the read so the dataset's read state starts fresh and
    // is closed afterwards.
    dataset->transferInit();
    const OFCondition read = dataset->read(stream, EXS_LittleEndianImplicit, EGL_noChange, DCM_MaxReadLength);
    dataset->transferEnd();
    return read.good();
}

}  // namespace

std::shared_ptr<DicomSession> DicomSession::Open(const std::string& path, int frame, std::string* why) {
    // Sets the reason and returns null, so each refusal below is a single line.
    auto refuse = [why](const std::string& reason) -> std::shared_ptr<DicomSession> {
        Refuse(why, reason);
        return nullptr;
    };
    auto session = std::make_shared<DicomSession>();
    DicomSession& s = *session;
    DicomLayout& layout = s.layout_;
    // The check fills `layout`, which the weighing and the length fallbacks below rely on, and it
    // sets `why` itself on failure.
    if (!DicomStructureIsSafe(path, why, &layout)) {
        return nullptr;
    }
    DcmFileFormat& file = s.file_;
    E_TransferSyntax metaXfer = EXS_Unknown;
    if (layout.implicitDespiteMeta) {
        if (!LoadImplicitDespiteMeta(path, layout.datasetOffset, file, metaXfer)) {
            return refuse("not a readable DICOM file");
        }
    } else {
        // Weighed before DCMTK reads anything large: a deflated dataset is
        // inflated whole as it is read.
        if (layout.deflated && layout.rows > 0 && layout.columns > 0 && layout.bitsAllocated > 0) {
            // Zero samples or frames count as 1. Every frame is counted as kept when all are asked
            // for; otherwise 2 are. For example, 512 × 512 × 1 sample at 16 bits with frame 0 is
            // weighed with framesKept 2.
            const std::uint64_t samples = std::max<std::uint64_t>(layout.samples, 1);
            const std::uint64_t frames = std::max<std::uint64_t>(layout.frames, 1);
            if (!WithinLoadBudget(DicomLoadBytes(layout.rows, layout.columns, samples, layout.bitsAllocated,
                                                 samples > 1, frame < 0 ? frames : 2, Encoding::Native, 0,
                                                 layout.inflatedBytes))) {
                return refuse("the image needs more memory than a load may take");
            }
        }
        if (file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect)
                .bad()) {
            return refuse("not a readable DICOM file");
        }
    }
    DcmDataset& ds = *file.getDataset();
    PixelModule& m = s.m_;
    if (!ReadPixelModule(ds, m, why)) {
        return nullptr;
    }
    DcmElement* element = nullptr;
    // The element must really have the pixel-data VR, since it is cast to DcmPixelData below.
    if (ds.findAndGetElement(DCM_PixelData, element).bad() || element == nullptr || element->ident() != EVR_PixelData) {
        return refuse("the file holds no pixel data");
    }
    auto& pixelData = *OFstatic_cast(DcmPixelData*, element);
    // A dataset read as implicit VR reports that as its syntax, so the meta header's syntax is
    // used instead.
    s.xfer_ = layout.implicitDespiteMeta ? metaXfer : ds.getOriginalXfer();
    const E_TransferSyntax xfer = s.xfer_;
    s.encoding_ = EncodingOf(xfer);
    const Encoding encoding = s.encoding_;
    if (encoding == Encoding::Codec && !CodecCovered(xfer)) {
        return refuse("transfer syntax not covered");
    }
    s.palette_ = m.photometric == "PALETTE COLOR";
    s.monochrome_ = m.samples == 1 && !s.palette_;
    s.packed422_ = encoding == Encoding::Native && m.photometric == "YBR_FULL_422";
    // Packed YBR_FULL_422 is read only as 8-bit interleaved data.
    if (s.packed422_ && (m.bitsAllocated != 8 || m.planar != 0)) {
        return refuse("YBR_FULL_422 pixel data must be 8-bit and interleaved");
    }
    const int bytes = m.bitsAllocated / 8;
    const std::uint64_t plane = static_cast<std::uint64_t>(m.rows) * static_cast<std::uint64_t>(m.columns);
    s.fullFrameBytes_ = plane * static_cast<std::uint64_t>(m.samples * bytes);
    // Packed 4:2:2 frames take four bytes per pair of columns, with an odd column count rounded
    // up. For example, 10 rows × 5 columns take 10 × 3 × 4 = 120 bytes, where the full frame takes
    // 150.
    s.nativeFrameBytes_ = s.packed422_
                              ? static_cast<std::uint64_t>(m.rows) * static_cast<std::uint64_t>((m.columns + 1) / 2) * 4
                              : s.fullFrameBytes_;

    // Before any pixel data is read (DCMTK loads large values when asked).
    s.pixelDataBytes_ = pixelData.getLength() == DCM_UndefinedLength ? layout.pixelDataBytes : pixelData.getLength();
    if (!s.WithinBudget(frame)) {
        return refuse("the image needs more memory than a load may take");
    }
    if (s.palette_ && !ReadPalette(ds, s.lookup_, why)) {
        return nullptr;
    }

    // Where the frames come from.
    if (encoding == Encoding::Native) {
        const std::uint64_t length = pixelData.getLength();
        // The product is 64-bit. For example, 3 frames of 512 × 512 × 2 bytes need at least
        // 1572864 bytes.
        if (length < s.nativeFrameBytes_ * m.frames) {
            return refuse("the pixel data is shorter than the header promises");
        }
        // 16-bit data is first asked for as words, so DCMTK hands back its word array; the byte
        // array is the fallback.
        if (bytes == 2) {
            Uint16* words = nullptr;
            if (pixelData.getUint16Array(words).good() && words != nullptr) {
                s.nativeBase_ = reinterpret_cast<const std::uint8_t*>(words);
            }
        }
        if (s.nativeBase_ == nullptr) {
            Uint8* data = nullptr;
            if (pixelData.getUint8Array(data).good() && data != nullptr) {
                s.nativeBase_ = data;
            }
        }
        if (s.nativeBase_ == nullptr) {
            return refuse("the pixel data cannot be read");
        }
    } else {
        DcmPixelSequence* sequence = nullptr;
        E_TransferSyntax repXfer = xfer;
        const DcmRepresentationParameter* repParameter = nullptr;
        // Asks for the representation the data was read in, so the encapsulated sequence of the
        // original syntax is returned.
        pixelData.getOriginalRepresentationKey(repXfer, repParameter);
        if (pixelData.getEncapsulatedRepresentation(repXfer, repParameter, sequence).bad() || sequence == nullptr) {
            return refuse("the compressed pixel data cannot be read");
        }
        if (!ReadEncapsulated(*sequence, m.frames, encoding == Encoding::Jpeg2000, s.encapsulated_, why)) {
            return nullptr;
        }
        if (m.frames > s.encapsulated_.fragments.size()) {
            return refuse("more frames than pixel data fragments");
        }
    }
    // These four JPEG processes are the syntaxes whose frames are checked below.
    const bool dcmjpeg = xfer == EXS_JPEGProcess1 || xfer == EXS_JPEGProcess2_4 || xfer == EXS_JPEGProcess14 ||
                         xfer == EXS_JPEGProcess14SV1;
    if (dcmjpeg) {
        // Every frame is checked, whichever is asked for: a file with one
        // such frame is refused as a whole.
        std::vector<Fragment> fragments;
        std::vector<std::uint8_t> joined;
        for (std::uint32_t f = 0; f < m.frames; ++f) {
            // A frame whose fragments cannot be found is skipped here and fails later when it is
            // decoded. `joined` is reused across frames.
            if (FrameFragments(s.encapsulated_, f, fragments, nullptr) &&
                !JpegFrameIsScannable(Joined(fragments, joined))) {
                return refuse("a JPEG fragment with a marker sequence the decoder cannot scan");
            }
        }
    }

    // Samples lie `shift` bits up in native pixel data; decoders hand them on
    // unshifted.
    const int shift = encoding == Encoding::Native ? m.highBit + 1 - m.bitsStored : 0;
    if (s.monochrome_) {
        ReadMonochromeRules(ds, m, shift, s.rules_);
    }
    // Set on every session, palette or not.
    s.paletteShift_ = shift;
    return session;
}

}  // namespace wessomar::decode
