// The headless host's start-up on a data folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/FileStore.h"
#include "hosts/headless/HeadlessHost.h"
#include "tests/unit/engine/TempDir.h"

namespace {

class NeverLaunched : public bw::Application {
  public:
    explicit NeverLaunched(bool* launched) : launched_(launched) {}
    bool applicationDidFinishLaunching() override { return *launched_ = true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

  private:
    bool* launched_;
};

// A second game on a folder another one writes is refused before the game starts, with the
// folder named, and the first one's file stays as it was.
TEST(HeadlessHost, RefusesADataFolderAnotherStoreHolds) {
    bw::test::TempDir dir;
    bw::FileStoreDesc desc;
    desc.folder = dir.path();
    bw::FileStore holder(desc);
    holder.setInt("game_sword_gold", 123);
    ASSERT_TRUE(holder.flush());
    const std::string before = dir.read("store.txt");

    bool launched = false;
    bwhost::HeadlessHost host;
    bwhost::HeadlessHostDesc hostDesc;
    hostDesc.dataDir = dir.path();
    hostDesc.makeApplication = [&] { return std::make_unique<NeverLaunched>(&launched); };
    std::string error;
    EXPECT_FALSE(host.start(hostDesc, error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_NE(error.find(dir.path()), std::string::npos) << error;
    EXPECT_FALSE(launched);
    EXPECT_EQ(dir.read("store.txt"), before);
}

}  // namespace
