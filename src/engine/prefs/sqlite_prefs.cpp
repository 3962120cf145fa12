#include "engine/prefs/sqlite_prefs.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace sc {
namespace {

// The value column has no declared type, so SQLite keeps exactly what is bound: a text
// "42" stays text and is never turned into the integer 42 by column affinity. The CHECK
// keeps kind and value consistent even if someone edits the file with the sqlite3 shell.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT NOT NULL PRIMARY KEY,"
    " kind TEXT NOT NULL,"
    " value NOT NULL,"
    " CHECK ((kind = 'int' AND typeof(value) = 'integer'"
    "         AND value BETWEEN -2147483648 AND 2147483647)"
    "     OR (kind = 'text' AND typeof(value) = 'text'))"
    ") WITHOUT ROWID";

// No limit on the kept -wal: with a kept log, SQLite cuts it to nothing at every close
// once any limit is set. Its size stays bounded all the same: the log is checkpointed
// every thousand pages and then written again from its start.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit = -1";

constexpr const char* kSelect = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsertInt =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, 'int', ?2)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kUpsertText =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, 'text', ?2)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kList = "SELECT key, kind, value FROM prefs ORDER BY key";

// Resets a statement when the operation leaves, however it leaves: a read statement left
// un-reset would keep its read transaction open and pin an old snapshot of the file.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

bool kindIsInt(sqlite3_stmt* stmt, int column) {
    const auto* text = sqlite3_column_text(stmt, column);
    return text && sqlite3_column_bytes(stmt, column) == 3 && std::memcmp(text, "int", 3) == 0;
}

PrefValue columnValue(sqlite3_stmt* stmt, int kindColumn, int valueColumn) {
    if (kindIsInt(stmt, kindColumn)) return static_cast<int32_t>(sqlite3_column_int64(stmt, valueColumn));
    return columnText(stmt, valueColumn);
}

// From this many keys on, findAll reads the whole table once (a game's table holds a few
// hundred settings) instead of one query a key.
constexpr size_t kKeysForOneRead = 8;

// Every statement the store prepares, for checking that an existing table is ours.
constexpr const char* kStatements[] = {kSelect, kUpsertInt, kUpsertText, kDelete, kDeleteAll, kList};

// True when no -wal with frames lies beside the file.
bool withoutLog(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path log = std::filesystem::path(file) += "-wal";
    const auto size = std::filesystem::file_size(log, ec);
    return ec ? !std::filesystem::exists(std::filesystem::symlink_status(log, ec)) : size == 0;
}

// "file:PATH?immutable=1", the path's URI characters escaped.
std::string immutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

void SqlitePrefs::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

void SqlitePrefs::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

SqlitePrefs::SqlitePrefs(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout)
    : path_(file), busyTimeout_(busyTimeout) {
    openConnection();
}

SqlitePrefs::SqlitePrefs(const std::filesystem::path& file, ReadOnly)
    : path_(file), busyTimeout_(defaultBusyTimeout), readOnly_(true) {
    openConnection();
}

void SqlitePrefs::openConnection() {
    // A connection that failed half way (a full disk while its shared-memory index grew)
    // is never kept: the next use opens afresh, so the store recovers once the disk does.
    try {
        openConnectionOnce();
    } catch (...) {
        closeConnection();
        throw;
    }
}

