#include "engine/FileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace bw {

namespace {
// Version 1 files (no check sums) are still read; every write is version 2.
constexpr std::string_view kHeaderV1 = "brightwick-store 1\n";
constexpr std::string_view kHeader = "brightwick-store 2\n";

// CRC-32 (the polynomial of zip and PNG): every single-byte change, and every burst of up to
// 32 bits, changes it.
std::uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendCheck(std::string& out, std::size_t from) {
    char text[16];
    std::snprintf(text, sizeof text, " #%08x\n", crc32(std::string_view(out).substr(from)));
    out += text;
}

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
    std::size_t pos() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }
    // " #<8 hex digits>\n" holding the CRC-32 of the text from `from` to here.
    bool check(std::size_t from) {
        const std::size_t end = pos_;
        if (!literal(" #") || text_.size() - pos_ < 9) return false;
        std::uint32_t value = 0;
        for (int i = 0; i < 8; ++i) {
            const char c = text_[pos_ + i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value << 4 | static_cast<std::uint32_t>(digit);
        }
        pos_ += 8;
        return literal("\n") && value == crc32(text_.substr(from, end - from));
    }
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
        const std::size_t line = out.size();
        if (const bool* b = std::get_if<bool>(&value)) {
            out += "b ";
            appendString(out, key);
            out += *b ? " 1" : " 0";
        } else if (const int* i = std::get_if<int>(&value)) {
            out += "i ";
            appendString(out, key);
            out += ' ';
            out += std::to_string(*i);
        } else {
            out += "s ";
            appendString(out, key);
            out += ' ';
            appendString(out, std::get<std::string>(value));
        }
        appendCheck(out, line);
    }
    out += "end ";
    out += std::to_string(values.size());
    appendCheck(out, 0);  // the whole file: a line lost or repeated shows here
    return out;
}

namespace {
// One entry at the reader's position, up to and including its newline (and its check sum in
// version 2); false with `error` set for anything else.
bool readEntry(Reader& in, bool checked, std::string& key, MemoryStore::Value& value,
               std::string* error) {
    const std::size_t line = in.pos();
    char type = 0;
    if (!in.character(&type) || !in.literal(" ") || !in.sized(&key) || !in.literal(" "))
        return fail(error, "truncated or malformed entry");
    switch (type) {
        case 'b': {
            char c = 0;
            if (!in.character(&c) || (c != '0' && c != '1')) return fail(error, "bad bool value");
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
    if (checked) return in.check(line) || fail(error, "an entry's check sum does not match");
    return in.literal("\n") || fail(error, "entry not ended by a newline");
}
}  // namespace

bool FileStore::parse(const std::string& text, std::map<std::string, Value>& out,
                      std::string* error) {
    std::map<std::string, Value> values;
    Reader in(text);
    const bool checked = in.literal(kHeader);
    if (!checked && !in.literal(kHeaderV1)) return fail(error, "not a store file (bad first line)");
    for (;;) {
        if (in.literal("end ")) {
            std::size_t n = 0;
            if (!in.count(&n) || !(checked ? in.check(0) : in.literal("\n")) || !in.atEnd())
                return fail(error, "bad last line");
            if (n != values.size()) return fail(error, "value count does not match");
            out = std::move(values);
            return true;
        }
        std::string key;
        Value value;
        if (!readEntry(in, checked, key, value, error)) return false;
        if (!values.emplace(std::move(key), std::move(value)).second)
            return fail(error, "a key appears twice");
    }
}

FileStore::Salvage FileStore::salvage(const std::string& text) {
    Salvage result;
    Reader in(text);
    // A first line that does not read is taken for a damaged version 2 header: its entries
    // still carry their own check sums, so nothing unchecked is believed.
    bool checked = true;
    if (!in.literal(kHeader)) {
        if (in.literal(kHeaderV1)) {
            checked = false;
        } else {
            const std::size_t eol = text.find('\n');
            in.seek(eol == std::string::npos ? text.size() : eol + 1);
        }
    }
    bool inDamage = false;
    while (!in.atEnd()) {
        const std::size_t at = in.pos();
        if (in.literal("end ")) {
            std::size_t n = 0;
            // The last line's sum covers the whole file, so in a damaged file it cannot match;
            // a well-formed last line still gives the count (used only to say what was lost).
            if (in.count(&n) &&
                (checked ? in.literal(" #") && text.size() - in.pos() == 9 && text.back() == '\n'
                         : in.literal("\n") && in.atEnd())) {
                result.count = n;
                break;
            }
            in.seek(at);
        }
        std::string key;
        Value value;
        if (readEntry(in, checked, key, value, nullptr)) {
            // A key twice cannot come of our writing; the first one stands.
            result.values.emplace(std::move(key), std::move(value));
            inDamage = false;
            continue;
        }
        if (!inDamage) ++result.damaged;
        inDamage = true;
        // Pick up again at the start of a later line.
        const std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos) break;
        in.seek(eol + 1);
    }
    if (!result.count && !inDamage) ++result.damaged;  // the end is missing: cut short
    return result;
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
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(desc_.folder, ec) && !fs::is_directory(desc_.folder, ec)) {
        unusable_ = "it is a file, not a folder";
    } else if (fs::create_directories(desc_.folder, ec); ec) {
        unusable_ = "it cannot be made (" + ec.message() + ")";
    } else if (::access(desc_.folder.c_str(), W_OK | X_OK) != 0) {
        unusable_ = std::string("it cannot be written (") + std::strerror(errno) + ")";
    } else {
        openLock(unusable_);
    }
    if (!unusable_.empty())
        logMessage("store: the folder %s cannot be used: %s; nothing is saved",
                   desc_.folder.c_str(), unusable_.c_str());
    if (lockFd_ >= 0) removeStaleTempFiles();
}

