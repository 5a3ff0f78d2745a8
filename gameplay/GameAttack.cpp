// Hits and skills: the per-frame sweep of flying weapons against elements, the damage of one
// hit (criticals, shot penalties, instant death, life steal, poison, bounce falloff), the area
// skills around the hit (laser, explosion, fork lightning), bounces, healing, poison ticks and
// the attackers that bosses and veterans spawn.
//
// Every damage factor is applied in float and truncated at once, step by step. Nothing here
// keeps a pointer to an element or a weapon past the call: weapons remember struck elements by
// id, and effects only get positions, so an element or weapon removed meanwhile is never
// reached again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "fx/CommonEffect.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/RemoveAfter.h"
#include "gameplay/GameManager.h"

namespace {

constexpr float kLaserWidth = 50.0f;
constexpr float kAreaEffectSeconds = 0.5f;
constexpr float kExplosionScale = 2.5f;
constexpr float kBlastFadeSeconds = 3.0f;
constexpr std::int32_t kInstantDeathFactor = 1000;
constexpr float kSkillIconRise = 100.0f;
constexpr const char* kIconInstantDeath = "playing/weapon_skills/instant_death.png";
constexpr const char* kIconLifeSteal = "playing/weapon_skills/life_steal.png";

std::int32_t scaled(std::int32_t damage, float rate) {
    return static_cast<std::int32_t>(static_cast<float>(damage) * rate);
}

void queueSound(const char* fileName) {
    CommonSound::sharedSound()->addToSoundPool(fileName);
}

// A hit is refused to elements that are hidden or already at no life.
bool isOpenTarget(GameElement* element) {
    return element->getSpriteElement()->isVisible() && element->isAvailableForAttack();
}

struct CriticalSkill {
    std::int32_t skill;
    bool (GameWeapon::*roll)() const;
    float (GameWeapon::*rate)() const;
};

// In the order they are rolled; a later roll decides the critical flag.
const CriticalSkill kCriticals[] = {
    {GameWeapon::kSkillLowCritical, &GameWeapon::isApplyLowCritical,
     &GameWeapon::getSkillConfigLowCriticalRateDamage},
    {GameWeapon::kSkillMediumCritical, &GameWeapon::isApplyMediumCritical,
     &GameWeapon::getSkillConfigMediumCriticalRateDamage},
    {GameWeapon::kSkillHighCritical, &GameWeapon::isApplyHighCritical,
     &GameWeapon::getSkillConfigHighCriticalRateDamage},
    {GameWeapon::kSkillSuperCritical, &GameWeapon::isApplySuperCritical,
     &GameWeapon::getSkillConfigSuperCriticalRateDamage},
};

}  // namespace

// --- the sweep ---

