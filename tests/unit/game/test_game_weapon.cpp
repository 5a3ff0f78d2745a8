// The weapon catalogue and the projectile: every type and skill against the game's tables, the
// shared skill settings, the random checks, the hit counters of plain, piercing and bouncing
// projectiles, and the straight and the curved flight stepped at 1/60 s.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "game/GameWeapon.h"
#include "tests/unit/engine/EngineFixture.h"

namespace {

using bw::Vec2;
using bw::test::kFrame;

// CommonGame and the launch effect are process-wide, so the fixture starts a fresh game on both
// sides of every test. Without that, the range and speed points the straight flight test writes
// could lengthen or speed up the flights of whichever test runs next.
class WeaponTest : public bw::test::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Runs after the base SetUp and, in TearDown, before the base TearDown, so the scene
        // exists whenever the game state is reset.
        CommonGame::newGameSword();
    }
    void TearDown() override {
        // The effect set by the straight flight test captures that test's locals by reference. An
        // empty function replaces it here, before a later weapon could call into a stack frame
        // that is gone.
        GameWeapon::setLaunchEffect({});
        CommonGame::newGameSword();
        SceneTest::TearDown();
    }

    // A weapon kept past the frame's pool drain.
    bw::RefPtr<GameWeapon> make(int type) { return GameWeapon::create(scene_, type); }
};

// One expected weapon, written out by hand so that a change to the game's own table shows up as a
// failed comparison.
struct CatalogueRow {
    int type;
    const char* saveName;
    // Damage bounds are inclusive at both ends, range is in points and speed in points per second:
    // type 1 flies 475 points at 150 a second.
    int from, to, range, speed, maxLife, targets;
    // Order matters: the list is compared as a vector, and the icons and descriptions of a weapon
    // come out in this same order.
    std::vector<int> skills;
    // A row sets a price or a level or neither, but not both. Zero stands for no condition of that
    // kind.
    int price, level;
};

const std::vector<CatalogueRow>& catalogue() {
    // Built once on first use and shared by reference. Rows are in type order without gaps, so
    // type t sits at index t - 1; the unknown id check relies on index 0 being type 1.
    static const std::vector<CatalogueRow> rows = {
        {1, "weapon_l1_sword", 10, 20, 475, 150, 130, 3, {13, 2}, 0, 0},
        {2, "weapon_l1_sword_black", 20, 20, 550, 150, 140, 2, {9}, 0, 0},
        {3, "weapon_l1_dagger", 10, 10, 475, 300, 110, 2, {2, 8}, 0, 0},
        {4, "weapon_l1_darkness_sword", 20, 20, 550, 150, 160, 3, {9, 1}, 3000, 0},
        {5, "weapon_l2_bastard_sword", 10, 60, 475, 250, 190, 3, {14, 7}, 0, 6},
        {6, "weapon_l2_normal_sabre", 20, 50, 550, 250, 170, 3, {11, 8, 13}, 7000, 0},
        {7, "weapon_l2_emerald_dagger", 10, 40, 550, 300, 180, 3, {2, 13, 1}, 7000, 0},
        {8, "weapon_l2_katana", 20, 40, 625, 150, 180, 2, {15, 9}, 10000, 0},
        {9, "weapon_l2_kukri", 10, 30, 625, 150, 180, 3, {2, 1, 7}, 15000, 0},
        {10, "weapon_l3_blade", 30, 50, 625, 250, 260, 3, {17, 9}, 0, 16},
        {11, "weapon_l3_great_falchion", 50, 60, 475, 250, 285, 3, {6}, 20000, 0},
        {12, "weapon_l3_rapier", 10, 70, 550, 300, 260, 4, {2, 16, 8}, 20000, 0},
        {13, "weapon_l3_special_sabre", 30, 60, 550, 250, 260, 3, {2, 1, 5}, 25000, 0},
        {14, "weapon_l3_claw", 30, 60, 550, 150, 240, 4, {2, 11, 7}, 25000, 0},
        {15, "weapon_l4_strange_sword", 30, 90, 625, 250, 360, 2, {2, 4, 15}, 0, 26},
        {16, "weapon_l4_sun_sword", 30, 80, 550, 300, 340, 3, {2, 14, 12, 8}, 50000, 0},
        {17, "weapon_l4_super_chakram", 50, 90, 700, 250, 380, 4, {3, 1, 8}, 80000, 0},
        {18, "weapon_l4_great_sword_green", 80, 100, 550, 150, 400, 3, {10, 14}, 80000, 0},
    };
    return rows;
}

