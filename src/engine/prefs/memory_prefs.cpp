#include "engine/prefs/memory_prefs.hpp"

namespace sc {

std::string_view toString(PrefKind kind) {
    return kind == PrefKind::Int ? "int" : "text";
}

int32_t MemoryPrefs::getInt(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int32_t* value = std::get_if<int32_t>(&it->second);
    return value ? *value : 0;
}

void MemoryPrefs::setInt(std::string_view key, int32_t value) {
    values_.insert_or_assign(std::string(key), PrefValue(value));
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
}

void MemoryPrefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void MemoryPrefs::deleteAll() {
    values_.clear();
}

std::vector<PrefEntry> MemoryPrefs::entries() const {
    std::vector<PrefEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back(PrefEntry{key, value});
    return out;
}

}  // namespace sc
