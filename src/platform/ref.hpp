#pragma once
#include <memory>

namespace sc {

// A weak reference to an engine-owned object or component. Once its target is destroyed
// it reads as empty, so a stale reference is detected instead of dereferenced.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

    void reset(T* target = nullptr) {
        ptr_ = target;
        life_ = target ? target->lifeToken() : std::weak_ptr<void>{};
    }
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<void> life_;
};

// Base of everything a Ref can point at.
class Lifetime {
public:
    Lifetime() : life_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    std::weak_ptr<void> lifeToken() const { return life_; }

protected:
    // Makes every Ref to this read empty from now on (also done by destruction).
    void expireRefs() { life_.reset(); }

private:
    std::shared_ptr<char> life_;
};

}  // namespace sc