// Compares all but the type id, which is left to the caller because an unknown id carries type 1's
// data under its own number. Both picture paths are derived from the save name, so a row has to
// state that name just once.
void expectRow(const GameWeapon& w, const CatalogueRow& row) {
    const std::string save = row.saveName;
    EXPECT_EQ(w.getStrNameSave(), save);
    EXPECT_EQ(w.getStrName(), "playing/weapons/" + save + ".png");
    EXPECT_EQ(w.getStrNameSmall(), "playing/weapons_small/" + save + ".png");
    EXPECT_EQ(w.getStatAttackFrom(), row.from);
    EXPECT_EQ(w.getStatAttackTo(), row.to);
    EXPECT_EQ(w.getStatRange(), row.range);
    EXPECT_EQ(w.getStatSpeed(), row.speed);
    EXPECT_EQ(w.getStatMaxLife(), row.maxLife);
    EXPECT_EQ(w.getStatTotalTarget(), row.targets);
    EXPECT_EQ(w.getStatSpecials(), row.skills);
    EXPECT_EQ(w.getWeaponLockInfoPrice(), row.price);
    EXPECT_EQ(w.getWeaponLockInfoLevel(), row.level);
}

TEST_F(WeaponTest, CatalogueHoldsEveryTypeAsTheTableGivesIt) {
    for (const CatalogueRow& row : catalogue()) {
        SCOPED_TRACE(row.type);
        auto w = make(row.type);
        EXPECT_EQ(w->getTypeID(), row.type);
        expectRow(*w, row);
        // Walks all skills rather than the listed ones, so a skill a weapon should not have fails
        // too. For type 1, 2 and 13 must answer true and the rest false.
        for (int skill = 1; skill <= GameWeapon::kSkillCount; ++skill) {
            const bool listed =
                std::find(row.skills.begin(), row.skills.end(), skill) != row.skills.end();
            EXPECT_EQ(w->hasSpecialSkill(skill), listed) << "skill " << skill;
        }
    }
    // Unknown ids get type 1's data and keep their own id.
    for (int type : {0, -1, 19, 1000}) {
        // 0 and 19 sit directly outside the valid 1 to 18, -1 and 1000 further off, which covers
        // both edges of the range check.
        SCOPED_TRACE(type);
        auto w = make(type);
        EXPECT_EQ(w->getTypeID(), type);
        expectRow(*w, catalogue()[0]);
    }
}

TEST_F(WeaponTest, SkillIconsAndDescriptionsAsShown) {
    struct Skill {
        int id;
        const char* icon;
        const char* description;
    };
    // Kept in id order from 1, so skill n is at index n - 1. The checks on type 16 below use this:
    // its skills 2, 14, 12, 8 are read from indexes 1, 13, 11, 7.
    const Skill skills[] = {
        {1, "rotate", "Curve & Rotate attack"},
        {2, "double_shot", "Double Shot attack with 75% per attack"},
        {3, "triple_shot", "Triple Shot attack with 70% per attack"},
        {4, "laser_beam", "Laser Beam attack all target in area\n with 25% damage"},
        {5, "fork_lightning", "Fork Lightning attack 5 targets with\n 40% damage"},
        {6, "explosion", "Explosion attack all nearby target\n with 50% damage"},
        {7, "bounce_attack", "Bouncing attack to 3 nearby target"},
        {8, "penetrate", "Penetrate 2 targets"},
        {9, "medium_penetrate", "Penetrate 5 targets"},
        {10, "super_penetrate", "Penetrate 10 targets"},
        {11, "poison", "Poison attack with 50% damage per\n seconds"},
        {12, "life_steal", "15% change to restore 10% life point\n per attack"},
        {13, "low_critical", "40% chance to deal 1.25x damage"},
        {14, "medium_critical", "30% chance to deal 1.75x damage"},
        {15, "high_critical", "25% chance to deal 2.25x damage"},
        {16, "super_critical", "20% chance to deal 5x damage"},
        {17, "instant_death", "5% chance to destroy target"},
    };
    for (const Skill& s : skills) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(GameWeapon::_getSkillName(s.id),
                  std::string("playing/weapon_skills/") + s.icon + ".png");
        EXPECT_EQ(GameWeapon::_getSkillDesc(s.id), s.description);
    }
    // Ids on either side of 1 to 17 fall back to skill 1 instead of giving an empty string.
    for (int id : {0, -3, 18, 99}) {
        EXPECT_EQ(GameWeapon::_getSkillName(id), "playing/weapon_skills/rotate.png");
        EXPECT_EQ(GameWeapon::_getSkillDesc(id), "Curve & Rotate attack");
    }

    auto sun = make(16);  // skills 2, 14, 12, 8, in list order
    EXPECT_EQ(
        sun->getAllWeaponSkill(),
        (std::vector<std::string>{
            "playing/weapon_skills/double_shot.png", "playing/weapon_skills/medium_critical.png",
            "playing/weapon_skills/life_steal.png", "playing/weapon_skills/penetrate.png"}));
    EXPECT_EQ(sun->getAllWeaponSkillDesc(),
              (std::vector<std::string>{skills[1].description, skills[13].description,
                                        skills[11].description, skills[7].description}));
}

