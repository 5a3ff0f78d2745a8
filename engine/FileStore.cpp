#include "engine/FileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace bw {

namespace {
constexpr std::string_view kHeader = "brightwick-store 1\n";

bool writeAllDefault(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void appendString(std::string& out, const std::string& s) {
    out += std::to_string(s.size());
    out += ':';
    out += s;
}

// A cursor over the file's text; every read fails cleanly at the end of the input.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    bool literal(std::string_view s) {
        if (text_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }
    bool character(char* out) {
        if (atEnd()) return false;
        *out = text_[pos_++];
        return true;
    }
    // Digits only (no sign, no spaces), as the writer makes them.
    bool count(std::size_t* out) {
        const char* first = text_.data() + pos_;
        const char* last = text_.data() + text_.size();
        if (first == last || *first < '0' || *first > '9') return false;
        const auto [end, ec] = std::from_chars(first, last, *out);
        if (ec != std::errc()) return false;
        pos_ += static_cast<std::size_t>(end - first);
        return true;
    }
    // An optional '-' and digits, read as one 32-bit value.
    bool integer(int* out) {
        std::size_t end = pos_;
        if (end < text_.size() && text_[end] == '-') ++end;
        while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
        if (!parseStoredInt(text_.substr(pos_, end - pos_), *out)) return false;
        pos_ = end;
        return true;
    }
    // "<len>:<bytes>"
    bool sized(std::string* out) {
        std::size_t n = 0;
        if (!count(&n) || !literal(":") || n > text_.size() - pos_) return false;
        out->assign(text_.substr(pos_, n));
        pos_ += n;
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}
}  // namespace

std::string FileStore::serialize(const std::map<std::string, Value>& values) {
    std::string out(kHeader);
    for (const auto& [key, value] : values) {
        if (const bool* b = std::get_if<bool>(&value)) {
            out += "b ";
            appendString(out, key);
            out += *b ? " 1\n" : " 0\n";
        } else if (const int* i = std::get_if<int>(&value)) {
            out += "i ";
            appendString(out, key);
            out += ' ';
            out += std::to_string(*i);
            out += '\n';
        } else {
            out += "s ";
            appendString(out, key);
            out += ' ';
            appendString(out, std::get<std::string>(value));
            out += '\n';
        }
    }
    out += "end ";
    out += std::to_string(values.size());
    out += '\n';
    return out;
}

bool FileStore::parse(const std::string& text, std::map<std::string, Value>& out,
                      std::string* error) {
    std::map<std::string, Value> values;
    Reader in(text);
    if (!in.literal(kHeader)) return fail(error, "not a store file (bad first line)");
    for (;;) {
        if (in.literal("end ")) {
            std::size_t n = 0;
            if (!in.count(&n) || !in.literal("\n") || !in.atEnd())
                return fail(error, "bad last line");
            if (n != values.size()) return fail(error, "value count does not match");
            out = std::move(values);
            return true;
        }
        char type = 0;
        std::string key;
        if (!in.character(&type) || !in.literal(" ") || !in.sized(&key) || !in.literal(" "))
            return fail(error, "truncated or malformed entry");
        Value value;
        switch (type) {
            case 'b': {
                char c = 0;
                if (!in.character(&c) || (c != '0' && c != '1'))
                    return fail(error, "bad bool value");
                value = c == '1';
                break;
            }
            case 'i': {
                int i = 0;
                if (!in.integer(&i)) return fail(error, "bad int value");
                value = i;
                break;
            }
            case 's': {
                std::string s;
                if (!in.sized(&s)) return fail(error, "bad string value");
                value = std::move(s);
                break;
            }
            default:
                return fail(error, "unknown value type");
        }
        if (!in.literal("\n")) return fail(error, "entry not ended by a newline");
        if (!values.emplace(std::move(key), std::move(value)).second)
            return fail(error, "a key appears twice");
    }
}

std::string FileStore::defaultFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/brightwick";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/brightwick";
    return "brightwick-data";
}

FileStore::FileStore(FileStoreDesc desc) : desc_(std::move(desc)) {
    if (desc_.folder.empty()) desc_.folder = defaultFolder();
    if (!desc_.writeAll) desc_.writeAll = writeAllDefault;
    path_ = desc_.folder + "/" + desc_.fileName;
    if (!desc_.readOnly) lockFolder();
    load();
}

FileStore::~FileStore() {
    if (lockFd_ >= 0) ::close(lockFd_);  // closing the descriptor releases the lock
}

