#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/prefs/change_set.hpp"
#include "engine/prefs/pref_entry.hpp"
#include "platform/prefs.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace sc {

// A failure of the SQLite store, with the SQLite primary result code (SQLITE_BUSY, ...).
// The message names the database file and SQLite's own error text.
class SqlitePrefsError : public std::runtime_error {
public:
    SqlitePrefsError(int code, const std::string& message, int systemErrno = 0)
        : std::runtime_error(message), code_(code), systemErrno_(systemErrno) {}
    int code() const { return code_; }
    // The errno of the system call that failed underneath (ENOSPC, EACCES ...), or 0.
    int systemErrno() const { return systemErrno_; }
    // What went wrong in a player's words: "the disk is full", "permission denied" ...
    std::string forPlayer() const;

private:
    int code_;
    int systemErrno_;
};

// The real saved settings: one SQLite database file with a single table (key, kind, value).
// WAL journal with synchronous=FULL; every write outside a transaction is its own SQLite
// transaction and every transaction() one BEGIN IMMEDIATE ... COMMIT, so what a call wrote
// is durable (power loss included) when it returns. Statements are prepared once and every
// key and value is a bound parameter. Not thread-safe: main thread only.
//
// A key holds one value: writing an integer over a text replaces it, and vice versa.
// getInt on a key holding text reads 0 and getString on a key holding an integer reads
// nullopt, exactly as if the key held nothing of the asked type; an integer is never
// turned into text or back.
//
// The game operations never throw. A game write that cannot be saved (disk full, lock held
// by another process, I/O error) is kept in memory, read back by the game as written, and
// saved with the next write or retryUnsaved(); the save listener hears of the failure and of
// the recovery. A lock is waited for only gameBusyTimeout, so a frame never stalls long.
// The tool operations below throw SqlitePrefsError instead and keep nothing.
//
// After a failed write or sync (an I/O error) the file's state is unknown: the page cache
// may show a commit the disk never got. Nothing of that commit counts as saved, and every
// later write fails too until the file has passed the integrity check and its log has been
// synced into the main file (a checkpoint, which also drops the unconfirmed frames); then
// the held-back writes are written again whole. After any other failed commit (a full disk,
// a lock) the keys are read back: a write that landed counts as saved, one that did not as
// failed, whatever the error said. A connection that could not be opened is never kept
// half made: the next use opens afresh, so the store recovers when the disk does.
//
// The -wal file is kept across sessions at its working size (see the constructor).
class SqlitePrefs final : public Prefs {
public:
    // How long an operation waits for another process (the prefs tool, say) holding the lock.
    static constexpr std::chrono::milliseconds defaultBusyTimeout{2000};
    // How long a game write waits for a lock before it keeps the write for later.
    static constexpr std::chrono::milliseconds defaultGameBusyTimeout{5};

    // Opens or creates the database at `file`. Throws SqlitePrefsError when the file cannot
    // be opened, is not a database, or holds a table of another layout. Does not run the
    // integrity check (see integrityOk, and openPrefsStore which does both).
    explicit SqlitePrefs(const std::filesystem::path& file,
                         std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
    // Opens an existing file for reading only: nothing is created or changed, and every
    // write fails. A file without our table reads as empty. In a folder it may not write
    // to, a file with no log beside it is read as it stands.
    struct ReadOnly {};
    static constexpr ReadOnly readOnly{};
    SqlitePrefs(const std::filesystem::path& file, ReadOnly);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int32_t getInt(std::string_view key) override;
    std::optional<int32_t> findInt(std::string_view key) override;
    void setInt(std::string_view key, int32_t value) override;
    std::optional<std::string> getString(std::string_view key) override;
    std::vector<std::optional<Value>> findAll(const std::vector<std::string>& keys) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    void transaction(const std::function<void()>& writes) override;

    // Called with the failure when a game write could not be saved (its message names what
    // was not saved and why), and with null when everything held back has been saved after
    // all. Without a listener, failures go to stderr.
    using SaveListener = std::function<void(const SqlitePrefsError* failure)>;
    void setSaveListener(SaveListener listener) { listener_ = std::move(listener); }
    void setGameBusyTimeout(std::chrono::milliseconds timeout) { gameBusyTimeout_ = timeout; }
    // True while game writes are held in memory because they could not be saved.
    bool hasUnsavedChanges() const { return !unsaved_.empty(); }
    // Tries to save the held-back game writes again; true when nothing is left unsaved.
    bool retryUnsaved();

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

    // Looks at an existing file through a read-write connection (so a hot journal or WAL is
    // recovered) that never checkpoints the -wal into the file:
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

    struct CommitResult {
        std::optional<SqlitePrefsError> error;  // set when the commit did not return ok
        ChangeSet unlanded;                     // what is not in the file after all
    };

    void openConnection();
    void openConnectionOnce();
    void openForReading(const char* name, int flags);
    void closeConnection();
    void checkAfterFailure();
    CommitResult commit(const ChangeSet& changes, std::chrono::milliseconds timeout);
    void writeChanges(const ChangeSet& changes);
    ChangeSet unlandedAfterFailure(const ChangeSet& changes);
    void commitOrThrow(const ChangeSet& changes);
    void gameWrite(ChangeSet change);
    void save(const ChangeSet& event, std::string_view what);
    std::optional<PrefValue> gameRead(std::string_view key);

    Stmt prepare(const char* sql);
    void exec(const char* sql);
    void stepDone(sqlite3_stmt* stmt, std::string_view what);
    [[noreturn]] void fail(int code, std::string_view what) const;
    void report(const SqlitePrefsError& error) const;

    std::filesystem::path path_;
    std::chrono::milliseconds busyTimeout_;
    std::chrono::milliseconds gameBusyTimeout_ = defaultGameBusyTimeout;
    SaveListener listener_;
    ChangeSet unsaved_;      // game writes that failed to save, oldest first merged
    ChangeSet pending_;      // the open transaction's writes
    int transactionDepth_ = 0;
    bool readOnly_ = false;
    bool failing_ = false;   // the last save attempt failed
    bool inDoubt_ = false;   // a write or sync failed: the file is not trusted until checked
    std::unique_ptr<sqlite3, DbCloser> db_;  // declared before the statements: closed last
    Stmt select_;
    Stmt upsertInt_;
    Stmt upsertText_;
    Stmt delete_;
    Stmt deleteAll_;
    Stmt list_;
};

}  // namespace sc