// Ties three things together for each type: its pictures are listed in the content manifest, its
// lock flag has a key of its own, and setting the flag stores exactly one entry.
TEST_F(WeaponTest, EveryPictureIsShippedAndEveryFlagKeyIsItsOwn) {
    const char* root = std::getenv("BW_SOURCE_DIR");
    // Has to be an ASSERT: building a std::string from a null pointer on the next line would be
    // undefined behaviour.
    ASSERT_NE(root, nullptr);
    std::ifstream in(std::string(root) + "/content/manifest.json");
    ASSERT_TRUE(in) << "content/manifest.json not found under BW_SOURCE_DIR";
    std::stringstream text;
    text << in.rdbuf();
    const std::string manifest = text.str();
    // A plain text search, not a JSON parse. The surrounding quotes make the name match as a whole
    // string, so a path that merely contains it does not count as shipped.
    const auto shipped = [&](const std::string& name) {
        return manifest.find('"' + name + '"') != std::string::npos;
    };

    bw::MemoryStore store;
    // The store is a local object and the setter takes its address, so it must be unset before the
    // function returns. The checks in between are EXPECTs, which do not leave the function early.
    bw::KeyValueStore::setInstance(&store);
    std::set<std::string> keys;
    for (int type = 1; type <= GameWeapon::kTypeCount; ++type) {
        auto w = make(type);
        EXPECT_TRUE(shipped(w->getStrName())) << w->getStrName();
        EXPECT_TRUE(shipped(w->getStrNameSmall())) << w->getStrNameSmall();
        for (const std::string& icon : w->getAllWeaponSkill()) EXPECT_TRUE(shipped(icon)) << icon;
        EXPECT_EQ(w->getWeaponNameForSave(), w->getStrName());
        // Keys go into a set, so two weapons sharing one would leave fewer than 18 and unlocking
        // one would unlock the other.
        keys.insert(CommonStorage::weaponLockKey(w->getWeaponNameForSave()));
        CommonStorage::sharedStorage()->setWeaponLockInfo(w->getWeaponNameForSave(), true);
    }
    bw::KeyValueStore::setInstance(nullptr);
    EXPECT_EQ(keys.size(), 18u);
    EXPECT_EQ(store.values().size(), 18u);
    // Pins the exact text of one key. If the prefix or the picture path changed, flags already
    // saved under the old key would no longer be found.
    EXPECT_EQ(keys.count("game_sword_lock_info_playing/weapons/weapon_l1_sword.png"), 1u);
}

// The settings do not depend on the weapon's own skills: type 1 has neither bounce nor fork
// lightning, yet starts with 3 and 5 targets for them. The bounce and pierce targets are live
// counters that hits run down, so they are read here on a new weapon.
TEST_F(WeaponTest, SharedSettingsAndStartingCounters) {
    for (int type : {1, 11, 18}) {
        auto w = make(type);
        EXPECT_TRUE(w->getIsAttackAvailable());
        EXPECT_EQ(w->getBounceTarget(), 3);
        EXPECT_EQ(w->getFLightningTarget(), 5);
        EXPECT_EQ(w->getPenetrateTarget(), 2);
        EXPECT_EQ(w->getMediumPenetrateTarget(), 5);
        EXPECT_EQ(w->getSuperPenetrateTarget(), 10);
        EXPECT_EQ(w->getSkillConfigExplosionWidth(), 200);
        EXPECT_FLOAT_EQ(w->getSkillConfigExplosionRateDamage(), 0.5f);
        EXPECT_EQ(w->getSkillConfigBouncingWidth(), 300);
        EXPECT_FLOAT_EQ(w->getSkillConfigBouncingRateDamage(), 0.1f);
        EXPECT_FLOAT_EQ(w->getSkillConfigThunderVRateDamage(), 0.25f);
        EXPECT_EQ(w->getSkillConfigFLightningWidth(), 400);
        EXPECT_FLOAT_EQ(w->getSkillConfigFLightningRateDamage(), 0.4f);
        EXPECT_FLOAT_EQ(w->getSkillConfigPoisonRateDamage(), 0.5f);
        EXPECT_FLOAT_EQ(w->getSkillConfigPoisonOnBossRateDamage(), 0.25f);
        EXPECT_FLOAT_EQ(w->getSkillConfigDoubleShotRateDamage(), 0.75f);
        EXPECT_FLOAT_EQ(w->getSkillConfigTripleShotRateDamage(), 0.7f);
        EXPECT_EQ(w->getSkillConfigInstantDeadPercent(), 5);
        EXPECT_EQ(w->getSkillConfigVampireAttackPercent(), 15);
        EXPECT_FLOAT_EQ(w->getSkillConfigVampireAttackRateDamage(), 0.1f);
        EXPECT_EQ(w->getSkillConfigLowCriticalPercent(), 40);
        EXPECT_EQ(w->getSkillConfigMediumCriticalPercent(), 30);
        EXPECT_EQ(w->getSkillConfigHighCriticalPercent(), 25);
        EXPECT_EQ(w->getSkillConfigSuperCriticalPercent(), 20);
        EXPECT_FLOAT_EQ(w->getSkillConfigLowCriticalRateDamage(), 1.25f);
        EXPECT_FLOAT_EQ(w->getSkillConfigMediumCriticalRateDamage(), 1.75f);
        EXPECT_FLOAT_EQ(w->getSkillConfigHighCriticalRateDamage(), 2.25f);
        EXPECT_FLOAT_EQ(w->getSkillConfigSuperCriticalRateDamage(), 5.0f);
    }
}