namespace {

// The boxes of a sweep, one column per edge, for a fast scan: whether a box is near a weapon is
// a coin toss, so boxes are tested four at a time, without a branch each.
class BoxColumns {
  public:
    void resize(std::size_t n) {
        count_ = n;
        // Padded to whole groups of four with boxes that meet nothing.
        const std::size_t padded = (n + 3) / 4 * 4;
        for (auto* column : {&minX_, &minY_, &maxX_, &maxY_}) column->resize(padded);
        for (std::size_t e = n; e < padded; ++e) setNowhere(e);
    }
    void set(std::size_t e, float minX, float minY, float maxX, float maxY) {
        minX_[e] = minX;
        minY_[e] = minY;
        maxX_[e] = maxX;
        maxY_[e] = maxY;
    }
    void setNowhere(std::size_t e) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        set(e, inf, inf, -inf, -inf);
    }
    // The first box from `from` on that meets `r` by Rect::intersectsRect (touching counts, a
    // NaN edge never keeps boxes apart), or the box count.
    std::size_t firstMeeting(std::size_t from, const bw::Rect& r) const {
        const float rMinX = r.getMinX(), rMinY = r.getMinY(), rMaxX = r.getMaxX(),
                    rMaxY = r.getMaxY();
        auto apart = [&](std::size_t e) {
            return static_cast<int>(maxX_[e] < rMinX) | static_cast<int>(rMaxX < minX_[e]) |
                   static_cast<int>(maxY_[e] < rMinY) | static_cast<int>(rMaxY < minY_[e]);
        };
        std::size_t e = from;
        for (; e % 4 != 0 && e < count_; ++e)
            if (!apart(e)) return e;
        using Lanes = float __attribute__((vector_size(16)));
        const Lanes loX = {rMinX, rMinX, rMinX, rMinX}, hiX = {rMaxX, rMaxX, rMaxX, rMaxX};
        const Lanes loY = {rMinY, rMinY, rMinY, rMinY}, hiY = {rMaxY, rMaxY, rMaxY, rMaxY};
        for (; e < count_; e += 4) {
            Lanes minX, minY, maxX, maxY;
            std::memcpy(&minX, minX_.data() + e, sizeof minX);
            std::memcpy(&minY, minY_.data() + e, sizeof minY);
            std::memcpy(&maxX, maxX_.data() + e, sizeof maxX);
            std::memcpy(&maxY, maxY_.data() + e, sizeof maxY);
            const auto lanesApart = (maxX < loX) | (hiX < minX) | (maxY < loY) | (hiY < minY);
            if (lanesApart[0] & lanesApart[1] & lanesApart[2] & lanesApart[3]) continue;
            for (std::size_t k = e; k < e + 4 && k < count_; ++k)
                if (!apart(k)) return k;
        }
        return count_;
    }

  private:
    std::size_t count_ = 0;
    std::vector<float> minX_, minY_, maxX_, maxY_;
};

}  // namespace

void GameManager::updateSwordAttack(float /*dt*/) {
    const bool penetrating = curWeapon->hasSpecialSkill(GameWeapon::kSkillPenetrate) ||
                             curWeapon->hasSpecialSkill(GameWeapon::kSkillMediumPenetrate) ||
                             curWeapon->hasSpecialSkill(GameWeapon::kSkillSuperPenetrate);
    // The sweep's arrays keep their memory from frame to frame: a sweep runs every frame and
    // never inside another one, and fills them anew each time.
    static std::vector<GameWeapon*> finished;
    finished.clear();
    // Each element's box and visibility are worked out once for the whole sweep, into arrays
    // the weapons scan. A hit may move, scale, hide, add or drop elements, so after one
    // they are all worked out again before the next test.
    static BoxColumns boxes;
    static std::vector<char> visible;
    bool stale = true;
    auto refresh = [&] {
        const std::size_t n = arrElements.size();
        boxes.resize(n);
        visible.resize(n);
        for (std::size_t e = 0; e < n; ++e) {
            bw::Sprite* sprite = arrElements[e]->getSpriteElement();
            visible[e] = sprite->isVisible();
            if (!visible[e]) {
                boxes.setNowhere(e);
                continue;
            }
            const bw::Rect box = sprite->getBoundingBox();
            boxes.set(e, box.getMinX(), box.getMinY(), box.getMaxX(), box.getMaxY());
        }
        stale = false;
    };
    for (std::size_t w = 0; w < arrWeapons.size(); ++w) {
        GameWeapon* weapon = arrWeapons[w].get();
        bw::Sprite* sprite = weapon->getSpriteWeapon();
        if (!sprite->isVisible()) {
            finished.push_back(weapon);
            continue;
        }
        if (!weapon->getIsAttackAvailable()) continue;
        bw::Rect at = sprite->getBoundingBox();
        for (std::size_t e = 0; e < arrElements.size(); ++e) {
            if (stale) refresh();
            e = boxes.firstMeeting(e, at);
            if (e >= arrElements.size()) break;
            if (!visible[e]) continue;
            GameElement* candidate = arrElements[e].get();
            if (!candidate->isAvailableForAttack()) continue;
            // Held through the hit: the hit may take it off the field.
            bw::RefPtr<GameElement> element(candidate);
            _triggerAttack(weapon, element.get());
            stale = true;
            at = sprite->getBoundingBox();
            if (!penetrating || weapon->getTotalPenetrateTarget() < 1) break;
        }
    }
    if (finished.empty()) return;
    std::erase_if(arrWeapons, [&](const bw::RefPtr<GameWeapon>& w) {
        return std::find(finished.begin(), finished.end(), w.get()) != finished.end();
    });
    finished.clear();
}

