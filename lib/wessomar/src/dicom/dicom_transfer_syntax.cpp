/*
 * Sorts each DCMTK transfer syntax by how its pixel data is decoded, and picks out the JPEG
 * syntaxes passed on to DCMTK's codecs; the two switches are independent pure functions with no
 * shared state.
 */
#include "dicom/dicom_transfer_syntax.h"

namespace wessomar::decode {

Encoding EncodingOf(E_TransferSyntax xfer) {
    switch (xfer) {
        case EXS_LittleEndianImplicit:
        case EXS_LittleEndianExplicit:
        case EXS_BigEndianExplicit:
        case EXS_BigEndianImplicit:
        case EXS_DeflatedLittleEndianExplicit:
            return Encoding::Native;
        case EXS_RLELossless:
            return Encoding::Rle;
        case EXS_JPEG2000LosslessOnly:
        case EXS_JPEG2000:
            return Encoding::Jpeg2000;
        case EXS_JPEGLSLossless:
        case EXS_JPEGLSLossy:
            return Encoding::JpegLs;
        // Any syntax not listed, unknown ones included, falls to Codec, so CodecCovered is what
        // decides whether such a syntax can be decoded at all.
        default:
            return Encoding::Codec;
    }
}

bool CodecCovered(E_TransferSyntax xfer) {
    switch (xfer) {
        case EXS_JPEGProcess1:
        case EXS_JPEGProcess2_4:
        case EXS_JPEGProcess14:
        case EXS_JPEGProcess14SV1:
            return true;
        default:
            return false;
    }
}

}  // namespace wessomar::decode
