// Hits and skills, each in a small field: a weapon placed over an element and one sweep, with a
// fixed attack of 20 and the skill's chance forced where it has one. Expected damage follows
// the skill table (criticals 1.25 / 1.75 / 2.25 / 5, double 0.75, triple 0.7, instant death
// × 1000, life steal 0.1, poison 0.5 and 0.25 on bosses, bounce 0.1 less per strike from 0.8,
// laser 0.25, explosion 0.5 in a 200-point square, fork lightning 0.4 to five within 400).
#include <gtest/gtest.h>

#include "engine/FloatingTexts.h"
#include "fx/FXLightning.h"
#include "tests/integration/HeadlessGame.h"

namespace {

using bw::Vec2;
using S = GameWeapon::Skill;

// Measures hits by the life an element loses in one call of updateSwordAttack. A test gives the
// current weapon its skills and attack, forces the chances it needs, places elements and weapons,
// and then sweeps. Effects that need time are driven on: seconds and frames let delayed heals and
// bounces arrive, while the poison and attacker clocks are stepped by their own calls. The
// manager's element and weapon lists carry over within a test, so loops over several cases empty
// both between rounds.
class AttackTest : public headless::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        startManager(11);  // explosion only; each test sets its own skills
    }

    // The large default life lets an ordinary hit be read as a difference without killing the
    // element.
    GameElement* tough(Vec2 at, int life = 100000) {
        GameElement* e = placeElement(at);
        e->setElementLifeMax(static_cast<float>(life));
        e->setElementLife(life);
        return e;
    }

    // The life passed here must be the one given to tough, or the difference means nothing.
    static int lost(GameElement* e, int life = 100000) { return life - e->getElementLife(); }

    // The floating number of the last hit: its text and whether it is in the critical font.
    std::pair<std::string, bool> lastNumber() const {
        // With no number on the layer the result stays an empty text and false. If several nodes
        // hold numbers, the last child of the layer wins, since each find overwrites the one
        // before.
        std::pair<std::string, bool> found;
        for (bw::Node* child : layer->getChildren())
            if (auto* numbers = dynamic_cast<bw::FloatingTexts*>(child);
                numbers && numbers->size()) {
                const bw::FloatingTexts::Item last = numbers->item(numbers->size() - 1);
                found = {last.text, last.fontFile == "font_yellow.fnt"};
            }
        return found;
    }

    template <class T>
    int countOf() const {
        // Counts direct children of the layer only, not nodes deeper down.
        int n = 0;
        for (bw::Node* child : layer->getChildren()) n += dynamic_cast<T*>(child) != nullptr;
        return n;
    }
};

