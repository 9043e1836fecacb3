#include "dicom/dicom_jpeg.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/ofstd/ofstring.h>

#include "decode/decode_common.h"
#include "decode/decode_refusal.h"
#include "decode/raster_codecs.h"

namespace wessomar::decode {

namespace {

// Decodes one frame of a DCMTK-coded syntax from its bytes in one piece, put
// into the only fragment of a sequence of its own: DCMTK's codecs look
// fragments up by index from the head of the list, so a frame of many
// fragments (or a late frame of many) would cost time in the square of their
// number. `joined` (the frame's joined copy, if it was joined) is released as
// soon as the sequence holds its own copy, before `scratch` is sized for the
// `frameBytes` decoded: no more than two copies of the frame are held at once.
bool DecodeCodecFrame(E_TransferSyntax xfer, const Fragment& frame, std::vector<std::uint8_t>& joined,
                      std::uint64_t frameBytes, DcmItem& dataset, std::vector<std::uint8_t>& scratch, OFString& model,
                      std::string* why) {
    auto* table = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    DcmPixelSequence sequence(DcmTag(DCM_PixelSequenceTag, EVR_OB));
    sequence.insert(table);
    sequence.insert(item);
    if (frame.size > 0 && item->putUint8Array(frame.data, static_cast<unsigned long>(frame.size)).bad()) {
        return Fail(why, "a compressed frame cannot be decoded");
    }
    std::vector<std::uint8_t>().swap(joined);
    scratch.assign(static_cast<std::size_t>(frameBytes + (frameBytes & 1)), 0);
    Uint32 start = 1;
    if (DcmCodecList::decodeFrame(DcmXfer(xfer), nullptr, &sequence, &dataset, 0, start, scratch.data(),
                                  static_cast<Uint32>(scratch.size()), model)
            .bad()) {
        return Fail(why, "a compressed frame cannot be decoded");
    }
    return true;
}

// The bytes of a frame's fragments read as one run without joining them,
// from positions that never go back.
class FrameBytes {
public:
    explicit FrameBytes(const std::vector<Fragment>& fragments) : fragments_(fragments) {}

    // Copies up to `count` bytes from `position` on into `out`; answers how
    // many there were. `position` is never below the one asked for before.
    std::size_t Peek(std::size_t position, std::uint8_t* out, std::size_t count) {
        while (first_ < fragments_.size() && position >= firstAt_ + fragments_[first_].size) {
            firstAt_ += fragments_[first_].size;
            ++first_;
        }
        std::size_t copied = 0;
        std::size_t offset = position - firstAt_;
        for (std::size_t i = first_; i < fragments_.size() && copied < count; ++i, offset = 0) {
            const Fragment& f = fragments_[i];
            while (offset < f.size && copied < count) {
                out[copied++] = f.data[offset++];
            }
        }
        return copied;
    }

private:
    const std::vector<Fragment>& fragments_;
    std::size_t first_ = 0;    // the fragment holding the position asked for
    std::size_t firstAt_ = 0;  // where it starts in the frame
};

}  // namespace

bool JpegFrameIsScannable(const std::vector<Fragment>& fragments) {
    // The same walk as DCMTK's: marker by marker until a frame header, an
    // invalid marker or the end of the data, read across the fragments where
    // they lie rather than from a joined copy of the frame.
    FrameBytes bytes(fragments);
    std::uint8_t h[5];
    std::size_t at = 0;
    while (bytes.Peek(at, h, sizeof h) == sizeof h) {
        const unsigned marker = (unsigned{h[0]} << 8) | h[1];
        const std::size_t length = (std::size_t{h[2]} << 8) | h[3];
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
    OFString decompressedModel;
    if (!DecodeCodecFrame(xfer, whole, joined, frameBytes, dataset, scratch, decompressedModel, why)) {
        return false;
    }
    if (!decompressedModel.empty()) {
        model = ToUpperAscii(Trim(decompressedModel.c_str()));
    }
    return true;
}

}  // namespace wessomar::decode
