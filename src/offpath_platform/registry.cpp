/*
 * Keeps each registry root as a text file: a header line, then a K line per key and a V line per
 * value of the key above it, with every field escaped so that it is one word. Every call loads the
 * whole file into a Store, a list of keys with their values; readers search it, while writers take
 * a FolderWriteLock, load, change the store and Save it as a new file renamed over the old. Keys
 * are matched by case-blind comparison of normalised paths, and a key counts as existing when it
 * or a key below it has an entry. The two file locations live in globals behind a mutex, an empty
 * one meaning the XDG default.
 */
#include "offpath_platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "platform/paths.h"

namespace platform {

namespace {

// The first line of every registry file; a file without it is not read.
constexpr char kFileHeader[] = "velmora-registry 1";
// A registry file larger than this is taken for damaged and not read.
constexpr std::uintmax_t kMaxFileBytes = 16u * 1024 * 1024;
// The backslash that joins the element names of a key path.
constexpr wchar_t kKeySeparator = L'\\';

struct StoredValue {
    wxString name;
    RegistryValue value;
};

// Only keys that were made or written have an entry; their parents exist only through the paths of
// the keys below them.
struct StoredKey {
    wxString path;  // normalised: no empty elements, no leading or trailing separators
    std::vector<StoredValue> values;
};

using Store = std::vector<StoredKey>;

// Guards both replaced file names; an empty one means the default location.
std::mutex g_filesMutex;
wxString g_machineFile;
wxString g_userFile;

const char* TypeName(RegistryValueType type) {
    switch (type) {
        case RegistryValueType::String:
            return "sz";
        case RegistryValueType::ExpandString:
            return "expand_sz";
        case RegistryValueType::Number:
            return "dword";
        case RegistryValueType::Binary:
            return "binary";
    }
    // Reached only for a value outside the four enumerators, which is then written as text.
    return "sz";
}

// The inverse of TypeName; an unknown type word makes Load skip the whole V line.
bool TypeFromName(const std::string& name, RegistryValueType& type) {
    for (RegistryValueType candidate : {RegistryValueType::String, RegistryValueType::ExpandString,
                                        RegistryValueType::Number, RegistryValueType::Binary}) {
        if (name == TypeName(candidate)) {
            type = candidate;
            return true;
        }
    }
    return false;
}

// Fields are written as ":" followed by the UTF-8 text with "%", blanks and
// line ends as %XX, so that every field is one word and may be empty.
std::string Escape(const wxString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    // The leading colon keeps even an empty text a word of its own, so stream extraction in Load
    // does not lose the field.
    std::string field = ":";
    const wxScopedCharBuffer utf8 = text.utf8_str();
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        if (c == '%' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            field.push_back('%');
            // "a b%" becomes ":a%20b%25"; bytes of 0x80 and above pass through unchanged as UTF-8.
            field.push_back(kHex[c >> 4]);
            field.push_back(kHex[c & 0xF]);
        } else {
            field.push_back(static_cast<char>(c));
        }
    }
    return field;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(const std::string& field, wxString& text) {
    if (field.empty() || field[0] != ':') return false;
    std::string bytes;
    for (size_t i = 1; i < field.size(); ++i) {
        if (field[i] != '%') {
            bytes.push_back(field[i]);
            continue;
        }
        // A percent sign needs two more characters after it; fewer means the field is damaged.
        if (i + 2 >= field.size()) return false;
        const int high = HexDigit(field[i + 1]);
        const int low = HexDigit(field[i + 2]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    text = wxString::FromUTF8(bytes.data(), bytes.size());
    // Bytes that are not valid UTF-8 convert to an empty text; that is taken for damage unless the
    // field itself was empty.
    return bytes.empty() || !text.empty();
}

// "\Software\\Foo\" gives "Software\Foo": the empty elements made by doubled, leading or trailing
// separators are dropped.
wxString NormaliseKeyPath(const wxString& path) {
    wxString normal;
    wxString element;
    auto flush = [&] {
        if (element.empty()) return;
        if (!normal.empty()) normal += kKeySeparator;
        normal += element;
        element.clear();
    };
    for (wxUniChar c : path) {
        if (c == kKeySeparator) {
            flush();
        } else {
            element += c;
        }
    }
    flush();
    return normal;
}

// Letter case is ignored for key paths and value names alike.
bool SameName(const wxString& a, const wxString& b) { return a.CmpNoCase(b) == 0; }

std::string ConfigHome() {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is taken; without HOME the result is "/.config".
    if (home && *home == '/') return home;
    const char* user = std::getenv("HOME");
    return std::string(user ? user : "") + "/.config";
}

std::string ConfigDir() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs && *dirs == '/') {
        const std::string all(dirs);
        // The first entry of the colon-separated list; the others are not looked at.
        return all.substr(0, all.find(':'));
    }
    return "/etc/xdg";
}

// Reads the root's file. A missing file is an empty store; false only when a
// file is there but cannot be read.
bool Load(const wxString& file, Store& store) {
    store.clear();
    const std::string path = ToNativePath(file);
    boost::system::error_code ec;
    const boost::filesystem::file_status status = boost::filesystem::status(path, ec);
    // Tested before the error so that a file that is not there reads as an empty store, not a
    // failure.
    if (status.type() == boost::filesystem::file_not_found) return true;
    if (ec) return false;
    const std::uintmax_t size = boost::filesystem::file_size(path, ec);
    // Bounds the whole-file read below; a bigger file fails the call, and so every write to this
    // root fails too.
    if (ec || size > kMaxFileBytes) return false;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    std::string content(static_cast<size_t>(size), '\0');
    const size_t got = std::fread(&content[0], 1, content.size(), in);
    std::fclose(in);
    // fread may return fewer bytes if the file shrank in between; only those are parsed.
    content.resize(got);

    std::istringstream lines(content);
    std::string line;
    // A wrong or missing header fails the whole load, which also stops every write to this root.
    if (!std::getline(lines, line) || line != kFileHeader) return false;
    StoredKey* current = nullptr;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "K") {
            std::string field;
            wxString keyPath;
            // Reset first, so that the V lines under a damaged K line are dropped instead of
            // landing in the key before it.
            current = nullptr;
            if (!(words >> field) || !Unescape(field, keyPath)) continue;  // a damaged line is skipped
            keyPath = NormaliseKeyPath(keyPath);
            // A repeated key, in any letter case, merges into its existing entry, so the store
            // holds one entry per path.
            for (StoredKey& key : store) {
                if (SameName(key.path, keyPath)) current = &key;
            }
            if (!current) {
                store.push_back({keyPath, {}});
                current = &store.back();
            }
        } else if (tag == "V" && current) {
            std::string nameField;
            std::string typeField;
            std::string dataField;
            StoredValue value;
            if (!(words >> nameField >> typeField >> dataField)) continue;
            // A value with a bad field is skipped alone; the rest of the key is kept.
            if (!Unescape(nameField, value.name) || !TypeFromName(typeField, value.value.type) ||
                !Unescape(dataField, value.value.data)) {
                continue;
            }
            current->values.push_back(value);
        }
    }
    return true;
}

