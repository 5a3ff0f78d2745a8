// GameWeapon: a weapon type's catalogue entry and, at the same time, one projectile of it.
// Creating one for a type id fills in that type's stats, skills, pictures and lock rule (ids
// outside 1-18 get type 1's data) and the skill settings shared by all types, and builds the
// small flying sprite in the parent node. The projectile side keeps its own counters (bounces,
// pierces, the elements it already struck), flies with attackFly and ends with _attackDone.
//
// It owns the flying sprite and an empty draw node only in the sense that it retains them and
// takes them out of the scene when it dies; both live in the parent node. It does not decide
// hits (the manager's sweep does) nor combine the damage factors; it gives the values, the
// random checks and the counters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/DrawNode.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "game/GameProperty.h"

class GameWeapon : public bw::Ref {
  public:
    static constexpr int kTypeCount = 18;
    static constexpr int kSkillCount = 17;

    // Skill ids.
    enum Skill : std::int32_t {
        kSkillCurveRotate = 1,
        kSkillDoubleShot = 2,
        kSkillTripleShot = 3,
        kSkillLaserBeam = 4,
        kSkillForkLightning = 5,
        kSkillExplosion = 6,
        kSkillBounce = 7,
        kSkillPenetrate = 8,
        kSkillMediumPenetrate = 9,
        kSkillSuperPenetrate = 10,
        kSkillPoison = 11,
        kSkillLifeSteal = 12,
        kSkillLowCritical = 13,
        kSkillMediumCritical = 14,
        kSkillHighCritical = 15,
        kSkillSuperCritical = 16,
        kSkillInstantDeath = 17,
    };

    // Autoreleased; the flying sprite is already in `parent` (which must outlive the flight).
    static GameWeapon* create(bw::Node* parent, std::int32_t typeID);
    ~GameWeapon() override;

    BW_PROPERTY(std::int32_t, typeID, TypeID)
    BW_PROPERTY(std::int32_t, statAttackFrom, StatAttackFrom)
    BW_PROPERTY(std::int32_t, statAttackTo, StatAttackTo)
    BW_PROPERTY(std::int32_t, statRange, StatRange)  // points
    BW_PROPERTY(std::int32_t, statSpeed, StatSpeed)  // points per second
    BW_PROPERTY(std::int32_t, statMaxLife, StatMaxLife)
    BW_PROPERTY(std::int32_t, statTotalTarget, StatTotalTarget)
    BW_PROPERTY(std::vector<std::int32_t>, statSpecials, StatSpecials)
    BW_PROPERTY(bool, isAttackAvailable, IsAttackAvailable)
    BW_PROPERTY(std::int32_t, bounceTarget, BounceTarget)
    BW_PROPERTY(std::int32_t, fLightningTarget, FLightningTarget)
    BW_PROPERTY(std::int32_t, penetrateTarget, PenetrateTarget)
    BW_PROPERTY(std::int32_t, mediumPenetrateTarget, MediumPenetrateTarget)
    BW_PROPERTY(std::int32_t, superPenetrateTarget, SuperPenetrateTarget)

  public:
    // Retained while set; the weapon takes it out of its parent when it dies.
    virtual bw::Sprite* getSpriteWeapon() const { return spriteWeapon.get(); }
    virtual void setSpriteWeapon(bw::Sprite* sprite) { spriteWeapon = sprite; }
    virtual bw::DrawNode* getDrawNodeTest() const { return drawNodeTest.get(); }
    virtual void setDrawNodeTest(bw::DrawNode* node) { drawNodeTest = node; }

