/*
 * Turns a type id into a weapon's stats, skills and flying sprite, then follows that one
 * projectile through its flight and hits. Construction copies a row of the weapon table and the
 * shared skill numbers into the object, and later calls work on those copies, so a setter changes
 * this weapon alone. A caller places the sprite, starts it with attackFly and reports touched
 * elements to isTriggerAttack, which ends the attack through _attackDone when a counter runs out.
 * The launch effect is the one piece of state all weapons share.
 */
#include "game/GameWeapon.h"

#include <algorithm>

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "game/Common.h"
#include "game/CommonGame.h"

namespace {

// One type's catalogue data. saveName is the stem of both picture paths, and the order of skills
// is the order in which icons and descriptions are listed.
struct WeaponRow {
    const char* saveName;
    std::int32_t attackFrom, attackTo, range, speed, maxLife, totalTarget;
    std::vector<std::int32_t> skills;
    std::int32_t price;  // 0: not sold
    std::int32_t level;  // 0: not opened by level
};

// Index 0 is type 1; every id outside 1-18 uses it.
const std::vector<WeaponRow>& weaponRows() {
    // Built on the first call and kept. Position is the type id minus one, so a row inserted in
    // the middle renumbers the types after it, and the row count must match kTypeCount.
    static const std::vector<WeaponRow> rows = {
        {"weapon_l1_sword", 10, 20, 475, 150, 130, 3, {13, 2}, 0, 0},
        {"weapon_l1_sword_black", 20, 20, 550, 150, 140, 2, {9}, 0, 0},
        {"weapon_l1_dagger", 10, 10, 475, 300, 110, 2, {2, 8}, 0, 0},
        {"weapon_l1_darkness_sword", 20, 20, 550, 150, 160, 3, {9, 1}, 3000, 0},
        {"weapon_l2_bastard_sword", 10, 60, 475, 250, 190, 3, {14, 7}, 0, 6},
        {"weapon_l2_normal_sabre", 20, 50, 550, 250, 170, 3, {11, 8, 13}, 7000, 0},
        {"weapon_l2_emerald_dagger", 10, 40, 550, 300, 180, 3, {2, 13, 1}, 7000, 0},
        {"weapon_l2_katana", 20, 40, 625, 150, 180, 2, {15, 9}, 10000, 0},
        {"weapon_l2_kukri", 10, 30, 625, 150, 180, 3, {2, 1, 7}, 15000, 0},
        {"weapon_l3_blade", 30, 50, 625, 250, 260, 3, {17, 9}, 0, 16},
        {"weapon_l3_great_falchion", 50, 60, 475, 250, 285, 3, {6}, 20000, 0},
        {"weapon_l3_rapier", 10, 70, 550, 300, 260, 4, {2, 16, 8}, 20000, 0},
        {"weapon_l3_special_sabre", 30, 60, 550, 250, 260, 3, {2, 1, 5}, 25000, 0},
        {"weapon_l3_claw", 30, 60, 550, 150, 240, 4, {2, 11, 7}, 25000, 0},
        {"weapon_l4_strange_sword", 30, 90, 625, 250, 360, 2, {2, 4, 15}, 0, 26},
        {"weapon_l4_sun_sword", 30, 80, 550, 300, 340, 3, {2, 14, 12, 8}, 50000, 0},
        {"weapon_l4_super_chakram", 50, 90, 700, 250, 380, 4, {3, 1, 8}, 80000, 0},
        {"weapon_l4_great_sword_green", 80, 100, 550, 150, 400, 3, {10, 14}, 80000, 0},
    };
    return rows;
}

// The percentages in the descriptions are plain text. The values that take effect are set in
// _initData, so a change to one has to be made in the other too.
struct SkillRow {
    const char* icon;
    const char* description;
};

// Index 0 is skill 1; every id outside 2-17 uses it.
constexpr SkillRow kSkillRows[] = {
    {"rotate", "Curve & Rotate attack"},
    {"double_shot", "Double Shot attack with 75% per attack"},
    {"triple_shot", "Triple Shot attack with 70% per attack"},
    {"laser_beam", "Laser Beam attack all target in area\n with 25% damage"},
    {"fork_lightning", "Fork Lightning attack 5 targets with\n 40% damage"},
    {"explosion", "Explosion attack all nearby target\n with 50% damage"},
    {"bounce_attack", "Bouncing attack to 3 nearby target"},
    {"penetrate", "Penetrate 2 targets"},
    {"medium_penetrate", "Penetrate 5 targets"},
    {"super_penetrate", "Penetrate 10 targets"},
    {"poison", "Poison attack with 50% damage per\n seconds"},
    {"life_steal", "15% change to restore 10% life point\n per attack"},
    {"low_critical", "40% chance to deal 1.25x damage"},
    {"medium_critical", "30% chance to deal 1.75x damage"},
    {"high_critical", "25% chance to deal 2.25x damage"},
    {"super_critical", "20% chance to deal 5x damage"},
    {"instant_death", "5% chance to destroy target"},
};

// Id 1 takes the fallback branch as well, which gives the same first row it would get by index.
// kSkillCount must match the table's length, since it is the only upper bound checked.
const SkillRow& skillRow(std::int32_t skillID) {
    if (skillID < 2 || skillID > GameWeapon::kSkillCount) return kSkillRows[0];
    return kSkillRows[skillID - 1];
}

// With 40 percent the draws 1 to 40 succeed and 41 to 100 fail; 0 never succeeds and 100 always
// does.
bool roll(std::int32_t percent) {
    return Common::getRandomNumber(1, 100) <= percent;
}

// A function-local static is created on first use, so an effect can be installed at any point of
// start-up, before any weapon exists.
GameWeapon::LaunchEffect& launchEffect() {
    static GameWeapon::LaunchEffect effect;
    return effect;
}

}  // namespace