// Creating a weapon adds two children to the parent, the sprite and a draw node, and both must go
// when the weapon does.
TEST_F(WeaponTest, SpriteAndDrawNodeLiveInTheParentUntilTheWeaponGoes) {
    {
        auto w = make(1);
        bw::Sprite* sprite = w->getSpriteWeapon();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getParent(), scene_);
        EXPECT_EQ(sprite->getLocalZOrder(), 18);
        bw::test::expectNear(sprite->getPosition(), Vec2(384, 512));
        // Bottom middle, the pivot before launch. The curved flight moves it to the centre.
        bw::test::expectNear(sprite->getAnchorPoint(), Vec2(0.5f, 0.0f));
        ASSERT_NE(w->getDrawNodeTest(), nullptr);
        EXPECT_EQ(w->getDrawNodeTest()->getParent(), scene_);
        EXPECT_EQ(w->getDrawNodeTest()->getLocalZOrder(), 1);
        EXPECT_EQ(w->getDrawNodeTest()->getShapeCount(), 0u);
        EXPECT_EQ(scene_->getChildrenCount(), 2u);
        // A frame runs while the weapon is still held, so the pool drain is behind it and the
        // reference dropped at the closing brace is the last one.
        frames(1);
    }
    frames(1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(WeaponTest, AttackDamageDrawsOnlyForARange) {
    // Equal bounds give the bound without touching the generator.
    for (auto [type, damage] : {std::pair{2, 20}, std::pair{3, 10}}) {
        auto w = make(type);
        // Seed, call, then take the next number. If the same seed's very first number equals it,
        // the call consumed none. Tests that replay a seed depend on such calls leaving the
        // generator alone.
        bw::seedRandom(5);
        EXPECT_EQ(w->getAttackDamage(), damage);
        const std::uint32_t next = bw::randomEngine()();
        bw::seedRandom(5);
        EXPECT_EQ(bw::randomEngine()(), next) << "type " << type << " drew a number";
    }
    auto w = make(5);  // 10-60
    bw::seedRandom(6);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        const int d = w->getAttackDamage();
        ASSERT_TRUE(d >= 10 && d <= 60) << d;
        seen.insert(d);
    }
    // 10 to 60 inclusive is 51 values. With 5000 draws the chance of missing one is negligible,
    // and the fixed seed makes the outcome repeatable, so a missing value means a bound is
    // excluded.
    EXPECT_EQ(seen.size(), 51u);
}

TEST_F(WeaponTest, ChecksRollOnceAgainstTheirPercent) {
    auto w = make(1);
    using Check = bool (GameWeapon::*)() const;
    struct Case {
        Check check;
        int percent;
    };
    const Case cases[] = {
        {&GameWeapon::isApplyInstantDead, 5},   {&GameWeapon::isApplyVampireAttack, 15},
        {&GameWeapon::isApplyLowCritical, 40},  {&GameWeapon::isApplyMediumCritical, 30},
        {&GameWeapon::isApplyHighCritical, 25}, {&GameWeapon::isApplySuperCritical, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // The same seed is played twice: first to record 300 plain rolls, then to feed 300 checks.
        // They stay in step if each check draws exactly one number in 1 to 100, and a check passes
        // when the roll is at most its percent, so 5 percent passes on 1 to 5.
        bw::seedRandom(77);
        std::vector<int> rolls;
        for (int i = 0; i < 300; ++i) rolls.push_back(Common::getRandomNumber(1, 100));
        bw::seedRandom(77);
        // ASSERT stops at the first mismatch, since one extra or missing draw shifts all the later
        // comparisons as well.
        for (int i = 0; i < 300; ++i) ASSERT_EQ(((*w).*c.check)(), rolls[i] <= c.percent);
    }
    // At 100 a check always holds, at 0 never.
    w->setSkillConfigLowCriticalPercent(100);
    w->setSkillConfigSuperCriticalPercent(0);
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(w->isApplyLowCritical());
        ASSERT_FALSE(w->isApplySuperCritical());
    }
}

