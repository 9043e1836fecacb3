// How a transfer syntax's pixel data is decoded: read as it lies, by one of
// the decoders of our own (RLE, JPEG 2000, JPEG-LS) or by DCMTK's JPEG codecs;
// and which of DCMTK's codecs the decoder covers.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

namespace wessomar::decode {

enum class Encoding { Native, Rle, Jpeg2000, JpegLs, Codec };

// Native for the uncompressed syntaxes (deflate included: DCMTK inflates the
// whole dataset as it reads it); Codec for any syntax not decoded here.
Encoding EncodingOf(E_TransferSyntax xfer);

// The syntaxes of DCMTK's codecs that the decoder hands frames to: the JPEG
// processes 1, 2/4 and 14 (both lossless syntaxes).
bool CodecCovered(E_TransferSyntax xfer);

}  // namespace wessomar::decode