// The caller must retain the result to keep it: when the last reference goes, the destructor takes
// the sprite out of the scene, even in mid-flight.
GameWeapon* GameWeapon::create(bw::Node* parent, std::int32_t typeID) {
    auto* weapon = new GameWeapon(parent, typeID);
    weapon->autorelease();
    return weapon;
}

// The parent and the type must be stored before _initData, which adds nodes to the one and looks
// up the row by the other.
GameWeapon::GameWeapon(bw::Node* parent, std::int32_t type) : parentNode(parent) {
    typeID = type;
    _initData();
}

GameWeapon::~GameWeapon() {
    if (spriteWeapon) spriteWeapon->removeFromParentAndCleanup(true);
    if (drawNodeTest) drawNodeTest->removeFromParentAndCleanup(true);
}

void GameWeapon::setLaunchEffect(LaunchEffect effect) {
    launchEffect() = std::move(effect);
}

// Meant to run once per object: the skills are appended to statSpecials, so a second run would
// list them twice and leave the first sprite behind in the parent.
void GameWeapon::_initData() {
    const auto& rows = weaponRows();
    // An unknown id such as 19 reads row 0, but typeID itself keeps the 19.
    const bool known = typeID >= 1 && typeID <= kTypeCount;
    const WeaponRow& row = rows[known ? typeID - 1 : 0];
    strNameSave = row.saveName;
    strName = "playing/weapons/" + strNameSave + ".png";
    strNameSmall = "playing/weapons_small/" + strNameSave + ".png";
    statAttackFrom = row.attackFrom;
    statAttackTo = row.attackTo;
    statRange = row.range;
    statSpeed = row.speed;
    statMaxLife = row.maxLife;
    statTotalTarget = row.totalTarget;
    weaponLockInfoPrice = row.price;
    weaponLockInfoLevel = row.level;
    statSpecials.insert(statSpecials.end(), row.skills.begin(), row.skills.end());

    // Without its frame (art not loaded) the projectile is still a real, hittable node.
    bw::Sprite* sprite = bw::Sprite::createWithSpriteFrameName(strNameSmall);
    if (!sprite) sprite = bw::Sprite::create();
    const bw::Size screen = Common::getScreenSize();
    // The screen centre is only a starting value. attackFly launches from the sprite's current
    // position, so the launch point has to be set before that call.
    sprite->setPosition(screen.width / 2, screen.height / 2);
    sprite->setAnchorPoint(bw::Vec2(0.5f, 0.0f));
    if (parentNode) parentNode->addChild(sprite, 18);
    spriteWeapon = sprite;

    // Every projectile starts with full counters whether or not it has the matching skill; the
    // skill list decides which of them isTriggerAttack lowers.
    isAttackAvailable = true;
    bounceTarget = 3;
    fLightningTarget = 5;
    penetrateTarget = 2;
    mediumPenetrateTarget = 5;
    superPenetrateTarget = 10;
    skillConfigExplosionWidth = 200;
    skillConfigExplosionRateDamage = 0.5f;
    skillConfigBouncingWidth = 300;
    skillConfigBouncingRateDamage = 0.1f;
    skillConfigThunderVRateDamage = 0.25f;
    skillConfigFLightningWidth = 400;
    skillConfigFLightningRateDamage = 0.4f;
    skillConfigPoisonRateDamage = 0.5f;
    skillConfigPoisonOnBossRateDamage = 0.25f;
    skillConfigDoubleShotRateDamage = 0.75f;
    skillConfigTripleShotRateDamage = 0.7f;
    skillConfigInstantDeadPercent = 5;
    skillConfigVampireAttackPercent = 15;
    skillConfigVampireAttackRateDamage = 0.1f;
    skillConfigLowCriticalPercent = 40;
    skillConfigMediumCriticalPercent = 30;
    skillConfigHighCriticalPercent = 25;
    skillConfigSuperCriticalPercent = 20;
    skillConfigLowCriticalRateDamage = 1.25f;
    skillConfigMediumCriticalRateDamage = 1.75f;
    skillConfigHighCriticalRateDamage = 2.25f;
    skillConfigSuperCriticalRateDamage = 5.0f;

    drawNodeTest = bw::DrawNode::create();
    if (parentNode) parentNode->addChild(drawNodeTest.get(), 1);
}