TEST_F(WeaponTest, BounceFalloffAndPierceCounters) {
    auto w = make(5);
    // The values follow 1 - 0.1 * (first - second + 1), where 0.1 is the bouncing rate: (3, 3)
    // gives 0.9 and (3, 0) gives 0.6. The loss applies from the first step on.
    EXPECT_FLOAT_EQ(w->getBounceRateDamage(3, 3), 0.9f);
    EXPECT_FLOAT_EQ(w->getBounceRateDamage(3, 2), 0.8f);
    EXPECT_FLOAT_EQ(w->getBounceRateDamage(3, 1), 0.7f);
    EXPECT_FLOAT_EQ(w->getBounceRateDamage(3, 0), 0.6f);

    EXPECT_EQ(make(3)->getTotalPenetrateTarget(), 2);    // skill 8
    EXPECT_EQ(make(2)->getTotalPenetrateTarget(), 5);    // skill 9
    EXPECT_EQ(make(18)->getTotalPenetrateTarget(), 10);  // skill 10
    // Without a pierce skill the total is 1, not 0.
    EXPECT_EQ(make(11)->getTotalPenetrateTarget(), 1);   // none
}

// Contact after contact: what isTriggerAttack answers, and when the attack ends.
TEST_F(WeaponTest, HitCountersOfPlainPiercingAndBouncingProjectiles) {
    struct Case {
        const char* what;
        int type;
        std::vector<std::int64_t> contacts;
        std::vector<bool> answers;
        // Counts from 1. The attack must still be available after contact doneAfter - 1 and over
        // from doneAfter on.
        int doneAfter;  // contact after which the attack is over
    };
    // Repeats are refused and cost nothing. The dagger counts 100, refuses it again, and spends
    // its second pierce on 200, its third contact, so doneAfter is 3. The new id 300 is still
    // answered with true after that, whereas the plain falchion refuses whatever comes after its
    // one hit.
    const Case cases[] = {
        {"dagger: pierces 2, refuses a repeat", 3, {100, 100, 200, 300}, {1, 0, 1, 1}, 3},
        {"black sword: five elements", 2, {1, 2, 3, 4, 4, 5}, {1, 1, 1, 1, 0, 1}, 6},
        {"falchion: plain, one hit", 11, {7, 8, 7}, {1, 0, 0}, 1},
        {"bastard sword: bounces to three", 5, {1, 2, 2, 3}, {1, 1, 0, 1}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = make(c.type);
        for (std::size_t i = 0; i < c.contacts.size(); ++i) {
            EXPECT_EQ(w->isTriggerAttack(c.contacts[i]), c.answers[i]) << "contact " << i;
            // The index counts from 0 and doneAfter from 1, hence the + 1.
            EXPECT_EQ(w->getIsAttackAvailable(), static_cast<int>(i) + 1 < c.doneAfter)
                << "contact " << i;
        }
    }

    auto dagger = make(3);
    dagger->isTriggerAttack(100);
    EXPECT_EQ(dagger->getPenetrateTarget(), 1);
    // The total reads the live counter, so after one hit it is 1 and no longer the 2 a new dagger
    // reports.
    EXPECT_EQ(dagger->getTotalPenetrateTarget(), 1);
    EXPECT_TRUE(dagger->checkElementIDExist(100));
    EXPECT_FALSE(dagger->checkElementIDExist(101));

    auto bouncer = make(5);
    bouncer->isTriggerAttack(1);
    EXPECT_EQ(bouncer->getBounceTarget(), 2);  // the first hit counts as a bounce step
    EXPECT_TRUE(bouncer->isValidForBouncing());
    // Two further hits take the counter from 2 to 0, and the overload without arguments then
    // answers false. It looks at the counter, while the one taking an id and a point tests reach.
    bouncer->isTriggerAttack(2);
    bouncer->isTriggerAttack(3);
    EXPECT_EQ(bouncer->getBounceTarget(), 0);
    EXPECT_FALSE(bouncer->isValidForBouncing());

    // Ids are compared in full 64 bits.
    auto wide = make(2);
    // Larger than 32 bits can hold. Adding 2 to the power 32 keeps the low 32 bits the same, so a
    // list that stored ids as int would take the second id for a repeat. Type 2 serves because it
    // keeps a list and has pierces to spare.
    const std::int64_t id = 1735000000123;
    EXPECT_TRUE(wide->isTriggerAttack(id));
    EXPECT_FALSE(wide->checkElementIDExist(id + (std::int64_t{1} << 32)));
    EXPECT_TRUE(wide->isTriggerAttack(id + (std::int64_t{1} << 32)));
}

TEST_F(WeaponTest, AttackDoneFadesOutThenHides) {
    // Type 11 has no bounce or pierce, so its first hit ends the attack.
    auto w = make(11);
    bw::Sprite* sprite = w->getSpriteWeapon();
    w->attackFly(Vec2(384, 1024), 0.0f);
    // Gets the projectile moving first, otherwise an unchanged position would not prove that the
    // hit stopped it.
    frames(3);
    ASSERT_TRUE(w->isTriggerAttack(1));
    EXPECT_FALSE(w->getIsAttackAvailable());
    const Vec2 stoppedAt = sprite->getPosition();
    frames(7);
    EXPECT_TRUE(sprite->isVisible());
    // Seven frames after the hit the fade is under way but unfinished. By frame 17 the sprite is
    // hidden, so the fade and hide take between about 0.12 and 0.28 s.
    EXPECT_LT(sprite->getOpacity(), 255);
    bw::test::expectNear(sprite->getPosition(), stoppedAt);  // the flight stopped
    frames(10);
    EXPECT_FALSE(sprite->isVisible());
}

TEST_F(WeaponTest, ReachOfBounceAndForkLightningIsStrictAndSkipsStruckIds) {
    // Type 13 has fork lightning but no bounce, yet the bounce reach is answered as well: this
    // overload does not ask whether the weapon owns the skill.
    auto w = make(13);
    w->getSpriteWeapon()->setPosition(100, 100);
    // 299 points away is inside the bounce width of 300. The width is a radius from the sprite's
    // position, not a full span.
    EXPECT_TRUE(w->isValidForBouncing(1, Vec2(399, 100)));
    EXPECT_FALSE(w->isValidForBouncing(1, Vec2(400, 100)));  // exactly 300: out
    EXPECT_TRUE(w->isValidForFLightning(1, Vec2(100, 499)));
    EXPECT_FALSE(w->isValidForFLightning(1, Vec2(100, 500)));  // exactly 400: out
    ASSERT_TRUE(w->isTriggerAttack(1));  // a plain projectile keeps no list of ids
    EXPECT_TRUE(w->isValidForFLightning(1, Vec2(100, 150)));

    auto bouncer = make(9);
    bouncer->getSpriteWeapon()->setPosition(100, 100);
    bouncer->isTriggerAttack(42);
    EXPECT_FALSE(bouncer->isValidForBouncing(42, Vec2(110, 100)));
    EXPECT_FALSE(bouncer->isValidForFLightning(42, Vec2(110, 100)));
    // Same spot, different id: this shows the two refusals above come from the struck id and not
    // from the distance.
    EXPECT_TRUE(bouncer->isValidForBouncing(43, Vec2(110, 100)));
}

TEST_F(WeaponTest, StraightFlightGoesItsRangeThenHides) {
    std::vector<Vec2> launches;
    // Records each call, so the test can tell when the effect fires, where, and how often.
    GameWeapon::setLaunchEffect([&](bw::Node* parent, Vec2 at) {
        EXPECT_EQ(parent, scene_);
        launches.push_back(at);
    });
    CommonGame::mArrBonusPoint["range"] = 2;  // 475 + 30
    CommonGame::mArrBonusPoint["speed"] = 5;  // 150 + 50
    auto w = make(1);
    bw::Sprite* sprite = w->getSpriteWeapon();
    sprite->setPosition(384, 0);
    // The offset is (300, 400), length 500, so the unit direction is (0.6, 0.8). The target gives
    // the direction alone: the flight passes it and ends after 505 points.
    w->attackFly(Vec2(684, 400), 0.5f);  // a 3-4-5 direction
    // The sprite turns by the direction's angle plus 90. Here the direction is about -53.13
    // degrees, which gives 36.87.
    EXPECT_NEAR(sprite->getRotation(), Common::getRotateAngle(Vec2(384, 0), Vec2(684, 400)) + 90,
                1e-4);
    EXPECT_NEAR(sprite->getRotation(), 36.8699f, 1e-3);
    EXPECT_FLOAT_EQ(w->_getMoveDuration(Vec2(0, 0), Vec2(0, 505)), 2.525f);

    // 29 frames are 0.483 s, just short of the 0.5 s delay. Two more make 0.517 s, so the effect
    // must fire between them, not when attackFly is called.
    frames(29);  // the delay
    EXPECT_TRUE(launches.empty());
    bw::test::expectNear(sprite->getPosition(), Vec2(384, 0));
    frames(2);
    ASSERT_EQ(launches.size(), 1u);
    bw::test::expectNear(launches[0], Vec2(384, 0));

    // 505 points at 200 points per second: 2.525 s after the delay, 3.025 s in all.
    frames(60);
    // 91 frames are 1.517 s, so the projectile has flown about 1.017 s and is some 3 points past
    // the 200 used here. The tolerance of 4 covers that.
    bw::test::expectNear(sprite->getPosition(), Vec2(384 + 0.6f * 200, 0.8f * 200), 4.0f);
    frames(90);  // 181 frames: 3.017 s
    EXPECT_TRUE(sprite->isVisible());
    // 183 frames are 3.05 s, past the 3.025 s the delay and flight take together, so the sprite
    // has landed and is hidden.
    frames(2);
    bw::test::expectNear(sprite->getPosition(), Vec2(384 + 0.6f * 505, 0.8f * 505), 0.01f);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_TRUE(w->getIsAttackAvailable());  // running out of range is not a hit
}

// Covers two empty inputs at once: no launch effect is set, and the target equals the start, so
// there is no direction to normalise. A position that became NaN would fail the comparison.
TEST_F(WeaponTest, FlightWithoutALaunchEffectAndOntoItsOwnPoint) {
    auto w = make(3);
    bw::Sprite* sprite = w->getSpriteWeapon();
    sprite->setPosition(200, 200);
    w->attackFly(Vec2(200, 200), 0.0f);  // no direction: stays, then hides
    frames(2);
    bw::test::expectNear(sprite->getPosition(), Vec2(200, 200));
    EXPECT_FALSE(sprite->isVisible());
}

// The largest sideways lift of a flight off its straight line, sampled every frame.
float peakLift(GameWeapon& w, Vec2 start, Vec2 end) {
    bw::Sprite* sprite = w.getSpriteWeapon();
    float peak = 0;
    // Runs until the projectile hides. The cap of 600 frames, 10 s, keeps a flight that never ends
    // from hanging the test, and the visibility check after the loop reports it.
    for (int i = 0; i < 600 && sprite->isVisible(); ++i) {
        bw::Director::getInstance()->stepFrame(kFrame);
        const Vec2 p = sprite->getPosition();
        // Takes progress from x, then subtracts the straight line's y at that progress. This works
        // because a jump adds its height to y and leaves x on the line. Start and end must differ
        // in x, or this divides by zero.
        const float t = (p.x - start.x) / (end.x - start.x);
        const float lift = p.y - (start.y + (end.y - start.y) * t);
        // Compares magnitudes but keeps the sign, so the caller can tell on which side the arc
        // went.
        if (std::fabs(lift) > std::fabs(peak)) peak = lift;
    }
    EXPECT_FALSE(sprite->isVisible());
    bw::test::expectNear(sprite->getPosition(), end, 0.01f);
    return peak;
}

TEST_F(WeaponTest, CurveAndRotateSpinsOnAnArc) {
    struct Case {
        const char* what;
        Vec2 start, target;
        float low, high;  // |height| bounds
    };
    // Type 7 flies 550 points. Left to right along y = 300 the flight ends at x = 400, close
    // to every reference point (x 307-460 on the start's line); up the diagonal it ends far
    // from all of them.
    const Case cases[] = {
        {"short", Vec2(-150, 300), Vec2(1000, 300), 10, 20},
        {"long", Vec2(0, 0), Vec2(1000, 1000), 50, 100},
    };
    // For the long case the flight ends near (389, 389) while the reference points lie on y = 0,
    // so they are at least 389 away and the height is 50 to 100. In the short case the end is at
    // most 93 from them, which gives 10 to 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<bool> sides;
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            bw::seedRandom(seed);
            auto w = make(7);
            w->getSpriteWeapon()->setPosition(c.start);
            w->attackFly(c.target, 0.0f);
            // The curved flight pivots on the sprite's centre, so the spin does not swing the
            // picture around its lower end.
            bw::test::expectNear(w->getSpriteWeapon()->getAnchorPoint(), Vec2(0.5f, 0.5f));
            const float r0 = w->getSpriteWeapon()->getRotation();
            const Vec2 end = Common::getNextPointFromLineSegment(c.start, c.target, 550);
            const float peak = peakLift(*w, c.start, end);
            // Sampling once a frame can step over the exact top of the arc, so the lower bound
            // gets 3 percent of slack.
            EXPECT_GE(std::fabs(peak), c.low * 0.97f);
            EXPECT_LE(std::fabs(peak), c.high + 0.01f);
            sides.insert(peak > 0);
            EXPECT_NE(w->getSpriteWeapon()->getRotation(), r0);  // it spun
        }
        EXPECT_EQ(sides.size(), 2u) << "arcs go both ways";
    }
}

