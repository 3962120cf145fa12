#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/prefs/pref_entry.hpp"
#include "platform/prefs.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace sc {

// A failure of the SQLite store, with the SQLite primary result code (SQLITE_BUSY, ...).
// The message names the database file and SQLite's own error text.
class SqlitePrefsError : public std::runtime_error {
public:
    SqlitePrefsError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The real saved settings: one SQLite database file with a single table (key, kind, value).
// WAL journal with synchronous=FULL, and every write is its own autocommit transaction, so
// a write is durable (power loss included) when the call returns. Statements are prepared
// once and every key and value is a bound parameter. Not thread-safe: main thread only.
//
// A key holds one value: writing an integer over a text replaces it, and vice versa.
// getInt on a key holding text reads 0 and getString on a key holding an integer reads
// nullopt, exactly as if the key held nothing of the asked type; an integer is never
// turned into text or back.
//
// The six game operations never throw: an SQLite failure is written to stderr and a read
// returns the absent value. The tool operations below throw SqlitePrefsError instead.
class SqlitePrefs final : public Prefs {
public:
    // How long an operation waits for another process (the prefs tool, say) holding the lock.
    static constexpr std::chrono::milliseconds defaultBusyTimeout{2000};

    // Opens or creates the database at `file`. Throws SqlitePrefsError when the file cannot
    // be opened, is not a database, or holds a table of another layout. Does not run the
    // integrity check (see integrityOk, and openPrefsStore which does both).
    explicit SqlitePrefs(const std::filesystem::path& file,
                         std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int32_t getInt(std::string_view key) override;
    void setInt(std::string_view key, int32_t value) override;
    std::optional<std::string> getString(std::string_view key) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;

    // Tool operations: same effects as the game's, but failures throw SqlitePrefsError.
    std::optional<PrefValue> find(std::string_view key);
    void putInt(std::string_view key, int32_t value);
    void putString(std::string_view key, std::string_view value);
    void erase(std::string_view key);
    void eraseAll();
    // Every stored setting, sorted by key (byte order).
    std::vector<PrefEntry> entries();
    // True when PRAGMA integrity_check reports "ok"; throws when the check cannot run.
    bool integrityOk();
    // This connection's PRAGMA synchronous (2 = FULL) and journal mode ("wal").
    int synchronousLevel();
    std::string journalMode();

    const std::filesystem::path& path() const { return path_; }

    // Looks at an existing file through a read-only connection, without writing to it or its
    // -wal (SQLite may rebuild the -shm index):
    // returns why it cannot serve as the store (not a database, damaged, fails the
    // integrity check, holds another table layout), or nullopt when it can. Throws
    // SqlitePrefsError for failures that say nothing bad about the file (locked by another
    // process, out of memory, I/O error).
    static std::optional<std::string> findProblem(const std::filesystem::path& file,
                                                  std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
    // True for the SQLite result codes that condemn the file itself rather than the moment.
    static bool meansFileUnusable(int code);

private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

    Stmt prepare(const char* sql);
    void exec(const char* sql);
    void stepDone(sqlite3_stmt* stmt, std::string_view what);
    [[noreturn]] void fail(int code, std::string_view what) const;
    void report(const SqlitePrefsError& error) const;

    std::filesystem::path path_;
    std::unique_ptr<sqlite3, DbCloser> db_;  // declared before the statements: closed last
    Stmt select_;
    Stmt upsertInt_;
    Stmt upsertText_;
    Stmt delete_;
    Stmt deleteAll_;
    Stmt list_;
};

}  // namespace sc
