// The desktop store: exact round trips across a restart, unreadable files moved aside, a
// broken or crashed write that leaves the previous file whole, and one writer per folder.
#include "engine/FileStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "TempDir.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace bw::test {
namespace {

std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// Strings that a line- or separator-based format would get wrong.
const std::vector<std::string>& awkwardStrings() {
    static const std::vector<std::string> strings = {
        "",
        "plain",
        "two\nlines\n",
        "\r\n",
        std::string("nul\0inside", 10),
        "5:fake s 3:key",
        "\nend 0\n",
        "  leading and trailing  ",
        "ünïcödé ✓",
        allBytes(),
        std::string(300000, 'x') + "|1|2|3",  // the shape of a long saved game
    };
    return strings;
}

std::map<std::string, MemoryStore::Value> sampleValues() {
    std::map<std::string, MemoryStore::Value> v;
    v["config_sound"] = false;
    v["config_music"] = true;
    v["game_sword_gold"] = 10000;
    v["min"] = INT_MIN;
    v["max"] = INT_MAX;
    v["zero"] = 0;
    v[""] = std::string("empty key");
    v["key with spaces: and colons\n"] = -7;
    const auto& strings = awkwardStrings();
    for (std::size_t i = 0; i < strings.size(); ++i) {
        std::string key(1, 's');
        key += std::to_string(i);
        v[key] = strings[i];
    }
    return v;
}

// Temporary files of the store beside it (whatever their naming).
std::size_t tempFiles(const TempDir& dir) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("store.txt.tmp", 0) == 0) ++n;
    return n;
}

void fill(KeyValueStore& store, const std::map<std::string, MemoryStore::Value>& values) {
    for (const auto& [key, value] : values) {
        if (const bool* b = std::get_if<bool>(&value)) store.setBool(key, *b);
        if (const int* i = std::get_if<int>(&value)) store.setInt(key, *i);
        if (const auto* s = std::get_if<std::string>(&value)) store.setString(key, *s);
    }
}

TEST(FileStore, EveryTypeAndEveryStringSurvivesARestart) {
    TempDir dir;
    const auto values = sampleValues();
    {
        FileStore store({.folder = dir / "nested/brightwick"});
        EXPECT_TRUE(store.values().empty());
        fill(store, values);
        ASSERT_TRUE(store.flush());
    }
    {
        FileStore reopened({.folder = dir / "nested/brightwick"});
        EXPECT_EQ(reopened.values(), values);
        EXPECT_EQ(reopened.movedAsidePath(), "");
        EXPECT_FALSE(reopened.getBool("config_sound", true));
        EXPECT_EQ(reopened.getInt("min", 0), INT_MIN);
        EXPECT_EQ(reopened.getString("s9", ""), allBytes());
        EXPECT_EQ(reopened.getInt("absent", 3), 3);

        // Changing a key's type and removing one are saved too.
        reopened.setString("game_sword_gold", "now text");
        reopened.remove("config_music");
        ASSERT_TRUE(reopened.flush());
    }
    FileStore third({.folder = dir / "nested/brightwick"});
    EXPECT_EQ(third.getInt("game_sword_gold", -1), -1);
    EXPECT_EQ(third.getString("game_sword_gold", ""), "now text");
    EXPECT_FALSE(third.has("config_music"));

    third.clear();
    ASSERT_TRUE(third.flush());
    EXPECT_TRUE(
        FileStore({.folder = dir / "nested/brightwick", .readOnly = true}).values().empty());
}

TEST(FileStore, EveryCutShortOrDamagedFileIsRejected) {
    const std::string good = FileStore::serialize(sampleValues());
    std::map<std::string, MemoryStore::Value> out;
    ASSERT_TRUE(FileStore::parse(good, out));
    // A file cut anywhere (a write lost half-way by something other than us) must not load
    // as a smaller store.
    for (std::size_t n = 0; n < good.size(); n += (n < 4096 ? 1 : 997))
        ASSERT_FALSE(FileStore::parse(good.substr(0, n), out)) << "prefix of " << n << " bytes";

    const char* damaged[] = {
        "garbage",
        "brightwick-store 2\nend 0\n",
        "brightwick-store 1\nend 1\n",                    // count says one value, none there
        "brightwick-store 1\nend 0\nextra",               // bytes after the end
        "brightwick-store 1\nb 1:a 2\nend 1\n",           // a bool is 0 or 1
        "brightwick-store 1\ni 1:a 2147483648\nend 1\n",  // beyond 32 bits
        "brightwick-store 1\ni 1:a +5\nend 1\n",
        "brightwick-store 1\ns 1:a 9:short\nend 1\n",  // length runs past the end
        "brightwick-store 1\nx 1:a 1\nend 1\n",
        "brightwick-store 1\nb 1:a 1\nb 1:a 0\nend 2\n",  // a key twice
    };
    for (const char* text : damaged) EXPECT_FALSE(FileStore::parse(text, out)) << text;
    std::string error;
    EXPECT_FALSE(FileStore::parse("garbage", out, &error));
    EXPECT_FALSE(error.empty());
}

