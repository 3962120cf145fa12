#pragma once
// A map from an object's address to a small record, in one flat table.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sc::bullet {

// The broadphase looks up a proxy's record each time a moving body's box is set (every
// body, every step): an open-addressed table probed from the address's hash is a load or
// two where a node-based map divided, then chased a pointer. Keys are never null.
template <class K, class V>
class PointerMap {
public:
    V* find(const K* key) {
        if (slots_.empty()) return nullptr;
        for (size_t i = home(key);; i = next(i)) {
            Slot& s = slots_[i];
            if (!s.key) return nullptr;
            if (s.key == key) return &s.value;
        }
    }

    V& operator[](const K* key) {
        if (V* v = find(key)) return *v;
        if ((size_ + 1) * 2 > slots_.size()) grow();
        ++size_;
        return place(key, V{});
    }

    void erase(const K* key) {
        if (slots_.empty()) return;
        size_t i = home(key);
        for (;; i = next(i)) {
            if (!slots_[i].key) return;
            if (slots_[i].key == key) break;
        }
        // Backward shift: the entries after the hole that may move up into it do.
        for (size_t j = next(i);; j = next(j)) {
            if (!slots_[j].key) break;
            const size_t h = home(slots_[j].key);
            // j's entry may fill the hole at i when its home is not in (i, j].
            const bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (!between) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --size_;
    }

    size_t size() const { return size_; }

private:
    struct Slot {
        const K* key = nullptr;
        V value{};
    };

    size_t home(const K* key) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

    V& place(const K* key, V value) {
        size_t i = home(key);
        while (slots_[i].key) i = next(i);
        slots_[i] = Slot{key, value};
        return slots_[i].value;
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        shift_ = 64;
        for (size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
        for (const Slot& s : old)
            if (s.key) place(s.key, s.value);
    }

    std::vector<Slot> slots_;  // a power of two long, at most half full
    int shift_ = 64;
    size_t size_ = 0;
};

}  // namespace sc::bullet
