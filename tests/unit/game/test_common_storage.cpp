// The settings and progress keys: defaults on a fresh store, typed round trips under the exact
// key names, write-through on every setter, and one flag per weapon key.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "game/CommonStorage.h"

namespace {

// A store with a "disk": only flush() copies the values there, and a new store started from
// the disk is what the next run of the game would see.
class DiskStore : public bw::MemoryStore {
  public:
    // Starts the store with a copy of the disk, as a fresh run would load it. Filling values_ here
    // does not go through flush(), so the flush count still starts at 0.
    explicit DiskStore(std::map<std::string, Value>& disk) : disk_(disk) { values_ = disk; }
    bool flush() override {
        // The count goes up before the failure check, so it counts attempts, failed ones included.
        // A failed flush leaves the disk as it was, while values_ keeps the new value for the rest
        // of the run.
        ++flushes;
        if (failFlush) return false;
        disk_ = values_;
        return true;
    }
    int flushes = 0;
    bool failFlush = false;

  private:
    // A reference to the fixture's map, which must outlive the store. The fixture declares disk_
    // before run_, so run_ is destroyed first.
    std::map<std::string, Value>& disk_;
};

class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override { restart(); }
    // Runs before the fixture's members are destroyed, so the global pointer is cleared while the
    // store still exists and does not dangle between tests.
    void TearDown() override { bw::KeyValueStore::setInstance(nullptr); }

    // Starts a new "run" from what was flushed so far.
    void restart() {
        // The old store dies in this assignment, and with it whatever was not flushed. The global
        // instance points at the dead store until the next line sets the new one, so nothing may
        // use the storage in between. The new store's flush count is 0 and its failFlush is off.
        run_ = std::make_unique<DiskStore>(disk_);
        bw::KeyValueStore::setInstance(run_.get());
    }
    DiskStore& store() { return *run_; }

    static CommonStorage* storage() { return CommonStorage::sharedStorage(); }

    std::map<std::string, bw::MemoryStore::Value> disk_;
    std::unique_ptr<DiskStore> run_;
};

TEST_F(StorageTest, FreshStoreGivesTheDefaults) {
    CommonStorage* s = storage();
    EXPECT_TRUE(s->getSound());
    EXPECT_TRUE(s->getMusic());
    EXPECT_TRUE(s->getVibration());
    EXPECT_FALSE(s->getPromo());
    EXPECT_EQ(s->getSaveLastSelectedLevel(), 0);
    EXPECT_EQ(s->getSaveLastSelectedWeapon(), 0);
    EXPECT_EQ(s->getBestLevel(), 3);
    EXPECT_EQ(s->getGold(), 10000);
    EXPECT_EQ(s->getPlusPointSelection(), 1);
    EXPECT_FALSE(s->getSaveStatus());
    EXPECT_EQ(s->getSaveElementData(), "");
    EXPECT_EQ(s->getSaveOthersData(), "");
    EXPECT_FALSE(s->getWeaponLockInfo("playing/weapons/weapon_l1_sword.png"));
    EXPECT_TRUE(store().values().empty()) << "reading must not write defaults";
    EXPECT_EQ(CommonStorage::sharedStorage(), s);
}

