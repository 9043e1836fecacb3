#include "dicom/dicom_session.h"

#include <algorithm>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>

#include "dicom/dicom_jpeg.h"
#include "dicom/dicom_load_budget.h"

namespace wessomar::decode {

namespace {

// Reads a file whose meta header names an explicit-VR syntax while its
// dataset is written in implicit VR little endian: the meta header as it is,
// the dataset as implicit VR. `pixelXfer` is the meta header's syntax, which
// still says how the pixel data is encoded.
bool LoadImplicitDespiteMeta(const std::string& path, std::uint64_t datasetOffset, DcmFileFormat& file,
                             E_TransferSyntax& pixelXfer) {
    if (file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_metaOnly).bad()) {
        return false;
    }
    DcmMetaInfo* meta = file.getMetaInfo();
    DcmDataset* dataset = file.getDataset();
    OFString uid;
    if (meta == nullptr || dataset == nullptr || meta->findAndGetOFString(DCM_TransferSyntaxUID, uid).bad()) {
        return false;
    }
    pixelXfer = DcmXfer(uid.c_str()).getXfer();
    if (pixelXfer == EXS_Unknown) {
        return false;
    }
    DcmInputFileStream stream(OFFilename(path.c_str()));
    if (stream.status().bad() ||
        stream.skip(static_cast<offile_off_t>(datasetOffset)) != static_cast<offile_off_t>(datasetOffset)) {
        return false;
    }
    dataset->transferInit();
    const OFCondition read = dataset->read(stream, EXS_LittleEndianImplicit, EGL_noChange, DCM_MaxReadLength);
    dataset->transferEnd();
    return read.good();
}

// The weight of a deflated dataset, known from the structure walk before
// DCMTK reads anything large: it is inflated whole as it is read.
bool DeflatedWithinBudget(const DicomLayout& layout, int frame) {
    if (!layout.deflated || layout.rows == 0 || layout.columns == 0 || layout.bitsAllocated == 0) {
        return true;
    }
    const std::uint64_t samples = std::max<std::uint64_t>(layout.samples, 1);
    const std::uint64_t frames = std::max<std::uint64_t>(layout.frames, 1);
    return WithinLoadBudget(DicomLoadBytes(layout.rows, layout.columns, samples, layout.bitsAllocated, samples > 1,
                                           frame < 0 ? frames : 2, Encoding::Native, 0, layout.inflatedBytes));
}

// The dataset's pixel data element; null when there is none.
DcmPixelData* PixelDataOf(DcmDataset& ds) {
    DcmElement* element = nullptr;
    if (ds.findAndGetElement(DCM_PixelData, element).bad() || element == nullptr || element->ident() != EVR_PixelData) {
        return nullptr;
    }
    return OFstatic_cast(DcmPixelData*, element);
}

}  // namespace

std::shared_ptr<DicomSession> DicomSession::Open(const std::string& path, int frame, std::string* why) {
    auto session = std::make_shared<DicomSession>();
    DicomSession& s = *session;
    if (!s.LoadDataset(path, frame, why)) {
        return nullptr;
    }
    DcmDataset& ds = *s.file_.getDataset();
    if (!ReadPixelModule(ds, s.m_, why)) {
        return nullptr;
    }
    DcmPixelData* pixelData = PixelDataOf(ds);
    if (pixelData == nullptr) {
        Fail(why, "the file holds no pixel data");
        return nullptr;
    }
    if (!s.ChooseEncoding(why)) {
        return nullptr;
    }
    s.SizeNativeFrames();
    if (!s.WeighPixelData(*pixelData, frame, why)) {
        return nullptr;
    }
    if (s.palette_ && !ReadPalette(ds, s.lookup_, why)) {
        return nullptr;
    }
    const bool located = s.encoding_ == Encoding::Native ? s.LocateNativeFrames(*pixelData, why)
                                                         : s.LocateEncapsulatedFrames(*pixelData, why);
    if (!located || !s.JpegFramesScannable(why)) {
        return nullptr;
    }
    s.ReadSampleRules(ds);
    return session;
}

// The structure walk first (it refuses what would take DCMTK down), then
// DCMTK's parse; the transfer syntax is the one the pixel data is encoded in.
bool DicomSession::LoadDataset(const std::string& path, int frame, std::string* why) {
    if (!DicomStructureIsSafe(path, why, &layout_)) {
        return false;
    }
    if (layout_.implicitDespiteMeta) {
        if (!LoadImplicitDespiteMeta(path, layout_.datasetOffset, file_, xfer_)) {
            return Fail(why, "not a readable DICOM file");
        }
        return true;
    }
    if (!DeflatedWithinBudget(layout_, frame)) {
        return Fail(why, "the image needs more memory than a load may take");
    }
    if (file_.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect).bad()) {
        return Fail(why, "not a readable DICOM file");
    }
    xfer_ = file_.getDataset()->getOriginalXfer();
    return true;
}

