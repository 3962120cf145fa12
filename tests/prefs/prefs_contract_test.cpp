// The saved-settings contract, run against both stores: what the game may rely on holds
// for the in-memory test store exactly as for the SQLite file.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/pref_keys.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "engine/prefs/sqlite_prefs.hpp"
#include "temp_dir.hpp"

namespace {

using sc::PrefEntry;
using namespace std::string_literals;

// One store with what it needs to live. Members are destroyed in reverse order, so the store goes
// before the directory holding its file; dir is null for the memory store. The entries function
// points into *prefs, which stays at the same address when this struct is moved.
struct StoreUnderTest {
    std::unique_ptr<sc::test::TempDir> dir;
    std::unique_ptr<sc::Prefs> prefs;
    std::function<std::vector<PrefEntry>()> entries;
};

// The test parameter: a label and the function that builds a new store of that kind.
struct StoreKind {
    const char* name;
    StoreUnderTest (*make)();
};

// GoogleTest finds this by argument lookup and prints the label; without it a parameter would be
// shown as raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

StoreUnderTest makeMemory() {
    auto prefs = std::make_unique<sc::MemoryPrefs>();
    // The pointer is taken before ownership moves into the result. It keeps the concrete type,
    // through which the lambda lists the entries.
    auto* raw = prefs.get();
    return {nullptr, std::move(prefs), [raw] { return raw->entries(); }};
}

StoreUnderTest makeSqlite() {
    auto dir = std::make_unique<sc::test::TempDir>();
    // The path is made from *dir while this function still owns it; dir is moved away only in the
    // return statement.
    auto prefs = std::make_unique<sc::SqlitePrefs>(*dir / "prefs.sqlite3");
    auto* raw = prefs.get();
    return {std::move(dir), std::move(prefs), [raw] { return raw->entries(); }};
}

class PrefsContract : public testing::TestWithParam<StoreKind> {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with an empty store and
    // leaves nothing to the next.
    void SetUp() override { store_ = GetParam().make(); }
    sc::Prefs& prefs() { return *store_.prefs; }
    std::vector<PrefEntry> entries() { return store_.entries(); }

