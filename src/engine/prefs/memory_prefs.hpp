#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/pref_entry.hpp"
#include "platform/prefs.hpp"

namespace sc {

// Saved settings held in memory only, for unit tests. Same contract as the real store:
// a key holds one value, so writing an integer over a text replaces it (and vice versa);
// getInt on a text reads 0 and getString on an integer reads nullopt.
class MemoryPrefs final : public Prefs {
public:
    int32_t getInt(std::string_view key) override;
    std::optional<int32_t> findInt(std::string_view key) override;
    void setInt(std::string_view key, int32_t value) override;
    std::optional<std::string> getString(std::string_view key) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    void transaction(const std::function<void()>& writes) override;

    // Durable steps so far: one per write outside a transaction, one per outermost
    // transaction that wrote something. Lets tests check that one event is one step.
    int commits() const { return commits_; }

    // Every stored setting, sorted by key (byte order).
    std::vector<PrefEntry> entries() const;

private:
    void committed();

    std::map<std::string, PrefValue, std::less<>> values_;
    int commits_ = 0;
    int depth_ = 0;
    bool wroteInTransaction_ = false;
};

}  // namespace sc
