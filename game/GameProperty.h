// BW_PROPERTY: a data member with a virtual get/set pair, the way the game's data classes
// expose their state (getX / setX, getters by value). Bool members named isX read getIsX.
#pragma once

#include <utility>

#define BW_PROPERTY(Type, member, Name)  \
  protected:                             \
    Type member{};                       \
                                         \
  public:                                \
    virtual Type get##Name() const {     \
        return member;                   \
    }                                    \
    virtual void set##Name(Type value) { \
        member = std::move(value);       \
    }
