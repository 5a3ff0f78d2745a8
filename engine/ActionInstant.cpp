/*
 * One-shot actions whose whole effect sits in update, which ActionInstant::step calls once per
 * run. Those that act on a node check target_ first, since it is null outside a run. Clones are
 * built from the stored arguments and carry no run state.
 */
#include "engine/ActionInstant.h"

#include "engine/Node.h"

namespace bw {
using detail::autoreleased;

CallFunc* CallFunc::create(std::function<void()> function) {
    return autoreleased(new CallFunc(std::move(function)));
}
// Copies the function object, so state captured by value is separate in each clone, while captured
// pointers and references are shared.
CallFunc* CallFunc::clone() const {
    return create(function_);
}
void CallFunc::update(float) {
    if (function_) function_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return autoreleased(new CallFuncN(std::move(function)));
}
CallFuncN* CallFuncN::clone() const {
    return create(function_);
}
void CallFuncN::update(float) {
    if (function_ && target_) function_(target_);
}

Show* Show::create() {
    return autoreleased(new Show());
}
Show* Show::clone() const {
    return create();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
Hide* Hide::clone() const {
    return create();
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return autoreleased(new RemoveSelf(cleanup));
}
RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}
// Removal may stop this action while it is still in update, so nothing here touches target_
// afterwards.
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Place* Place::create(Vec2 position) {
    return autoreleased(new Place(position));
}
Place* Place::clone() const {
    return create(position_);
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

}  // namespace bw