void SqlitePrefs::openConnectionOnce() {
    sqlite3* raw = nullptr;
    if (readOnly_) {
        try {
            openForReading(path_.c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW);
        } catch (const SqlitePrefsError& error) {
            // A WAL store in a folder we may not write to (a read-only mount, another
            // user's folder) cannot get the shared-memory index a reader needs. With no log
            // beside the file nobody is writing it, and the file alone is the whole store.
            const int code = error.code() & 0xff;
            if ((code != SQLITE_READONLY && code != SQLITE_CANTOPEN) || !withoutLog(path_)) throw;
            closeConnection();
            openForReading(immutableUri(path_).c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_URI);
        }
        return;
    }
    const int rc = sqlite3_open_v2(path_.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) fail(rc, "open");
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), static_cast<int>(busyTimeout_.count()));
    // SQLite opens a file it may not write read-only without saying so; every write would
    // then fail with "attempt to write a readonly database".
    if (sqlite3_db_readonly(db_.get(), "main") == 1) fail(SQLITE_READONLY, "open for writing");

    // synchronous is a property of the connection, not of the file: set it on every open.
    exec("PRAGMA synchronous = FULL");
    // The -wal file is kept when the store closes, at its working size: a session then
    // writes over blocks the file already has instead of growing a new file, whose every
    // commit would also have to sync the file's new length. Closing still checkpoints
    // everything into the main file, so the kept -wal holds nothing a crash could need.
    int persist = 1;
    sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    exec(kJournalSizeLimit);
    // Create and prepare before switching the journal, so that a file holding some other
    // table layout is rejected without having been written to.
    exec(kCreateTable);
    select_ = prepare(kSelect);
    upsertInt_ = prepare(kUpsertInt);
    upsertText_ = prepare(kUpsertText);
    delete_ = prepare(kDelete);
    deleteAll_ = prepare(kDeleteAll);
    list_ = prepare(kList);

    Stmt journal = prepare("PRAGMA journal_mode = WAL");
    const int step = sqlite3_step(journal.get());
    if (step != SQLITE_ROW) fail(step, "switch to WAL journal");
    const std::string mode = columnText(journal.get(), 0);
    if (mode != "wal") {
        // Still durable with a rollback journal and synchronous=FULL, only slower.
        std::fprintf(stderr, "prefs: %s: WAL journal not available, using '%s'\n", path_.c_str(), mode.c_str());
        return;
    }
    // Opening reads the kept log anew and takes its frames for not yet copied into the
    // file, although the last close copied them all; once copied again, the session's
    // first write starts the log over from its beginning instead of growing it. Only the
    // file's size depends on it: a checkpoint that cannot run now changes nothing else.
    sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void SqlitePrefs::openForReading(const char* name, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name, &raw, flags, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) fail(rc, "open for reading");
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), static_cast<int>(busyTimeout_.count()));
    Stmt exists = prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
    const int step = sqlite3_step(exists.get());
    if (step == SQLITE_DONE) return;  // no table yet: every read finds nothing
    if (step != SQLITE_ROW) fail(step, "open for reading");
    select_ = prepare(kSelect);
    list_ = prepare(kList);
}

void SqlitePrefs::closeConnection() {
    select_.reset();
    upsertInt_.reset();
    upsertText_.reset();
    delete_.reset();
    deleteAll_.reset();
    list_.reset();
    db_.reset();
}

SqlitePrefs::~SqlitePrefs() = default;

SqlitePrefs::Stmt SqlitePrefs::prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    Stmt owned(stmt);
    if (rc != SQLITE_OK) fail(rc, "prepare of statement");
    return owned;
}

void SqlitePrefs::exec(const char* sql) {
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc, "set-up");
}

void SqlitePrefs::fail(int code, std::string_view what) const {
    std::string message(what);
    message += " failed (";
    message += path_.string();
    message += "): ";
    message += db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code);
    const int systemErrno = db_ ? sqlite3_system_errno(db_.get()) : 0;
    if (systemErrno != 0) {
        message += " (";
        message += std::strerror(systemErrno);
        message += ')';
    }
    throw SqlitePrefsError(code & 0xff, message, systemErrno);
}

std::string SqlitePrefsError::forPlayer() const {
    switch (systemErrno_) {
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "the disk is read-only";
    case EIO: return "the disk reported an error";
    default: break;
    }
    switch (code_ & 0xff) {
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program is using the saved settings";
    case SQLITE_READONLY: return "the saved settings cannot be written (read-only)";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "permission denied";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "the saved settings file is damaged";
    case SQLITE_NOMEM: return "out of memory";
    case SQLITE_IOERR: return "the disk reported an error";
    default: return sqlite3_errstr(code_);
    }
}