// Writes the store into a new file beside the root's file and renames it over
// the old one.
bool Save(const wxString& file, const Store& store) {
    const std::string path = ToNativePath(file);
    if (path.empty()) return false;
    boost::system::error_code ec;
    const boost::filesystem::path folder = boost::filesystem::path(path).parent_path();
    // Errors here are left to the open below, which fails if the folder is still missing.
    if (!folder.empty()) boost::filesystem::create_directories(folder, ec);

    std::string content = std::string(kFileHeader) + "\n";
    for (const StoredKey& key : store) {
        content += "K " + Escape(key.path) + "\n";
        for (const StoredValue& value : key.values) {
            content +=
                "V " + Escape(value.name) + " " + TypeName(value.value.type) + " " + Escape(value.value.data) + "\n";
        }
    }

    // Process id and counter make the temporary name unique across processes and threads, and
    // O_EXCL refuses to reuse a leftover file.
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
        // An interrupted write is retried; a write of zero bytes ends the loop as a failure.
        if (wrote < 0 && errno == EINTR) continue;
        ok = wrote > 0;
        if (ok) done += static_cast<size_t>(wrote);
    }
    // The data is flushed to disk before the rename, so the renamed file does not hold content
    // that is still only in memory; close runs even after an earlier failure.
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    // On any failure the temporary file is removed and the old file stays as it was.
    if (!ok) unlink(temporary.c_str());
    return ok;
}

// Holds the folder of a root's file locked for one read-change-write. Every
// writer reads the whole file and renames a new one over it, so two writers
// that overlap (threads or processes) would otherwise each keep only their
// own change. The lock is taken on the folder, which outlives the renames,
// and goes with the descriptor. A missing folder is made only when asked
// (a key is being made); without it there is no file to change either.
class FolderWriteLock {
public:
    FolderWriteLock(const wxString& file, bool makeFolder) {
        boost::filesystem::path folder = boost::filesystem::path(ToNativePath(file)).parent_path();
        // A bare file name locks the current folder.
        if (folder.empty()) folder = ".";
        if (makeFolder) {
            boost::system::error_code ec;
            boost::filesystem::create_directories(folder, ec);
        }
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        // Retried on EINTR; the call blocks until the other holder closes its descriptor.
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderWriteLock() {
        if (fd_ >= 0) close(fd_);
    }
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

private:
    int fd_ = -1;
};

bool KeyInStore(const Store& store, const wxString& path) {
    // The root's own empty path always exists.
    if (path.empty()) return true;
    const wxString below = path + kKeySeparator;
    for (const StoredKey& key : store) {
        if (SameName(key.path, path)) return true;
        // A stored "Software\Foo\Bar" makes "software\foo" exist, because the asked path plus a
        // separator is a case-blind prefix of it.
        if (key.path.length() > below.length() && SameName(key.path.Left(below.length()), below)) return true;
    }
    return false;
}

StoredKey* FindKey(Store& store, const wxString& path) {
    for (StoredKey& key : store) {
        if (SameName(key.path, path)) return &key;
    }
    return nullptr;
}

}  // namespace

