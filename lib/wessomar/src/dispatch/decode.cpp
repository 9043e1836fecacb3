// Entry to the decoders: sniffs a file's content (never its extension) and
// hands it to the DICOM or the image-file decoder.
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>

#include <boost/filesystem.hpp>

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>

#include "decode/decode_common.h"
#include "decode/decode_values.h"
#include "dispatch/decode_file.h"
#include "dicom/dicom_decoder.h"
#include "readers/raster_decoder.h"

namespace wessomar {

namespace decode {

namespace {

// Enough of a file to find the raster formats' header sizes (a JPEG's frame
// header may follow a large EXIF block).
constexpr std::size_t kHeadBytes = 256 * 1024;

int QuietOpenCvError(int, const char*, const char*, const char*, int, void*) { return 0; }

void PrepareImageToolkit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The viewer's standard error is its log: the toolkit says nothing.
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
        cv::redirectError(QuietOpenCvError);
    });
}

// A DICOM dataset without preamble starts with a tag of a low, even group
// (file meta 0002, identifying 0008, ...), in either byte order.
bool PlausibleDatasetStart(const std::uint8_t* head, std::size_t size) {
    if (size < 8) {
        return false;
    }
    const unsigned little = head[0] | (head[1] << 8);
    const unsigned big = (head[0] << 8) | head[1];
    auto plausible = [](unsigned group) {
        return group % 2 == 0 && group <= 0x0028;
    };
    return plausible(little) || plausible(big);
}

// The first kHeadBytes of the file (fewer when it is shorter): `size` of
// them read; false when it cannot be opened.
bool ReadHead(const boost::filesystem::path& path, std::vector<std::uint8_t>& head, std::size_t& size) {
    head.resize(kHeadBytes);
    std::ifstream in(path.string(), std::ios::binary);
    if (!in) {
        return false;
    }
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    size = static_cast<std::size_t>(in.gcount());
    return true;
}

// The kind code of the maker's DICOM-for-processing extensions, compared
// without regard to case ("x.pano" gives "PANO", "x.iofp" gives "IO"); empty
// for any other extension.
std::string KindCodeFromExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        return {};
    }
    const std::string extension = ToLowerAscii(name.substr(dot + 1));
    static const std::pair<const char*, const char*> kKinds[] = {
        {"pano", "PANO"},     {"ceph", "CEPH"},     {"kestrum", "KESTRUM"}, {"crio", "CRIO"},
        {"crpano", "CRPANO"}, {"crceph", "CRCEPH"}, {"stv", "STV"},         {"dx", "DX"},
        {"dxfp", "DX"},       {"io", "IO"},         {"iofp", "IO"},         {"sc", "SC"},
        {"vl", "VL"}};
    for (const auto& [ext, kind] : kKinds) {
        if (extension == ext) {
            return kind;
        }
    }
    return {};
}

}  // namespace

}  // namespace decode

std::unique_ptr<DecodedImage> DecodeFile(const std::string& utf8Path, int frame, std::string* why) {
    auto refuse = [why](const char* reason) -> std::unique_ptr<DecodedImage> {
        if (why != nullptr) {
            *why = reason;
        }
        return nullptr;
    };
    try {
        if (frame < -1) {
            return refuse("no such frame");
        }
        decode::PrepareImageToolkit();
        decode::PrepareDicomToolkit();
        boost::system::error_code error;
        const boost::filesystem::path path(utf8Path);
        if (utf8Path.empty() || !boost::filesystem::is_regular_file(path, error)) {
            return refuse("not a file");
        }
        std::vector<std::uint8_t> head;
        std::size_t size = 0;
        if (!decode::ReadHead(path, head, size)) {
            return refuse("the file cannot be opened");
        }
        if (size == 0) {
            return refuse("the file is empty");
        }
        const std::string kind = decode::KindCodeFromExtension(utf8Path);
        std::unique_ptr<DecodedImage> image;
        if (size >= 132 && std::memcmp(head.data() + 128, "DICM", 4) == 0) {
            image = decode::DecodeDicom(utf8Path, frame, kind, why);
        } else if (decode::LooksLikeRaster(head.data(), size)) {
            image = decode::DecodeRaster(utf8Path, head.data(), size, frame, kind, why);
        } else if (decode::PlausibleDatasetStart(head.data(), size)) {
            image = decode::DecodeDicom(utf8Path, frame, kind, why);
        } else {
            return refuse("neither a DICOM file nor a known image file");
        }
        if (image && image->frames.empty()) {
            return refuse("no frame decoded");
        }
        return image;
    } catch (const std::bad_alloc&) {
        return refuse("out of memory");
    } catch (...) {
        return refuse("the decoder failed");
    }
}

}  // namespace wessomar