void SqlitePrefs::report(const SqlitePrefsError& error) const {
    std::fprintf(stderr, "prefs: %s\n", error.what());
}

namespace {

std::string ofKey(std::string_view action, std::string_view key) {
    std::string text(action);
    text += " of key '";
    text += key;
    text += '\'';
    return text;
}

int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A default-constructed string_view has a null data pointer, which SQLite would bind
    // as NULL instead of as an empty text.
    return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

}  // namespace

void SqlitePrefs::stepDone(sqlite3_stmt* stmt, std::string_view what) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) fail(rc, what);
}

std::optional<PrefValue> SqlitePrefs::find(std::string_view key) {
    if (!db_) openConnection();
    if (!select_) return std::nullopt;
    sqlite3_stmt* stmt = select_.get();
    ResetOnExit reset{stmt};
    if (const int rc = bindText(stmt, 1, key); rc != SQLITE_OK) fail(rc, ofKey("read", key));
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(rc, ofKey("read", key));
    return columnValue(stmt, 0, 1);
}

namespace {

ChangeSet oneChange(std::string_view key, std::optional<PrefValue> value) {
    ChangeSet change;
    change.set(key, std::move(value));
    return change;
}

ChangeSet everyKeyDeleted() {
    ChangeSet change;
    change.clearAll();
    return change;
}

// The words a failure message uses for what was being saved.
std::string describe(const ChangeSet& changes) {
    if (changes.changes().empty()) return changes.clearsAll() ? "delete of all keys" : "save";
    if (changes.changes().size() == 1 && !changes.clearsAll()) {
        const auto& [key, value] = *changes.changes().begin();
        return ofKey(value ? "write" : "delete", key);
    }
    std::string text = "save of keys";
    const char* separator = " '";
    for (const auto& entry : changes.changes()) {
        text += separator;
        text += entry.first;
        text += '\'';
        separator = ", '";
    }
    return text;
}

}  // namespace

void SqlitePrefs::writeChanges(const ChangeSet& changes) {
    if (changes.clearsAll()) {
        ResetOnExit reset{deleteAll_.get()};
        stepDone(deleteAll_.get(), "delete of all keys");
    }
    for (const auto& [key, value] : changes.changes()) {
        if (!value) {
            sqlite3_stmt* stmt = delete_.get();
            ResetOnExit reset{stmt};
            if (const int rc = bindText(stmt, 1, key); rc != SQLITE_OK) fail(rc, ofKey("delete", key));
            stepDone(stmt, ofKey("delete", key));
        } else if (const int32_t* number = std::get_if<int32_t>(&*value)) {
            sqlite3_stmt* stmt = upsertInt_.get();
            ResetOnExit reset{stmt};
            if (const int rc = bindText(stmt, 1, key); rc != SQLITE_OK) fail(rc, ofKey("write", key));
            sqlite3_bind_int64(stmt, 2, *number);
            stepDone(stmt, ofKey("write", key));
        } else {
            sqlite3_stmt* stmt = upsertText_.get();
            ResetOnExit reset{stmt};
            if (const int rc = bindText(stmt, 1, key); rc != SQLITE_OK) fail(rc, ofKey("write", key));
            if (const int rc = bindText(stmt, 2, std::get<std::string>(*value)); rc != SQLITE_OK)
                fail(rc, ofKey("write", key));
            stepDone(stmt, ofKey("write", key));
        }
    }
}

