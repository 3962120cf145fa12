/*
 * Wraps an in-memory preference store and notes the key of each set or delete before passing it
 * on, so that a test can check which writes were grouped together. The nesting depth decides where
 * a key goes: into the newest list of `transactions` while one is open, into `loose` otherwise.
 * Reads and deleteAll() pass through unrecorded.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/prefs/memory_prefs.hpp"

namespace sc::test {

// The in-memory store, recording which keys each outermost transaction wrote (and the
// writes made outside any in `loose`).
class RecordingPrefs final : public Prefs {
public:
    int32_t getInt(std::string_view key) override { return inner_.getInt(key); }
    std::optional<int32_t> findInt(std::string_view key) override { return inner_.findInt(key); }
    void setInt(std::string_view key, int32_t value) override {
        note(key);
        inner_.setInt(key, value);
    }
    std::optional<std::string> getString(std::string_view key) override { return inner_.getString(key); }
    void setString(std::string_view key, std::string_view value) override {
        note(key);
        inner_.setString(key, value);
    }
    void deleteKey(std::string_view key) override {
        note(key);
        inner_.deleteKey(key);
    }
    void deleteAll() override { inner_.deleteAll(); }
    void transaction(const std::function<void()>& writes) override {
        // Only the outermost call opens a list; a nested one finds the depth at 1 or more and adds
        // to the list already open. A transaction that writes nothing still leaves an empty list.
        if (depth_++ == 0) transactions.emplace_back();
        inner_.transaction(writes);
        --depth_;
    }

    std::vector<std::vector<std::string>> transactions;
    std::vector<std::string> loose;

    // The transaction that wrote `key` last, none when none did.
    const std::vector<std::string>* transactionWriting(const std::string& key) const {
        // Newest first; the result points into `transactions`, so it is good only until that
        // vector grows or is cleared.
        for (auto t = transactions.rbegin(); t != transactions.rend(); ++t)
            for (const std::string& k : *t)
                if (k == key) return &*t;
        return nullptr;
    }

private:
    void note(std::string_view key) { (depth_ > 0 ? transactions.back() : loose).emplace_back(key); }
    MemoryPrefs inner_;
    int depth_ = 0;
};

}  // namespace sc::test