TEST(FileStore, AGarbageFileIsMovedAsideAndTheStoreStartsFromDefaults) {
    TempDir dir;
    const std::string garbage = "\x89PNG this is not a store at all\n";
    dir.write("store.txt", garbage);
    std::string firstAside;
    {
        ScopedLogCapture log;
        FileStore store({.folder = dir.path()});
        EXPECT_TRUE(store.values().empty());
        EXPECT_EQ(store.getInt("game_sword_gold", 10000), 10000);
        firstAside = store.movedAsidePath();
        ASSERT_FALSE(firstAside.empty());
        EXPECT_EQ(FileUtils::readFileAtPath(firstAside), garbage) << "the old bytes are kept";
        EXPECT_FALSE(std::filesystem::exists(store.path()));
        EXPECT_TRUE(log.contains("unreadable")) << "a warning is logged";
        EXPECT_TRUE(log.contains(firstAside));

        store.setInt("game_sword_gold", 42);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(FileStore({.folder = dir.path(), .readOnly = true}).getInt("game_sword_gold", 0),
                  42);
    }

    // A second bad file moments later is kept beside the first, not over it.
    dir.write("store.txt", "more garbage");
    FileStore again({.folder = dir.path()});
    ASSERT_FALSE(again.movedAsidePath().empty());
    EXPECT_NE(again.movedAsidePath(), firstAside);
    EXPECT_EQ(FileUtils::readFileAtPath(firstAside), garbage);
    EXPECT_EQ(FileUtils::readFileAtPath(again.movedAsidePath()), "more garbage");
}

TEST(FileStore, AFailedWriteKeepsThePreviousFileAndRetriesLater) {
    TempDir dir;
    {
        FileStore store({.folder = dir.path()});
        store.setInt("game_sword_gold", 100);
        ASSERT_TRUE(store.flush());
    }
    const std::string before = dir.read("store.txt");

    bool breakWrites = true;
    FileStore store({.folder = dir.path(), .writeAll = [&](int fd, const std::string& bytes) {
                         if (!breakWrites)
                             return ::write(fd, bytes.data(), bytes.size()) ==
                                    static_cast<ssize_t>(bytes.size());
                         // Half the bytes, then the disk is full.
                         (void)!::write(fd, bytes.data(), bytes.size() / 2);
                         return false;
                     }});
    store.setInt("game_sword_gold", 999);
    store.setString("game_sword_element_data", std::string(10000, 'e'));
    {
        ScopedLogCapture log;
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(log.contains("previous file is kept"));
    }
    EXPECT_EQ(dir.read("store.txt"), before);
    EXPECT_EQ(tempFiles(dir), 0u);
    EXPECT_EQ(store.getInt("game_sword_gold", 0), 999) << "the values stay in memory";
    EXPECT_EQ(FileStore({.folder = dir.path(), .readOnly = true}).getInt("game_sword_gold", 0),
              100);

    breakWrites = false;
    EXPECT_TRUE(store.flush()) << "the failed flush left the store marked as changed";
    EXPECT_EQ(FileStore({.folder = dir.path(), .readOnly = true}).getInt("game_sword_gold", 0),
              999);
}