SqlitePrefs::CommitResult SqlitePrefs::commit(const ChangeSet& changes, std::chrono::milliseconds timeout) {
    CommitResult result;
    if (changes.empty()) return result;
    try {
        if (readOnly_) fail(SQLITE_READONLY, describe(changes));
        // After a failed write or sync the file is trusted again only once it has passed
        // the integrity check and its log is synced into it; a lost connection is reopened.
        if (inDoubt_)
            checkAfterFailure();
        else if (!db_)
            openConnection();
        sqlite3_busy_timeout(db_.get(), static_cast<int>(timeout.count()));
        struct RestoreTimeout {
            SqlitePrefs& self;
            ~RestoreTimeout() {
                if (self.db_) sqlite3_busy_timeout(self.db_.get(), static_cast<int>(self.busyTimeout_.count()));
            }
        } restore{*this};
        // IMMEDIATE takes the write lock up front: a busy store fails here, before any
        // statement ran, instead of half way through.
        const int begin = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (begin != SQLITE_OK) fail(begin, describe(changes));
        try {
            writeChanges(changes);
            const int end = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
            if (end != SQLITE_OK) fail(end, describe(changes));
        } catch (const SqlitePrefsError&) {
            if (db_ && !sqlite3_get_autocommit(db_.get()))
                sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return result;
    } catch (const SqlitePrefsError& error) {
        result.error = error;
        if ((error.code() & 0xff) == SQLITE_IOERR) {
            // A failed write or sync leaves the file's state unknown: the page cache may hold
            // a commit that never reaches the disk, so reading it back proves nothing. All of
            // it counts as unsaved, and is written again over a connection opened afresh.
            inDoubt_ = true;
            result.error = SqlitePrefsError(
                error.code(), std::string(error.what()) + "; the disk did not confirm it, so it counts as not saved",
                error.systemErrno());
            result.unlanded = changes;
            return result;
        }
        result.unlanded = unlandedAfterFailure(changes);
        if (result.unlanded.empty()) result.error.reset();
        return result;
    }
}

void SqlitePrefs::checkAfterFailure() {
    // The connection stays: its reads go on showing what was committed (the unconfirmed
    // frames never reached the shared index), so the game never reads nothing for its
    // progress while the disk is bad. Before it writes again, the file must pass the
    // integrity check and everything the log holds must be synced into the main file; the
    // log then starts afresh, without the unconfirmed frames a later start could otherwise
    // find in it. A sync that fails again leaves the file in doubt.
    if (!db_) openConnection();
    if (!integrityOk()) fail(SQLITE_CORRUPT, "check after a failed write");
    const int rc = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc, "check after a failed write");
    inDoubt_ = false;
}

ChangeSet SqlitePrefs::unlandedAfterFailure(const ChangeSet& changes) {
    try {
        // A failure that is not the disk's (a full disk, a lock) leaves SQLite knowing what
        // the file holds: the same connection reads it back. Closing it instead would have
        // to open anew on a full disk, which needs room for the shared-memory index.
        if (changes.clearsAll()) {
            std::vector<PrefEntry> now = entries();
            if (now.size() != changes.changes().size()) return changes;
        }
        for (const auto& [key, value] : changes.changes()) {
            if (find(key) != value) return changes;
        }
        return {};
    } catch (const SqlitePrefsError&) {
        // The file cannot even be read back: nothing of it counts as saved.
        return changes;
    }
}

void SqlitePrefs::commitOrThrow(const ChangeSet& changes) {
    CommitResult result = commit(changes, busyTimeout_);
    if (result.error) throw *result.error;
    // What the tool wrote is newer than whatever the game still holds back for those keys.
    if (changes.clearsAll()) unsaved_ = {};
    for (const auto& entry : changes.changes()) unsaved_.drop(entry.first);
}

void SqlitePrefs::putInt(std::string_view key, int32_t value) { commitOrThrow(oneChange(key, PrefValue(value))); }

void SqlitePrefs::putString(std::string_view key, std::string_view value) {
    commitOrThrow(oneChange(key, PrefValue(std::string(value))));
}

void SqlitePrefs::erase(std::string_view key) { commitOrThrow(oneChange(key, std::nullopt)); }

void SqlitePrefs::eraseAll() { commitOrThrow(everyKeyDeleted()); }

std::vector<PrefEntry> SqlitePrefs::entries() {
    if (!db_) openConnection();
    if (!list_) return {};
    sqlite3_stmt* stmt = list_.get();
    ResetOnExit reset{stmt};
    std::vector<PrefEntry> out;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return out;
        if (rc != SQLITE_ROW) fail(rc, "listing of keys");
        out.push_back(PrefEntry{columnText(stmt, 0), columnValue(stmt, 1, 2)});
    }
}