// With an attack of 20 the single skills give 20 × 1.25 = 25, 20 × 1.75 = 35, 20 × 2.25 = 45 and
// 20 × 5 = 100. Two successes multiply each other: 20 × 1.25 × 5 = 125.
TEST_F(AttackTest, CriticalsMultiplyWhenTheirRollSucceeds) {
    struct Case {
        std::vector<std::int32_t> skills;
        int percent;  // every critical chance
        int damage;
        bool critical;
    } cases[] = {
        {{S::kSkillLowCritical}, 100, 25, true},
        {{S::kSkillMediumCritical}, 100, 35, true},
        {{S::kSkillHighCritical}, 100, 45, true},
        {{S::kSkillSuperCritical}, 100, 100, true},
        {{S::kSkillLowCritical}, 0, 20, false},
        {{S::kSkillLowCritical, S::kSkillSuperCritical}, 100, 125, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        configure(c.skills, 20);
        GameWeapon& w = *manager->curWeapon;
        // All four chances are set in every case, but only those of configured skills count: the
        // first case has each at 100 and still deals 25.
        w.setSkillConfigLowCriticalPercent(c.percent);
        w.setSkillConfigMediumCriticalPercent(c.percent);
        w.setSkillConfigHighCriticalPercent(c.percent);
        w.setSkillConfigSuperCriticalPercent(c.percent);
        GameElement* e = tough(Vec2(300, 500));
        placeWeapon(e);
        manager->updateSwordAttack(0.016f);
        EXPECT_EQ(lost(e), c.damage);
        EXPECT_EQ(lastNumber(), std::make_pair(std::to_string(c.damage), c.critical));
        // The next case uses the same spot, so an element or weapon left here would join its
        // sweep.
        manager->arrElements.clear();
        manager->arrWeapons.clear();
    }
    // A later failed roll takes the flag back.
    configure({S::kSkillLowCritical, S::kSkillSuperCritical}, 20);
    manager->curWeapon->setSkillConfigLowCriticalPercent(100);
    manager->curWeapon->setSkillConfigSuperCriticalPercent(0);
    GameElement* e = tough(Vec2(300, 500));
    placeWeapon(e);
    manager->updateSwordAttack(0.016f);
    // The low critical's gain stays in the damage, 20 × 1.25 = 25, but the failed super roll after
    // it leaves the number in the ordinary font.
    EXPECT_EQ(lastNumber(), std::make_pair(std::string("25"), false));
}

TEST_F(AttackTest, DoubleAndTripleShotsCostEachShotItsShare) {
    struct Case {
        std::int32_t skill;
        // One weapon stands for one shot of the volley: 20 × 0.75 = 15 and 20 × 0.7 = 14.
        int damage;
    } cases[] = {{S::kSkillDoubleShot, 15}, {S::kSkillTripleShot, 14}};
    for (const Case& c : cases) {
        configure({c.skill}, 20);
        GameElement* e = tough(Vec2(300, 500));
        placeWeapon(e);
        manager->updateSwordAttack(0.016f);
        EXPECT_EQ(lost(e), c.damage);
        manager->arrElements.clear();
        manager->arrWeapons.clear();
    }
}

TEST_F(AttackTest, InstantDeathKillsAnythingButABossAndLifeStealFeedsOnIt) {
    configure({S::kSkillInstantDeath, S::kSkillLifeSteal}, 20);
    manager->curWeapon->setSkillConfigInstantDeadPercent(100);
    manager->curWeapon->setSkillConfigVampireAttackPercent(100);
    // One point less than the hit of 20 × 1000 = 20000, so the multiplied hit is just enough. The
    // boss has the same life, which shows that it takes the plain 20.
    GameElement* e = tough(Vec2(300, 500), 19999);
    GameElement* boss = tough(Vec2(600, 500), 19999);
    boss->setIsBoss(true);
    placeWeapon(e);
    placeWeapon(boss);
    // Starting almost empty makes the heal visible, and a result equal to the maximum shows that
    // it was capped.
    CommonGame::mLifePoint = 1;
    manager->updateSwordAttack(0.016f);
    // Life stops at 0 rather than going to 19999 − 20000 = −1.
    EXPECT_EQ(e->getElementLife(), 0);
    EXPECT_TRUE(e->getIsOnRemove());
    EXPECT_EQ(lost(boss, 19999), 20);
    // Heals of 20000 × 0.1 and 20 × 0.1 arrive a second later, held at the maximum life.
    seconds(1.1f);
    EXPECT_EQ(CommonGame::mLifePoint, manager->getMaxLife());
}

TEST_F(AttackTest, AnInstantDeathOfAHugeHitStaysAKill) {
    // 3,000,000 × 1000 does not fit an int: it is held at the largest one, not wrapped.
    configure({S::kSkillInstantDeath}, 3000000);
    manager->curWeapon->setSkillConfigInstantDeadPercent(100);
    GameElement* e = tough(Vec2(300, 500));
    placeWeapon(e);
    manager->updateSwordAttack(0.016f);
    // A wrapped product would be 3,000,000,000 − 4,294,967,296 = −1,294,967,296, a negative hit
    // that could not bring the life down to 0.
    EXPECT_EQ(e->getElementLife(), 0);
    EXPECT_TRUE(e->getIsOnRemove());
}

TEST_F(AttackTest, LifeStealHealsASecondAfterTheHit) {
    struct Case {
        int attack, heal;
    } cases[] = {{20, 2}, {5, 1}, {10, 1}};  // 0.5 and 1.0 are not above 1: one point
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attack);
        configure({S::kSkillLifeSteal}, c.attack);
        manager->curWeapon->setSkillConfigVampireAttackPercent(100);
        GameElement* e = tough(Vec2(300, 500));
        placeWeapon(e);
        // Far enough below the maximum that the small heal is not cut off by it.
        CommonGame::mLifePoint = 50;
        manager->updateSwordAttack(0.016f);
        EXPECT_EQ(lost(e), c.attack);
        // 0.9 and then 0.2 seconds bracket the one-second delay: nothing has come at 0.9, and all
        // of it has by 1.1.
        seconds(0.9f);
        EXPECT_EQ(CommonGame::mLifePoint, 50);
        seconds(0.2f);
        EXPECT_EQ(CommonGame::mLifePoint, 50 + c.heal);
        manager->arrElements.clear();
        manager->arrWeapons.clear();
    }
    // This shows that the sound's name entered the pool, not how many times it was played.
    const auto& pool = CommonSound::_arrSoundPool;
    EXPECT_NE(std::find(pool.begin(), pool.end(), "skill_life_steal.mp3"), pool.end());
}

