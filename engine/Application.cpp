/*
 * Keeps the process-wide Application pointer and the context attributes, which are static and so
 * can be set before an Application exists.
 */
#include "engine/Application.h"

#include <cassert>

namespace bw {
namespace {
Application* gApplication = nullptr;
ContextAttributes gAttributes;
}  // namespace

Application::Application() {
    assert(!gApplication && "one Application per process");
    gApplication = this;
}

Application::~Application() {
    // With asserts off a second instance takes over the pointer; destroying the first then leaves
    // it alone.
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::getInstance() {
    return gApplication;
}

void Application::setContextAttributes(const ContextAttributes& attributes) {
    gAttributes = attributes;
}

const ContextAttributes& Application::getContextAttributes() {
    return gAttributes;
}

}  // namespace bw