TEST_F(StorageTest, EverySetterWritesItsKeyThroughAtOnce) {
    // One row per setter: the raw key, the call, the value expected on the disk and a check
    // through the getter. Each value set differs from the default, such as gold 0 against 10000,
    // so a lost or misnamed key cannot pass by reading back its default.
    struct Case {
        const char* key;
        std::function<void()> set;
        bw::MemoryStore::Value stored;
        std::function<bool()> readBack;
    };
    CommonStorage* s = storage();
    const Case cases[] = {
        {"config_sound", [&] { s->setSound(false); }, false, [&] { return !s->getSound(); }},
        {"config_music", [&] { s->setMusic(false); }, false, [&] { return !s->getMusic(); }},
        {"config_vibration", [&] { s->setVibration(false); }, false,
         [&] { return !s->getVibration(); }},
        {"promo_gemtide", [&] { s->setPromo(true); }, true, [&] { return s->getPromo(); }},
        {"game_sword_last_selected_level", [&] { s->setSaveLastSelectedLevel(12); }, 12,
         [&] { return s->getSaveLastSelectedLevel() == 12; }},
        {"game_sword_last_selected_weapon", [&] { s->setSaveLastSelectedWeapon(7); }, 7,
         [&] { return s->getSaveLastSelectedWeapon() == 7; }},
        {"game_sword_best_level", [&] { s->setBestLevel(41); }, 41,
         [&] { return s->getBestLevel() == 41; }},
        {"game_sword_gold", [&] { s->setGold(0); }, 0, [&] { return s->getGold() == 0; }},
        {"game_sword_plus_point_selection", [&] { s->setPlusPointSelection(5); }, 5,
         [&] { return s->getPlusPointSelection() == 5; }},
        {"game_sword_save_status", [&] { s->setSaveStatus(true); }, true,
         [&] { return s->getSaveStatus(); }},
        {"game_sword_element_data", [&] { s->setSaveElementData("a|b;c"); }, std::string("a|b;c"),
         [&] { return s->getSaveElementData() == "a|b;c"; }},
        {"game_sword_others_data", [&] { s->setSaveOthersData("1;2;3"); }, std::string("1;2;3"),
         [&] { return s->getSaveOthersData() == "1;2;3"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Read afresh in each round, because restart() at the end of the round puts in a new store
        // whose count is 0 again.
        const int flushesBefore = store().flushes;
        c.set();
        EXPECT_EQ(store().flushes, flushesBefore + 1);
        // An ASSERT, because at() on the next line would throw for a missing key.
        ASSERT_EQ(disk_.count(c.key), 1u) << "not on disk when the setter returned";
        EXPECT_EQ(disk_.at(c.key), c.stored);
        restart();
        EXPECT_TRUE(c.readBack()) << "lost across a restart";
    }
    // The disk carries over from round to round, so after the twelve cases it holds twelve entries
    // only if the setters share no key and write no extra one.
    EXPECT_EQ(disk_.size(), std::size(cases));
}

TEST_F(StorageTest, WeaponFlagsLiveUnderTheirOwnKeys) {
    CommonStorage* s = storage();
    const std::string sword = "playing/weapons/weapon_l1_sword.png";
    const std::string black = "playing/weapons/weapon_l1_sword_black.png";
    s->setWeaponLockInfo(sword, true);
    EXPECT_EQ(disk_.count("game_sword_lock_info_playing/weapons/weapon_l1_sword.png"), 1u);
    // The flag is now read from what reached the disk. The second weapon's name begins like the
    // first, so a key cut short would show up as a false unlock.
    restart();
    EXPECT_TRUE(s->getWeaponLockInfo(sword));
    EXPECT_FALSE(s->getWeaponLockInfo(black));

    s->setWeaponLockInfo(sword, false);
    EXPECT_FALSE(s->getWeaponLockInfo(sword));
    // A key text with printf directives is taken as it stands.
    s->setWeaponLockInfo("%s%n%d", true);
    EXPECT_EQ(disk_.count("game_sword_lock_info_%s%n%d"), 1u);
    EXPECT_TRUE(s->getWeaponLockInfo("%s%n%d"));
}

TEST_F(StorageTest, AFailedFlushIsLoggedNotHidden) {
    store().failFlush = true;
    bw::ScopedLogCapture log;
    storage()->setGold(5);
    EXPECT_TRUE(log.contains("game_sword_gold"));
    EXPECT_EQ(storage()->getGold(), 5);  // still the value of this run
}

TEST_F(StorageTest, WritesTogetherReachTheDiskInOneWrite) {
    const int before = store().flushes;
    {
        // Setters inside this scope change the store's values but do not flush; the flush comes
        // when the outermost scope is destroyed. The count is checked after the inner scope has
        // closed, to show that its end alone writes nothing.
        CommonStorage::WriteTogether together;
        storage()->setSaveElementData("e");
        {
            CommonStorage::WriteTogether inner;
            storage()->setSaveOthersData("o");
        }
        EXPECT_EQ(store().flushes, before) << "nothing written before the outermost one ends";
        storage()->setSaveStatus(true);
    }
    EXPECT_EQ(store().flushes, before + 1);
    // Also sets the flush count back to 0, which is why the single setGold() further down is
    // expected to bring it to exactly 1.
    restart();
    EXPECT_EQ(storage()->getSaveElementData(), "e");
    EXPECT_EQ(storage()->getSaveOthersData(), "o");
    EXPECT_TRUE(storage()->getSaveStatus());
    storage()->setGold(7);
    EXPECT_EQ(store().flushes, 1) << "outside one, every setter writes through again";

    store().failFlush = true;
    bw::ScopedLogCapture log;
    {
        CommonStorage::WriteTogether together;
        storage()->setSaveElementData("x");
        storage()->setSaveStatus(false);
    }
    // The grouped write fails only at the closing brace above, so the log is checked after it. One
    // failed flush must name both keys waiting for it, joined in a single text.
    EXPECT_TRUE(log.contains("game_sword_element_data, game_sword_save_status"));
}

}  // namespace