    StoreUnderTest store_;
};

TEST_P(PrefsContract, FreshStoreReadsEveryGameKeyAsAbsent) {
    std::vector<std::string> keys(game::keys::fixedKeys.begin(), game::keys::fixedKeys.end());
    for (int mode = 1; mode <= 5; ++mode) {
        keys.push_back(game::keys::unlockedLevel(mode));
        keys.push_back(game::keys::levelNo(mode));
    }
    for (int car = 0; car < 10; ++car) {
        keys.push_back(game::keys::car(car));
        keys.push_back(game::keys::carAdsShown(car));
    }
    // Absent reads differ by kind: an integer comes back as 0, a text as nullopt. The reads go
    // before the listing, which shows that they added nothing.
    for (const std::string& key : keys) {
        EXPECT_EQ(prefs().getInt(key), 0) << key;
        EXPECT_EQ(prefs().getString(key), std::nullopt) << key;
    }
    EXPECT_TRUE(entries().empty()) << "reading must not create keys";
}

TEST_P(PrefsContract, IntegersRoundTripIncludingTheLimits) {
    const int32_t values[] = {0, 1, -1, 600, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    for (int32_t value : values) {
        SCOPED_TRACE(value);
        prefs().setInt("TotalEarning", value);
        EXPECT_EQ(prefs().getInt("TotalEarning"), value);
        EXPECT_EQ(prefs().getString("TotalEarning"), std::nullopt) << "an integer is not a text";
        // getInt returns 0 for an absent key too, so only the listing proves that a written 0 was
        // really stored.
        EXPECT_EQ(entries(), (std::vector<PrefEntry>{{"TotalEarning", value}})) << "a written 0 is present, not absent";
    }
}

// getInt gives 0 in both situations, so code that must tell them apart needs findInt, which
// returns nullopt when nothing is saved or when a text is.
TEST_P(PrefsContract, FindIntTellsASavedZeroFromNothingSaved) {
    EXPECT_EQ(prefs().findInt("GhostCar"), std::nullopt) << "never written";
    prefs().setInt("GhostCar", 0);
    EXPECT_EQ(prefs().findInt("GhostCar"), 0);
    prefs().setInt("GhostCar", -7);
    EXPECT_EQ(prefs().findInt("GhostCar"), -7);
    prefs().setString("GhostCar", "1");
    EXPECT_EQ(prefs().findInt("GhostCar"), std::nullopt) << "a text is no integer";
    prefs().transaction([&] {
        prefs().setInt("GhostCar", 0);
        EXPECT_EQ(prefs().findInt("GhostCar"), 0) << "seen inside the transaction that wrote it";
    });
    prefs().deleteKey("GhostCar");
    EXPECT_EQ(prefs().findInt("GhostCar"), std::nullopt) << "deleted";
    EXPECT_TRUE(entries().empty()) << "reading must not create keys";
}

TEST_P(PrefsContract, TextsRoundTripExactly) {
    // The s suffix keeps the full length, so "nul\0inside"s has 10 characters; converted from a
    // plain literal it would end after 3. The number-like texts would lose their exact form if a
    // store converted them, as "007" to 7.
    const std::string texts[] = {
        ""s,
        "LevelComplete"s,
        "42"s,  // looks like numbers, must stay texts
        "007"s,
        "1.50"s,
        "6/15/2024 3:04:05 PM"s,
        "It's \"quoted\" \\ back"s,
        "'); DROP TABLE prefs; --"s,
        "Gewinn 600 \u20ac \u00fc\u00df \u8d5b\u8f66 \U0001F697"s,
        "nul\0inside"s,
        "line1\nline2\ttab"s,
        std::string(100000, 'x'),
    };
    for (const std::string& text : texts) {
        // Cuts the trace to 40 characters, since the last text is 100,000 long.
        SCOPED_TRACE(text.substr(0, 40));
        prefs().setString("lastClaimedTime", text);
        EXPECT_EQ(prefs().getString("lastClaimedTime"), text);
        EXPECT_EQ(prefs().getInt("lastClaimedTime"), 0) << "a text reads as integer 0";
        EXPECT_EQ(entries(), (std::vector<PrefEntry>{{"lastClaimedTime", text}}));
    }
}

TEST_P(PrefsContract, EmptyStringViewIsStoredAsEmptyTextNotAsAbsent) {
    // A default string_view has a null data pointer as well as length 0. Binding a null pointer as
    // text in SQLite stores NULL, so a store has to treat this case as the empty text.
    prefs().setString("GameOver", std::string_view{});
    EXPECT_EQ(prefs().getString("GameOver"), ""s);
}

TEST_P(PrefsContract, AKeyHoldsOneValueOfOneKind) {
    prefs().setInt("level", 3);
    prefs().setInt("level", 4);
    EXPECT_EQ(prefs().getInt("level"), 4);

    // Changing the kind replaces the entry: after this the integer read gives 0, and after the
    // later setInt the text read gives nullopt. One entry remains throughout.
    prefs().setString("level", "five");
    EXPECT_EQ(prefs().getString("level"), "five"s);
    EXPECT_EQ(prefs().getInt("level"), 0);

    prefs().setInt("level", 6);
    EXPECT_EQ(prefs().getInt("level"), 6);
    EXPECT_EQ(prefs().getString("level"), std::nullopt);
    EXPECT_EQ(entries(), (std::vector<PrefEntry>{{"level", 6}}));
}

TEST_P(PrefsContract, DeleteKeyRemovesOnlyThatKey) {
    prefs().setString("lastClaimedTime", "6/15/2024 3:04:05 PM");
    prefs().setInt("currentStreak", 3);
    prefs().deleteKey("lastClaimedTime");
    EXPECT_EQ(prefs().getString("lastClaimedTime"), std::nullopt);
    EXPECT_EQ(prefs().getInt("currentStreak"), 3);

    // Deleting what is not there is allowed and must not disturb the remaining key.
    prefs().deleteKey("lastClaimedTime");  // already absent
    prefs().deleteKey("neverWritten");
    EXPECT_EQ(entries(), (std::vector<PrefEntry>{{"currentStreak", 3}}));

    prefs().setString("lastClaimedTime", "again");
    EXPECT_EQ(prefs().getString("lastClaimedTime"), "again"s);
}

TEST_P(PrefsContract, DeleteAllBehavesLikeAFreshInstall) {
    prefs().setInt("consentShown", 1);
    prefs().setInt("TotalEarning", 1800);
    prefs().setInt(game::keys::car(0), 1);
    prefs().setString("GameOver", "TimeUp");
    prefs().deleteAll();
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(prefs().getInt("consentShown"), 0);
    EXPECT_EQ(prefs().getInt("TotalEarning"), 0);
    EXPECT_EQ(prefs().getString("GameOver"), std::nullopt);

    // Clearing an already empty store must work too, and the store has to accept writes
    // afterwards.
    prefs().deleteAll();  // on an empty store
    prefs().setInt("consentShown", 1);
    EXPECT_EQ(prefs().getInt("consentShown"), 1);
}

TEST_P(PrefsContract, SimilarKeysAreIndependent) {
    // Case, a trailing digit or space, or a stem that is a prefix: all different keys.
    const std::vector<std::string> groups[] = {
        {"UnlockedLevel", "UnlockedLevel1", "unlockedmode", "unlockedlevel", "UnlockedLevel10", "UnlockedLevel "},
        {"sound", "Sound", "SOUND", " sound"},
        {"car1", "car10", "car1adsShown", "car", "Car1"},
        {"levelno1", "levelno", "level"},
    };
    for (const auto& keys : groups) {
        prefs().deleteAll();
        // Gives each key its own value, 100 for the first, 101 for the second and so on, so two
        // keys treated as one would show the later value under the earlier key.
        auto valueOf = [](size_t i) { return static_cast<int32_t>(100 + i); };
        for (size_t i = 0; i < keys.size(); ++i) prefs().setInt(keys[i], valueOf(i));
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(prefs().getInt(keys[i]), valueOf(i)) << keys[i];
        // The first key is often a stem or a case variant of the others, so a delete matching too
        // broadly would take some of them with it.
        prefs().deleteKey(keys[0]);
        EXPECT_EQ(prefs().getInt(keys[0]), 0);
        for (size_t i = 1; i < keys.size(); ++i) EXPECT_EQ(prefs().getInt(keys[i]), valueOf(i)) << keys[i];
    }
}

TEST_P(PrefsContract, KeysWithQuotesUnicodeAndSqlAreJustKeys) {
    // The empty string is a valid key. The last two keys differ only after a NUL, so a store that
    // cut keys there would merge them. The others hold quotes, SQL, LIKE wildcards and a parameter
    // mark.
    const std::string keys[] = {
        "it's",
        "say \"hi\"",
        "x'); DROP TABLE prefs; --",
        "' OR '1'='1",
        "100%_?1",
        "\u043a\u043b\u044e\u0447 \u8d5b\u8f66 \U0001F697",
        "",
        "nul\0a"s,
        "nul\0b"s,
    };
    // The keys get 1 to 9 in order, and n restarts at 0 so that the reading loop expects the same
    // numbers. With the extra text there are 10 entries, and 9 after the delete.
    int32_t n = 0;
    for (const std::string& key : keys) prefs().setInt(key, ++n);
    prefs().setString("it's text", "'; DELETE FROM prefs; --");
    n = 0;
    for (const std::string& key : keys) EXPECT_EQ(prefs().getInt(key), ++n) << key;
    EXPECT_EQ(prefs().getString("it's text"), "'; DELETE FROM prefs; --"s);
    EXPECT_EQ(entries().size(), std::size(keys) + 1);

    prefs().deleteKey("' OR '1'='1");
    EXPECT_EQ(entries().size(), std::size(keys)) << "a delete by a quoted key removes that key only";
}

TEST_P(PrefsContract, ATransactionSeesItsOwnWritesAndKeepsThemAll) {
    prefs().setInt("TotalEarning", 5000);
    prefs().setString("lastClaimedTime", "old");
    // The key car2 goes from integer to text and back within one transaction, so the last write
    // must decide both value and kind. The balance works out as 5000 - 3000 = 2000.
    prefs().transaction([&] {
        prefs().setInt("TotalEarning", prefs().getInt("TotalEarning") - 3000);
        EXPECT_EQ(prefs().getInt("TotalEarning"), 2000) << "a read inside sees the pending value";
        prefs().setInt("car2", 1);
        prefs().deleteKey("lastClaimedTime");
        EXPECT_EQ(prefs().getString("lastClaimedTime"), std::nullopt);
        prefs().setString("car2", "over an int");
        prefs().setInt("car2", 1);
    });
    EXPECT_EQ(entries(), (std::vector<PrefEntry>{{"TotalEarning", 2000}, {"car2", 1}}));
}

TEST_P(PrefsContract, NestedTransactionsJoinTheOuterOne) {
    prefs().transaction([&] {
        prefs().setInt("a", 1);
        // The inner transaction sees the outer one's uncommitted a = 1 and stores b = 2, which the
        // outer one can read once the inner has ended. An empty inner transaction is allowed as
        // well.
        prefs().transaction([&] { prefs().setInt("b", prefs().getInt("a") + 1); });
        EXPECT_EQ(prefs().getInt("b"), 2);
        prefs().transaction([] {});
    });
    EXPECT_EQ(entries(), (std::vector<PrefEntry>{{"a", 1}, {"b", 2}}));
}

TEST_P(PrefsContract, AThrowingTransactionTakesBackOnlyItsOwnWrites) {
    prefs().setInt("kept", 1);
    // The exception must reach the caller, and the rollback has to cover deleteAll too: kept
    // returns to 1, neither 2 nor absent.
    EXPECT_THROW(prefs().transaction([&] {
        prefs().setInt("kept", 2);
        prefs().deleteAll();
        throw std::runtime_error("event abandoned");
    }),
                 std::runtime_error);
    EXPECT_EQ(entries(), (std::vector<PrefEntry>{{"kept", 1}}));

    prefs().transaction([&] {
        prefs().setInt("outer", 1);
        // The inner exception is caught inside the outer transaction, which therefore goes on.
        // Only the inner writes are undone: outer goes back from 9 to 1 and inner is absent, and
        // the outer write is still committed.
        try {
            prefs().transaction([&] {
                prefs().setInt("inner", 1);
                prefs().setInt("outer", 9);
                throw std::runtime_error("inner abandoned");
            });
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(prefs().getInt("outer"), 1);
        EXPECT_EQ(prefs().getInt("inner"), 0);
    });
    EXPECT_EQ(entries(), (std::vector<PrefEntry>{{"kept", 1}, {"outer", 1}}));
}

TEST_P(PrefsContract, DeleteAllInsideATransactionHidesOlderKeysOnly) {
    prefs().setInt("old", 1);
    prefs().transaction([&] {
        prefs().setInt("before", 1);
        // The clearing applies to saved keys and to writes made earlier in this transaction, but
        // not to later ones, so only after is left at commit.
        prefs().deleteAll();
        EXPECT_EQ(prefs().getInt("old"), 0);
        EXPECT_EQ(prefs().getInt("before"), 0);
        prefs().setString("after", "x");
        EXPECT_EQ(prefs().getString("after"), "x"s);
    });
    EXPECT_EQ(entries(), (std::vector<PrefEntry>{{"after", "x"s}}));
}

// findAll reads each key as findInt and getString do, for a few keys (asked one by one) and
// for many (one read of the table), outside a transaction and inside one, where writes and
// deletes not yet committed are what it must see.
TEST_P(PrefsContract, FindAllReadsEachKeyAsTheSingleReadsDo) {
    prefs().setInt("n", 7);
    prefs().setInt("zero", 0);
    prefs().setString("t", "text");
    prefs().setString("empty", "");
    prefs().setInt("goes", 3);
    // Builds the expected answer from the single reads. A key holds one kind, so at most one
    // branch finds something, and a saved 0 or empty text still counts as found because the
    // optional is tested and not its value.
    auto single = [&](const std::string& key) -> std::optional<sc::Prefs::Value> {
        if (std::optional<std::string> text = prefs().getString(key)) return *text;
        if (std::optional<int32_t> n = prefs().findInt(key)) return *n;
        return std::nullopt;
    };
    // Answers are matched by position. The size assertion leaves the lambda before the loop could
    // index past a short result.
    auto check = [&](const std::vector<std::string>& keys, const std::string& where) {
        const std::vector<std::optional<sc::Prefs::Value>> all = prefs().findAll(keys);
        ASSERT_EQ(all.size(), keys.size()) << where;
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(all[i], single(keys[i])) << where << ": " << keys[i];
    };
    // The repeated "n" requires one answer per requested position, not one per distinct key.
    const std::vector<std::string> few{"n", "absent", "t", "n"};
    // With the 20 added below this makes 30 keys. "N" checks that case matters, "new" is absent
    // until the transaction writes it, and "later" is never written.
    std::vector<std::string> many{"n", "zero", "t", "empty", "goes", "absent", "N", "t", "new", "later"};
    for (int i = 0; i < 20; ++i) many.push_back("key" + std::to_string(i));
    check({}, "no keys");
    check(few, "few");
    check(many, "many");
    // Covers the three ways a pending change can differ from the saved table: n changes kind, goes
    // disappears and new appears.
    prefs().transaction([&] {
        prefs().setString("n", "now text");
        prefs().deleteKey("goes");
        prefs().setInt("new", 5);
        check(few, "few, in a transaction");
        check(many, "many, in a transaction");
    });
    check(many, "many, after the transaction");
    // States the expected values outright, since check only compares one way of reading with
    // another.
    EXPECT_EQ(prefs().findAll({"new", "goes"}), (std::vector<std::optional<sc::Prefs::Value>>{5, std::nullopt}));
}

INSTANTIATE_TEST_SUITE_P(BothStores, PrefsContract,
                         testing::Values(StoreKind{"Memory", &makeMemory}, StoreKind{"Sqlite", &makeSqlite}),
                         [](const testing::TestParamInfo<StoreKind>& paramInfo) {
                             // The label becomes the end of each test's name, as in
                             // BothStores/PrefsContract.DeleteKeyRemovesOnlyThatKey/Sqlite, so it
                             // must be unique and made of letters and digits.
                             return std::string(paramInfo.param.name);
                         });

// A seeded random sequence of every operation, applied to both stores side by side: every
// read and the final listing must agree.
TEST(PrefsStoresAgree, OnARandomSequenceOfOperations) {
    StoreUnderTest memory = makeMemory();
    StoreUnderTest sqlite = makeSqlite();
    const std::string keys[] = {"sound", "Sound", "UnlockedLevel", "UnlockedLevel1",
                                "unlockedmode", "car0", "", "\u00fc"};
    // A fixed seed repeats the same sequence on every run with the same standard library, so the
    // step number in a failure's trace can be found again.
    std::mt19937 rng(20240615);
    // The distribution includes both bounds, so n - 1 keeps the result a valid index.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int step = 0; step < 2000; ++step) {
        const std::string& key = keys[pick(static_cast<int>(std::size(keys)))];
        const int op = pick(100);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) + " key " + key);
        // The thresholds share out 100 numbers: 35 integer writes, 25 texts, 10 deletes, 1 full
        // clearing, 5 transactions and 24 reads. Clearing is kept rare so that entries have time
        // to build up.
        if (op < 35) {
            // The generator's 32-bit results span the whole int32_t range once cast, negatives
            // included: 4294967295 becomes -1.
            const auto value = static_cast<int32_t>(rng());
            memory.prefs->setInt(key, value);
            sqlite.prefs->setInt(key, value);
        } else if (op < 60) {
            const std::string value = std::to_string(pick(1000));
            memory.prefs->setString(key, value);
            sqlite.prefs->setString(key, value);
        } else if (op < 70) {
            memory.prefs->deleteKey(key);
            sqlite.prefs->deleteKey(key);
        } else if (op < 71) {
            memory.prefs->deleteAll();
            sqlite.prefs->deleteAll();
        } else if (op < 76) {
            // A small event of two writes, the second reading the first.
            for (sc::Prefs* p : {memory.prefs.get(), sqlite.prefs.get()}) {
                // Step 10 stores 10 under the key and 11 under the key with "+" added. Those extra
                // keys are never drawn by the reads, so the final listing is what compares them.
                p->transaction([&] {
                    p->setInt(key, step);
                    p->setInt(key + "+", p->getInt(key) + 1);
                });
            }
        } else {
            // Stops at the first disagreement, because later differences would only follow from
            // it.
            ASSERT_EQ(memory.prefs->getInt(key), sqlite.prefs->getInt(key));
            ASSERT_EQ(memory.prefs->getString(key), sqlite.prefs->getString(key));
        }
    }
    EXPECT_EQ(memory.entries(), sqlite.entries());
    // Guards against an empty agreement: two empty listings would also be equal.
    EXPECT_FALSE(memory.entries().empty());
}

}  // namespace
