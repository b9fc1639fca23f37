// An open-addressed hash map for the indexes over a part's lists: one flat
// array of slots at most half full, so a lookup touches one or two cache
// lines and adding allocates only when the table doubles. Hash gives the
// key's 64-bit hash; the map spreads it over the table itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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
        if (m_count == 0)
            return nullptr;
        const Slot& slot = m_slots[Probe(key)];
        return slot.used ? &slot.value : nullptr;
    }

    // The value of key, set to value first when key is new; second tells
    // whether it was.
    std::pair<V*, bool> TryEmplace(const K& key, const V& value)
    {
        Reserve(m_count + 1);
        Slot& slot = m_slots[Probe(key)];
        if (slot.used)
            return {&slot.value, false};
        slot = Slot{key, value, true};
        ++m_count;
        return {&slot.value, true};
    }

    // Room for n keys without growing.
    void Reserve(size_t n)
    {
        if (2 * n <= m_slots.size())
            return;
        size_t want = 16;
        while (want < 2 * n)
            want *= 2;
        std::vector<Slot> old(want);
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.used)
                m_slots[Probe(slot.key)] = slot;
    }

    size_t Size() const { return m_count; }

private:
    struct Slot {
        K key{};
        V value{};
        bool used = false;
    };

    // The slot holding key, or the empty slot where it belongs.
    size_t Probe(const K& key) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = SpreadHash64(uint64_t(Hash{}(key))) & mask;; i = (i + 1) & mask)
            if (!m_slots[i].used || m_slots[i].key == key)
                return i;
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

struct IdentityHash64 {
    uint64_t operator()(uint64_t key) const { return key; }
};

template <typename V> using FlatMap64 = FlatMap<uint64_t, V, IdentityHash64>;
