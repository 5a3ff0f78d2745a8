// Items kept per target, the bookkeeping shared by the Scheduler (timers) and the ActionManager
// (running actions).
// Owns: one entry per target, in the order the targets got their first item, each entry's items
// in the order they were added, and the per-target pause marks. Does not own the targets (plain
// pointers: a target being destroyed must be forgotten) and knows nothing of what an item does
// beyond its `dead` mark.
//
// Removal while the registry is walked only marks items dead and notes the entry (sweep(entry)
// during a walk); the end of the walk sweeps the noted entries, so a frame in which few items
// die costs the entries they died in, not a pass over every target. Entries and items added during a walk lie past
// the counts the walk started with. An emptied entry that gets an item again before the sweep
// keeps its place.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bw {
namespace detail {

// Values kept by pointer in one open-addressed table (linear probing; a removal moves the cells
// after it back, so no marks pile up): a look-up reads one cache line or two, and a new key
// allocates nothing until the table grows. Null is no key.
template <class Key, class Value>
class PointerTable {
  public:
    Value* find(const Key* key) const {
        if (!key || count_ == 0) return nullptr;
        for (std::size_t i = home(key);; i = (i + 1) & mask_) {
            const Cell& cell = cells_[i];
            if (cell.key == key) return const_cast<Value*>(&cell.value);
            if (!cell.key) return nullptr;
        }
    }

    // The key's value, a value-initialised one added when the key is new (*added tells which).
    Value& get(const Key* key, bool* added = nullptr) {
        assert(key);
        if ((count_ + 1) * 2 > cells_.size()) grow();
        std::size_t i = home(key);
        while (cells_[i].key && cells_[i].key != key) i = (i + 1) & mask_;
        if (added) *added = !cells_[i].key;
        if (!cells_[i].key) {
            cells_[i].key = key;
            cells_[i].value = Value();
            ++count_;
        }
        return cells_[i].value;
    }

    bool erase(const Key* key) {
        if (!key || count_ == 0) return false;
        std::size_t i = home(key);
        while (cells_[i].key != key) {
            if (!cells_[i].key) return false;
            i = (i + 1) & mask_;
        }
        // Close the gap: a later cell of the run moves into it unless its home lies cyclically
        // after the gap and up to the cell itself.
        for (std::size_t j = (i + 1) & mask_; cells_[j].key; j = (j + 1) & mask_) {
            const std::size_t h = home(cells_[j].key);
            const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (stays) continue;
            cells_[i] = cells_[j];
            i = j;
        }
        cells_[i] = Cell();
        --count_;
        return true;
    }

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

  private:
    struct Cell {
        const Key* key = nullptr;
        Value value = Value();
    };

    std::size_t home(const Key* key) const {
        // Heap addresses differ in their middle bits; a multiply spreads them over the top ones.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }

    void grow() {
        std::vector<Cell> old = std::move(cells_);
        const std::size_t size = old.empty() ? 64 : old.size() * 2;
        cells_.assign(size, Cell());
        mask_ = size - 1;
        shift_ = 64;
        for (std::size_t n = size; n > 1; n >>= 1) --shift_;
        count_ = 0;
        for (const Cell& cell : old)
            if (cell.key) get(cell.key) = cell.value;
    }

    std::vector<Cell> cells_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t count_ = 0;
};

// A target's items in the order they were added: the first one in the list itself (inside the
// registry's entry), so that a walk over targets with one action or timer each reads no list
// of its own; more move to the heap, where they stay. Fixed in place, like the entries.
template <class Item>
class ItemList {
  public:
    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() {
        if (data_ != &first_) delete[] data_;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Item* data() { return data_; }
    const Item* data() const { return data_; }
    Item* begin() { return data_; }
    Item* end() { return data_ + size_; }
    const Item* begin() const { return data_; }
    const Item* end() const { return data_ + size_; }
    Item& operator[](std::size_t i) { return data_[i]; }
    const Item& operator[](std::size_t i) const { return data_[i]; }

    void push_back(Item&& item) {
        if (size_ == capacity_) grow();
        data_[size_++] = std::move(item);
    }
    // Drops the items from index n on, first to last, as a vector's erase would.
    void truncate(std::size_t n) {
        for (std::size_t i = n; i < size_; ++i) data_[i] = Item();
        if (n < size_) size_ = static_cast<std::uint32_t>(n);
    }
    void clear() { truncate(0); }

  private:
    void grow() {
        const std::uint32_t capacity = capacity_ * 2;
        auto* bigger = new Item[capacity];
        for (std::uint32_t i = 0; i < size_; ++i) bigger[i] = std::move(data_[i]);
        if (data_ != &first_) delete[] data_;
        data_ = bigger;
        capacity_ = capacity;
    }

    Item first_ = Item();
    Item* data_ = &first_;  // first_, or the heap's array once more than one has been held
    std::uint32_t size_ = 0, capacity_ = 1;
};

}  // namespace detail

// Item: a value or a pointer-like holder whose target has a `bool dead` member.
template <class Target, class Item>
class TargetRegistry {
  public:
    struct Entry {
        Target* target = nullptr;  // null once the target is forgotten
        bool paused = false;       // the target's pause mark, for walks that read it per item
        detail::ItemList<Item> items;
    };

