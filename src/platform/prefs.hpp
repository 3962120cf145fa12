#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

    // What is saved under each of `keys`, in their order: an integer, a text, or nullopt
    // when nothing is; each exactly what findInt and getString read. A store on disk answers
    // many keys with one read of its table instead of two queries a key.
    using Value = std::variant<int32_t, std::string>;
    virtual std::vector<std::optional<Value>> findAll(const std::vector<std::string>& keys) {
        std::vector<std::optional<Value>> out(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            if (std::optional<std::string> text = getString(keys[i]))
                out[i] = std::move(*text);
            else if (std::optional<int32_t> n = findInt(keys[i]))
                out[i] = *n;
        }
        return out;
    }

    // Runs `writes` and commits every write made inside it together, in one durable step,
    // when it returns: a crash leaves all of them or none. Calls made inside another
    // transaction join it; reads inside see the values written so far. An exception from
    // `writes` discards what it wrote and propagates. For one game event that changes
    // several keys (a purchase, a level win, a reward claim).
    virtual void transaction(const std::function<void()>& writes) { writes(); }
};

}  // namespace sc
