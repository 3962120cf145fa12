#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sc {

// The player's saved settings: a persistent store of 32-bit integers and texts by key.
// Keys are case-sensitive. An integer never written reads 0; a text never written reads
// nullopt. Every write is visible at once and durable when the call returns; the store
// reports no errors to the game.
class Prefs {
public:
    virtual ~Prefs() = default;
    virtual int32_t getInt(std::string_view key) = 0;
    // The integer saved under `key`; nullopt when none is (never written, or a text). For
    // the few settings whose absence means something other than 0.
    virtual std::optional<int32_t> findInt(std::string_view key) = 0;
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual std::optional<std::string> getString(std::string_view key) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;

    // Runs `writes` and commits every write made inside it together, in one durable step,
    // when it returns: a crash leaves all of them or none. Calls made inside another
    // transaction join it; reads inside see the values written so far. An exception from
    // `writes` discards what it wrote and propagates. For one game event that changes
    // several keys (a purchase, a level win, a reward claim).
    virtual void transaction(const std::function<void()>& writes) { writes(); }
};

}  // namespace sc