TEST(FileStoreDeathTest, ACrashInTheMiddleOfAWriteLeavesTheOldFile) {
    TempDir dir;
    {
        FileStore store({.folder = dir.path()});
        store.setBool("config_sound", false);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EXIT(
        {
            FileStore store({.folder = dir.path(), .writeAll = [](int fd, const std::string& b) {
                                 (void)!::write(fd, b.data(), b.size() / 2);
                                 ::_exit(3);  // the power goes out
                                 return true;
                             }});
            store.setBool("config_sound", true);
            store.setString("game_sword_others_data", "half of this never lands");
            store.flush();
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(tempFiles(dir), 1u) << "the crash left its temp file";
    ScopedLogCapture log;
    FileStore after({.folder = dir.path()});
    EXPECT_FALSE(after.getBool("config_sound", true));
    EXPECT_FALSE(after.has("game_sword_others_data"));
    EXPECT_TRUE(log.lines().empty()) << "a stale temp file is no error";
    EXPECT_EQ(tempFiles(dir), 0u) << "the next writer clears what the crash left";
    after.setInt("game_sword_gold", 1);
    EXPECT_TRUE(after.flush());
    EXPECT_EQ(tempFiles(dir), 0u);
}

TEST(FileStore, ASecondStoreOnAFolderInUseReadsItButNeverWrites) {
    TempDir dir;
    FileStore first({.folder = dir.path()});
    ASSERT_TRUE(first.writable());
    first.setInt("game_sword_gold", 1);
    ASSERT_TRUE(first.flush());
    EXPECT_EQ(dir.read("store.lock"), std::to_string(::getpid()) + "\n");

    {
        ScopedLogCapture log;
        FileStore second({.folder = dir.path()});
        EXPECT_TRUE(second.folderInUse());
        EXPECT_FALSE(second.writable());
        EXPECT_EQ(second.folderHolder(), static_cast<long>(::getpid()));
        EXPECT_TRUE(log.contains(dir.path())) << "the message names the folder";
        EXPECT_EQ(second.getInt("game_sword_gold", 0), 1) << "it still reads";
        second.setInt("game_sword_gold", 2);
        EXPECT_FALSE(second.flush());
        EXPECT_TRUE(log.contains("not saved"));
    }
    EXPECT_EQ(FileStore({.folder = dir.path(), .readOnly = true}).getInt("game_sword_gold", 0), 1);
    first.setInt("game_sword_gold", 3);
    EXPECT_TRUE(first.flush()) << "the holder keeps writing; the lock survived the others";

    // A read-only open takes no lock, so it may look while the game runs, and it changes
    // nothing on disk, not even a file it cannot read.
    FileStore reader({.folder = dir.path(), .readOnly = true});
    EXPECT_FALSE(reader.folderInUse());
    EXPECT_FALSE(reader.writable());
    EXPECT_EQ(reader.getInt("game_sword_gold", 0), 3);
    reader.setBool("config_sound", false);
    EXPECT_FALSE(reader.flush());
    EXPECT_FALSE(FileStore({.folder = dir.path(), .readOnly = true}).has("config_sound"));
    dir.write("other/store.txt", "garbage");
    FileStore lookAtGarbage({.folder = dir / "other", .readOnly = true});
    EXPECT_TRUE(lookAtGarbage.values().empty());
    EXPECT_EQ(lookAtGarbage.movedAsidePath(), "");
    EXPECT_EQ(dir.read("other/store.txt"), "garbage");
    FileStore busyGarbage({.folder = dir / "other"});
    {
        FileStore second({.folder = dir / "other"});
        EXPECT_EQ(second.movedAsidePath(), "") << "the holder moved it aside, not this one";
    }
    EXPECT_NE(busyGarbage.movedAsidePath(), "");
}

TEST(FileStore, ALockDiesWithItsStoreAndItsProcess) {
    TempDir dir;
    { FileStore first({.folder = dir.path()}); }
    EXPECT_TRUE(FileStore({.folder = dir.path()}).writable()) << "released when destroyed";

    // A holder killed outright leaves no lock behind.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FileStore store({.folder = dir.path()});
        store.setInt("game_sword_gold", 7);
        const char ok = store.writable() && store.flush() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    {
        FileStore meanwhile({.folder = dir.path()});
        EXPECT_TRUE(meanwhile.folderInUse());
        EXPECT_EQ(meanwhile.folderHolder(), static_cast<long>(holder));
    }
    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    FileStore after({.folder = dir.path()});
    EXPECT_TRUE(after.writable());
    EXPECT_EQ(after.getInt("game_sword_gold", 0), 7);
}

// Two processes saving over and over on one folder, as the gallery and the game (or the game
// started twice) would: the one that came second never writes, so the first one's every save
// lands and the file is always readable.
TEST(FileStore, TwoProcessesOnOneFolderNeverLoseTheFirstOnesSaves) {
    TempDir dir;
    constexpr int kSaves = 200;
    FileStore first({.folder = dir.path()});
    first.setString("game_sword_element_data", std::string(20000, 'a'));
    ASSERT_TRUE(first.flush());

    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        FileStore store({.folder = dir.path()});
        int written = 0;
        for (int i = 0; i < kSaves; ++i) {
            store.setInt("game_sword_gold", -i);
            store.setString("game_sword_element_data", std::string(20000, 'b'));
            written += store.flush() ? 1 : 0;
        }
        ::_exit(store.folderInUse() && written == 0 ? 0 : 1);
    }
    int failed = 0;
    for (int i = 1; i <= kSaves; ++i) {
        first.setInt("game_sword_gold", i);
        if (!first.flush()) ++failed;
        std::map<std::string, MemoryStore::Value> onDisk;
        ASSERT_TRUE(FileStore::parse(dir.read("store.txt"), onDisk)) << "after save " << i;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the second process saw the folder in use and wrote nothing";
    EXPECT_EQ(failed, 0);
    FileStore reopened({.folder = dir.path(), .readOnly = true});
    EXPECT_EQ(reopened.getInt("game_sword_gold", 0), kSaves);
    EXPECT_EQ(reopened.getString("game_sword_element_data", ""), std::string(20000, 'a'));
}

// A writer that still names its temporary file the old way (or anything else that opens and
// truncates "<file>.tmp") in the middle of our write must not get into our file.
TEST(FileStore, SomeoneElsesTempFileNeverMixesIntoOurWrite) {
    TempDir dir;
    const std::string intruder = dir / "store.txt.tmp";
    FileStore store(
        {.folder = dir.path(), .writeAll = [&](int fd, const std::string& bytes) {
             const std::size_t half = bytes.size() / 2;
             if (::write(fd, bytes.data(), half) != static_cast<ssize_t>(half)) return false;
             const int other = ::open(intruder.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             (void)!::write(other, "brightwick-store 1\nend 0\n", 25);
             ::close(other);
             const std::size_t rest = bytes.size() - half;
             return ::write(fd, bytes.data() + half, rest) == static_cast<ssize_t>(rest);
         }});
    store.setInt("game_sword_gold", 1234);
    store.setString("game_sword_others_data", std::string(5000, 'o'));
    ASSERT_TRUE(store.flush());
    ScopedLogCapture log;
    FileStore reopened({.folder = dir.path(), .readOnly = true});
    EXPECT_EQ(reopened.getInt("game_sword_gold", 0), 1234);
    EXPECT_EQ(reopened.getString("game_sword_others_data", ""), std::string(5000, 'o'));
    EXPECT_TRUE(log.lines().empty());
}

TEST(FileStore, ReportsAFolderItCannotCreate) {
    TempDir dir;
    dir.write("blocker", "a file where the folder should be");
    FileStore store({.folder = dir / "blocker/brightwick"});
    store.setBool("config_music", false);
    ScopedLogCapture log;
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(log.contains("blocker/brightwick"));
}

// A save that fails is told to the player once, remembered until one works, and tried again at
// the next flush.
TEST(FileStore, AFailedSaveIsToldOnceAndRememberedUntilOneWorks) {
    TempDir dir;
    int failing = 0;  // how many writes to break from now on
    FileStore store({.folder = dir.path(), .writeAll = [&](int fd, const std::string& bytes) {
                         if (failing > 0) {
                             --failing;
                             errno = ENOSPC;
                             return false;
                         }
                         return ::write(fd, bytes.data(), bytes.size()) ==
                                static_cast<ssize_t>(bytes.size());
                     }});
    EXPECT_EQ(store.takeNotice(), "");
    failing = 2;
    store.setInt("game_sword_gold", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_NE(store.lastError().find("No space left"), std::string::npos) << store.lastError();
    const std::string notice = store.takeNotice();
    EXPECT_NE(notice.find("cannot be saved"), std::string::npos) << notice;
    EXPECT_NE(notice.find("the disk is full"), std::string::npos) << notice;
    EXPECT_EQ(store.takeNotice(), "") << "told once";

    store.setInt("game_sword_gold", 2);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.takeNotice(), "") << "a retry that fails again is not told again";
    EXPECT_FALSE(store.lastError().empty());

    EXPECT_TRUE(store.flush()) << "the next try writes what is waiting";
    EXPECT_EQ(store.lastError(), "");
    EXPECT_EQ(FileStore({.folder = dir.path(), .readOnly = true}).getInt("game_sword_gold", 0), 2);

    failing = 1;
    store.setInt("game_sword_gold", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_NE(store.takeNotice(), "") << "a new failure after a good save is told again";
}

// Folders that cannot hold a store: nothing is made, moved or written in them, and the store
// says why. (A folder without write permission stops everyone but root.)
TEST(FileStore, AnUnusableFolderIsReportedAndNeverWritten) {
    TempDir dir;
    dir.write("file", "a file where the folder should be");
    dir.write("lock/store.txt", "garbage");
    std::filesystem::create_directories(dir / "lock/store.lock");
    std::filesystem::create_directories(dir / "readonly");
    std::filesystem::permissions(
        dir / "readonly", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    struct Case {
        std::string folder, reason;
        bool rootIgnores = false;
    };
    const Case cases[] = {
        {dir / "file", "it is a file, not a folder"},
        {dir / "file/below", "it cannot be made"},
        {dir / "lock", "store.lock in it is a folder, not a file"},
        {dir / "readonly", "it cannot be written", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.rootIgnores && ::geteuid() == 0) continue;
        ScopedLogCapture log;
        FileStore store({.folder = c.folder});
        EXPECT_EQ(store.unusableReason().rfind(c.reason, 0), 0u) << store.unusableReason();
        EXPECT_FALSE(store.writable());
        EXPECT_TRUE(log.contains(c.folder));
        store.setBool("config_sound", false);
        EXPECT_FALSE(store.flush());
    }
    EXPECT_EQ(dir.read("lock/store.txt"), "garbage") << "nothing moved aside";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "readonly"), {}), 0);
}

// The folder removed while the game runs: the next save makes it again under a fresh lock, so a
// second game is still kept out; if a second game took the new folder first, this one stops
// writing and says so.
TEST(FileStore, AFolderRemovedWhileInUseIsTakenAgainOrGivenUp) {
    TempDir dir;
    const std::string folder = dir / "data";
    {
        FileStore store({.folder = folder});
        store.setInt("game_sword_gold", 1);
        ASSERT_TRUE(store.flush());
        std::filesystem::remove_all(folder);
        store.setInt("game_sword_gold", 2);
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(FileStore({.folder = folder}).folderInUse()) << "the new folder is held";
        EXPECT_EQ(FileStore({.folder = folder, .readOnly = true}).getInt("game_sword_gold", 0), 2);
    }
    FileStore first({.folder = folder});
    ASSERT_TRUE(first.writable());
    std::filesystem::remove_all(folder);
    FileStore second({.folder = folder});
    ASSERT_TRUE(second.writable()) << "the removed folder's lock does not hold the new one";
    second.setInt("game_sword_gold", 20);
    ASSERT_TRUE(second.flush());

    ScopedLogCapture log;
    first.setInt("game_sword_gold", 10);
    EXPECT_FALSE(first.flush());
    EXPECT_FALSE(first.writable());
    EXPECT_NE(first.lastError().find("removed"), std::string::npos) << first.lastError();
    EXPECT_NE(first.takeNotice().find("removed"), std::string::npos);
    EXPECT_TRUE(log.contains("no longer saved"));
    EXPECT_EQ(FileStore({.folder = folder, .readOnly = true}).getInt("game_sword_gold", 0), 20)
        << "the second game's save stands";
}

// A store of the game's shape with a few saves behind it: the file, and the one before it.
struct TwoGenerations {
    std::map<std::string, MemoryStore::Value> before, now;
};

TwoGenerations saveTwice(const TempDir& dir) {
    TwoGenerations g;
    FileStore store({.folder = dir.path()});
    store.setInt("game_sword_gold", 9000);
    store.setInt("game_sword_best_level", 4);
    store.setBool("game_sword_lock_info_sword", true);
    store.setBool("config_music", false);
    store.setString("game_sword_others_data", "cur_score:10####");
    EXPECT_TRUE(store.flush());
    g.before = store.values();
    store.setInt("game_sword_gold", 10000);
    store.setString("game_sword_others_data", "cur_score:20####");
    EXPECT_TRUE(store.flush());
    g.now = store.values();
    return g;
}

// The keys a file's lines name, line by line ("" for the first and the last line).
std::vector<std::string> keysByLine(const std::string& text) {
    std::vector<std::string> keys;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        std::string key;
        if (line.size() > 2 && line[1] == ' ' && line.rfind("end ", 0) != 0) {
            const std::size_t colon = line.find(':');
            key = line.substr(colon + 1, std::stoul(line.substr(2, colon - 2)));
        }
        keys.push_back(key);
        start = end + 1;
    }
    return keys;
}

// Every byte of the file changed in turn: no change goes unnoticed, a value on an intact line
// comes back as the file held it, one on the damaged line as the file before it held it, the
// damaged file is kept aside, what was recovered is written at once, and the player is told.
TEST(FileStore, ADamagedFileIsNeverBelievedAndLosesOnlyItsDamagedLines) {
    TempDir dir;
    const TwoGenerations g = saveTwice(dir);
    const std::string good = dir.read("store.txt");
    ASSERT_EQ(dir.read("store.txt.previous"), FileStore::serialize(g.before));
    const std::vector<std::string> keys = keysByLine(good);
    std::map<std::string, MemoryStore::Value> out;
    for (std::size_t at = 0; at < good.size(); ++at) {
        SCOPED_TRACE("byte " + std::to_string(at));
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ (at % 3 == 0 ? 0x01 : 0x20));
        ASSERT_FALSE(FileStore::parse(bad, out)) << "a changed byte was believed";
        // The line the byte is on; a broken newline takes the next line with it.
        const auto line =
            static_cast<std::size_t>(std::count(good.begin(), good.begin() + at, '\n'));
        std::set<std::string> damaged = {keys[line]};
        if (good[at] == '\n' && line + 1 < keys.size()) damaged.insert(keys[line + 1]);

        dir.write("store.txt", bad);
        ScopedLogCapture log;
        FileStore store({.folder = dir.path()});
        EXPECT_EQ(FileUtils::readFileAtPath(store.movedAsidePath()), bad);
        std::map<std::string, MemoryStore::Value> expected = g.now;
        for (const std::string& key : damaged)
            if (!key.empty()) expected[key] = g.before.at(key);
        EXPECT_EQ(store.values(), expected);
        EXPECT_NE(store.takeNotice().find("damaged"), std::string::npos);
        EXPECT_FALSE(store.recovery().empty());
        EXPECT_EQ(FileStore({.folder = dir.path(), .readOnly = true}).values(), expected)
            << "what was recovered is on disk at once";
        std::filesystem::remove(store.movedAsidePath());
        dir.write("store.txt", good);
        dir.write("store.txt.previous", FileStore::serialize(g.before));
    }
}

// A file cut mid-line keeps every line before the cut; what came after is taken from the save
// before; a damaged file with nothing before it keeps its clean lines and says what was lost.
TEST(FileStore, AFileCutShortKeepsItsWholeLinesAndTakesTheRestFromTheSaveBefore) {
    TempDir dir;
    const TwoGenerations g = saveTwice(dir);
    const std::string good = dir.read("store.txt");
    const std::string cut = good.substr(0, good.find("game_sword_others_data") + 5);
    dir.write("store.txt", cut);
    {
        FileStore store({.folder = dir.path()});
        std::map<std::string, MemoryStore::Value> expected = g.now;
        expected["game_sword_others_data"] = g.before.at("game_sword_others_data");
        EXPECT_EQ(store.values(), expected);
        EXPECT_NE(store.recovery().find("taken from the save before"), std::string::npos)
            << store.recovery();
    }
    std::filesystem::remove(dir / "store.txt.previous");
    dir.write("store.txt", cut);
    FileStore alone({.folder = dir.path()});
    std::map<std::string, MemoryStore::Value> expected = g.now;
    expected.erase("game_sword_others_data");
    EXPECT_EQ(alone.values(), expected) << "the lines before the cut, and nothing made up";
    EXPECT_NE(alone.takeNotice().find("4 values were read back"), std::string::npos);
}

// Files written before there were check sums load as they are.
TEST(FileStore, AFileWithoutCheckSumsStillLoads) {
    TempDir dir;
    dir.write("store.txt",
              "brightwick-store 1\ni 15:game_sword_gold 777\nb 12:config_music 0\nend 2\n");
    FileStore store({.folder = dir.path()});
    EXPECT_EQ(store.getInt("game_sword_gold", 0), 777);
    EXPECT_FALSE(store.getBool("config_music", true));
    EXPECT_EQ(store.movedAsidePath(), "");
    EXPECT_EQ(store.takeNotice(), "");
}

// Sets an environment variable for the length of a scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(FileStore, TheDefaultFolderFollowsTheDataHome) {
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(FileStore::defaultFolder(), "/data/home/brightwick");
    }
    ScopedEnv xdg("XDG_DATA_HOME", "");
    EXPECT_EQ(FileStore::defaultFolder(), "/home/player/.local/share/brightwick");
}

}  // namespace
}  // namespace bw::test
