// The application's life cycle as the hosts see it. The game derives from Application once;
// the host creates that object at start-up, asks it for its context attributes, calls
// applicationDidFinishLaunching before the first frame and the background / foreground hooks
// between frames.
#pragma once

namespace bw {

// What the rendering context is asked for (bits per channel and per buffer).
struct ContextAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null before it is made.
    static Application* getInstance();

    // Before the context exists; the default asks for the attributes above.
    virtual void initContextAttributes() {}
    // Returns false to abort start-up.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setContextAttributes(const ContextAttributes& attributes);
    static const ContextAttributes& getContextAttributes();
};

}  // namespace bw