void FileStore::lockFolder() {
    std::error_code ec;
    std::filesystem::create_directories(desc_.folder, ec);
    if (ec) {
        logMessage("store: cannot create the folder %s (%s); settings will not be saved",
                   desc_.folder.c_str(), ec.message().c_str());
        return;
    }
    const std::string lockPath = desc_.folder + "/" + kLockFileName;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        logMessage("store: cannot open the lock file %s (%s); saving without it", lockPath.c_str(),
                   std::strerror(errno));
        return;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            folderInUse_ = true;
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            if (n > 0) folderHolder_ = std::strtol(text, nullptr, 10);
            logMessage(
                "store: the folder %s is in use by another process (%ld); reading it, "
                "never writing",
                desc_.folder.c_str(), folderHolder_);
        } else {
            // A file system without locks: carry on as before there was one.
            logMessage("store: cannot lock %s (%s); saving without the lock", lockPath.c_str(),
                       std::strerror(errno));
        }
        ::close(fd);
        return;
    }
    lockFd_ = fd;
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    // For the message a second process gives; nothing depends on it.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    removeStaleTempFiles();
}

// With the lock held nobody else writes here, so any temporary file of ours is a write that
// a crash or a kill cut short.
void FileStore::removeStaleTempFiles() {
    const std::string prefix = desc_.fileName + ".tmp";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(desc_.folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == prefix || name.rfind(prefix + "-", 0) == 0) ::unlink(it->path().c_str());
    }
}

void FileStore::load() {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path_, ec);
    if (!exists && !ec) return;  // first run: nothing stored yet

    std::string reason;
    if (const auto text = FileUtils::readFileAtPath(path_)) {
        if (parse(*text, values_, &reason)) {
            saved_ = values_;
            return;
        }
    } else {
        reason = ec ? ec.message() : "cannot be read";
    }

    values_.clear();
    if (!writable()) {
        // Another process owns the folder (or the caller only reads): its file is its concern.
        logMessage("store: %s is unreadable (%s); reading it as empty", path_.c_str(),
                   reason.c_str());
        return;
    }
    // Never over an earlier unreadable file: that one may be the copy someone wants back.
    const std::string stem =
        path_ + ".unreadable-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = stem;
    for (int n = 1; std::filesystem::exists(aside, ec) && n < 1000; ++n)
        aside = stem + "-" + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        movedAside_ = aside;
        logMessage("store: %s is unreadable (%s); moved it to %s and starting from defaults",
                   path_.c_str(), reason.c_str(), aside.c_str());
    } else {
        logMessage(
            "store: %s is unreadable (%s) and could not be moved aside (%s); starting "
            "from defaults, the next save replaces it",
            path_.c_str(), reason.c_str(), std::strerror(errno));
    }
}

bool FileStore::flush() {
    // Compared with what the file holds rather than tracked per setter, so every way of
    // changing the values (clear() included) is saved.
    if (values_ == saved_) return true;
    if (!writable()) {
        if (!warnedNotWritable_)
            logMessage("store: %s is %s; changes are not saved", path_.c_str(),
                       folderInUse_ ? "in use by another process" : "open read-only");
        warnedNotWritable_ = true;
        return false;
    }

    std::error_code ec;
    std::filesystem::create_directories(desc_.folder, ec);
    if (ec) {
        logMessage("store: cannot create the folder %s (%s); settings are not saved",
                   desc_.folder.c_str(), ec.message().c_str());
        return false;
    }

    // A name no other write uses, made new (never truncating or following what is there).
    static std::atomic<unsigned> writes{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = path_ + ".tmp-" + std::to_string(static_cast<long>(::getpid())) + "-" +
               std::to_string(writes.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        logMessage("store: cannot write %s (%s); settings are not saved", temp.c_str(),
                   std::strerror(errno));
        return false;
    }
    const char* step = nullptr;
    int error = 0;
    errno = 0;
    if (!desc_.writeAll(fd, serialize(values_))) {
        step = "write";
        error = errno;
    } else if (::fsync(fd) != 0) {
        step = "fsync";
        error = errno;
    }
    if (::close(fd) != 0 && !step) {
        step = "close";
        error = errno;
    }
    if (!step && ::rename(temp.c_str(), path_.c_str()) != 0) {
        step = "rename";
        error = errno;
    }
    if (step) {
        logMessage("store: saving %s failed at %s (%s); the previous file is kept", path_.c_str(),
                   step, error ? std::strerror(error) : "incomplete");
        ::unlink(temp.c_str());
        return false;
    }

    // The rename is durable only once the folder's entry is on disk too.
    if (const int dir = ::open(desc_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    saved_ = values_;
    return true;
}

}  // namespace bw
