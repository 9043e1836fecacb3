#include "dicom/dicom_decoder.h"

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include <boost/filesystem.hpp>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include "dicom/dicom_session.h"

namespace wessomar::decode {

void PrepareDicomToolkit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The viewer's standard error is its log: the toolkit says nothing.
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        // Decoded colour frames always come interleaved, whatever the dataset says.
        DJDecoderRegistration::registerCodecs(EDC_photometricInterpretation, EUC_default, EPC_colorByPixel);
    });
}

namespace {

// What tells one unchanged file from another: the sessions of live loads are
// found by it.
struct FileIdentity {
    std::string path;
    std::uintmax_t size = 0;
    // To the nanosecond where the file system keeps it: a file rewritten at
    // the same size within a second is another file.
    std::int64_t writtenSeconds = 0;
    std::int64_t writtenNanoseconds = 0;
    bool operator==(const FileIdentity& o) const {
        return path == o.path && size == o.size && writtenSeconds == o.writtenSeconds &&
               writtenNanoseconds == o.writtenNanoseconds;
    }
};

bool IdentityOf(const std::string& path, FileIdentity& identity) {
    boost::system::error_code error;
    identity.path = boost::filesystem::canonical(path, error).string();
    if (error) {
        return false;
    }
    identity.size = boost::filesystem::file_size(identity.path, error);
    if (error) {
        return false;
    }
    // Boost.Filesystem answers whole seconds only.
    struct stat status {};
    if (::stat(identity.path.c_str(), &status) != 0) {
        return false;
    }
    identity.writtenSeconds = status.st_mtim.tv_sec;
    identity.writtenNanoseconds = status.st_mtim.tv_nsec;
    return true;
}

// The sessions that live loads hold (a decoded image keeps its session alive);
// a session goes with the last image of its load.
class Sessions {
public:
    std::shared_ptr<DicomSession> Find(const FileIdentity& identity) {
        std::lock_guard lock(mutex_);
        std::erase_if(live_, [](const auto& entry) { return entry.second.expired(); });
        for (const auto& [key, session] : live_) {
            if (key == identity) {
                return session.lock();
            }
        }
        return nullptr;
    }
    void Add(const FileIdentity& identity, const std::shared_ptr<DicomSession>& session) {
        std::lock_guard lock(mutex_);
        live_.emplace_back(identity, session);
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<FileIdentity, std::weak_ptr<DicomSession>>> live_;
};

Sessions& LiveSessions() {
    static Sessions sessions;
    return sessions;
}

}  // namespace

std::unique_ptr<DecodedImage> DecodeDicom(const std::string& path, int frame, const std::string& kindCode,
                                          std::string* why) {
    PrepareDicomToolkit();
    FileIdentity identity;
    const bool identified = IdentityOf(path, identity);
    std::shared_ptr<DicomSession> session = identified ? LiveSessions().Find(identity) : nullptr;
    if (!session) {
        session = DicomSession::Open(path, frame, why);
        if (!session) {
            return nullptr;
        }
        // Only the frames of a multi-frame file are loaded one handle each:
        // a single frame's dataset goes as soon as it is decoded.
        if (identified && session->FrameCount() > 1) {
            LiveSessions().Add(identity, session);
        }
    }
    std::unique_ptr<DecodedImage> image;
    {
        std::lock_guard lock(session->Mutex());
        image = session->Decode(frame, kindCode, why);
    }
    if (image && session->FrameCount() > 1) {
        image->keepAlive = session;
    }
    return image;
}

}  // namespace wessomar::decode
