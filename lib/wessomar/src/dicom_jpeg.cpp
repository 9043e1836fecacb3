#include "dicom_jpeg.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

namespace wessomar::decode {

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
        if (why != nullptr) {
            *why = "a compressed frame cannot be decoded";
        }
        return false;
    }
    joined.clear();
    joined.shrink_to_fit();
    Uint32 start = 1;
    if (DcmCodecList::decodeFrame(DcmXfer(xfer), nullptr, &sequence, &dataset, 0, start, scratch.data(),
                                  static_cast<Uint32>(scratch.size()), model)
            .bad()) {
        if (why != nullptr) {
            *why = "a compressed frame cannot be decoded";
        }
        return false;
    }
    return true;
}
}  // namespace wessomar::decode