// How the pixel data is decoded, and whether its samples are grey, palette
// indices or colour.
bool DicomSession::ChooseEncoding(std::string* why) {
    encoding_ = EncodingOf(xfer_);
    if (encoding_ == Encoding::Codec && !CodecCovered(xfer_)) {
        return Fail(why, "transfer syntax not covered");
    }
    palette_ = m_.photometric == "PALETTE COLOR";
    monochrome_ = m_.samples == 1 && !palette_;
    packed422_ = encoding_ == Encoding::Native && m_.photometric == "YBR_FULL_422";
    if (packed422_ && (m_.bitsAllocated != 8 || m_.planar != 0)) {
        return Fail(why, "YBR_FULL_422 pixel data must be 8-bit and interleaved");
    }
    return true;
}

// The bytes of one frame as it lies in native pixel data (packed YBR_FULL_422
// holds four bytes for every pair of pixels).
void DicomSession::SizeNativeFrames() {
    const int bytes = m_.bitsAllocated / 8;
    const std::uint64_t plane = static_cast<std::uint64_t>(m_.rows) * static_cast<std::uint64_t>(m_.columns);
    const std::uint64_t fullFrameBytes = plane * static_cast<std::uint64_t>(m_.samples * bytes);
    nativeFrameBytes_ = packed422_
                            ? static_cast<std::uint64_t>(m_.rows) * static_cast<std::uint64_t>((m_.columns + 1) / 2) * 4
                            : fullFrameBytes;
}

// The load weighed before any pixel data is read (DCMTK loads large values
// when asked): an undefined length is the structure walk's count.
bool DicomSession::WeighPixelData(DcmPixelData& pixelData, int frame, std::string* why) {
    pixelDataBytes_ = pixelData.getLength() == DCM_UndefinedLength ? layout_.pixelDataBytes : pixelData.getLength();
    if (!WithinBudget(frame)) {
        return Fail(why, "the image needs more memory than a load may take");
    }
    return true;
}

// Native frames lie one after the other from the start of the pixel data.
bool DicomSession::LocateNativeFrames(DcmPixelData& pixelData, std::string* why) {
    const std::uint64_t length = pixelData.getLength();
    if (length < nativeFrameBytes_ * m_.frames) {
        return Fail(why, "the pixel data is shorter than the header promises");
    }
    if (m_.bitsAllocated / 8 == 2) {
        Uint16* words = nullptr;
        if (pixelData.getUint16Array(words).good() && words != nullptr) {
            nativeBase_ = reinterpret_cast<const std::uint8_t*>(words);
        }
    }
    if (nativeBase_ == nullptr) {
        Uint8* data = nullptr;
        if (pixelData.getUint8Array(data).good() && data != nullptr) {
            nativeBase_ = data;
        }
    }
    if (nativeBase_ == nullptr) {
        return Fail(why, "the pixel data cannot be read");
    }
    return true;
}

// Compressed frames lie in the fragments of the pixel sequence (the frame table).
bool DicomSession::LocateEncapsulatedFrames(DcmPixelData& pixelData, std::string* why) {
    DcmPixelSequence* sequence = nullptr;
    E_TransferSyntax repXfer = xfer_;
    const DcmRepresentationParameter* repParameter = nullptr;
    pixelData.getOriginalRepresentationKey(repXfer, repParameter);
    if (pixelData.getEncapsulatedRepresentation(repXfer, repParameter, sequence).bad() || sequence == nullptr) {
        return Fail(why, "the compressed pixel data cannot be read");
    }
    if (!ReadEncapsulated(*sequence, m_.frames, encoding_ == Encoding::Jpeg2000, encapsulated_, why)) {
        return false;
    }
    if (m_.frames > encapsulated_.fragments.size()) {
        return Fail(why, "more frames than pixel data fragments");
    }
    return true;
}

// Every frame for DCMTK's JPEG codecs is checked, whichever is asked for: a
// file with one frame that would stall them is refused as a whole.
bool DicomSession::JpegFramesScannable(std::string* why) const {
    if (!CodecCovered(xfer_)) {
        return true;
    }
    std::vector<Fragment> fragments;
    for (std::uint32_t f = 0; f < m_.frames; ++f) {
        if (FrameFragments(encapsulated_, f, fragments, nullptr) && !JpegFrameIsScannable(fragments)) {
            return Fail(why, "a JPEG fragment with a marker sequence the decoder cannot scan");
        }
    }
    return true;
}

// The rules that turn samples into stored values (monochrome) or palette
// indices. Samples lie `shift` bits up in native pixel data; decoders hand
// them on unshifted.
void DicomSession::ReadSampleRules(DcmDataset& ds) {
    const int shift = encoding_ == Encoding::Native ? m_.highBit + 1 - m_.bitsStored : 0;
    if (monochrome_) {
        ReadMonochromeRules(ds, m_, shift, rules_);
    }
    paletteShift_ = shift;
}

}  // namespace wessomar::decode