TEST_F(AttackTest, PoisonStopsTheElementAndTicksEveryOneAndAHalfSeconds) {
    configure({S::kSkillPoison}, 20);
    GameElement* e = tough(Vec2(300, 500));
    GameElement* boss = tough(Vec2(600, 500));
    boss->setIsBoss(true);
    // Set moving first, so that the stop checked below can be put down to the poison.
    e->startMoving();
    placeWeapon(e);
    placeWeapon(boss);
    manager->updateSwordAttack(0.016f);
    EXPECT_TRUE(e->getOnBadStatusPoison());
    EXPECT_TRUE(e->isOnStopping()) << "stopped until the next housekeeping";
    EXPECT_EQ(lost(e), 20);
    EXPECT_EQ(lost(boss), 20);

    // Three steps of 500 ms use up the 1500 ms exactly, and a tick needs the clock below 0. The
    // extra millisecond afterwards brings it.
    for (int i = 0; i < 3; ++i) manager->_checkPoisonAttackReady(0.5f);  // at 0: no tick yet
    EXPECT_EQ(lost(e), 20);
    manager->_checkPoisonAttackReady(0.001f);
    // The tick adds 20 × 0.5 = 10 to the first hit of 20; the boss gets 20 × 0.25 = 5 and ends at
    // 25.
    EXPECT_EQ(lost(e), 30);
    EXPECT_EQ(lost(boss), 25);
}

TEST_F(AttackTest, BounceFliesOnToANeighbourWithLessEachTime) {
    configure({S::kSkillBounce}, 20);
    GameElement* first = tough(Vec2(300, 500));
    GameElement* second = tough(Vec2(300, 700));  // 220 from the weapon: within 300
    placeWeapon(first);
    manager->updateSwordAttack(0.016f);
    // The first strike already pays the bounce's price, 20 × 0.8 = 16, and the second is 20 × 0.7
    // = 14.
    EXPECT_EQ(lost(first), 16);
    // frames moves the weapon along its flight and the sweep lets it strike, so both are needed on
    // each turn. The limit of 240 makes a bounce that never arrives fail instead of looping for
    // ever.
    for (int f = 0; f < 240 && lost(second) == 0; ++f) {
        frames(1);
        manager->updateSwordAttack(bw::test::kFrame);
    }
    EXPECT_EQ(lost(second), 14);

    // Nothing else in reach (the first was struck already): hidden at once.
    GameElement* lone = tough(Vec2(600, 300));
    GameWeapon* w = placeWeapon(lone);
    manager->updateSwordAttack(0.016f);
    EXPECT_FALSE(w->getSpriteWeapon()->isVisible());
    manager->updateSwordAttack(0.016f);
    // Only the address is compared, because the weapon may already be destroyed once the list lets
    // it go. It must not be dereferenced from here on.
    EXPECT_EQ(std::count_if(manager->arrWeapons.begin(), manager->arrWeapons.end(),
                            [&](const auto& p) { return p.get() == w; }),
              0)
        << "the next sweep takes it away";
}