bool SqlitePrefs::integrityOk() {
    if (!db_) openConnection();
    Stmt check = prepare("PRAGMA integrity_check");
    size_t rows = 0;
    bool ok = false;
    for (;;) {
        const int rc = sqlite3_step(check.get());
        if (rc == SQLITE_DONE) return rows == 1 && ok;
        if (rc != SQLITE_ROW) fail(rc, "integrity check");
        ok = rows == 0 && columnText(check.get(), 0) == "ok";
        ++rows;
    }
}

int SqlitePrefs::synchronousLevel() {
    if (!db_) openConnection();
    Stmt query = prepare("PRAGMA synchronous");
    const int rc = sqlite3_step(query.get());
    if (rc != SQLITE_ROW) fail(rc, "read of the synchronous setting");
    return sqlite3_column_int(query.get(), 0);
}

std::string SqlitePrefs::journalMode() {
    if (!db_) openConnection();
    Stmt query = prepare("PRAGMA journal_mode");
    const int rc = sqlite3_step(query.get());
    if (rc != SQLITE_ROW) fail(rc, "read of the journal mode");
    return columnText(query.get(), 0);
}

bool SqlitePrefs::meansFileUnusable(int code) {
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
        return true;
    default:
        return false;
    }
}

std::optional<std::string> SqlitePrefs::findProblem(const std::filesystem::path& file,
                                                    std::chrono::milliseconds busyTimeout) {
    // Read-write, so that a hot journal or WAL left by a crash is recovered as any use of
    // the file would; but never checkpointed on close, so the -wal still goes with a damaged
    // file when it is moved aside.
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    auto verdict = [&](int code, std::string_view context) -> std::optional<std::string> {
        std::string message(context);
        message += db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code);
        if (meansFileUnusable(code)) return message;
        const int systemErrno = db ? sqlite3_system_errno(db.get()) : 0;
        if (systemErrno != 0) {
            message += " (";
            message += std::strerror(systemErrno);
            message += ')';
        }
        throw SqlitePrefsError(code & 0xff, "check of " + file.string() + " failed: " + message, systemErrno);
    };
    if (rc != SQLITE_OK) return verdict(rc, "");
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busyTimeout.count()));

    sqlite3_stmt* rawStmt = nullptr;
    rc = sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &rawStmt, nullptr);
    Stmt check(rawStmt);
    if (rc != SQLITE_OK) return verdict(rc, "");
    std::string first;
    size_t rows = 0;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
        if (rows++ == 0) first = columnText(check.get(), 0);
    }
    if (rc != SQLITE_DONE) return verdict(rc, "integrity check failed: ");
    if (rows != 1 || first != "ok") return "integrity check failed: " + first;
    check.reset();

    // A file with our name may hold no table yet (the constructor adds it), but a table
    // called prefs must be ours: every statement of the store has to compile against it.
    rc = sqlite3_prepare_v2(db.get(), "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", -1,
                            &rawStmt, nullptr);
    Stmt exists(rawStmt);
    if (rc != SQLITE_OK) return verdict(rc, "");
    rc = sqlite3_step(exists.get());
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) return verdict(rc, "");
    exists.reset();
    for (const char* sql : kStatements) {
        rc = sqlite3_prepare_v2(db.get(), sql, -1, &rawStmt, nullptr);
        Stmt statement(rawStmt);
        if (rc != SQLITE_OK) return verdict(rc, "table prefs has another layout: ");
    }
    return std::nullopt;
}

std::optional<PrefValue> SqlitePrefs::gameRead(std::string_view key) {
    if (auto said = pending_.lookup(key)) return *said;
    if (auto said = unsaved_.lookup(key)) return *said;
    try {
        return find(key);
    } catch (const SqlitePrefsError& error) {
        report(error);
        return std::nullopt;
    }
}

int32_t SqlitePrefs::getInt(std::string_view key) { return findInt(key).value_or(0); }

