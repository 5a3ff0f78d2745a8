// The desktop host's command line.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>

#include "hosts/desktop/HostOptions.h"
#include "tests/unit/engine/TempDir.h"

namespace {

using bwhost::HostOptions;
using bwhost::parseHostOptions;

// The arguments come without a program name, and a failed parse gives an empty result, so each
// ASSERT_TRUE has to pass before a field is read through the arrow.
TEST(HostOptions, DefaultsAndEveryFlag) {
    std::string error;
    const auto plain = parseHostOptions({}, error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width, 576);
    EXPECT_EQ(plain->height, 768);
    EXPECT_FALSE(plain->seed);
    EXPECT_EQ(plain->frames, 0);
    EXPECT_FALSE(plain->verbose);
    EXPECT_FALSE(plain->reduceMotion);

    // The seed is the largest unsigned 32-bit number, which a signed int could not hold. --fps,
    // --verbose and --reduce-motion take no value: an argument after one of them is read as the
    // next flag.
    const auto all =
        parseHostOptions({"--size", "300x400", "--data-dir", "/tmp/x", "--seed", "4294967295",
                          "--fps", "--screenshot", "a.png", "--frames", "30", "--verbose",
                          "--reduce-motion"},
                         error);
    ASSERT_TRUE(all) << error;
    EXPECT_EQ(all->width, 300);
    EXPECT_EQ(all->height, 400);
    EXPECT_EQ(all->dataDir, "/tmp/x");
    EXPECT_EQ(*all->seed, 4294967295u);
    EXPECT_TRUE(all->printFps);
    EXPECT_EQ(all->screenshotFile, "a.png");
    EXPECT_EQ(all->frames, 30);
    EXPECT_TRUE(all->verbose);
    EXPECT_TRUE(all->reduceMotion);

    // A screenshot alone turns the default of 0 frames into 1, while the explicit --frames 30
    // above is kept.
    const auto shot = parseHostOptions({"--screenshot", "b.png"}, error);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->frames, 1);  // one frame unless told
}

TEST(HostOptions, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Numbers must be plain digits to the end: reading only a prefix would accept '0x10' as seed 0
    // and '1e3' as seed 1. As a size, '0x10' does have the WxH shape, but its width is 0, below
    // the least allowed 1.
    for (const Case& c :
         {Case{{"--size", "576"}, "WxH"}, Case{{"--size", "0x10"}, "WxH"},
          Case{{"--size"}, "--size needs"}, Case{{"--seed", "-3"}, "--seed"},
          Case{{"--seed", "99999999999"}, "--seed"}, Case{{"--autoplay"}, "unknown option"},
          Case{{"--screenshot", "a.png", "--frames", "x"}, "--frames"},
          Case{{"--frames", "9999999"}, "--frames wants a whole number from 1 to 999999"},
          Case{{"--seed", "0x10"}, "--seed wants a whole number from 0 to 4294967295"},
          Case{{"--seed", "1e3"}, "from 0 to 4294967295, not '1e3'"},
          Case{{"--size", "+5x10"}, "from 1 to 16384"},
          Case{{"--window"}, "unknown option '--window'"}}) {
        // A fresh string for each case, so that a message left by the case before cannot satisfy
        // the search.
        std::string error;
        EXPECT_FALSE(parseHostOptions(c.args, error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(HostOptions, DataLivesInTheUsersDataFolder) {
    HostOptions o;
    o.dataDir = "/somewhere";
    EXPECT_EQ(bwhost::dataDirectory(o), "/somewhere");
    o.dataDir.clear();
    // A folder named in the options is used exactly as given, whereas one from the environment is
    // a base that gets /brightwick added. XDG_DATA_HOME wins over HOME, so it has to be unset
    // before the HOME fallback can show.
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(bwhost::dataDirectory(o), "/xdg/brightwick");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(bwhost::dataDirectory(o), "/home/p/.local/share/brightwick");
}

// The game started twice (or beside the gallery) on one folder: the second one is refused
// with the folder named, and the first one's file is left as it was.
TEST(HostOptions, ADataFolderInUseIsRefusedByName) {
    bw::test::TempDir dir;
    HostOptions o;
    o.dataDir = dir.path();
    std::string error;
    // This store has to stay alive through the second open, since holding it is what makes the
    // folder count as in use.
    auto first = bwhost::openDataStore(o, error);
    ASSERT_TRUE(first) << error;
    first->setInt("game_sword_gold", 5);
    ASSERT_TRUE(first->flush());
    const std::string before = dir.read("store.txt");

    EXPECT_FALSE(bwhost::openDataStore(o, error));
    EXPECT_NE(error.find(dir.path()), std::string::npos) << error;
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    // Both opens happen in this one process, so the holder's process id that the message must give
    // is our own.
    EXPECT_NE(error.find(std::to_string(::getpid())), std::string::npos) << error;
    EXPECT_EQ(dir.read("store.txt"), before);

    // Destroying the first store frees the folder. The reopened one must then read 5 from the
    // file, as the default passed to getInt is 0.
    first.reset();
    error.clear();
    const auto again = bwhost::openDataStore(o, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->getInt("game_sword_gold", 0), 5);
}

// A folder that cannot hold the store is refused before anything is read, by name and reason,
// as a folder in use is: --data-dir "" too, which must not fall back to the usual folder.
TEST(HostOptions, AnUnusableDataFolderIsRefusedWithItsReason) {
    bw::test::TempDir dir;
    // One plain file serves two cases: it is no folder itself, and no folder can be made below it.
    // The directory named store.lock takes the place where the lock file would go.
    dir.write("a-file", "not a folder");
    std::filesystem::create_directories(dir / "lock-is-a-folder/store.lock");
    struct Case {
        std::vector<std::string> args;
        // `named` is the folder as the message prints it, so the empty name appears as a pair of
        // quotes.
        std::string named, reason;
    };
    const Case cases[] = {
        {{"--data-dir", dir / "a-file"}, dir / "a-file", "not a folder"},
        {{"--data-dir", dir / "a-file/below"}, dir / "a-file/below", "cannot be made"},
        {{"--data-dir", dir / "lock-is-a-folder"},
         dir / "lock-is-a-folder",
         "store.lock in it is a folder"},
        {{"--data-dir", ""}, "\"\"", "empty name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        std::string error;
        // Parsing must succeed even for the empty name, as the refusal belongs to openDataStore.
        // An empty dataDir by itself means the usual folder, so the options also have to carry
        // that the flag was given.
        const auto options = bwhost::parseHostOptions(c.args, error);
        ASSERT_TRUE(options) << error;
        EXPECT_FALSE(bwhost::openDataStore(*options, error));
        EXPECT_NE(error.find("data folder " + c.named + " cannot be used"), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The refusal must come before a store file is created beside the lock.
    EXPECT_FALSE(std::filesystem::exists(dir / "lock-is-a-folder/store.txt"));
}

}  // namespace
