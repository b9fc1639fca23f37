// A hash map for the indexes over a part's lists, its key and value held in
// the slots of the one table (FlatTable). Hash gives the key's 64-bit hash;
// the map spreads it over the table itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/FlatTable.h"

// Every bit of h mixed into every bit of the result, so that the low bits a
// table uses differ also for keys that differ only in high bits (points on
// a coarse grid).
inline uint64_t SpreadHash64(uint64_t h)
{
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

template <typename K, typename V, typename Hash> class FlatMap {
public:
    // The value of key; null when absent.
    const V* Find(const K& key) const
    {
        const Slot* slot = m_table.Find(HashOf(key), Matches(key));
        return slot ? &slot->value : nullptr;
    }

    // The value of key, set to value first when key is new; second tells
    // whether it was.
    std::pair<V*, bool> TryEmplace(const K& key, const V& value)
    {
        Reserve(m_table.Size() + 1);
        Slot& slot = m_table.Probe(HashOf(key), Matches(key));
        if (slot.used)
            return {&slot.value, false};
        slot = Slot{key, value, true};
        m_table.Added();
        return {&slot.value, true};
    }

    // Room for n keys without growing.
    void Reserve(size_t n)
    {
        m_table.Reserve(n, [](const Slot& s) { return HashOf(s.key); });
    }

    size_t Size() const { return m_table.Size(); }

private:
    struct Slot {
        K key{};
        V value{};
        bool used = false;
        bool Used() const { return used; }
    };

    static uint64_t HashOf(const K& key) { return SpreadHash64(uint64_t(Hash{}(key))); }
    static auto Matches(const K& key)
    {
        return [&key](const Slot& s) { return s.key == key; };
    }

    FlatTable<Slot> m_table;
};

struct IdentityHash64 {
    uint64_t operator()(uint64_t key) const { return key; }
};

template <typename V> using FlatMap64 = FlatMap<uint64_t, V, IdentityHash64>;
