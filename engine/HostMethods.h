// The host-method table: how game code calls into the host application, and the stand-in
// types of the host's calling environment (environment, class and string references).
// Owns: the registered static methods, keyed by class name, method name and signature; the
// local references handed out by the environment. Does not own: what a method does (the host
// registers a handler at start-up) or the game's exported callback (the platform layer
// defines it with these types).
//
// A call from the game goes: look the method up (a miss returns nothing and the caller skips
// the call), make one HostString per argument, callStaticVoidMethod, then delete the local
// references it made. Only static void methods taking strings exist: signatures are
// "(" + one "Ljava/lang/String;" per argument + ")V". Handlers run synchronously on the main
// thread; nothing here is thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace bw {

class HostEnv;
class HostMethods;

// A local reference handed out by HostEnv. It stays valid until HostEnv::deleteLocalRef or
// HostEnv::releaseLocalRefs; callers never delete it themselves.
class HostRef {
  public:
    virtual ~HostRef() = default;

  protected:
    HostRef() = default;
};

class HostString : public HostRef {
  public:
    explicit HostString(std::string utf8) : utf8_(std::move(utf8)) {}
    const std::string& utf8() const { return utf8_; }

  private:
    std::string utf8_;
};

class HostClass : public HostRef {
  public:
    explicit HostClass(std::string name) : name_(std::move(name)) {}
    // Slash-separated, as the lookup takes it ("com/example/Main").
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

using HostMethodId = std::uint32_t;  // 0 is never a method
// Receives one string per declared argument, in order; a null HostString arrives as "".
using HostMethodHandler = std::function<void(const std::vector<std::string>& args)>;

// What a successful lookup gives: everything needed to make the call.
struct HostMethodInfo {
    HostEnv* env = nullptr;
    HostClass* classId = nullptr;  // a local reference: delete it after the call
    HostMethodId methodId = 0;
};

// The calling environment: makes and frees references and performs calls.
class HostEnv {
  public:
    explicit HostEnv(HostMethods& methods) : methods_(methods) {}
    HostEnv(const HostEnv&) = delete;
    HostEnv& operator=(const HostEnv&) = delete;

    // A reference to the class of that name; null for an empty or null name.
    HostClass* findClass(const char* name);
    // A new string holding a copy of `utf8`; null for null (as a host passes "no string").
    HostString* newStringUTF(const char* utf8);
    // The text of a string; "" for null or for a reference this environment does not hold.
    std::string getStringUTFChars(const HostString* string) const;
    // Frees one local reference. Null, or a reference already freed, is ignored. As with the
    // host's own references, a freed one must not be used again: its address may be reused.
    void deleteLocalRef(HostRef* ref);
    // Frees every local reference still held (a host does this after each frame).
    void releaseLocalRefs() { locals_.clear(); }
    std::size_t localRefCount() const { return locals_.size(); }

    // Runs the handler of a looked-up method with these strings. Does nothing (and logs the
    // reason) when the class reference is not live, the method is gone or belongs to another
    // class, or the number of arguments differs from the signature.
    void callStaticVoidMethod(HostClass* classId, HostMethodId methodId,
                              std::initializer_list<const HostString*> args);

  private:
    // The held reference at this address, or null when there is none.
    const HostRef* live(const HostRef* ref) const;

    HostMethods& methods_;
    std::vector<std::unique_ptr<HostRef>> locals_;
};

class HostMethods {
  public:
    HostMethods() : env_(*this) {}
    HostMethods(const HostMethods&) = delete;
    HostMethods& operator=(const HostMethods&) = delete;

    // The table the game's platform calls use.
    static HostMethods* getInstance();

    // Adds a static method; registering the same key again replaces its handler. False (and
    // logged) for a signature of another form than "(Ljava/lang/String;...)V" or an empty name.
    bool registerStaticMethod(const std::string& className, const std::string& methodName,
                              const std::string& signature, HostMethodHandler handler);
    void unregisterAll();

    // The method with exactly this class, name and signature; nullopt (nothing reported)
    // otherwise, and for null arguments. A hit hands out a local class reference.
    std::optional<HostMethodInfo> getStaticMethodInfo(const char* className, const char* methodName,
                                                      const char* signature);

    HostEnv* getEnv() { return &env_; }

  private:
    friend class HostEnv;
    struct Method {
        std::string className;
        std::size_t argCount = 0;
        HostMethodHandler handler;
    };
    // Null when the id names no method (never registered, or dropped by unregisterAll).
    const Method* method(HostMethodId id) const;

    using Key = std::tuple<std::string, std::string, std::string>;
    std::map<Key, HostMethodId> ids_;
    std::map<HostMethodId, Method> methods_;
    HostMethodId nextId_ = 1;
    HostEnv env_;
};

// Argument count of a "(Ljava/lang/String;...)V" signature; nullopt for any other form.
std::optional<std::size_t> hostSignatureArgCount(const std::string& signature);

}  // namespace bw