TEST_F(AttackTest, ABounceGoesOnToTheLastNeighbourInReachInListOrder) {
    configure({S::kSkillBounce}, 20);
    GameElement* struck = tough(Vec2(300, 500));  // weapon sprite at (300, 480)
    // Left and right are each about 197 from the weapon and above is 220. The one chosen is
    // therefore neither the first nor the nearest, only the last in the list that is in reach.
    GameElement* left = tough(Vec2(120, 560));     // all three within 300 of it
    GameElement* right = tough(Vec2(480, 560));
    GameElement* above = tough(Vec2(300, 700));
    GameElement* beyond = tough(Vec2(700, 480));   // 400 away: out of reach, last in the list
    placeWeapon(struck);
    manager->updateSwordAttack(0.016f);
    ASSERT_EQ(lost(struck), 16);
    for (int f = 0; f < 240 && lost(above) == 0; ++f) {
        frames(1);
        manager->updateSwordAttack(bw::test::kFrame);
    }
    EXPECT_EQ(lost(above), 14) << "the last in reach, not the first";
    EXPECT_EQ(lost(left), 0);
    EXPECT_EQ(lost(right), 0);
    EXPECT_EQ(lost(beyond), 0);
}

TEST_F(AttackTest, OnlyAPenetratingWeaponStrikesEveryElementItOverlaps) {
    for (bool pierce : {false, true}) {
        SCOPED_TRACE(pierce);
        configure(
            pierce ? std::vector<std::int32_t>{S::kSkillPenetrate} : std::vector<std::int32_t>{},
            20);
        // The two stand 20 and 10 points apart, so the weapon placed on the first overlaps the
        // second too. Without piercing, the first in the list uses up the strike.
        GameElement* a = tough(Vec2(300, 500));
        GameElement* b = tough(Vec2(320, 510));
        placeWeapon(a);
        manager->updateSwordAttack(0.016f);
        EXPECT_EQ(lost(a), 20);
        EXPECT_EQ(lost(b), pierce ? 20 : 0);
        manager->arrElements.clear();
        manager->arrWeapons.clear();
    }
}

// A crowded field: a piercing weapon strikes every element whose box meets its own, wherever
// it stands in the list, and no other.
TEST_F(AttackTest, APiercingWeaponStrikesExactlyTheBoxesItMeetsInACrowd) {
    configure({S::kSkillSuperPenetrate}, 20);
    std::vector<GameElement*> field;
    // The near ones stand at x 304, 324, 328, 344 and 364, and the weapon goes on the second of
    // them. The others are in a row at y 950, out of its way.
    for (int i = 0; i < 23; ++i) {
        // Far from the weapon, but for a few scattered through the list.
        const bool near = i == 1 || i == 6 || i == 7 || i == 11 || i == 16;
        field.push_back(tough(near ? Vec2(300.0f + 4 * i, 500) : Vec2(40.0f + 30 * i, 950)));
    }
    GameWeapon* weapon = placeWeapon(field[6]);
    // The box is taken before the sweep, while the weapon is where it will strike. The expected
    // hits come from the same boxes, and the count of five guards against a field where nothing,
    // or everything, meets.
    const bw::Rect reach = weapon->getSpriteWeapon()->getBoundingBox();
    std::vector<bool> meets;
    for (GameElement* e : field)
        meets.push_back(e->getSpriteElement()->getBoundingBox().intersectsRect(reach));
    ASSERT_EQ(std::count(meets.begin(), meets.end(), true), 5);
    manager->updateSwordAttack(0.016f);
    for (std::size_t i = 0; i < field.size(); ++i)
        EXPECT_EQ(lost(field[i]), meets[i] ? 20 : 0) << "element " << i;
}

