// Entry numbers by name in open-addressed slots: a lookup reads a slot or
// two of one small array (the name's hash kept beside its entry number)
// and compares the entry's own name, instead of walking list nodes spread
// over the heap. The names live in the caller's entries; each call names
// them through nameOf(entry) -> std::wstring_view. (No name here is
// "slots": Qt defines it as a macro.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class NameSlots {
public:
    void Clear()
    {
        m_slots.clear();
        m_used = 0;
        m_live = 0;
    }
    // Room for this many names without growing.
    void Reserve(size_t names)
    {
        if (SlotsFor(names) > m_slots.size())
            Rehash(SlotsFor(names));
    }
    size_t Size() const { return m_live; }

    // The entry named name, or -1.
    template <typename NameOf> int64_t Find(std::wstring_view name, NameOf nameOf) const
    {
        if (m_slots.empty())
            return -1;
        const uint32_t hash = HashOf(name);
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& s = m_slots[i];
            if (s.entry == kEmpty)
                return -1;
            if (s.entry != kErased && s.hash == hash && nameOf(s.entry) == name)
                return int64_t(s.entry);
        }
    }

    // The name now names entry (in place of the entry it named before).
    template <typename NameOf> void Assign(std::wstring_view name, uint32_t entry, NameOf nameOf)
    {
        if (SlotsFor(m_used + 1) > m_slots.size())
            Rehash(SlotsFor(m_live + 1));
        const uint32_t hash = HashOf(name);
        size_t free = SIZE_MAX;
        size_t i = hash & Mask();
        for (;; i = (i + 1) & Mask()) {
            Slot& s = m_slots[i];
            if (s.entry == kEmpty)
                break;
            if (s.entry == kErased) {
                if (free == SIZE_MAX)
                    free = i;
                continue;
            }
            if (s.hash == hash && nameOf(s.entry) == name) {
                s.entry = entry;
                return;
            }
        }
        if (free == SIZE_MAX) {
            free = i;
            ++m_used;
        }
        m_slots[free] = {hash, entry};
        ++m_live;
    }

    // The name no longer names an entry.
    template <typename NameOf> void Erase(std::wstring_view name, NameOf nameOf)
    {
        if (m_slots.empty())
            return;
        const uint32_t hash = HashOf(name);
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            Slot& s = m_slots[i];
            if (s.entry == kEmpty)
                return;
            if (s.entry != kErased && s.hash == hash && nameOf(s.entry) == name) {
                s.entry = kErased;
                --m_live;
                return;
            }
        }
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    static constexpr uint32_t kErased = UINT32_MAX - 1;
    struct Slot {
        uint32_t hash;
        uint32_t entry;
    };

    static uint32_t HashOf(std::wstring_view name)
    {
        const size_t h = std::hash<std::wstring_view>()(name);
        return uint32_t(h ^ (h >> 32));
    }
    // A power of two at least 4/3 of the names (and 16).
    static size_t SlotsFor(size_t names)
    {
        size_t count = 16;
        while (count * 3 < names * 4)
            count *= 2;
        return count;
    }
    size_t Mask() const { return m_slots.size() - 1; }
    // The live names into slots fresh of erased marks.
    void Rehash(size_t count)
    {
        std::vector<Slot> old(count, Slot{0, kEmpty});
        old.swap(m_slots);
        m_used = m_live;
        for (const Slot& s : old)
            if (s.entry != kEmpty && s.entry != kErased) {
                size_t i = s.hash & Mask();
                while (m_slots[i].entry != kEmpty)
                    i = (i + 1) & Mask();
                m_slots[i] = s;
            }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0; // slots not empty: live and erased
    size_t m_live = 0;
};