// --- one hit ---

void GameManager::_triggerAttack(GameWeapon* weapon, GameElement* element) {
    if (!weapon->isTriggerAttack(element->getElementID())) return;
    GameWeapon& config = *curWeapon;

    std::int32_t damage = getAttackRoll();
    bool critical = false;
    for (const CriticalSkill& c : kCriticals) {
        if (!config.hasSpecialSkill(c.skill)) continue;
        critical = (config.*c.roll)();
        damage = scaled(damage, critical ? (config.*c.rate)() : 1.0f);
    }
    if (config.hasSpecialSkill(GameWeapon::kSkillDoubleShot))
        damage = scaled(damage, config.getSkillConfigDoubleShotRateDamage());
    if (config.hasSpecialSkill(GameWeapon::kSkillTripleShot))
        damage = scaled(damage, config.getSkillConfigTripleShotRateDamage());

    if (config.hasSpecialSkill(GameWeapon::kSkillInstantDeath) &&
        element->isKillableByInstantDeadSkill() && config.isApplyInstantDead()) {
        // Held at the int range: bonus points from a doctored save must not wrap it negative.
        const std::int64_t killing = std::int64_t{damage} * kInstantDeathFactor;
        damage = static_cast<std::int32_t>(
            std::min<std::int64_t>(killing, std::numeric_limits<std::int32_t>::max()));
        _showSkillEffectIcon(kIconInstantDeath, element->getSpriteElement()->getPosition(), 1.0f);
    }

    if (config.hasSpecialSkill(GameWeapon::kSkillLifeSteal) && config.isApplyVampireAttack()) {
        queueSound("skill_life_steal.mp3");
        const float heal =
            static_cast<float>(damage) * config.getSkillConfigVampireAttackRateDamage();
        _showIncreaseLife(heal > 1.0f ? static_cast<std::int32_t>(heal) : 1);
    }

    if (config.hasSpecialSkill(GameWeapon::kSkillPoison)) {
        element->triggerPoison();
        // Housekeeping starts it again next frame, at the poisoned pace.
        if (!element->getIsElementAttack()) element->stopMoving();
    }

    if (config.hasSpecialSkill(GameWeapon::kSkillBounce)) {
        if (weapon->isValidForBouncing()) _bouncingAttack(weapon);
        // The flying weapon's counter already counts this strike.
        damage = scaled(damage, config.getBounceRateDamage(config.getBounceTarget(),
                                                           weapon->getBounceTarget()));
    }

    if (config.hasSpecialSkill(GameWeapon::kSkillLaserBeam)) {
        queueSound("skill_laser.mp3");
        _laserBeamAttack(weapon, element);
    }
    if (config.hasSpecialSkill(GameWeapon::kSkillExplosion)) {
        queueSound("skill_explosion.mp3");
        _explosionAttack(weapon, element);
    }
    if (config.hasSpecialSkill(GameWeapon::kSkillForkLightning)) _fLightningAttack(weapon, element);

    queueSound("element_hit.mp3");
    element->attackElement(damage, critical, true);
}

bw::Vec2 GameManager::_getHitCentre(GameWeapon* weapon, GameElement* element) {
    const bw::Rect both = weapon->getSpriteWeapon()->getBoundingBox().unionWithRect(
        element->getSpriteElement()->getBoundingBox());
    return bw::Vec2(both.getMidX(), both.getMidY());
}

// --- area skills ---

void GameManager::_laserBeamAttack(GameWeapon* weapon, GameElement* element) {
    const bw::Vec2 centre = _getHitCentre(weapon, element);
    CommonEffect::sharedEffect()->playParticleEffect(
        nodeParent, centre, "particle_laser_beam.plist", "particles/laser_beam.png",
        kAreaEffectSeconds, true);
    // From the centre's x to 50 points right of it, from the centre's y up a screen height.
    const bw::Rect strip(centre.x, centre.y, kLaserWidth, Common::getScreenSize().height);
    const float rate = curWeapon->getSkillConfigThunderVRateDamage();
    for (std::size_t i = 0; i < arrElements.size(); ++i) {
        GameElement* other = arrElements[i].get();
        if (other->getElementID() == element->getElementID() || !isOpenTarget(other)) continue;
        if (!other->getSpriteElement()->getBoundingBox().intersectsRect(strip)) continue;
        other->attackElement(scaled(getAttackRoll(), rate), false, true);
    }
}

