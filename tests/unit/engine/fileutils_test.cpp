// File lookup: search order, the root as the last folder, absolute names, whole-file reads and
// the one report per missing name.
#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/Log.h"

namespace bw::test {
namespace {

// Resolves names against a small real folder tree and compares full paths, file bytes and log
// lines. SetUp makes the temporary folder the resource root and writes the same four files before
// each test; click.mp3 lies in two folders with different content, so the path returned shows
// which folder won. The tests then set search paths, ask for names and, where a miss is expected,
// capture the log. Declaration order matters: dir is built before files and outlives it.
class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files.setResourceRoot(dir.path());
        dir.write("fonts/a.fnt", "font a");
        dir.write("sounds/click.mp3", "click");
        dir.write("musics/click.mp3", "music click");
        dir.write("top.txt", "top");
    }

    TempDir dir;
    FileUtils files;
};

TEST_F(FileUtilsTest, FindsNamesAlongSearchPathsInOrderThenInTheRoot) {
    files.setSearchPaths({"fonts", "sounds", "musics"});
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"a.fnt", dir / "fonts/a.fnt"},
        {"click.mp3", dir / "sounds/click.mp3"},  // first search path that has it wins
        {"top.txt", dir / "top.txt"},             // the root is tried last
        {"fonts/a.fnt", dir / "fonts/a.fnt"},     // a name may carry its folder
        {"fonts", ""},                            // folders are not files
    };
    ScopedLogCapture log;
    for (const auto& c : cases) EXPECT_EQ(files.fullPathForFilename(c.name), c.expected) << c.name;

    files.setSearchPaths({"musics", "sounds"});
    EXPECT_EQ(files.fullPathForFilename("click.mp3"), dir / "musics/click.mp3")
        << "new search paths must not answer from the old cache";
    // With true the folder goes to the front: the paths were musics, sounds, and sounds now
    // answers first. The path found for click.mp3 two lines up must not be reused.
    files.addSearchPath("sounds", true);
    EXPECT_EQ(files.fullPathForFilename("click.mp3"), dir / "sounds/click.mp3");
}

TEST_F(FileUtilsTest, AbsoluteSearchPathsAndNamesAreUsedAsGiven) {
    TempDir other;
    other.write("elsewhere.png", "png");
    files.setSearchPaths({"fonts", other.path()});
    EXPECT_EQ(files.fullPathForFilename("elsewhere.png"), other / "elsewhere.png");
    EXPECT_EQ(files.fullPathForFilename(other / "elsewhere.png"), other / "elsewhere.png");
    ScopedLogCapture log;
    // A missing absolute name resolves to the empty string, like a missing relative one.
    EXPECT_EQ(files.fullPathForFilename(other / "missing.png"), "");
    EXPECT_TRUE(log.contains("missing.png"));
}

TEST_F(FileUtilsTest, AMissingFileIsReportedOnceWithEveryFolderTried) {
    files.setSearchPaths({"fonts", "sounds"});
    ScopedLogCapture log;
    EXPECT_EQ(files.fullPathForFilename("nothing.png"), "");
    EXPECT_EQ(files.fullPathForFilename("nothing.png"), "");
    EXPECT_EQ(files.readFile("nothing.png"), std::nullopt);
    // Three misses, one of them through readFile, leave one line, so reading shares the record of
    // names already reported.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find("nothing.png"), std::string::npos);
    EXPECT_NE(line.find(dir / "fonts"), std::string::npos);
    EXPECT_NE(line.find(dir / "sounds"), std::string::npos);
    // The root path is also the start of the two folder paths, so finding it alone proves nothing.
    // The closing bracket pins it to the end of the list.
    EXPECT_NE(line.find(dir.path() + ")"), std::string::npos) << line;  // the root, last

    EXPECT_EQ(files.fullPathForFilename("other.png"), "");
    EXPECT_EQ(log.lines().size(), 2u) << "each missing name gets its own report";
}

TEST_F(FileUtilsTest, AFileThatAppearsLaterIsFound) {
    ScopedLogCapture log;
    EXPECT_EQ(files.fullPathForFilename("late.txt"), "");
    // The first lookup has already missed and been reported; that miss must not be remembered as
    // the answer.
    dir.write("late.txt", "here now");
    EXPECT_EQ(files.readFile("late.txt"), "here now");
}

TEST_F(FileUtilsTest, ReadsWholeFilesByteForByte) {
    // CR LF would show a text-mode read and the zero byte a C-string copy. The loop steps by 7,
    // which is odd, so it passes through all 256 byte values; the file is 6 + 1 + 200000 bytes
    // long.
    std::string bytes = "line\r\n";
    bytes.push_back('\0');
    for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7));
    dir.write("sounds/blob.bin", bytes);
    files.setSearchPaths({"sounds"});
    EXPECT_EQ(files.readFile("blob.bin"), bytes);
    dir.write("empty.txt", "");
    // An empty file gives an empty string, while nullopt is kept for a file that is not found.
    EXPECT_EQ(files.readFile("empty.txt"), std::string());
}

TEST_F(FileUtilsTest, ResolvesANameNextToAnotherFile) {
    dir.write("images_pack/pack_0.png", "png");
    const std::string plist = dir / "images_pack/pack_0.plist";
    // The plist is not on disk: only its folder counts, and the named file is what has to exist.
    EXPECT_EQ(files.fullPathFromRelativeFile("pack_0.png", plist), dir / "images_pack/pack_0.png");
    EXPECT_EQ(files.fullPathFromRelativeFile("pack_1.png", plist), "");
}

}  // namespace
}  // namespace bw::test
