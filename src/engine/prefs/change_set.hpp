#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/pref_entry.hpp"

namespace sc {

// Writes not yet in the file: a transaction being built, or writes that failed to save and
// wait for the next attempt. Later changes replace earlier ones of the same key.
class ChangeSet {
public:
    // nullopt deletes the key.
    void set(std::string_view key, std::optional<PrefValue> value) {
        changes_.insert_or_assign(std::string(key), std::move(value));
    }
    void clearAll() {
        clearAll_ = true;
        changes_.clear();
    }
    // Applies `later` on top of this set.
    void merge(const ChangeSet& later) {
        if (later.clearAll_) clearAll();
        for (const auto& [key, value] : later.changes_) changes_.insert_or_assign(key, value);
    }
    void drop(std::string_view key) {
        auto it = changes_.find(key);
        if (it != changes_.end()) changes_.erase(it);
    }

    // What this set says about `key`: nullopt when it says nothing (the file decides);
    // an empty inner value when the key is deleted or was cleared with every key.
    std::optional<std::optional<PrefValue>> lookup(std::string_view key) const {
        auto it = changes_.find(key);
        if (it != changes_.end()) return it->second;
        if (clearAll_) return std::optional<PrefValue>{};
        return std::nullopt;
    }

    bool empty() const { return !clearAll_ && changes_.empty(); }
    bool clearsAll() const { return clearAll_; }
    const std::map<std::string, std::optional<PrefValue>, std::less<>>& changes() const { return changes_; }

private:
    bool clearAll_ = false;
    std::map<std::string, std::optional<PrefValue>, std::less<>> changes_;
};

}  // namespace sc