std::optional<int32_t> SqlitePrefs::findInt(std::string_view key) {
    const std::optional<PrefValue> value = gameRead(key);
    const int32_t* number = value ? std::get_if<int32_t>(&*value) : nullptr;
    if (!number) return std::nullopt;
    return *number;
}

std::optional<std::string> SqlitePrefs::getString(std::string_view key) {
    std::optional<PrefValue> value = gameRead(key);
    std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::vector<std::optional<PrefValue>> SqlitePrefs::findAll(const std::vector<std::string>& keys) {
    static_assert(std::is_same_v<Value, PrefValue>);
    std::vector<std::optional<PrefValue>> out(keys.size());
    std::vector<size_t> inFile;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (auto pending = pending_.lookup(keys[i]))
            out[i] = *pending;
        else if (auto unsaved = unsaved_.lookup(keys[i]))
            out[i] = *unsaved;
        else
            inFile.push_back(i);
    }
    // A few keys are cheaper asked one by one than the whole table read.
    if (inFile.size() < kKeysForOneRead) {
        for (size_t i : inFile) out[i] = gameRead(keys[i]);
        return out;
    }
    try {
        std::vector<PrefEntry> all = entries();
        std::sort(all.begin(), all.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
        for (size_t i : inFile) {
            auto it = std::lower_bound(all.begin(), all.end(), keys[i],
                                       [](const PrefEntry& e, const std::string& key) { return e.key < key; });
            if (it != all.end() && it->key == keys[i]) out[i] = it->value;
        }
    } catch (const SqlitePrefsError& error) {
        report(error);
    }
    return out;
}

void SqlitePrefs::gameWrite(ChangeSet change) {
    if (transactionDepth_ > 0) {
        pending_.merge(change);
        return;
    }
    save(change, describe(change));
}

void SqlitePrefs::save(const ChangeSet& event, std::string_view what) {
    // Writes held back from earlier failures go first, in the same transaction: the file
    // never holds a later event without an earlier one.
    ChangeSet attempt = unsaved_;
    attempt.merge(event);
    CommitResult result = commit(attempt, gameBusyTimeout_);
    if (!result.error) {
        const bool recovered = failing_;
        unsaved_ = {};
        failing_ = false;
        if (recovered) {
            if (listener_)
                listener_(nullptr);
            else
                std::fprintf(stderr, "prefs: %s: every held-back change is saved now\n", path_.c_str());
        }
        return;
    }
    unsaved_ = std::move(result.unlanded);
    failing_ = true;
    const SqlitePrefsError& cause = *result.error;
    std::string message(what);
    message += " not saved: ";
    message += cause.what();
    const SqlitePrefsError failure(cause.code(), message, cause.systemErrno());
    if (listener_)
        listener_(&failure);
    else
        std::fprintf(stderr, "prefs: %s\n", message.c_str());
}

bool SqlitePrefs::retryUnsaved() {
    if (transactionDepth_ > 0 || unsaved_.empty()) return unsaved_.empty();
    save({}, "retry of held-back changes");
    return unsaved_.empty();
}

void SqlitePrefs::setInt(std::string_view key, int32_t value) { gameWrite(oneChange(key, PrefValue(value))); }

void SqlitePrefs::setString(std::string_view key, std::string_view value) {
    gameWrite(oneChange(key, PrefValue(std::string(value))));
}

void SqlitePrefs::deleteKey(std::string_view key) { gameWrite(oneChange(key, std::nullopt)); }

void SqlitePrefs::deleteAll() { gameWrite(everyKeyDeleted()); }

void SqlitePrefs::transaction(const std::function<void()>& writes) {
    // A nested call that throws takes back only its own writes.
    ChangeSet before = pending_;
    ++transactionDepth_;
    try {
        writes();
    } catch (...) {
        --transactionDepth_;
        pending_ = std::move(before);
        throw;
    }
    if (--transactionDepth_ > 0) return;
    ChangeSet event = std::move(pending_);
    pending_ = {};
    if (!event.empty()) save(event, describe(event));
}

}  // namespace sc
