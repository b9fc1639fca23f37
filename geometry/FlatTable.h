// The one open-addressed hash table of the program's indexes: a flat array
// of slots, a power of two of them (16 at least) and at most half full, so
// that a search touches one or two cache lines; a search runs from the
// hash's low bits to the next slot until it meets its entry or a free slot.
//
// The slot is the caller's type: a default-made Slot is free and
// slot.Used() tells whether it holds an entry. What an entry holds (a key
// and its value, or a position in a list the caller keeps) and when two
// keys are equal is the caller's, handed to each search as match(slot). The
// caller spreads its hash over the low bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Slot> class FlatTable {
public:
    size_t Size() const { return m_count; }

    // The used slot match accepts, else the free slot where the entry
    // belongs: the caller fills it and calls Added. Needs room for one more
    // entry (Reserve).
    template <typename Match> Slot& Probe(uint64_t hash, const Match& match)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (!s.Used() || match(s))
                return s;
        }
    }

    // The used slot match accepts; null when there is none.
    template <typename Match> const Slot* Find(uint64_t hash, const Match& match) const
    {
        if (m_count == 0)
            return nullptr;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (!s.Used())
                return nullptr;
            if (match(s))
                return &s;
        }
    }

    // Counts the entry just put in the slot Probe gave.
    void Added() { ++m_count; }

    // Puts slot in the first free slot from hash on, with no search for an
    // equal entry (an entry the caller knows is new, or a rebuild). Needs
    // room as Probe does.
    void Place(uint64_t hash, const Slot& slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = size_t(hash) & mask;
        while (m_slots[i].Used())
            i = (i + 1) & mask;
        m_slots[i] = slot;
        ++m_count;
    }

    // Whether n entries fit without growing.
    bool Fits(size_t n) const { return 2 * n <= m_slots.size(); }

    // Room for n entries without growing; when it grows, each entry moves
    // to the place hashOf(slot) gives.
    template <typename HashOf> void Reserve(size_t n, const HashOf& hashOf)
    {
        if (Fits(n))
            return;
        std::vector<Slot> old(SlotsFor(n));
        old.swap(m_slots);
        m_count = 0;
        for (const Slot& s : old)
            if (s.Used())
                Place(hashOf(s), s);
    }

    // Empty, with room for n entries; the slots' memory is kept when it
    // suffices.
    void Reset(size_t n)
    {
        m_slots.assign(SlotsFor(n), Slot{});
        m_count = 0;
    }

    // Empty and without memory.
    void Release()
    {
        m_slots = std::vector<Slot>();
        m_count = 0;
    }

    // The slot where a search for hash starts (for a prefetch); null while
    // the table has no slots.
    const Slot* Home(uint64_t hash) const { return m_slots.empty() ? nullptr : &m_slots[size_t(hash) & (m_slots.size() - 1)]; }

private:
    static size_t SlotsFor(size_t n)
    {
        size_t size = 16;
        while (size < 2 * n)
            size *= 2;
        return size;
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// A slot for an entry that is a position in a list the caller keeps; the
// key is read back from the list.
struct IndexSlot {
    static constexpr uint32_t kFree = UINT32_MAX;
    uint32_t at = kFree;
    bool Used() const { return at != kFree; }
};

// The same with 32 bits of the key's hash beside the position: a search
// reads a key only where the tags agree, and growing reads none.
struct TaggedIndexSlot {
    uint32_t at = IndexSlot::kFree;
    uint32_t tag = 0;
    bool Used() const { return at != IndexSlot::kFree; }
};
