/*
 * Lets game code call registered handlers through string-typed static methods. Registration checks
 * the signature and gives the key a numeric id; a lookup turns the key into that id plus a fresh
 * class reference; callStaticVoidMethod checks both, copies the argument texts and runs the
 * handler. The environment owns each reference it hands out and recognises it later by address, so
 * references have to come from the same environment that receives the call. Ids and methods sit in
 * two maps that are filled and cleared together.
 */
#include "engine/HostMethods.h"

#include <algorithm>
#include <string_view>

#include "engine/Log.h"

namespace bw {

std::optional<std::size_t> hostSignatureArgCount(const std::string& signature) {
    constexpr std::string_view kString = "Ljava/lang/String;";
    std::string_view s = signature;
    // The shortest accepted form is "()V" with three characters, and the size test comes first
    // because the substr after it needs at least two.
    if (s.size() < 3 || s.front() != '(' || s.substr(s.size() - 2) != ")V") return std::nullopt;
    s = s.substr(1, s.size() - 3);
    std::size_t count = 0;
    while (!s.empty()) {
        // What remains must be whole string types: two of them count as 2, while a leftover such
        // as "I" rejects the entire signature.
        if (s.substr(0, kString.size()) != kString) return std::nullopt;
        s.remove_prefix(kString.size());
        ++count;
    }
    return count;
}

// --- HostEnv ---

const HostRef* HostEnv::live(const HostRef* ref) const {
    if (!ref) return nullptr;
    // Compares addresses only and never reads through ref, so a stale pointer can be passed in.
    // The search is linear in the references held.
    const auto it = std::find_if(locals_.begin(), locals_.end(),
                                 [ref](const auto& local) { return local.get() == ref; });
    return it == locals_.end() ? nullptr : it->get();
}

HostClass* HostEnv::findClass(const char* name) {
    if (!name || !*name) return nullptr;
    locals_.push_back(std::make_unique<HostClass>(name));
    // The vector holds pointers, so the object stays at its address when the vector grows or other
    // references are erased.
    return static_cast<HostClass*>(locals_.back().get());
}

HostString* HostEnv::newStringUTF(const char* utf8) {
    if (!utf8) return nullptr;
    locals_.push_back(std::make_unique<HostString>(utf8));
    return static_cast<HostString*>(locals_.back().get());
}

std::string HostEnv::getStringUTFChars(const HostString* string) const {
    // The cast also turns away a live reference of another kind, so a class passed as a string
    // reads as "".
    const auto* live = dynamic_cast<const HostString*>(this->live(string));
    return live ? live->utf8() : std::string();
}

void HostEnv::deleteLocalRef(HostRef* ref) {
    if (!ref) return;
    const auto it = std::find_if(locals_.begin(), locals_.end(),
                                 [ref](const auto& local) { return local.get() == ref; });
    if (it != locals_.end()) locals_.erase(it);
}

void HostEnv::callStaticVoidMethod(HostClass* classId, HostMethodId methodId,
                                   std::initializer_list<const HostString*> args) {
    // References are matched against the live ones (and their kind checked) before anything
    // reads through them, so a freed one is refused instead of dereferenced.
    const auto* cls = dynamic_cast<const HostClass*>(live(classId));
    if (!cls) {
        logMessage("host call refused: the class reference is not live");
        return;
    }
    const HostMethods::Method* method = methods_.method(methodId);
    // Classes are matched by name, not by reference, so any live reference to the same class will
    // do.
    if (!method || method->className != cls->name()) {
        logMessage("host call refused: no method %u on %s", methodId, cls->name().c_str());
        return;
    }
    if (args.size() != method->argCount) {
        logMessage("host call refused: %s method %u takes %zu strings, got %zu",
                   cls->name().c_str(), methodId, method->argCount, args.size());
        return;
    }
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const HostString* arg : args) {
        const auto* text = dynamic_cast<const HostString*>(live(arg));
        // A null argument passes and becomes "", but a non-null one that is not a live string
        // stops the call before the handler has run.
        if (arg && !text) {
            logMessage("host call refused: an argument is not a live string");
            return;
        }
        texts.push_back(text ? text->utf8() : std::string());
    }
    // A copy: the handler may re-register or clear the table while it runs.
    const HostMethodHandler handler = method->handler;
    // A method registered with an empty handler is accepted, and calling it does nothing.
    if (handler) handler(texts);
}

// --- HostMethods ---

HostMethods* HostMethods::getInstance() {
    static HostMethods instance;
    return &instance;
}

bool HostMethods::registerStaticMethod(const std::string& className, const std::string& methodName,
                                       const std::string& signature, HostMethodHandler handler) {
    const auto argCount = hostSignatureArgCount(signature);
    if (className.empty() || methodName.empty() || !argCount) {
        logMessage(
            "host method not registered: %s.%s %s (only static void methods taking "
            "strings are supported)",
            className.c_str(), methodName.c_str(), signature.c_str());
        return false;
    }
    const Key key{className, methodName, signature};
    // A key that is already present keeps its id and uses up no new one, so ids looked up before a
    // re-registration reach the new handler.
    auto [it, added] = ids_.try_emplace(key, nextId_);
    if (added) ++nextId_;
    methods_[it->second] = Method{className, *argCount, std::move(handler)};
    return true;
}

void HostMethods::unregisterAll() {
    // nextId_ is left as it is: an id handed out before the clear then names no method, instead of
    // reaching one registered later.
    ids_.clear();
    methods_.clear();
}

const HostMethods::Method* HostMethods::method(HostMethodId id) const {
    const auto it = methods_.find(id);
    return it == methods_.end() ? nullptr : &it->second;
}

std::optional<HostMethodInfo> HostMethods::getStaticMethodInfo(const char* className,
                                                               const char* methodName,
                                                               const char* signature) {
    if (!className || !methodName || !signature) return std::nullopt;
    const auto it = ids_.find(Key{className, methodName, signature});
    if (it == ids_.end()) return std::nullopt;
    // Each hit creates another class reference, even for the same class, and it is held until the
    // caller or releaseLocalRefs frees it. The misses above return before this, so they leave
    // nothing to free.
    return HostMethodInfo{&env_, env_.findClass(className), it->second};
}

}  // namespace bw
