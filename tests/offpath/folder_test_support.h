#pragma once
// Small helpers of the folder, archive and registry tests: paths as toolkit
// texts, the relative paths of a tree, and an observer that records.

#include <set>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <wx/string.h>

#include "offpath/progress_observer.h"

namespace foldertest {

inline wxString Text(const boost::filesystem::path& path) { return wxString::FromUTF8(path.string()); }

// Every entry below root as a relative path; folders end in "/". Links are
// listed, not entered.
inline std::set<std::string> Tree(const boost::filesystem::path& root) {
    namespace fs = boost::filesystem;
    std::set<std::string> entries;
    boost::system::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string relative = it->path().lexically_relative(root).string();
        if (fs::is_directory(it->symlink_status())) relative += "/";
        entries.insert(relative);
    }
    return entries;
}

// Counts steps and questions; asks to stop from the cancelAt-th question on
// (never when 0).
class CountingObserver : public utility::ProgressObserver {
public:
    explicit CountingObserver(int cancelAt = 0) : cancelAt_(cancelAt) {}
    void OnStep() override { ++steps; }
    bool IsCancelled() override {
        ++questions;
        return cancelAt_ > 0 && questions >= cancelAt_;
    }
    int steps = 0;
    int questions = 0;

private:
    int cancelAt_;
};

}  // namespace foldertest