TEST_F(AttackTest, TheLaserPiercesTheColumnFromTheHitUpward) {
    configure({S::kSkillLaserBeam}, 20);
    GameElement* struck = tough(Vec2(300, 300));
    // The hit centre: x 300, y halfway between 252 (element bottom) and 352 (weapon top).
    GameElement* above = tough(Vec2(340, 900));
    // The left pair fixes the column's left edge at the hit centre: a box ending at 299 is missed
    // and one ending at 301 is struck. On the other side a box starting at 351 is already clear.
    GameElement* justLeft = tough(Vec2(300 - 49, 600));  // box ends at 299
    GameElement* touchingLeft = tough(Vec2(300 - 47, 600));
    GameElement* right = tough(Vec2(300 + 50 + 49, 600));  // box starts at 351
    // Its centre is at y 153 and its top near 201, well under the hit centre at 302, so a beam
    // that also went down would strike it.
    GameElement* below = tough(Vec2(300, 302 - 49 - 100));
    placeWeapon(struck);
    manager->updateSwordAttack(0.016f);
    // The struck element takes the hit alone; the beam's 20 × 0.25 = 5 is for the others in the
    // column.
    EXPECT_EQ(lost(struck), 20);
    EXPECT_EQ(lost(above), 5);
    EXPECT_EQ(lost(touchingLeft), 5);
    EXPECT_EQ(lost(justLeft), 0);
    EXPECT_EQ(lost(right), 0);
    EXPECT_EQ(lost(below), 0);
}

TEST_F(AttackTest, TheExplosionReachesNeighboursInsideItsSquareOnly) {
    configure({S::kSkillExplosion}, 20);
    // The square runs from 200 to 400 in x and from 402 to 602 in y. Each neighbour's box ends one
    // point inside or outside an edge, so a small change of the square's size or centre shows up
    // here.
    GameElement* struck = tough(Vec2(300, 500));         // hit centre (300, 502)
    GameElement* inside = tough(Vec2(300 + 147, 502));   // box from 399: inside 400
    GameElement* outside = tough(Vec2(300 - 149, 502));  // box to 199: outside 200
    GameElement* aboveIn = tough(Vec2(300, 502 + 147));
    placeWeapon(struck);
    manager->updateSwordAttack(0.016f);
    // The blast, 20 × 0.5 = 10, does not come on top of the direct hit.
    EXPECT_EQ(lost(struck), 20);
    EXPECT_EQ(lost(inside), 10);
    EXPECT_EQ(lost(aboveIn), 10);
    EXPECT_EQ(lost(outside), 0);
}

TEST_F(AttackTest, ForkLightningChainsToTheFirstFiveWithinReach) {
    configure({S::kSkillForkLightning}, 20);
    GameElement* struck = tough(Vec2(384, 400));  // weapon sprite at (384, 380)
    std::vector<GameElement*> near;
    // The six stand at x 150 to 600, all within 400. The sixth is 308 from the weapon and the
    // first 321, so leaving out the sixth shows that list order decides, not distance.
    for (int i = 0; i < 6; ++i) near.push_back(tough(Vec2(150.0f + 90 * i, 600)));
    // One point beyond the reach of 400, straight above the weapon.
    GameElement* far = tough(Vec2(384, 380 + 401));
    placeWeapon(struck);
    manager->updateSwordAttack(0.016f);
    EXPECT_EQ(lost(struck), 20);
    // Each chained element takes 20 × 0.4 = 8, and one lightning effect is drawn for each of the
    // five.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lost(near[i]), i < 5 ? 8 : 0) << i;
    EXPECT_EQ(lost(far), 0);
    EXPECT_EQ(countOf<FXLightning>(), 5);
}

