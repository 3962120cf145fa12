// The broadphase's table of proxy records: every key found again through growth and through
// erasures in any order (an erasure moves the entries after it up, and none may be lost),
// checked against std::map at every step.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "backends/bullet/pointer_map.hpp"

namespace {

using sc::bullet::PointerMap;

struct Proxy {
    int id = 0;
};

void expectSame(PointerMap<Proxy, int>& table, const std::map<const Proxy*, int>& model,
                const std::vector<Proxy>& all) {
    ASSERT_EQ(table.size(), model.size());
    for (const Proxy& p : all) {
        const auto it = model.find(&p);
        int* found = table.find(&p);
        if (it == model.end()) {
            EXPECT_EQ(found, nullptr) << p.id;
        } else {
            ASSERT_NE(found, nullptr) << p.id;
            EXPECT_EQ(*found, it->second) << p.id;
        }
    }
}

TEST(PointerMap, KeysAreFoundThroughGrowthAndErasuresInAnyOrder) {
    // Addresses next to each other, as a broadphase's proxies come from one pool: they crowd
    // the same stretch of the table.
    std::vector<Proxy> all(3000);
    for (size_t i = 0; i < all.size(); ++i) all[i].id = static_cast<int>(i);
    PointerMap<Proxy, int> table;
    std::map<const Proxy*, int> model;
    EXPECT_EQ(table.find(&all[0]), nullptr) << "an empty table";
    table.erase(&all[0]);  // nothing to erase: no harm

    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        for (Proxy& p : all)
            if (random() % 3 != 0) {
                table[&p] = p.id * 10 + round;
                model[&p] = p.id * 10 + round;
            }
        expectSame(table, model, all);
        std::vector<Proxy*> order;
        for (Proxy& p : all) order.push_back(&p);
        std::shuffle(order.begin(), order.end(), random);
        for (size_t i = 0; i < order.size() / 2; ++i) {
            table.erase(order[i]);
            model.erase(order[i]);
            if (i % 97 == 0) expectSame(table, model, all);
        }
        expectSame(table, model, all);
    }
    Proxy extra;
    EXPECT_EQ(table[&extra], 0) << "operator[] makes a missing key, its value initialised";
    EXPECT_EQ(table.size(), model.size() + 1);
}

}  // namespace
