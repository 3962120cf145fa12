/*
 * Keeps settings in a map that writes change at once, inside a transaction or not. Every write
 * then calls committed(), which counts a step right away or, while depth_ is above zero, only sets
 * a mark that the outermost transaction() turns into one step.
 */
#include "engine/prefs/memory_prefs.hpp"

namespace sc {

std::string_view toString(PrefKind kind) {
    return kind == PrefKind::Int ? "int" : "text";
}

// A missing key, a text and a stored 0 all read as 0; findInt tells the stored 0 apart.
int32_t MemoryPrefs::getInt(std::string_view key) { return findInt(key).value_or(0); }

std::optional<int32_t> MemoryPrefs::findInt(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    const int32_t* value = std::get_if<int32_t>(&it->second);
    if (!value) return std::nullopt;
    return *value;
}

void MemoryPrefs::setInt(std::string_view key, int32_t value) {
    values_.insert_or_assign(std::string(key), PrefValue(value));
    committed();
}

std::optional<std::string> MemoryPrefs::getString(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    const std::string* value = std::get_if<std::string>(&it->second);
    if (!value) return std::nullopt;
    return *value;
}

void MemoryPrefs::setString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), PrefValue(std::string(value)));
    committed();
}

void MemoryPrefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    // Reached even when the key was absent, so deleting a missing key still counts as a write.
    committed();
}

void MemoryPrefs::deleteAll() {
    values_.clear();
    committed();
}

void MemoryPrefs::committed() {
    if (depth_ > 0)
        wroteInTransaction_ = true;
    else
        ++commits_;
}

void MemoryPrefs::transaction(const std::function<void()>& writes) {
    // Values are written in place, so reads inside see them; a throw puts back what this
    // call (and only this call) changed.
    auto before = values_;
    // An outer call may have written already: a nested throw must keep that mark but drop its own.
    const bool wroteBefore = wroteInTransaction_;
    ++depth_;
    try {
        writes();
    } catch (...) {
        --depth_;
        values_ = std::move(before);
        wroteInTransaction_ = wroteBefore;
        throw;
    }
    // A nested call leaves the mark set: one outer write plus two nested ones raise commits_ by 1,
    // not 3.
    if (--depth_ > 0) return;
    if (wroteInTransaction_) ++commits_;
    wroteInTransaction_ = false;
}

std::vector<PrefEntry> MemoryPrefs::entries() const {
    std::vector<PrefEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back(PrefEntry{key, value});
    return out;
}

}  // namespace sc