// True when the lock is ours, or when the file system has no locks (we write without one).
// False with `reason` "" when another store holds the folder, with a reason when the lock
// file cannot be had at all.
bool FileStore::openLock(std::string& reason) {
    const std::string lockPath = desc_.folder + "/" + kLockFileName;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Without its lock file two games could write one folder: no saving then.
        reason = errno == EISDIR ? std::string(kLockFileName) + " in it is a folder, not a file"
                                 : std::string("its lock file ") + kLockFileName +
                                       " cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool busy = errno == EWOULDBLOCK;
        if (busy) {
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
        return !busy;
    }
    lockFd_ = fd;
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    // For the message a second process gives; nothing depends on it.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return true;
}

// Whether the lock file we hold is still the folder's: someone may have removed the folder
// (or the lock file) since, and then a second game would be let in.
bool FileStore::stillHoldsFolder() const {
    if (lockFd_ < 0) return true;
    struct stat held {
    }, named{};
    const std::string lockPath = desc_.folder + "/" + kLockFileName;
    if (::fstat(lockFd_, &held) != 0 || ::stat(lockPath.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool FileStore::failed(const std::string& why, const std::string& forPlayer) {
    // The player hears of the first failure of a run of them, not of every retry.
    if (lastError_.empty()) notice_ = forPlayer;
    lastError_ = why;
    return false;
}

// With the lock held nobody else writes here, so any temporary file of ours is a write that
// a crash or a kill cut short.
void FileStore::removeStaleTempFiles() {
    const std::string prefix = desc_.fileName + ".tmp";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(desc_.folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == prefix || name.rfind(prefix + "-", 0) == 0 ||
            name == desc_.fileName + ".previous.new")
            ::unlink(it->path().c_str());
    }
}

void FileStore::load() {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path_, ec);
    const std::optional<std::string> text = FileUtils::readFileAtPath(path_);
    std::string reason;
    if (text) {
        if (parse(*text, values_, &reason)) {
            saved_ = values_;
            return;
        }
    } else if (!exists && !ec) {
        return;  // first run: nothing stored yet
    } else {
        reason = ec ? ec.message() : "cannot be read";
    }

    // Damaged: keep every entry that still reads cleanly, and take what is missing from the
    // generation before it.
    const Salvage current = text ? salvage(*text) : Salvage{};
    Salvage previous;
    if (const auto older = FileUtils::readFileAtPath(previousPath())) {
        if (!parse(*older, previous.values)) previous = salvage(*older);
    }
    values_ = previous.values;
    for (const auto& [key, value] : current.values) values_[key] = value;
    std::size_t fromPrevious = 0;
    for (const auto& [key, value] : values_) fromPrevious += current.values.count(key) == 0;
    const std::size_t kept = current.values.size();
    // How many the damaged file held, when its last line says; else at least what was read.
    const std::size_t held = current.count ? *current.count : kept;
    const std::size_t lost = held > kept + fromPrevious ? held - kept - fromPrevious : 0;

    std::string recovered;
    if (!values_.empty()) {
        recovered =
            std::to_string(kept) + " of " + std::to_string(held) + " values read back from it";
        if (fromPrevious > 0)
            recovered += ", " + std::to_string(fromPrevious) + " taken from the save before it";
        if (lost > 0) recovered += ", " + std::to_string(lost) + " lost";
        recovery_ = recovered;
        notice_ = "Your saved data was damaged.\n" + std::to_string(kept) +
                  (current.count ? " of " + std::to_string(held) : std::string()) +
                  " values were read back";
        if (fromPrevious > 0)
            notice_ += ",\n" + std::to_string(fromPrevious) + " taken from the save before";
        if (lost > 0) notice_ += ",\n" + std::to_string(lost) + " lost";
        notice_ += ".";
    } else {
        notice_ =
            "Your saved data was damaged\nand could not be recovered.\nThe game starts "
            "afresh.";
    }

    if (!writable()) {
        // Another process owns the folder (or the caller only reads): its file is its concern.
        logMessage("store: %s is unreadable (%s); reading %s", path_.c_str(), reason.c_str(),
                   recovered.empty() ? "it as empty" : recovered.c_str());
        return;
    }
    if (!text) {
        logMessage("store: %s %s; %s", path_.c_str(), reason.c_str(),
                   recovered.empty() ? "starting from defaults" : recovered.c_str());
        return;  // saved_ stays empty, so the next flush writes what was recovered
    }
    // Never over an earlier unreadable file: that one may be the copy someone wants back.
    const std::string stem =
        path_ + ".unreadable-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = stem;
    for (int n = 1; std::filesystem::exists(aside, ec) && n < 1000; ++n)
        aside = stem + "-" + std::to_string(n);
    const std::string then = recovered.empty() ? "starting from defaults" : recovered;
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        movedAside_ = aside;
        logMessage("store: %s is damaged (%s); moved it to %s; %s", path_.c_str(), reason.c_str(),
                   aside.c_str(), then.c_str());
    } else {
        logMessage(
            "store: %s is damaged (%s) and could not be moved aside (%s); %s, the next "
            "save replaces it",
            path_.c_str(), reason.c_str(), std::strerror(errno), then.c_str());
    }
    // What was recovered goes to disk at once, before anything else can go wrong.
    if (!values_.empty()) flush();
}

