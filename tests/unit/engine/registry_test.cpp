// The per-target registry under the scheduler and the action manager: order of targets and
// items, removal deferred while it is walked, and forgetting a target.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/TargetRegistry.h"

namespace bw::test {
namespace {

struct Target {};
struct Item {
    char name;
    bool dead = false;
};
using Registry = TargetRegistry<Target, Item>;

// "a:xy b:z" — each entry's target and its live items, in order.
std::string contents(const Registry& r, const Target* a, const Target* b) {
    std::string out;
    for (std::size_t e = 0; e < r.size(); ++e) {
        const Registry::Entry& entry = r.at(e);
        out += entry.target == a ? "a:" : entry.target == b ? "b:" : "-:";
        for (const Item& item : entry.items)
            if (!item.dead) out += item.name;
        out += ' ';
    }
    return out;
}

TEST(TargetRegistryTest, RemovalDuringAWalkWaitsForItsEnd) {
    Target a, b;
    Registry r;
    r.entryFor(&a).items.push_back({'x'});
    r.entryFor(&b).items.push_back({'y'});
    r.entryFor(&a).items.push_back({'z'});
    EXPECT_EQ(contents(r, &a, &b), "a:xz b:y ");
    {
        const Registry::Walk walk(r);
        for (Item& item : r.find(&a)->items) item.dead = true;
        r.sweep();  // too early: the walk still holds the entries
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r.at(0).items.size(), 2u);
        // Emptied and filled again before the sweep: a keeps its place ahead of b.
        r.entryFor(&a).items.push_back({'w'});
        r.find(&b)->items[0].dead = true;
    }
    EXPECT_EQ(contents(r, &a, &b), "a:w ");
    EXPECT_EQ(r.at(0).items.size(), 1u);
    EXPECT_EQ(r.find(&b), nullptr);
    // b comes back behind a.
    r.entryFor(&b).items.push_back({'v'});
    EXPECT_EQ(contents(r, &a, &b), "a:w b:v ");
}

// a holds x, b holds y and z, c holds w, in that order.
void fillXYZW(Registry& r, Target& a, Target& b, Target& c) {
    r.entryFor(&a).items.push_back({'x'});
    r.entryFor(&b).items.push_back({'y'});
    r.entryFor(&b).items.push_back({'z'});
    r.entryFor(&c).items.push_back({'w'});
}

TEST(TargetRegistryTest, ItemsThatDieDuringAWalkAreSweptWhenItEnds) {
    Target a, b, c;
    Registry r;
    fillXYZW(r, a, b, c);
    {
        const Registry::Walk walk(r);
        // What a pass does when an item finishes: mark it, note its entry.
        r.find(&a)->items[0].dead = true;
        r.sweep(r.find(&a));
        r.find(&b)->items[1].dead = true;
        r.sweep(r.find(&b));
        r.sweep(r.find(&b));  // noted twice
        EXPECT_EQ(r.size(), 3u) << "nothing moves while the walk lasts";
        EXPECT_EQ(r.find(&b)->items.size(), 2u);
    }
    EXPECT_EQ(r.find(&a), nullptr) << "emptied, a left the order";
    ASSERT_NE(r.find(&b), nullptr);
    EXPECT_EQ(r.find(&b)->items.size(), 1u);
    Target* const none = nullptr;
    EXPECT_EQ(contents(r, none, &b), "b:y -:w ") << "c is shown as -";
    EXPECT_EQ(r.size(), 2u);
    r.entryFor(&a).items.push_back({'v'});
    EXPECT_EQ(contents(r, &a, &b), "b:y -:w a:v ") << "a comes back last";
}

TEST(TargetRegistryTest, AForgottenTargetLeavesNoPointerBehind) {
    Target a, b;
    Registry r;
    r.entryFor(&a).items.push_back({'x'});
    r.entryFor(&b).items.push_back({'y'});
    r.pause(&a);
    {
        const Registry::Walk walk(r);
        r.forget(&a);
        EXPECT_EQ(r.find(&a), nullptr);
        EXPECT_FALSE(r.isPaused(&a));
        EXPECT_EQ(contents(r, &a, &b), "-: b:y ");  // the walk's entry stays, empty
        // The same address, reused by a new target during the walk, gets a new entry.
        r.entryFor(&a).items.push_back({'n'});
        EXPECT_EQ(contents(r, &a, &b), "-: b:y a:n ");
    }
    EXPECT_EQ(contents(r, &a, &b), "b:y a:n ");
}

// Walks read a target's pause mark from its entry: the mark must be there whether the target
// was paused before it had an entry, while it has one, or after its entry was swept away.
TEST(TargetRegistryTest, AnEntryCarriesItsTargetsPauseMark) {
    Target a;
    Registry r;
    r.pause(&a);  // no entry yet: a node off stage
    r.entryFor(&a).items.push_back({'x'});
    EXPECT_TRUE(r.find(&a)->paused);
    r.resume(&a);
    EXPECT_FALSE(r.find(&a)->paused);
    r.pause(&a);
    EXPECT_TRUE(r.find(&a)->paused);
    r.pause(&a);  // twice, then once resumed: not paused
    r.resume(&a);
    EXPECT_FALSE(r.find(&a)->paused);
    EXPECT_FALSE(r.isPaused(&a));

    r.pause(&a);
    r.find(&a)->items[0].dead = true;
    r.sweep(r.find(&a));  // the emptied entry leaves; the mark stays with the target
    EXPECT_EQ(r.find(&a), nullptr);
    EXPECT_TRUE(r.isPaused(&a));
    r.entryFor(&a).items.push_back({'y'});
    EXPECT_TRUE(r.find(&a)->paused);
    r.forget(&a);  // a new target at the same address starts unpaused
    r.entryFor(&a).items.push_back({'z'});
    EXPECT_FALSE(r.find(&a)->paused);
}

TEST(TargetRegistryTest, RemovalOutsideAWalkSweepsOneEntryAndKeepsTheOrderRules) {
    Target a, b, c;
    Registry r;
    fillXYZW(r, a, b, c);
    r.find(&b)->items[0].dead = true;
    r.sweep(r.find(&b));
    ASSERT_NE(r.find(&b), nullptr);
    EXPECT_EQ(r.find(&b)->items.size(), 1u) << "the dead item is gone at once";
    // Emptied outside a walk, b leaves the order: a new item puts it behind c.
    r.find(&b)->items[0].dead = true;
    r.sweep(r.find(&b));
    EXPECT_EQ(r.find(&b), nullptr);
    r.entryFor(&b).items.push_back({'v'});
    r.sweep();
    EXPECT_EQ(contents(r, &a, &b), "a:x -:w b:v ") << "c is shown as -";
    // Many targets emptied one by one leave no pile of empty entries behind.
    std::vector<Target> many(1000);
    for (Target& t : many) r.entryFor(&t).items.push_back({'m'});
    for (Target& t : many) {
        r.find(&t)->items[0].dead = true;
        r.sweep(r.find(&t));
    }
    EXPECT_LT(r.size(), 3u + many.size() / 2);
}

TEST(TargetRegistryTest, EntriesKeepTheirPlacesWhileManyAreMadeAndComeBackCleanWhenReused) {
    std::vector<Target> many(300);
    Registry r;
    r.pause(&many[0]);
    r.entryFor(&many[0]).items.push_back({'p'});
    {
        // Entries made during a walk, far more than fit together, move none made before.
        const Registry::Walk walk(r);
        Registry::Entry& first = r.at(0);
        for (std::size_t i = 1; i < many.size(); ++i) r.entryFor(&many[i]).items.push_back({'m'});
        EXPECT_EQ(&first, r.find(&many[0]));
        EXPECT_EQ(first.target, &many[0]);
        EXPECT_TRUE(first.paused);
        ASSERT_EQ(first.items.size(), 1u);
        EXPECT_EQ(first.items[0].name, 'p');
        for (std::size_t i = 1; i < many.size(); ++i) r.find(&many[i])->items[0].dead = true;
        r.sweep();
    }
    ASSERT_EQ(r.size(), 1u);
    // Whatever a new target's entry was before, it starts empty, unpaused, at the end.
    Target late;
    Registry::Entry& entry = r.entryFor(&late);
    EXPECT_EQ(entry.target, &late);
    EXPECT_FALSE(entry.paused);
    EXPECT_TRUE(entry.items.empty());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(&r.at(1), &entry);
    entry.items.push_back({'l'});
    r.forget(&many[0]);  // paused when it goes
    r.sweep();
    r.pause(&late);
    Registry::Entry& again = r.entryFor(&many[5]);
    EXPECT_FALSE(again.paused);
    EXPECT_TRUE(again.items.empty());
    EXPECT_TRUE(r.find(&late)->paused);
    EXPECT_EQ(&r.at(r.size() - 1), &again);
}

TEST(TargetRegistryTest, ThePointerTableFindsEveryKeyLeftAfterAddsAndRemovalsInAnyOrder) {
    // Neighbouring addresses, many more than the first table holds: long runs of probes, and
    // removals from their middles and across the table's end.
    std::vector<char> keys(1500);
    detail::PointerTable<char, int> table;
    std::set<const char*> model;
    auto check = [&](const char* when) {
        ASSERT_EQ(table.size(), model.size()) << when;
        for (const char& key : keys) {
            const int* value = table.find(&key);
            ASSERT_EQ(value != nullptr, model.count(&key) > 0) << when << " key " << &key - keys.data();
            if (value) {
                ASSERT_EQ(*value, static_cast<int>(&key - keys.data())) << when;
            }
        }
    };
    for (const char& key : keys) {
        bool added = false;
        table.get(&key, &added) = static_cast<int>(&key - keys.data());
        EXPECT_TRUE(added);
        model.insert(&key);
    }
    bool added = true;
    EXPECT_EQ(table.get(&keys[7], &added), 7);
    EXPECT_FALSE(added);
    check("all added");
    for (std::size_t i = 0; i < keys.size(); i += (i % 7) + 1) {
        EXPECT_TRUE(table.erase(&keys[i]));
        model.erase(&keys[i]);
    }
    EXPECT_FALSE(table.erase(&keys[0]));
    EXPECT_EQ(table.find(nullptr), nullptr);
    check("some removed");
    for (std::size_t i = 0; i < keys.size(); i += 3) {
        table.get(&keys[i]) = static_cast<int>(i);
        model.insert(&keys[i]);
    }
    for (std::size_t i = 1; i < keys.size(); i += 2) {
        table.erase(&keys[i]);
        model.erase(&keys[i]);
    }
    check("added and removed again");
}

}  // namespace
}  // namespace bw::test
