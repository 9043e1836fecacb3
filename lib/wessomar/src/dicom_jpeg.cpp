#include "dicom_jpeg.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/ofstd/ofstring.h>

#include "decode_common.h"
#include "decode_refusal.h"
#include "raster_codecs.h"

namespace wessomar::decode {

namespace {

// Decodes one frame of a DCMTK-coded syntax from its fragments, joined into
// the only fragment of a sequence of its own: DCMTK's codecs look fragments
// up by index from the head of the list, so a frame of many fragments (or a
// late frame of many) would cost time in the square of their number.
bool DecodeCodecFrame(E_TransferSyntax xfer, const std::vector<Fragment>& fragments, DcmItem& dataset,
                      std::vector<std::uint8_t>& scratch, OFString& model, std::string* why) {
    std::vector<std::uint8_t> joined;
    const Fragment frame = Joined(fragments, joined);
    auto* table = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    DcmPixelSequence sequence(DcmTag(DCM_PixelSequenceTag, EVR_OB));
    sequence.insert(table);
    sequence.insert(item);
    if (frame.size > 0 && item->putUint8Array(frame.data, static_cast<unsigned long>(frame.size)).bad()) {
        return Fail(why, "a compressed frame cannot be decoded");
    }
    joined.clear();
    joined.shrink_to_fit();
    Uint32 start = 1;
    if (DcmCodecList::decodeFrame(DcmXfer(xfer), nullptr, &sequence, &dataset, 0, start, scratch.data(),
                                  static_cast<Uint32>(scratch.size()), model)
            .bad()) {
        return Fail(why, "a compressed frame cannot be decoded");
    }
    return true;
}

}  // namespace

bool JpegFrameIsScannable(const Fragment& f) {
    if (f.data == nullptr) {
        return true;
    }
    // The same walk as DCMTK's: marker by marker until a frame header, an
    // invalid marker or the end of the data.
    std::size_t at = 0;
    while (at + 4 < f.size) {
        const unsigned marker = (unsigned{f.data[at]} << 8) | f.data[at + 1];
        const std::size_t length = (std::size_t{f.data[at + 2]} << 8) | f.data[at + 3];
        if (marker >= 0xFFC0 && marker <= 0xFFCF && marker != 0xFFC4 && marker != 0xFFC8 && marker != 0xFFCC) {
            break;  // a frame header: DCMTK reads the precision and stops
        }
        if (marker == 0xFF01) {
            return false;
        }
        if (marker == 0xFFFF) {
            at += 1;
        } else if ((marker >= 0xFFD0 && marker <= 0xFFD9) || (marker > 0xFF02 && marker <= 0xFFBF)) {
            at += 2;
        } else if (marker >= 0xFFC4) {
            at += length + 2;
        } else {
            break;  // not a marker: DCMTK stops too
        }
    }
    return true;
}

bool DecodeJpegFrame(E_TransferSyntax xfer, const std::vector<Fragment>& fragments, const FrameShape& shape,
                     DcmItem& dataset, std::vector<std::uint8_t>& scratch, std::string& model, std::string* why) {
    std::vector<std::uint8_t> joined;
    const Fragment whole = Joined(fragments, joined);
    if (!JpegScansWithinBounds(JpegScanCount(whole.data, whole.size, kMaxJpegScans),
                               static_cast<std::uint64_t>(shape.rows) * shape.columns * shape.samples)) {
        return Fail(why, "a compressed frame has more scans than a load may decode");
    }
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(shape.rows) *
                                     static_cast<std::uint64_t>(shape.columns) *
                                     static_cast<std::uint64_t>(shape.samples * shape.bytesPerSample);
    scratch.assign(static_cast<std::size_t>(frameBytes + (frameBytes & 1)), 0);
    OFString decompressedModel;
    if (!DecodeCodecFrame(xfer, {whole}, dataset, scratch, decompressedModel, why)) {
        return false;
    }
    if (!decompressedModel.empty()) {
        model = ToUpperAscii(Trim(decompressedModel.c_str()));
    }
    return true;
}

}  // namespace wessomar::decode