// --- skills ---

bool GameWeapon::hasSpecialSkill(std::int32_t skillID) const {
    return std::find(statSpecials.begin(), statSpecials.end(), skillID) != statSpecials.end();
}

std::string GameWeapon::_getSkillName(std::int32_t skillID) {
    return std::string("playing/weapon_skills/") + skillRow(skillID).icon + ".png";
}

std::string GameWeapon::_getSkillDesc(std::int32_t skillID) {
    return skillRow(skillID).description;
}

std::vector<std::string> GameWeapon::getAllWeaponSkill() const {
    std::vector<std::string> names;
    for (std::int32_t id : statSpecials) names.push_back(_getSkillName(id));
    return names;
}

std::vector<std::string> GameWeapon::getAllWeaponSkillDesc() const {
    std::vector<std::string> descriptions;
    for (std::int32_t id : statSpecials) descriptions.push_back(_getSkillDesc(id));
    return descriptions;
}

std::string GameWeapon::getWeaponNameForSave() const {
    // The two forms differ, for example "weapon_l1_sword" against
    // "playing/weapons/weapon_l1_sword.png". Changing either one loses touch with flags already
    // stored under it.
    return Common::isWp8() ? strNameSave : strName;
}

// --- damage and chances ---

std::int32_t GameWeapon::getAttackDamage() const {
    // When the bounds differ each call draws afresh, so a caller that needs one hit's damage twice
    // must keep the first result.
    if (statAttackFrom == statAttackTo) return statAttackTo;
    return Common::getRandomNumber(statAttackFrom, statAttackTo);
}