// The curved flight drawn out by hand from the seed: the reference x in [307, 460] (0.4 and
// 0.6 of 768) on the start's line, the height in [50, 100], redrawn in [10, 20] when the
// reference lies within 200 points of the end, then one draw in [0, 1] where 1 flips it. A
// twin node runs the jump that those draws call for (one jump, ease-in 1.15, a turn of 360
// degrees a second) and the projectile must match it frame by frame.
TEST_F(WeaponTest, CurvedFlightFollowsItsDrawsInOrder) {
    // Type 7 flies 550 points at 300 points per second: from (0, 300) to (550, 300). The
    // reference is within 200 points of the end exactly when its x is above 350, so the seeds
    // below give both heights, and the sign draw gives both sides.
    const Vec2 start(0, 300), target(1000, 300), end(550, 300);
    std::set<std::pair<bool, bool>> kinds;  // (short arc, flipped)
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        bw::seedRandom(seed);
        // These calls must keep the order and bounds of the weapon's own draws, because both read
        // the same generator. One call added or moved changes every number after it.
        const int x = Common::getRandomNumber(307, 460);
        int height = Common::getRandomNumber(50, 100);
        // The limit is strict: x = 350 is exactly 200 from the end and keeps the high arc, x = 351
        // is 199 away and gets the low one.
        const bool shortArc = Vec2(static_cast<float>(x), start.y).distance(end) < 200;
        // The redraw comes on top of the first height, which is used up and dropped. A low arc
        // therefore takes four draws and a high one three.
        if (shortArc) height = Common::getRandomNumber(10, 20);
        const bool flipped = Common::getRandomNumber(0, 1) == 1;
        if (flipped) height = -height;
        kinds.insert({shortArc, flipped});

        bw::RefPtr<bw::Node> twin = bw::Node::create();
        twin->setPosition(start);
        twin->setRotation(90);  // flying right: 0 degrees of direction + 90
        // Spin and jump run as two separate actions, so the ease-in bends the path while the
        // turning stays even.
        twin->runAction(bw::RepeatForever::create(bw::RotateBy::create(1.0f, 360.0f)));
        twin->runAction(bw::EaseIn::create(
            bw::JumpTo::create(550.0f / 300.0f, end, static_cast<float>(height), 1), 1.15f));
        scene_->addChild(twin.get());

        // Rewinds the generator so the weapon meets the numbers just drawn by hand. No frame runs
        // between starting the twin and launching the weapon, which keeps both in step from the
        // first frame.
        bw::seedRandom(seed);
        auto w = make(7);
        bw::Sprite* sprite = w->getSpriteWeapon();
        sprite->setPosition(start);
        w->attackFly(target, 0.0f);
        EXPECT_NEAR(sprite->getRotation(), 90.0f, 1e-4f);
        int frame = 0;
        for (; frame < 200 && sprite->isVisible(); ++frame) {
            frames(1);
            ASSERT_NEAR(sprite->getPositionX(), twin->getPositionX(), 0.05f) << "frame " << frame;
            ASSERT_NEAR(sprite->getPositionY(), twin->getPositionY(), 0.05f) << "frame " << frame;
            ASSERT_NEAR(sprite->getRotation(), twin->getRotation(), 0.05f) << "frame " << frame;
        }
        // 550 points at 300 a second are 1.833 s, or 110 frames. One frame either way allows for
        // rounding and for the step that hides the sprite.
        EXPECT_NEAR(frame, 110, 1) << "1.833 s of flight, hidden as it lands";
        // The twin spins forever and stays in the scene, so it is removed with its actions before
        // the next seed.
        twin->removeFromParentAndCleanup(true);
    }
    // All four pairs of low or high arc and up or down must have occurred, or some branch of the
    // draws went untested.
    EXPECT_EQ(kinds.size(), 4u);
}

