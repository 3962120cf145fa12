#pragma once
// A list per cell of a grid on the ground plane, found by the cell's coordinates.
#include <cstdint>
#include <vector>

namespace sc::bullet {

// Lists are made on first use and kept (a level that empties a cell is followed by one
// that fills the same ground). Looking one up is a probe or two in a flat table: a load
// files each of a track's pieces under its cells, and every ray and new pair looks them up.
template <class T>
class CellLists {
public:
    std::vector<T>* find(int x, int z) {
        if (slots_.empty()) return nullptr;
        const uint64_t k = key(x, z);
        for (size_t i = home(k);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (s.list == 0) return nullptr;
            if (s.key == k) return &lists_[s.list - 1];
        }
    }

    std::vector<T>& at(int x, int z) {
        if (std::vector<T>* list = find(x, z)) return *list;
        if ((lists_.size() + 1) * 2 > slots_.size()) grow();
        lists_.emplace_back();
        place(key(x, z), static_cast<uint32_t>(lists_.size()));
        return lists_.back();
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t list = 0;  // index in lists_ + 1; 0 for an empty slot
    };

    static uint64_t key(int x, int z) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(z); }
    size_t home(uint64_t k) const { return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_); }

    void place(uint64_t k, uint32_t list) {
        size_t i = home(k);
        while (slots_[i].list != 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = {k, list};
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        shift_ = 64;
        for (size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
        for (const Slot& s : old)
            if (s.list != 0) place(s.key, s.list);
    }

    std::vector<Slot> slots_;  // a power of two long, at most half full
    int shift_ = 64;
    std::vector<std::vector<T>> lists_;
};

}  // namespace sc::bullet