TEST_F(AttackTest, BossesAndVeteransSpawnAttackersWhenTheirClockRunsOut) {
    startManager(11, 10);
    GameElement* boss = tough(Vec2(300, 700));
    boss->transformToBoss();
    GameElement* veteran = tough(Vec2(500, 700));
    veteran->transformToElementVeteran();
    const int toSpawn = CommonGame::mCurDestroyLevel;
    EXPECT_EQ(boss->getAttackTotal(), 4);

    manager->_checkBossAttackReady(5.0f);  // 5000 ms: at 0, not below
    EXPECT_EQ(manager->arrElements.size(), 2u);
    manager->_checkBossAttackReady(0.001f);
    ASSERT_EQ(manager->arrElements.size(), 6u);
    // Spawned attackers are appended, so the boss and the veteran keep places 0 and 1 and the four
    // new ones follow.
    for (std::size_t i = 2; i < 6; ++i) {
        GameElement* child = manager->arrElements[i].get();
        EXPECT_TRUE(child->getIsElementAttack() || child->getIsElementVeteran());
        EXPECT_EQ(child->getElementColorType(), boss->getElementColorType());
    }
    EXPECT_EQ(CommonGame::mCurDestroyLevel, toSpawn) << "attackers are not part of the quota";
    // The veteran was not asked in that frame: its clock is where it was.
    EXPECT_EQ(veteran->getAttackTime(), veteran->getAttackTimeDefault() - 5000);
    // The veteran's clock has lost 5000 ms, missed the 1 ms step in which the boss fired, and now
    // loses 2501 more, which takes it below 0.
    manager->_checkBossAttackReady(2.501f);
    EXPECT_EQ(manager->arrElements.size(), 8u) << "a veteran of level 10 sends two";
}

TEST_F(AttackTest, TheFirstLiveAttackerWhoseClockRunsOutSpawnsAndTheOnesAfterItWait) {
    startManager(11, 10);
    GameElement* leaving = tough(Vec2(100, 700));  // ready, but on its way out
    leaving->transformToBoss();
    // Its clock is already below 0, so the removal mark alone keeps it from firing and ending the
    // search.
    leaving->setAttackTime(-1);
    leaving->setIsOnRemove(true);
    GameElement* waiting = tough(Vec2(300, 700));  // asked first, not ready yet
    waiting->transformToElementVeteran();
    GameElement* boss = tough(Vec2(500, 600));
    boss->transformToBoss();
    boss->setAttackTime(1);
    GameElement* after = tough(Vec2(650, 700));  // ready too, but after the one that fires
    after->transformToElementVeteran();
    after->setAttackTime(1);
    const int waitingClock = waiting->getAttackTime();

    // Two milliseconds take the boss from 1 to −1, so it fires. The waiting veteran, asked before
    // it, has lost its 2 ms by then.
    manager->_checkBossAttackReady(0.002f);
    ASSERT_EQ(manager->arrElements.size(), 4u + 4u) << "the boss of level 10 sends four";
    for (std::size_t i = 4; i < 8; ++i) {
        GameElement* child = manager->arrElements[i].get();
        EXPECT_EQ(child->getElementColorType(), boss->getElementColorType());
    }
    EXPECT_EQ(waiting->getAttackTime(), waitingClock - 2);
    EXPECT_EQ(after->getAttackTime(), 1) << "not asked in this frame";
}

TEST_F(AttackTest, HiddenOrLifelessElementsAreNotStruck) {
    configure({}, 20);
    GameElement* hidden = tough(Vec2(300, 500));
    hidden->getSpriteElement()->setVisible(false);
    GameElement* dead = tough(Vec2(600, 500));
    dead->setElementLife(0);
    GameWeapon* a = placeWeapon(hidden);
    GameWeapon* b = placeWeapon(dead);
    manager->updateSwordAttack(0.016f);
    // A weapon that met nothing it may strike is not used up and can still hit later.
    EXPECT_TRUE(a->getIsAttackAvailable());
    EXPECT_TRUE(b->getIsAttackAvailable());
    EXPECT_EQ(lost(hidden), 0);
}

}  // namespace