// "hklm\Software\X" gives LocalMachine and "Software\X"; a bare "HKCU" gives CurrentUser with the
// empty path.
bool ParseRegistryKeyName(const wxString& fullName, RegistryRoot& root, wxString& path) {
    const wxString rootName = fullName.BeforeFirst(kKeySeparator);
    const wxString rest = fullName.Contains(wxString(kKeySeparator)) ? fullName.AfterFirst(kKeySeparator) : wxString();
    if (SameName(rootName, "HKEY_LOCAL_MACHINE") || SameName(rootName, "HKLM")) {
        root = RegistryRoot::LocalMachine;
    } else if (SameName(rootName, "HKEY_CURRENT_USER") || SameName(rootName, "HKCU")) {
        root = RegistryRoot::CurrentUser;
    } else {
        return false;
    }
    path = NormaliseKeyPath(rest);
    return true;
}

bool RegistryKeyExists(RegistryRoot root, const wxString& path) {
    Store store;
    // An unreadable file answers false, just as a missing key would.
    if (!Load(GetRegistryFile(root), store)) return false;
    return KeyInStore(store, NormaliseKeyPath(path));
}

bool ReadRegistryValue(RegistryRoot root, const wxString& path, const wxString& name, RegistryValue& value) {
    Store store;
    if (!Load(GetRegistryFile(root), store)) return false;
    StoredKey* key = FindKey(store, NormaliseKeyPath(path));
    if (!key) return false;
    for (const StoredValue& stored : key->values) {
        if (SameName(stored.name, name)) {
            value = stored.value;
            return true;
        }
    }
    return false;
}

bool WriteRegistryValue(RegistryRoot root, const wxString& path, const wxString& name, const RegistryValue& value) {
    const wxString file = GetRegistryFile(root);
    // The lock is held from the load through the save, so no other writer's change falls between
    // them.
    const FolderWriteLock lock(file, false);
    Store store;
    if (!Load(file, store)) return false;
    const wxString keyPath = NormaliseKeyPath(path);
    if (!KeyInStore(store, keyPath)) return false;
    StoredKey* key = FindKey(store, keyPath);
    if (!key) {  // a key that exists only as the parent of others gets an entry of its own
        store.push_back({keyPath, {}});
        key = &store.back();
    }
    bool replaced = false;
    for (StoredValue& stored : key->values) {
        // Every entry with the name, in any case, takes the value; the stored name keeps its old
        // spelling.
        if (SameName(stored.name, name)) {
            stored.value = value;
            replaced = true;
        }
    }
    if (!replaced) key->values.push_back({name, value});
    return Save(file, store);
}

bool CreateRegistryKey(RegistryRoot root, const wxString& path) {
    const wxString file = GetRegistryFile(root);
    const FolderWriteLock lock(file, true);
    Store store;
    if (!Load(file, store)) return false;
    const wxString keyPath = NormaliseKeyPath(path);
    // Only the key itself gets an entry; its parents already count as existing through its path.
    if (FindKey(store, keyPath)) return true;
    store.push_back({keyPath, {}});
    return Save(file, store);
}

wxString ExpandEnvironmentText(const wxString& text) {
    wxString result;
    size_t i = 0;
    while (i < text.length()) {
        if (text[i] == '%') {
            const size_t end = text.find('%', i + 1);
            // A pair "%%" holds no name and is copied as it stands.
            if (end != wxString::npos && end > i + 1) {
                const wxString name = text.Mid(i + 1, end - i - 1);
                const char* value = std::getenv(name.utf8_str());
                if (value) {
                    result += wxString::FromUTF8(value);
                    // With HOME set to /home/u, "%HOME%/x" gives "/home/u/x".
                    i = end + 1;
                    continue;
                }
            }
        }
        // An unset name or a lone percent sign copies just this character and the scan goes on
        // after it, so a closing sign can open the next name.
        result += text[i];
        ++i;
    }
    return result;
}

wxString GetRegistryFile(RegistryRoot root) {
    {
        std::lock_guard<std::mutex> lock(g_filesMutex);
        const wxString& replaced = root == RegistryRoot::LocalMachine ? g_machineFile : g_userFile;
        // Only the replaced names need the lock; the default is worked out from the environment on
        // each call.
        if (!replaced.empty()) return replaced;
    }
    const std::string base = root == RegistryRoot::LocalMachine ? ConfigDir() : ConfigHome();
    return FromNativePath(base + "/velmora/registry");
}

wxString SetRegistryFile(RegistryRoot root, const wxString& file) {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    wxString& replaced = root == RegistryRoot::LocalMachine ? g_machineFile : g_userFile;
    wxString previous = replaced;
    // An empty text stored here makes GetRegistryFile fall back to the default location.
    replaced = file;
    return previous;
}

}  // namespace platform