// The ease-in of 1.15 without a twin: half way through its time the projectile has covered
// 0.5^1.15 = 0.4506 of the way; 90 degrees of spin a quarter second in.
TEST_F(WeaponTest, CurvedFlightEasesInAndSpinsOnceASecond) {
    // The draws decide the arc's height and side, which affect y alone, so the rotation and x
    // checked below do not depend on this seed.
    bw::seedRandom(3);
    auto w = make(7);
    bw::Sprite* sprite = w->getSpriteWeapon();
    sprite->setPosition(0, 300);
    w->attackFly(Vec2(1000, 300), 0.0f);
    frames(15);
    EXPECT_NEAR(sprite->getRotation(), 90.0f + 90.0f, 0.01f);
    frames(40);  // 55 frames: half of 110/60 s
    // About 247.8 points. Without the ease-in it would be 275, well outside the tolerance.
    EXPECT_NEAR(sprite->getPositionX(), 550.0f * 0.4506f, 0.5f);
}

TEST_F(WeaponTest, ABounceFliesOnFromWhereItIs) {
    auto w = make(9);  // 2, 1, 7: curve and bounce
    bw::Sprite* sprite = w->getSpriteWeapon();
    sprite->setPosition(384, 0);
    w->attackFly(Vec2(384, 1000), 0.0f);
    frames(30);
    // The hit takes the bounce counter from 3 to 2 and leaves the attack available, so the weapon
    // can be launched again.
    ASSERT_TRUE(w->isTriggerAttack(5));
    const Vec2 here = sprite->getPosition();
    w->attackFly(Vec2(here.x + 100, here.y), 0.0f);
    frames(1);
    // The first flight went straight up at x = 384 and its arc adds to y alone, so a larger x can
    // come just from the second flight, starting where the first was cut off.
    EXPECT_GT(sprite->getPosition().x, here.x);
    // A new launch keeps the struck ids and the counter. Were they reset, element 5 could be hit
    // again and the bounces would not run out.
    EXPECT_TRUE(w->checkElementIDExist(5));
    EXPECT_EQ(w->getBounceTarget(), 2);
}

}  // namespace
