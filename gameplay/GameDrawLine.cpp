// GameDrawLine: see the header.
#include "gameplay/GameDrawLine.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "fx/CommonEffect.h"

GameDrawLine* GameDrawLine::create(bw::Node* parent) {
    auto* line = new GameDrawLine(parent);
    line->autorelease();
    return line;
}

GameDrawLine::GameDrawLine(bw::Node* parent) : nodeParent(parent) {
    isOnRemove = false;
    isCleanup = false;
    drawNodeLine = bw::DrawNode::create();
    // The parent's child list holds the node as well as drawNodeLine. With no parent the stroke
    // still collects points, but its node is in no scene.
    if (nodeParent) nodeParent->addChild(drawNodeLine.get(), 9);
}

GameDrawLine::~GameDrawLine() {
    // The parent still holds the node, so dropping drawNodeLine alone would leave the segments on
    // the layer.
    if (drawNodeLine) drawNodeLine->removeFromParentAndCleanup(true);
}

std::vector<int> GameDrawLine::splashIndexes(int n) {
    std::vector<int> indexes;
    if (n <= 0) return indexes;
    // The step stays 5 up to n = 59, since 55 / 10 is 5 as well. For n = 54 the loop gives 0, 5 up
    // to 50 and the last index 53 follows; for n = 100 it gives 0, 10 up to 90, then 99.
    const int step = n <= 54 ? 5 : n / 10;
    for (int i = 0; i < n; i += step) indexes.push_back(i);
    indexes.push_back(n - 1);
    return indexes;
}

void GameDrawLine::showStarSplash() {
    if (!nodeParent) return;
    for (int i : splashIndexes(static_cast<int>(arrPos.size())))
        CommonEffect::sharedEffect()->playParticleEffect(nodeParent, arrPos[i],
                                                         "particle_star_splash.plist",
                                                         "particles/star_splash.png", 0.75f, true);
}

void GameDrawLine::prepareToRemove() {
    // Set at once, even without a parent; isCleanup follows after the delay.
    isOnRemove = true;
    if (!nodeParent) return;
    // The delayed step holds the stroke until it has run (or until its action is dropped).
    bw::RefPtr<GameDrawLine> self(this);
    nodeParent->runAction(
        bw::Sequence::create({bw::DelayTime::create(0.75f),
                              bw::CallFunc::create([self] { self->setIsCleanup(true); })}));
}
