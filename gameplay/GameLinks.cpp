/*
 * Fills the function tables through which the game layer reaches the manager, the sounds and the
 * effects, so that layer need not include them. Each table is built locally and then moved into
 * its class in one call. The lambdas capture nothing and look up the shared effect and sound
 * objects when they run, so installing the links plays and loads nothing through them.
 */
#include "gameplay/GameLinks.h"

#include <string>

#include "engine/ActionInterval.h"
#include "engine/Node.h"
#include "fx/CommonEffect.h"
#include "fx/CommonSound.h"
#include "game/CommonGame.h"
#include "game/GameElement.h"
#include "game/GameWeapon.h"
#include "game/RecognizerLink.h"
#include "gameplay/GameManager.h"

void installGameLinks() {
    linkRecognizerToEngine();

    CommonGame::Links game;
    game.saveGame = [](GameManager& manager) { manager.save(); };
    game.loadGame = [](GameManager& manager) { manager.load(); };
    CommonGame::setLinks(std::move(game));

    GameElement::Links element;
    element.addToSoundPool = [](const std::string& fileName) {
        CommonSound::sharedSound()->addToSoundPool(fileName);
    };
    element.tintTrigger = [](GameManager& manager) { manager.tintTrigger(); };
    element.animationEarthQuake = [](GameManager& manager, float duration) {
        manager.animationEarthQuake(duration);
    };
    element.playParticleEffect = [](bw::Node* parent, bw::Vec2 at, const char* plistFile,
                                    const char* textureFrame, float duration, bool remove) {
        return CommonEffect::sharedEffect()->playParticleEffect(parent, at, plistFile, textureFrame,
                                                                duration, remove);
    };
    element.playSmokePuff = [](bw::Node* parent, bw::Vec2 at, float scale) -> bw::Node* {
        // A running action keeps its own target and elapsed time, so each puff runs a clone and
        // leaves the sequence it was copied from unused. Without a sequence the element gets null
        // instead of a node.
        bw::Sequence* puff = CommonEffect::sharedEffect()->getAnimSmokePuffUp();
        if (!puff) return nullptr;
        return CommonEffect::sharedEffect()->runEffect(parent, puff->clone(), at, scale, false);
    };
    GameElement::setLinks(std::move(element));

    // The star splash at the start of every flight.
    GameWeapon::setLaunchEffect([](bw::Node* parent, bw::Vec2 at) {
        CommonEffect::sharedEffect()->playParticleEffect(parent, at, "particle_star_splash.plist",
                                                         "particles/star_splash.png", 0.25f, true);
    });
}
