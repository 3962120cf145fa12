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
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    // Made when first asked for: most objects and components are never referred to, and a
    // scene load makes and ends a thousand of them.
    std::weak_ptr<void> lifeToken() const {
        if (!life_) life_ = std::make_shared<char>(0);
        return life_;
    }

protected:
    // Makes every Ref to this read empty from now on (also done by destruction). What is
    // left points at `ended_` and owns nothing, so tokens asked for later are empty too.
    void expireRefs() { life_ = std::shared_ptr<char>(std::shared_ptr<char>(), &ended_); }

private:
    static inline char ended_ = 0;
    mutable std::shared_ptr<char> life_;
};

}  // namespace sc