void GameManager::_explosionAttack(GameWeapon* weapon, GameElement* element) {
    const bw::Vec2 centre = _getHitCentre(weapon, element);
    CommonEffect* effects = CommonEffect::sharedEffect();
    if (bw::Sequence* anim = effects->getAnimExplosion()) {
        bw::Sprite* blastEffect =
            effects->runEffect(nodeParent, anim->clone(), centre, kExplosionScale, false);
        if (blastEffect)
            blastEffect->setRotation(static_cast<float>(Common::getRandomNumber(0, 360)));
    }

    const float side = static_cast<float>(curWeapon->getSkillConfigExplosionWidth());
    const bw::Rect blast(centre.x - side * 0.5f, centre.y - side * 0.5f, side, side);
    // The blast area as a node of its own, hidden; only its box matters.
    if (nodeParent) {
        if (bw::Sprite* area = Common::createSpriteRect(side, side, bw::Color3B(255, 165, 0))) {
            area->setPosition(centre);
            area->setVisible(false);
            nodeParent->addChild(area, 9);
            area->runAction(RemoveAfter::create(kBlastFadeSeconds, true));
        }
    }

    const float rate = curWeapon->getSkillConfigExplosionRateDamage();
    for (std::size_t i = 0; i < arrElements.size(); ++i) {
        GameElement* other = arrElements[i].get();
        if (other->getElementID() == element->getElementID() || !isOpenTarget(other)) continue;
        if (!other->getSpriteElement()->getBoundingBox().intersectsRect(blast)) continue;
        other->attackElement(scaled(getAttackRoll(), rate), false, true);
    }
}

void GameManager::_fLightningAttack(GameWeapon* weapon, GameElement* element) {
    const bw::Vec2 centre = _getHitCentre(weapon, element);
    std::int32_t forks = weapon->getFLightningTarget();
    const float rate = curWeapon->getSkillConfigFLightningRateDamage();
    std::vector<bw::Vec2> ends;
    for (std::size_t i = 0; i < arrElements.size() && forks > 0; ++i) {
        GameElement* other = arrElements[i].get();
        if (other == element || !isOpenTarget(other)) continue;
        if (!weapon->isValidForFLightning(other->getElementID(),
                                          other->getSpriteElement()->getPosition()))
            continue;
        --forks;
        other->attackElement(scaled(getAttackRoll(), rate), false, true);
        ends.push_back(other->getSpriteElement()->getPosition());
    }
    for (const bw::Vec2& end : ends) {
        CommonEffect::sharedEffect()->lightningEffect(nodeParent, centre, end, kAreaEffectSeconds,
                                                      Common::getRandomNumber(1, 6));
    }
}

// --- bounce ---

int GameManager::_getElementIndexForBouncing(GameWeapon* weapon) {
    int found = -1;
    for (std::size_t i = 0; i < arrElements.size(); ++i) {
        GameElement* other = arrElements[i].get();
        if (!isOpenTarget(other)) continue;
        if (weapon->isValidForBouncing(other->getElementID(),
                                       other->getSpriteElement()->getPosition()))
            found = static_cast<int>(i);
    }
    return found;
}

void GameManager::_bouncingAttack(GameWeapon* weapon) {
    const int index = _getElementIndexForBouncing(weapon);
    if (index < 0) {
        // Nothing in reach: the flight is over and the next sweep takes the weapon away.
        weapon->getSpriteWeapon()->setVisible(false);
        return;
    }
    weapon->attackFly(
        arrElements[static_cast<std::size_t>(index)]->getSpriteElement()->getPosition(), 0.0f);
}

// --- life steal ---

