// The pieces run on their own here: no game manager decides the hits, so the page strikes a
// live element every so often and sends a weapon up at it for the look of it.
#include "tools/gallery/GamePieces.h"

#include <algorithm>
#include <map>
#include <type_traits>
#include <vector>

#include "engine/Engine.h"
#include "fx/CommonEffect.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/GameElement.h"
#include "game/GameWeapon.h"
#include "gameplay/GameLinks.h"

namespace bwgallery {

using namespace bw;

namespace {

// The first weapon type that has the skill, else type 1.
int weaponWithSkill(int skill) {
    for (int type = 1; type <= 18; ++type) {
        RefPtr<GameWeapon> w(GameWeapon::create(Node::create(), type));
        const auto& skills = w->getStatSpecials();
        if (std::find(skills.begin(), skills.end(), skill) != skills.end()) return type;
    }
    return 1;
}

class PiecesLayer : public Node {
  public:
    static PiecesLayer* create() {
        auto* layer = new PiecesLayer();
        layer->autorelease();
        layer->start();
        return layer;
    }

  private:
    void start() {
        installGameLinks();       // no manager here: the tint and shake find none and are skipped
        CommonGame::mLevel = 16;  // a level with every strength class about
        straightType_ = 1;
        curveType_ = weaponWithSkill(GameWeapon::kSkillCurveRotate);
        // A boss, a veteran and a poisoned element from the start, then one more each second.
        spawn([](GameElement* e) { e->transformToBoss(); });
        spawn([](GameElement* e) { e->transformToElementVeteran(); });
        spawn([](GameElement* e) { e->triggerPoison(); });
        schedule([this](float) { spawn(nullptr); }, 1.0f, "spawn");
        schedule([this](float) { strike(); }, 1.2f, "strike");
        schedule([this](float dt) { tend(dt); }, "tend");
    }

    template <typename Setup>
    void spawn(Setup setup) {
        if (elements_.size() >= 9) return;
        GameElement* e = GameElement::create(this);
        if (!e) return;
        e->setElementColorType(1 + static_cast<int>(spawned_ % 6));
        ++spawned_;
        if constexpr (!std::is_same_v<Setup, std::nullptr_t>) setup(e);
        // Start just inside the top edge rather than above it: the page is for looking at.
        if (Sprite* s = e->getSpriteElement()) s->setPositionY(960);
        e->startMoving();
        elements_.emplace_back(e);
    }

    // Hits the lowest living element, with a weapon flying up at it.
    void strike() {
        GameElement* target = nullptr;
        for (const auto& e : elements_) {
            if (e->getIsOnRemove() || !e->getSpriteElement()) continue;
            if (e->getSpriteElement()->getPositionY() > 900) continue;  // still coming in
            if (!target ||
                e->getSpriteElement()->getPositionY() < target->getSpriteElement()->getPositionY())
                target = e.get();
        }
        if (!target) return;
        const Vec2 at = target->getSpriteElement()->getPosition();
        RefPtr<GameWeapon> weapon(
            GameWeapon::create(this, (strikes_ % 2) ? curveType_ : straightType_));
        if (Sprite* s = weapon->getSpriteWeapon()) s->setPosition(Vec2(384, 40));
        weapon->attackFly(at, 0.0f);
        weapons_.push_back(weapon);
        if (weapons_.size() > 6) weapons_.erase(weapons_.begin());
        const bool yellow = strikes_ % 3 == 0;  // a critical's yellow number now and then
        target->attackElement(Common::getRandomNumber(10, 40) * (yellow ? 3 : 1), yellow, false);
        ++strikes_;
    }

    // Poison ticks; an element that waits at its first stop goes on after a second (the
    // manager's pace); the dead and the arrived leave the list.
    void tend(float dt) {
        for (const auto& e : elements_) {
            if (e->getOnBadStatusPoison() && e->isPoisonEffect(dt))
                e->attackElement(15, false, false);
            float& waited = waits_[e.get()];
            if (e->getMovingStatus() != GameElement::kStageWaitLastStep) {
                waited = 0;
            } else if ((waited += dt) > 1.0f) {
                waited = 0;
                e->startMoving();
            }
        }
        for (const auto& e : elements_)
            if (e->getIsReadyForCleanup()) waits_.erase(e.get());
        elements_.erase(
            std::remove_if(elements_.begin(), elements_.end(),
                           [](const RefPtr<GameElement>& e) { return e->getIsReadyForCleanup(); }),
            elements_.end());
    }

    std::vector<RefPtr<GameElement>> elements_;
    std::vector<RefPtr<GameWeapon>> weapons_;
    std::map<const GameElement*, float> waits_;
    int straightType_ = 1, curveType_ = 1;
    unsigned spawned_ = 0, strikes_ = 0;
};

}  // namespace

void addGamePiecesPage(Node* root) {
    CommonSound::sharedSound();
    CommonEffect::sharedEffect();
    root->addChild(PiecesLayer::create());
}

}  // namespace bwgallery