// These checks roll anew on every call and do not look at the skill list; whether the weapon has
// the skill is for the caller to ask through hasSpecialSkill.
bool GameWeapon::isApplyInstantDead() const {
    return roll(skillConfigInstantDeadPercent);
}
bool GameWeapon::isApplyVampireAttack() const {
    return roll(skillConfigVampireAttackPercent);
}
bool GameWeapon::isApplyLowCritical() const {
    return roll(skillConfigLowCriticalPercent);
}
bool GameWeapon::isApplyMediumCritical() const {
    return roll(skillConfigMediumCriticalPercent);
}
bool GameWeapon::isApplyHighCritical() const {
    return roll(skillConfigHighCriticalPercent);
}
bool GameWeapon::isApplySuperCritical() const {
    return roll(skillConfigSuperCriticalPercent);
}

// The loss is linear, not compounded, and has no floor: at a rate of 0.1 the factor reaches zero
// once remaining is nine below total.
float GameWeapon::getBounceRateDamage(std::int32_t totalBounce,
                                      std::int32_t remainingBounce) const {
    return 1.0f -
           static_cast<float>(totalBounce - remainingBounce + 1) * skillConfigBouncingRateDamage;
}

// Returns the live counter, not the starting allowance: a weapon with skill 8 gives 2 when new and
// 1 after its first hit.
std::int32_t GameWeapon::getTotalPenetrateTarget() const {
    if (hasSpecialSkill(kSkillPenetrate)) return penetrateTarget;
    if (hasSpecialSkill(kSkillMediumPenetrate)) return mediumPenetrateTarget;
    if (hasSpecialSkill(kSkillSuperPenetrate)) return superPenetrateTarget;
    return 1;
}

// --- hit bookkeeping ---

bool GameWeapon::isValidForBouncing() const {
    return bounceTarget > 0;
}

bool GameWeapon::checkElementIDExist(std::int64_t elementID) const {
    return std::find(arrAttackedElementID.begin(), arrAttackedElementID.end(), elementID) !=
           arrAttackedElementID.end();
}

// Measured from where the sprite is at the moment of the call, so position must be in the same
// coordinates as the sprite's. At a reach of 300, a distance of exactly 300 is refused.
bool GameWeapon::isValidForBouncing(std::int64_t elementID, bw::Vec2 position) const {
    const float distance = spriteWeapon->getPosition().distance(position);
    return distance < static_cast<float>(skillConfigBouncingWidth) &&
           !checkElementIDExist(elementID);
}

bool GameWeapon::isValidForFLightning(std::int64_t elementID, bw::Vec2 position) const {
    const float distance = spriteWeapon->getPosition().distance(position);
    return distance < static_cast<float>(skillConfigFLightningWidth) &&
           !checkElementIDExist(elementID);
}

// A plain projectile is governed by isAttackAvailable, a bouncing or piercing one by the list of
// struck ids and its counters. With skill 8 the first element takes the counter from 2 to 1, and
// the second takes it to 0 and ends the attack.
bool GameWeapon::isTriggerAttack(std::int64_t elementID) {
    const bool bounces = hasSpecialSkill(kSkillBounce);
    const bool pierces = hasSpecialSkill(kSkillPenetrate) ||
                         hasSpecialSkill(kSkillMediumPenetrate) ||
                         hasSpecialSkill(kSkillSuperPenetrate);
    if (!bounces && !pierces) {
        if (!isAttackAvailable) return false;
        _attackDone();
        return true;
    }

    // Comes before the counters are touched, so an element that stays under the sprite for several
    // frames uses up only one bounce or pierce.
    if (checkElementIDExist(elementID)) return false;
    arrAttackedElementID.push_back(elementID);

    // Takes the member by reference so the lowered value lasts between calls. With several such
    // skills, the first counter to reach zero ends the attack.
    const auto countDown = [this](std::int32_t& counter) {
        --counter;
        if (counter <= 0) _attackDone();
    };
    if (bounces) countDown(bounceTarget);
    if (hasSpecialSkill(kSkillPenetrate)) countDown(penetrateTarget);
    if (hasSpecialSkill(kSkillMediumPenetrate)) countDown(mediumPenetrateTarget);
    if (hasSpecialSkill(kSkillSuperPenetrate)) countDown(superPenetrateTarget);
    // The hit that used up the last count is still a hit, even though the attack has just ended.
    return true;
}

