// A finished stroke into weapons in the air: the recognizer names the shape, the living
// elements showing it are taken bottom first up to the weapon's target count, and each gets one,
// two or three weapons from its own launch point near the bottom centre, 0.25 s apart. The
// target point is a snapshot; the sweep in GameAttack.cpp decides what a weapon really hits.
#include <algorithm>

#include "engine/Log.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "gameplay/GameManager.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/ShapeTypes.h"

namespace {

constexpr std::size_t kFewestPoints = 5;
constexpr float kShotInterval = 0.25f;  // seconds between the shots at one target

}  // namespace

StrokeReading GameManager::touchProcess(const std::vector<bw::Vec2>& points) {
    if (points.size() < kFewestPoints) {
        bw::logMessage(">>> Too few points made. Please try again.");
        return {};
    }
    std::vector<DollarRecognizer::ScenePoint> stroke;
    stroke.reserve(points.size());
    for (const bw::Vec2& p : points) stroke.push_back({p.x, p.y});
    const std::string name =
        DollarRecognizer::CommonLibTouchRecognizer::uniStrokeRecognizer(std::move(stroke)).name;

    const std::vector<bw::RefPtr<GameElement>> targets = _getArrElementMatchAscending(name);
    const bw::Size screen = Common::getScreenSize();
    const std::size_t served =
        std::min(targets.size(), static_cast<std::size_t>(std::max(0, totalTarget)));
    for (std::size_t t = 0; t < served; ++t) {
        GameElement* target = targets[t].get();
        const int x = Common::getRandomNumber(static_cast<int>(screen.width * 0.45f),
                                              static_cast<int>(screen.width * 0.55f));
        const bw::Vec2 launch(static_cast<float>(x), screen.height * 0.125f);
        target->targetHighLight();
        for (int shot = 0; shot < totalShot; ++shot) {
            GameWeapon* weapon = GameWeapon::create(nodeParent, curWeaponType);
            weapon->getSpriteWeapon()->setPosition(launch);
            weapon->attackFly(target->getSpriteElement()->getPosition(),
                              static_cast<float>(shot) * kShotInterval);
            CommonSound::sharedSound()->addToSoundPool("weapon_fly.mp3");
            arrWeapons.emplace_back(weapon);
        }
    }
    return {DollarRecognizer::shapeTypeOfName(name), served};
}

std::vector<bw::RefPtr<GameElement>> GameManager::_getArrElementMatchAscending(
    const std::string& name) {
    std::vector<bw::RefPtr<GameElement>> matches;
    for (const auto& element : arrElements) {
        if (element->getIsOnRemove()) continue;
        if (element->isMatchShapeType(name)) matches.push_back(element);
    }
    std::sort(matches.begin(), matches.end(),
              [](const bw::RefPtr<GameElement>& a, const bw::RefPtr<GameElement>& b) {
                  return GameElement::sortAscending(a.get(), b.get());
              });
    return matches;
}
