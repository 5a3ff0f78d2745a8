// The desktop key/value store: the in-memory store backed by one file.
// Owns: the file's format, loading it at start-up, moving an unreadable file aside, and the
// atomic rewrite on flush. Does not own: which keys exist (the game's storage class names
// them) or where the folder comes from (the host passes it, or defaultFolder() is used).
//
// A flush writes the whole store to a temporary file of its own ("<file>.tmp-<pid>-<n>"),
// syncs it to disk, renames it over the file and syncs the folder, so the file on disk is
// always either the old store or the new one.
//
// One writer per folder: a writable store holds an exclusive lock (flock) on "store.lock" in
// the folder for as long as it lives, with its process id written in it. A second store on a
// folder in use, in this process or another, gets no lock: it reads the file as it is, never
// writes, never moves anything aside, and says folderInUse(). The host refuses to start on
// such a folder; a tool that only reads asks for readOnly and takes no lock at all. A folder
// that cannot be used at all (a file, a folder that cannot be written, a folder where the lock
// file should be) is refused the same way, with unusableReason() saying why. Should the folder
// disappear while the store lives, the next flush makes it again and takes its lock anew; if
// another program got there first, the store stops writing and says so.
//
// A failed flush is remembered (lastError()) until one succeeds, and the first failure of a
// run of them leaves a message for the player (takeNotice()); the host shows it.
//
// Format (text, one value a line, every string stored with its byte length so any bytes at all
// round-trip, newlines and NULs included; each line ends in the CRC-32 of what comes before it
// on the line, the last one in the CRC-32 of the whole file before it):
//   brightwick-store 2
//   b <len>:<key> 0|1 #<8 hex>
//   i <len>:<key> <decimal 32-bit> #<8 hex>
//   s <len>:<key> <len>:<bytes> #<8 hex>
//   end <count> #<8 hex>
// Version 1, the same without the sums, is still read.
//
// A damaged file (a sum that does not match, a file cut short) is never believed and never
// simply dropped: every line that still reads cleanly is kept, what is missing is taken from
// the previous generation ("<file>.previous", the file each save replaced), the damaged file
// is moved aside, what was recovered is written at once and the player is told
// (takeNotice()). Only when nothing at all can be read does the store start empty.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/KeyValueStore.h"

namespace bw {

struct FileStoreDesc {
    std::string folder;  // created when a writable store opens, if missing
    std::string fileName = "store.txt";
    // Reads the file and nothing else: no lock, no folder made, no file moved or written.
    bool readOnly = false;
    // Writes the bytes to an open descriptor; true when all of them were written. Tests swap it
    // to break a write half-way; the default loops over write(2).
    std::function<bool(int fd, const std::string& bytes)> writeAll = nullptr;
};

class FileStore : public MemoryStore {
  public:
    // Loads the file if there is one. A damaged file is recovered as far as it can be (see
    // above) and renamed to "<file>.unreadable-<seconds since epoch>" (with "-N" after it if
    // that is taken), with a warning logged.
    explicit FileStore(FileStoreDesc desc);
    ~FileStore() override;  // releases the folder's lock
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    // The lock file's name inside the folder.
    static constexpr const char* kLockFileName = "store.lock";

    // $XDG_DATA_HOME/brightwick, else $HOME/.local/share/brightwick, else ./brightwick-data.
    static std::string defaultFolder();

    // Writes the store if it changed since the last successful flush. On failure the file
    // keeps its previous content, the error is logged, and a later flush tries again. A store
    // that may not write (read-only, or its folder in use) returns false for any change.
    bool flush() override;

    // False for a read-only store, for one whose folder another store holds, and for one whose
    // folder cannot be used.
    bool writable() const {
        return !desc_.readOnly && !folderInUse_ && !lostFolder_ && unusable_.empty();
    }
    // Why the folder cannot hold a store ("it is a file, not a folder", ...); "" when it can.
    const std::string& unusableReason() const { return unusable_; }
    // Why the last flush failed; "" when it succeeded (or none has been tried).
    const std::string& lastError() const { return lastError_; }
    // A message for the player, once, and then "" until there is a new one.
    std::string takeNotice() { return std::exchange(notice_, std::string()); }
    // Another store, in this process or another, held the folder's lock when this one opened.
    bool folderInUse() const { return folderInUse_; }
    // The process id the lock's holder wrote in the lock file; 0 when unknown.
    long folderHolder() const { return folderHolder_; }
    const std::string& folder() const { return desc_.folder; }

    const std::string& path() const { return path_; }
    // The name an unreadable file was moved to at start-up, "" when none was.
    const std::string& movedAsidePath() const { return movedAside_; }

    // What a damaged file was recovered to at start-up ("20 of 21 values read back from it, 1
    // taken from the save before it"), "" when the file was sound.
    const std::string& recovery() const { return recovery_; }

    // The file's bytes for these values, and the reverse; false for anything malformed or
    // damaged (a check sum that does not match).
    static std::string serialize(const std::map<std::string, Value>& values);
    static bool parse(const std::string& text, std::map<std::string, Value>& out,
                      std::string* error = nullptr);

    // What can be read from a damaged file: every entry that reads cleanly (in a file with
    // check sums, only those whose sum matches), how many damaged stretches were skipped, and
    // the number of values the last line gives when it is intact.
    struct Salvage {
        std::map<std::string, Value> values;
        int damaged = 0;
        std::optional<std::size_t> count;
    };
    static Salvage salvage(const std::string& text);

  private:
    void lockFolder();
    bool openLock(std::string& reason);
    bool stillHoldsFolder() const;
    bool failed(const std::string& why, const std::string& forPlayer);
    void removeStaleTempFiles();
    void load();
    std::string previousPath() const;

    FileStoreDesc desc_;
    std::string path_;
    std::string movedAside_;
    std::map<std::string, Value> saved_;  // what the file holds
    int lockFd_ = -1;
    bool folderInUse_ = false;
    long folderHolder_ = 0;
    bool warnedNotWritable_ = false;
    bool relock_ = false;      // the folder was removed; its lock is to be taken again
    bool lostFolder_ = false;  // removed while we ran, and another program holds it now
    std::string unusable_;
    std::string lastError_;
    std::string notice_;
    std::string recovery_;
};

}  // namespace bw
