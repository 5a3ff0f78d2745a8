// Intrusive reference counting and the autorelease pool.
// Owns: Ref (retain / release / autorelease), RefPtr (a retaining member), AutoreleasePool.
// Does not own: when the pool drains; the Director drains it at the end of every frame.
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace bw {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() {
        assert(refCount_ > 0 && "retain on a dead object");
        ++refCount_;
    }
    // Drops one reference; the object is deleted when the count reaches zero.
    void release() {
        assert(refCount_ > 0 && "release on a dead object");
        if (--refCount_ == 0) delete this;
    }
    // Hands one reference to the current autorelease pool, which releases it when it drains.
    Ref* autorelease();

    unsigned getReferenceCount() const { return refCount_; }

    // Number of Ref objects alive in the process; tests use it to prove that nothing leaks.
    static long liveCount();

  protected:
    Ref();

  private:
    unsigned refCount_ = 1;
};

// A retained pointer for C++ members: retains on assignment, releases on reset or destruction.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose, it reads like a raw pointer
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { reset(); }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = std::exchange(p_, p);
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* p) const { return p_ == p; }

  private:
    T* p_ = nullptr;
};

// A pool of pending releases. A process-wide pool always exists; a scoped pool pushed on top of
// it collects autoreleases until it is destroyed (useful around a burst of temporary objects).
class AutoreleasePool {
  public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void add(Ref* object);
    // Releases every object handed over so far, including those autoreleased while draining.
    void drain();
    std::size_t size() const { return objects_.size(); }
    bool contains(const Ref* object) const;

    // The pool autorelease() currently feeds: the innermost scoped pool, else the process pool.
    static AutoreleasePool& current();

  private:
    struct ProcessTag {};
    explicit AutoreleasePool(ProcessTag);

    std::vector<Ref*> objects_;
    bool draining_ = false;
};

}  // namespace bw