    // Marks the registry as walked for its lifetime, then sweeps.
    class Walk {
      public:
        explicit Walk(TargetRegistry& registry) : registry_(registry) {
            assert(!registry_.walking_ && "a registry walk is not re-entrant");
            registry_.walking_ = true;
        }
        ~Walk() {
            registry_.walking_ = false;
            registry_.finishWalk();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

      private:
        TargetRegistry& registry_;
    };

    static bool& deadMark(Item& item) {
        if constexpr (requires { item->dead; })
            return item->dead;
        else
            return item.dead;
    }

    static bool isDead(const Item& item) {
        if constexpr (requires { item->dead; })
            return item->dead;
        else
            return item.dead;
    }

    Entry* find(const Target* target) const {
        Entry* const* entry = byTarget_.find(target);
        return entry ? *entry : nullptr;
    }

    // The target's entry, made at the end of the order when it has none.
    Entry& entryFor(Target* target) {
        Entry*& entry = byTarget_.get(target);
        if (!entry) {
            entry = newEntry();
            entries_.push_back(entry);
            entry->target = target;
            entry->paused = isPaused(target);
        }
        return *entry;
    }

    // Entries in order, for index loops that tolerate entries added meanwhile. Entries stay at
    // their addresses until a sweep.
    std::size_t size() const { return entries_.size(); }
    Entry& at(std::size_t i) const { return *entries_[i]; }

    // The marks are kept for targets with no entry too: one that gets items later starts paused.
    void pause(const Target* target) {
        bool added = false;
        paused_.get(target, &added);
        if (!added) return;
        if (Entry* entry = find(target)) entry->paused = true;
    }
    void resume(const Target* target) {
        if (!paused_.erase(target)) return;
        if (Entry* entry = find(target)) entry->paused = false;
    }
    bool isPaused(const Target* target) const {
        return !paused_.empty() && paused_.find(target);
    }

    // Drops every trace of a target that is being destroyed: its items die without any call
    // into them, and its entry keeps no pointer to it, even during a walk.
    void forget(const Target* target) {
        paused_.erase(target);
        Entry* const* found = byTarget_.find(target);
        if (!found) return;
        Entry* entry = *found;
        for (Item& item : entry->items) deadMark(item) = true;
        entry->target = nullptr;
        byTarget_.erase(target);
        if (walking_) {
            pending_.push_back(entry);
            return;
        }
        // Destroyed last: an item's destructor may call back into the registry.
        DeadItems dead;
        for (Item& item : entry->items) dead.take(std::move(item));
        entry->items.clear();
        noteEmptied();
    }

    bool isWalking() const { return walking_; }

    // Items not marked dead, over every target still known (one pass; for leak checks).
    std::size_t liveItemCount() const {
        std::size_t n = 0;
        for (const Entry* entry : entries_) {
            if (!entry->target) continue;
            for (const Item& item : entry->items)
                if (!isDead(item)) ++n;
        }
        return n;
    }

    // Removes the dead items of one entry. An entry left empty leaves the order at once (a new
    // item for its target goes to the end, as after a full sweep); its slot is reclaimed later,
    // so one removal costs the size of its entry, not of the whole registry. During a walk the
    // entry is noted and swept when the walk ends.
    void sweep(Entry* entry) {
        if (!entry) return;
        if (walking_) {
            pending_.push_back(entry);
            return;
        }
        // Destroyed last: an item's destructor may call back into the registry.
        DeadItems dead;
        moveDeadItems(entry->items, dead);
        if (!entry->target || !entry->items.empty()) return;
        byTarget_.erase(entry->target);
        entry->target = nullptr;
        noteEmptied();
    }

