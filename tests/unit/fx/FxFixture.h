// Shared fixture for the effects tests: the content fixture (ContentFixture.h) with helpers to
// find what an effect added and to run frames for a time.
#pragma once

#include <string>
#include <vector>

#include "tests/unit/fx/ContentFixture.h"

namespace fxtest {

using bw::test::sourceDir;

class FxTest : public bw::test::ContentTest {
  protected:
    // The children of `parent` of one node type, in child order.
    template <class T>
    static std::vector<T*> childrenOf(const bw::Node* parent) {
        std::vector<T*> found;
        for (bw::Node* child : parent->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        return found;
    }

    // Steps frames until `seconds` of frame time have passed.
    static void run(float seconds) { frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

}  // namespace fxtest