void GameManager::_showIncreaseLife(std::int32_t points) {
    if (!nodeParent) return;
    const bw::Vec2 at = maxLifeProgress->getPosition() + bw::Vec2(0, 20);
    std::string text = "+";
    text += std::to_string(points);
    bw::Node* carrier = Common::createBMFont(text.c_str(), "font_default.fnt");
    // Without the font the healing still arrives on time, carried by an empty node.
    if (!carrier) carrier = bw::Node::create();
    carrier->setScale(0.75f);
    carrier->setAnchorPoint(bw::Vec2(0.0f, 0.5f));
    carrier->setPosition(at);
    nodeParent->addChild(carrier, 3);

    // The label outlives the hit and may outlive this manager: the healing asks for the
    // manager of the game in progress when it lands, and heals nothing without one.
    auto heal = [points] {
        GameManager* manager = CommonGame::gManager;
        if (!manager) return;
        CommonGame::mLifePoint = std::min(manager->getMaxLife(), CommonGame::mLifePoint + points);
    };
    carrier->runAction(
        bw::Sequence::create({bw::MoveBy::create(1.0f, bw::Vec2(0, 100)),
                              bw::CallFunc::create(heal), bw::RemoveSelf::create()}));
    carrier->runAction(bw::FadeOut::create(1.0f));

    bw::Sprite* icon = _showSkillEffectIcon(kIconLifeSteal, at - bw::Vec2(10, 0), 1.0f);
    if (icon) icon->setAnchorPoint(bw::Vec2(1.0f, 0.5f));
}

bw::Sprite* GameManager::_showSkillEffectIcon(const std::string& frameName, bw::Vec2 position,
                                              float duration) {
    if (!nodeParent) return nullptr;
    bw::Sprite* icon = bw::Sprite::createWithSpriteFrameName(frameName);
    if (!icon) icon = bw::Sprite::create();
    icon->setPosition(position);
    nodeParent->addChild(icon, kSkillIconZOrder);
    icon->runAction(bw::Sequence::create(
        {bw::MoveBy::create(duration, bw::Vec2(0, kSkillIconRise)), bw::RemoveSelf::create()}));
    icon->runAction(bw::FadeOut::create(duration * 3.0f));
    return icon;
}

// --- timed behaviours ---

void GameManager::_checkPoisonAttackReady(float dt) {
    const bool poisons = curWeapon->hasSpecialSkill(GameWeapon::kSkillPoison);
    for (std::size_t i = 0; i < arrElements.size(); ++i) {
        GameElement* element = arrElements[i].get();
        if (element->getIsOnRemove()) continue;
        if (!poisons || !element->isPoisonEffect(dt)) continue;
        const float rate = element->getIsBoss() ? curWeapon->getSkillConfigPoisonOnBossRateDamage()
                                                : curWeapon->getSkillConfigPoisonRateDamage();
        queueSound("skill_poison.mp3");
        element->attackElement(scaled(getAttackRoll(), rate), false, false);
    }
}

void GameManager::_checkBossAttackReady(float dt) {
    for (std::size_t i = 0; i < arrElements.size(); ++i) {
        // Held: the children go into the same list, which may move its entries.
        bw::RefPtr<GameElement> parent = arrElements[i];
        if (parent->getIsOnRemove()) continue;
        if (!parent->isAttackReady(dt)) continue;
        const bw::Vec2 at = parent->getSpriteElement()->getPosition();
        const std::int32_t colour = parent->getElementColorType();
        for (std::int32_t k = 0; k < parent->getAttackTotal(); ++k) {
            GameElement* child = GameElement::create(nodeParent);
            arrElements.emplace_back(child);
            bool veteran = false;
            if (parent->getIsBoss()) {
                veteran = CommonGame::getRateElementVeteranFromBoss();
            } else if (parent->getIsElementVeteran()) {
                veteran = CommonGame::getRateElementVeteranFromVeteran();
            }
            if (veteran) {
                child->transformToElementVeteran(at, colour);
            } else {
                child->transformToElementAttack(at, colour);
            }
            child->startMoving();
        }
        return;  // the elements after it wait for the next frame
    }
}