    // Removes dead items and the entries left empty or forgotten; waits for the end of a walk.
    void sweep() {
        if (walking_) {
            sweepAll_ = true;
            return;
        }
        sweepAll_ = false;
        pending_.clear();
        emptied_ = 0;
        for (Entry* entry : entries_) {
            auto& items = entry->items;
            const Item* kept = std::remove_if(items.begin(), items.end(),
                                              [](Item& item) { return deadMark(item); });
            items.truncate(static_cast<std::size_t>(kept - items.begin()));
        }
        auto gone = [this](Entry* entry) {
            if (entry->target && !entry->items.empty()) return false;
            if (entry->target) byTarget_.erase(entry->target);
            recycle(entry);
            return true;
        };
        std::erase_if(entries_, gone);
    }

  private:
    // The items a sweep removed, destroyed in the order they were taken once the sweep is done
    // (an item's destructor may call back into the registry). A sweep nearly always removes
    // one or two: those wait in place, without an allocation.
    class DeadItems {
      public:
        DeadItems() = default;
        DeadItems(const DeadItems&) = delete;
        DeadItems& operator=(const DeadItems&) = delete;
        ~DeadItems() {
            for (std::size_t i = 0; i < count_; ++i) inline_[i] = Item();
            more_.clear();
        }
        void take(Item&& item) {
            if (count_ < kInline) {
                inline_[count_++] = std::move(item);
            } else {
                more_.push_back(std::move(item));
            }
        }

      private:
        static constexpr std::size_t kInline = 4;
        Item inline_[kInline];
        std::size_t count_ = 0;
        std::vector<Item> more_;
    };

    // Moves the items marked dead out of `items` into `dead`, keeping the others in order.
    static void moveDeadItems(detail::ItemList<Item>& items, DeadItems& dead) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (deadMark(items[i])) {
                dead.take(std::move(items[i]));
            } else {
                if (kept != i) items[kept] = std::move(items[i]);
                ++kept;
            }
        }
        items.truncate(kept);
    }

    // The end of a walk: the entries noted during it lose their dead items, and those left
    // empty or forgotten leave the order, as a full sweep would have it.
    void finishWalk() {
        if (sweepAll_) {
            sweep();
            return;
        }
        if (pending_.empty()) return;
        // Destroyed last, once no noted entry is looked at: an item's destructor may call back
        // into the registry. (An entry may be noted more than once; the second finds nothing.)
        DeadItems dead;
        std::vector<Entry*> noted;
        noted.swap(pending_);
        bool gone = emptied_ > 0;
        for (Entry* entry : noted) {
            auto& items = entry->items;
            moveDeadItems(items, dead);
            if (entry->target && !items.empty()) continue;
            if (entry->target) byTarget_.erase(entry->target);
            entry->target = nullptr;
            gone = true;
        }
        if (!gone) return;
        emptied_ = 0;
        std::erase_if(entries_, [this](Entry* entry) {
            if (entry->target) return false;
            recycle(entry);
            return true;
        });
    }

    // Emptied entries wait in the order with no target (walks skip them) until a full sweep;
    // one runs once they are many, so they cannot pile up between walks.
    void noteEmptied() {
        if (++emptied_ > 64 && emptied_ * 2 > entries_.size()) sweep();
    }

    // Entries live in blocks, handed out in address order and reused once they leave the order,
    // so that a walk over a few thousand of them reads them packed, a few to a cache line,
    // instead of one heap block each.
    static constexpr std::size_t kBlock = 64;
    Entry* newEntry() {
        if (free_.empty()) {
            blocks_.push_back(std::make_unique<Entry[]>(kBlock));
            Entry* block = blocks_.back().get();
            for (std::size_t i = kBlock; i-- > 0;) free_.push_back(block + i);
        }
        Entry* entry = free_.back();
        free_.pop_back();
        return entry;
    }
    // An entry leaving the order has lost its items already (swept, or forgotten and swept).
    void recycle(Entry* entry) {
        assert(entry->items.empty());
        entry->target = nullptr;
        entry->paused = false;
        free_.push_back(entry);
    }

    // Declared first: destroyed last, after everything that points into the blocks.
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    std::vector<Entry*> free_;
    std::vector<Entry*> entries_;  // the order
    std::size_t emptied_ = 0;
    detail::PointerTable<Target, Entry*> byTarget_;
    detail::PointerTable<Target, bool> paused_;
    std::vector<Entry*> pending_;  // entries to sweep when the walk ends
    bool walking_ = false;
    bool sweepAll_ = false;
};

}  // namespace bw