std::string FileStore::previousPath() const {
    return path_ + ".previous";
}

namespace {
std::string forPlayer(const std::string& reason) {
    return "Your progress cannot be saved:\n" + reason +
           ".\nThe game tries again at the next change.";
}

std::string errorText(int error) {
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return "the disk is full";
    if (error == 0) return "the write was cut short";
    return std::strerror(error);
}
}  // namespace

bool FileStore::flush() {
    // Compared with what the file holds rather than tracked per setter, so every way of
    // changing the values (clear() included) is saved.
    if (values_ == saved_) return true;
    if (lostFolder_)
        return failed("the folder was removed and another program holds it now",
                      forPlayer("the data folder was removed,\nand another game uses it now"));
    if (!writable()) {
        if (!warnedNotWritable_)
            logMessage("store: %s is %s; changes are not saved", path_.c_str(),
                       folderInUse_        ? "in use by another process"
                       : unusable_.empty() ? "open read-only"
                                           : "in a folder that cannot be used");
        warnedNotWritable_ = true;
        return false;
    }

    if (relock_ || !stillHoldsFolder()) {
        // The folder went away under us. Make it again and take its lock anew, unless another
        // program has come in meanwhile: then it is theirs, and we stop writing.
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = -1;
        relock_ = true;
        std::error_code ec;
        std::filesystem::create_directories(desc_.folder, ec);
        std::string reason;
        if (ec) reason = ec.message();
        if (reason.empty() && !openLock(reason) && folderInUse_) {
            folderInUse_ = false;
            lostFolder_ = true;
            logMessage(
                "store: the folder %s was removed and another program holds it now; "
                "changes are no longer saved",
                desc_.folder.c_str());
            return flush();
        }
        if (!reason.empty()) {
            logMessage(
                "store: the folder %s was removed and cannot be made again (%s); "
                "settings are not saved",
                desc_.folder.c_str(), reason.c_str());
            return failed("the folder was removed (" + reason + ")",
                          forPlayer("the data folder was removed"));
        }
        relock_ = false;
        logMessage("store: the folder %s was removed; made it again", desc_.folder.c_str());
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
        const int error = errno;
        logMessage("store: cannot write %s (%s); settings are not saved", temp.c_str(),
                   std::strerror(error));
        return failed(std::string("cannot make ") + temp + " (" + std::strerror(error) + ")",
                      forPlayer(errorText(error)));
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
    // The file being replaced becomes the previous generation, the one a damaged file falls
    // back on: linked under a name of its own first, renamed into place after the new file is.
    const std::string previousNew = previousPath() + ".new";
    bool keepPrevious = false;
    if (!step) {
        ::unlink(previousNew.c_str());
        keepPrevious = ::link(path_.c_str(), previousNew.c_str()) == 0;
    }
    if (!step && ::rename(temp.c_str(), path_.c_str()) != 0) {
        step = "rename";
        error = errno;
    }
    if (keepPrevious) {
        if (step) {
            ::unlink(previousNew.c_str());
        } else {
            ::rename(previousNew.c_str(), previousPath().c_str());
        }
    }
    if (step) {
        logMessage("store: saving %s failed at %s (%s); the previous file is kept", path_.c_str(),
                   step, error ? std::strerror(error) : "incomplete");
        ::unlink(temp.c_str());
        return failed(
            std::string(step) + " failed (" + (error ? std::strerror(error) : "incomplete") + ")",
            forPlayer(errorText(error)));
    }

    // The rename is durable only once the folder's entry is on disk too.
    if (const int dir = ::open(desc_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    saved_ = values_;
    lastError_.clear();
    return true;
}

}  // namespace bw