// --- flight ---

float GameWeapon::_getMoveDuration(bw::Vec2 from, bw::Vec2 to) const {
    // The speed must come out above zero, as it is the divisor. At 150 points per second, 475
    // points take about 3.2 seconds.
    const float speed = static_cast<float>(CommonGame::getWeaponStat(statSpeed, "speed"));
    return from.distance(to) / speed;
}

void GameWeapon::attackFly(bw::Vec2 target, float delay) {
    bw::Sprite* sprite = spriteWeapon.get();
    // Clears what an earlier flight or fade left running, which would otherwise compete with the
    // new move.
    sprite->stopAllActions();

    const float range = static_cast<float>(CommonGame::getWeaponStat(statRange, "range"));
    const bw::Vec2 start = sprite->getPosition();
    const bw::Vec2 end = Common::getNextPointFromLineSegment(start, target, range);
    // The picture points up; 0 degrees is straight up.
    sprite->setRotation(Common::getRotateAngle(start, target) + 90.0f);

    // The callback captures the parent and the start point instead of this, so it does not depend
    // on the weapon object; the parent must still be alive when the delay ends.
    bw::Node* parent = parentNode;
    bw::FiniteTimeAction* launch = bw::CallFunc::create([parent, start] {
        if (launchEffect()) launchEffect()(parent, start);
    });

    // Based on the straight distance. The arc below uses the same duration, so a curved flight
    // takes as long as a straight one.
    const float duration = _getMoveDuration(start, end);
    bw::FiniteTimeAction* move = bw::MoveTo::create(duration, end);
    if (hasSpecialSkill(kSkillCurveRotate)) {
        const bw::Size screen = Common::getScreenSize();
        // A random point in the middle fifth of the screen at launch height, used only to choose
        // the arc's size: on a 1000-point width x lies between 400 and 600, and an end closer than
        // 200 to it gets a flat arc.
        const int x = Common::getRandomNumber(static_cast<int>(screen.width * 0.4f),
                                              static_cast<int>(screen.width * 0.6f));
        const bw::Vec2 reference(static_cast<float>(x), start.y);

        // Spins the picture about its middle; with the bottom anchor from _initData it would swing
        // around its lower edge.
        sprite->setAnchorPoint(bw::Vec2(0.5f, 0.5f));
        // Runs beside the flight sequence, at one turn a second, and never finishes by itself: it
        // goes on until stopAllActions is called or the sprite is removed.
        sprite->runAction(bw::RepeatForever::create(bw::RotateBy::create(1.0f, 360.0f)));

        int height = Common::getRandomNumber(50, 100);
        if (reference.distance(end) < 200.0f) height = Common::getRandomNumber(10, 20);
        // Half of the flights bend the other way.
        if (Common::getRandomNumber(0, 1) == 1) height = -height;
        move = bw::EaseIn::create(bw::JumpTo::create(duration, end, static_cast<float>(height), 1),
                                  1.15f);
    }

    // The effect waits for the delay, so it plays as the sprite starts moving. A flight that runs
    // its full range only hides the sprite: it does not pass through _attackDone, and the node
    // stays in the parent until the weapon dies.
    sprite->runAction(
        bw::Sequence::create({bw::DelayTime::create(delay), launch, move, bw::Hide::create()}));
}

// Stopping all actions freezes the sprite where it struck and ends any spin, so the fade plays on
// the spot.
void GameWeapon::_attackDone() {
    isAttackAvailable = false;
    spriteWeapon->stopAllActions();
    spriteWeapon->runAction(bw::Sequence::create({bw::FadeOut::create(0.25f), bw::Hide::create()}));
}