    BW_PROPERTY(std::string, strName, StrName)            // large picture frame
    BW_PROPERTY(std::string, strNameSmall, StrNameSmall)  // flying picture frame
    BW_PROPERTY(std::string, strNameSave, StrNameSave)    // e.g. "weapon_l1_sword"
    BW_PROPERTY(std::int32_t, skillConfigExplosionWidth, SkillConfigExplosionWidth)
    BW_PROPERTY(float, skillConfigExplosionRateDamage, SkillConfigExplosionRateDamage)
    BW_PROPERTY(std::int32_t, skillConfigBouncingWidth, SkillConfigBouncingWidth)
    BW_PROPERTY(float, skillConfigBouncingRateDamage, SkillConfigBouncingRateDamage)
    BW_PROPERTY(float, skillConfigThunderVRateDamage, SkillConfigThunderVRateDamage)
    BW_PROPERTY(std::int32_t, skillConfigFLightningWidth, SkillConfigFLightningWidth)
    BW_PROPERTY(float, skillConfigFLightningRateDamage, SkillConfigFLightningRateDamage)
    BW_PROPERTY(float, skillConfigPoisonRateDamage, SkillConfigPoisonRateDamage)
    BW_PROPERTY(float, skillConfigPoisonOnBossRateDamage, SkillConfigPoisonOnBossRateDamage)
    BW_PROPERTY(float, skillConfigDoubleShotRateDamage, SkillConfigDoubleShotRateDamage)
    BW_PROPERTY(float, skillConfigTripleShotRateDamage, SkillConfigTripleShotRateDamage)
    BW_PROPERTY(std::int32_t, skillConfigInstantDeadPercent, SkillConfigInstantDeadPercent)
    BW_PROPERTY(std::int32_t, skillConfigVampireAttackPercent, SkillConfigVampireAttackPercent)
    BW_PROPERTY(float, skillConfigVampireAttackRateDamage, SkillConfigVampireAttackRateDamage)
    BW_PROPERTY(std::int32_t, skillConfigLowCriticalPercent, SkillConfigLowCriticalPercent)
    BW_PROPERTY(std::int32_t, skillConfigMediumCriticalPercent, SkillConfigMediumCriticalPercent)
    BW_PROPERTY(std::int32_t, skillConfigHighCriticalPercent, SkillConfigHighCriticalPercent)
    BW_PROPERTY(std::int32_t, skillConfigSuperCriticalPercent, SkillConfigSuperCriticalPercent)
    BW_PROPERTY(float, skillConfigLowCriticalRateDamage, SkillConfigLowCriticalRateDamage)
    BW_PROPERTY(float, skillConfigMediumCriticalRateDamage, SkillConfigMediumCriticalRateDamage)
    BW_PROPERTY(float, skillConfigHighCriticalRateDamage, SkillConfigHighCriticalRateDamage)
    BW_PROPERTY(float, skillConfigSuperCriticalRateDamage, SkillConfigSuperCriticalRateDamage)
    BW_PROPERTY(std::int32_t, weaponLockInfoPrice, WeaponLockInfoPrice)  // gold; 0: not sold
    BW_PROPERTY(std::int32_t, weaponLockInfoLevel, WeaponLockInfoLevel)  // 0: not by level

  public:
    bool hasSpecialSkill(std::int32_t skillID) const;
    // Icon frame names and descriptions, one per entry of statSpecials, in list order.
    std::vector<std::string> getAllWeaponSkill() const;
    std::vector<std::string> getAllWeaponSkillDesc() const;

    // Base damage of one hit: a draw in [from, to], or `to` without a draw when they agree.
    std::int32_t getAttackDamage() const;
    // One roll in [1, 100] each against the skill's percent.
    bool isApplyInstantDead() const;
    bool isApplyVampireAttack() const;
    bool isApplyLowCritical() const;
    bool isApplyMediumCritical() const;
    bool isApplyHighCritical() const;
    bool isApplySuperCritical() const;
    // 1 - (total - remaining + 1) × bouncing rate: 0.8, 0.7, 0.6 for (3, 2), (3, 1), (3, 0).
    float getBounceRateDamage(std::int32_t totalBounce, std::int32_t remainingBounce) const;
    // The pierce counter of the weapon's penetrate skill (8, else 9, else 10), else 1.
    std::int32_t getTotalPenetrateTarget() const;

    bool isValidForBouncing() const;  // bounces left
    bool checkElementIDExist(std::int64_t elementID) const;
    // Not struck yet and strictly closer to the flying sprite than the skill's reach.
    bool isValidForBouncing(std::int64_t elementID, bw::Vec2 position) const;
    bool isValidForFLightning(std::int64_t elementID, bw::Vec2 position) const;
    // Whether touching this element counts as a hit; lowers the counters and may end the
    // attack. A plain projectile hits once; a piercing or bouncing one once per element.
    bool isTriggerAttack(std::int64_t elementID);

    // Flies `range` points from the sprite's position towards `target` after `delay` seconds,
    // then hides the sprite. Curve & Rotate spins it along an eased arc.
    void attackFly(bw::Vec2 target, float delay);
    // Seconds from `from` to `to` at the weapon's speed (with its bonus points).
    float _getMoveDuration(bw::Vec2 from, bw::Vec2 to) const;
    // Ends the attack: no more hits, the sprite fades out and hides.
    void _attackDone();

    // The text the weapon's unlock flag is stored under.
    std::string getWeaponNameForSave() const;

    // Catalogue columns for a skill id; ids outside 2-17 give skill 1's.
    static std::string _getSkillName(std::int32_t skillID);  // "playing/weapon_skills/....png"
    static std::string _getSkillDesc(std::int32_t skillID);

    // The effect that starts each flight at the launch point (the star splash, played by the
    // effects library). Installed by whoever links the effects in; unset plays nothing.
    using LaunchEffect = std::function<void(bw::Node* parent, bw::Vec2 at)>;
    static void setLaunchEffect(LaunchEffect effect);

  protected:
    GameWeapon(bw::Node* parent, std::int32_t typeID);
    void _initData();

  private:
    bw::Node* parentNode = nullptr;  // not retained
    std::vector<std::int64_t> arrAttackedElementID;
    bw::RefPtr<bw::Sprite> spriteWeapon;
    bw::RefPtr<bw::DrawNode> drawNodeTest;
};
