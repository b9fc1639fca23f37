// The auto-grow list behind the point, index and element arrays: At past the
// end grows the list when the auto-grow flag is set, a negative index gives a
// default element, GetAt answers a copy or a default value out of range.
// A Traits class sets the per-class values and errors:
//   static T Default()      value for a negative index and for GetAt out of range
//   static T Grown()        value of element i when At(i) grows the list
//   kNegativeThrows         At with a negative index raises CInvalidArgException
//   kGetAtThrows            GetAt out of range raises CInvalidArgException
// Every access that can change elements in place (non-const At of an element
// that exists, GetData, Items, begin, end, SetSize, RemoveAll, assignment)
// moves the change stamp, so an index built over the list (IndexCache.h)
// knows to rebuild; Add and At past the end only append.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Collections.h"
#include "platform/Exceptions.h"

template <typename T> struct AutoGrowTraits {
    static constexpr bool kNegativeThrows = false;
    static constexpr bool kGetAtThrows = false;
    static T Default() { return T{}; }
    static T Grown() { return T{}; }
};

template <typename T, typename Traits = AutoGrowTraits<T>> class AutoGrowArray {
public:
    static constexpr int kDefaultGrowBy = 10;

    // Auto-grow on, empty, growing by growBy (-1: the array's automatic step).
    explicit AutoGrowArray(int growBy = kDefaultGrowBy) { m_items.SetSize(0, growBy); }
    // count default elements; auto-grow on exactly when growBy > 0.
    // A negative count raises CInvalidArgException.
    AutoGrowArray(int count, int growBy) : m_autoGrow(growBy > 0 ? 1 : 0)
    {
        if (count < 0)
            throw CInvalidArgException(L"negative array size");
        m_items.SetSize(count, growBy);
    }
    // The element of a negative index is reset on every access, so a copy
    // need not carry it.
    AutoGrowArray(const AutoGrowArray& other)
        : m_autoGrow(other.m_autoGrow), m_items(other.m_items), m_changes(other.m_changes)
    {
    }
    AutoGrowArray(AutoGrowArray&&) noexcept = default;
    AutoGrowArray& operator=(const AutoGrowArray& other)
    {
        const uint64_t stamp = NextStamp(other);
        m_autoGrow = other.m_autoGrow;
        m_items = other.m_items;
        m_changes = stamp;
        return *this;
    }
    AutoGrowArray& operator=(AutoGrowArray&& other) noexcept
    {
        const uint64_t stamp = NextStamp(other);
        m_autoGrow = other.m_autoGrow;
        m_items = std::move(other.m_items);
        m_changes = stamp;
        return *this;
    }

    // Reference to element i. A negative index gives this array's own default
    // element, reset on every such access so that no write through it is seen
    // by a later caller. Past the end: grows to i + 1 elements when auto-grow
    // is on (element i Traits::Grown(), the others T()), else raises.
    T& At(int i)
    {
        if (i < 0) {
            if constexpr (Traits::kNegativeThrows)
                throw CInvalidArgException(L"negative array index");
            if (!m_negative)
                m_negative = std::make_unique<T>(Traits::Default());
            else
                *m_negative = Traits::Default();
            return *m_negative;
        }
        if (i >= GetSize()) {
            if (!m_autoGrow)
                throw CInvalidArgException(L"array index out of range");
            m_items.SetSize(INT_PTR(i) + 1);
            m_items[i] = Traits::Grown();
        } else {
            ++m_changes;
        }
        return m_items[i];
    }

    // Copy of element i; Traits::Default() (or the exception) out of range.
    T GetAt(int i) const
    {
        if (i >= 0 && i < GetSize())
            return m_items[i];
        if constexpr (Traits::kGetAtThrows)
            throw CInvalidArgException(L"array index out of range");
        return Traits::Default();
    }

    // Appends whatever the auto-grow flag; returns the new element's index.
    int Add(const T& v) { return int(m_items.Add(v)); }
    int Add(T&& v) { return int(m_items.Add(std::move(v))); }

    int GetSize() const { return int(m_items.GetSize()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.IsEmpty(); }
    void RemoveAll()
    {
        ++m_changes;
        m_items.RemoveAll();
    }
    void SetSize(int n, int growBy = -1)
    {
        ++m_changes;
        m_items.SetSize(n, growBy);
    }
    // Only the growth step changes: the elements, and so the change stamp, stay.
    void SetGrowBy(int growBy) { m_items.SetSize(m_items.GetSize(), growBy); }
    int GetAutoGrow() const { return m_autoGrow; }
    void SetAutoGrow(int on) { m_autoGrow = on; }
    T* GetData()
    {
        ++m_changes;
        return m_items.GetData();
    }
    const T* GetData() const { return m_items.GetData(); }
    auto begin()
    {
        ++m_changes;
        return m_items.begin();
    }
    auto end()
    {
        ++m_changes;
        return m_items.end();
    }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    CArray<T>& Items()
    {
        ++m_changes;
        return m_items;
    }
    const CArray<T>& Items() const { return m_items; }
    // Moves whenever elements may have changed in place (see above).
    uint64_t ChangeStamp() const { return m_changes; }

private:
    // Above both lists' stamps, so no index of this list takes the new
    // contents for the old.
    uint64_t NextStamp(const AutoGrowArray& other) const { return (m_changes > other.m_changes ? m_changes : other.m_changes) + 1; }

    int m_autoGrow = 1;
    CArray<T> m_items;
    // Made on the first negative index: most lists never see one, and a
    // part holds a dozen lists.
    std::unique_ptr<T> m_negative;
    uint64_t m_changes = 0;
};
