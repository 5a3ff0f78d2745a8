// One finger on the screen, in design coordinates with y upward (scene space).
#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

namespace bw {

class Touch : public Ref {
  public:
    static Touch* create(int id, Vec2 location);

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // The current location becomes the previous one.
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

  private:
    Touch(int id, Vec2 location)
        : id_(id), location_(location), previous_(location), start_(location) {}

    int id_;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

inline Touch* Touch::create(int id, Vec2 location) {
    auto* t = new Touch(id, location);
    t->autorelease();
    return t;
}

}  // namespace bw
