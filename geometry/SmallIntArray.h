// An int list with CArray<int, int>'s interface and rules (checked access
// throws CInvalidArgException, SetAtGrow and InsertAt past the end grow)
// that keeps up to kInline values in itself: a face's corner and edge lists
// are mostly three or four long, so a part of a million faces allocates
// nothing for them, and copying or moving a face touches one block.
#pragma once

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/WinTypes.h"

// The values sit either in m_inline or in a block from new[], and m_capacity alone tells which:
// above kInline means the heap. Each method that changes the storage has to keep that link, since
// m_inline and m_heap share memory. Pointers and iterators into the list go stale when it grows
// into a new block.
class SmallIntArray {
public:
    static constexpr int kInline = 4;

    SmallIntArray() = default;
    // The member initializers have already made an empty inline list here, which Assign and Take
    // rely on.
    SmallIntArray(const SmallIntArray& other) { Assign(other.GetData(), other.m_size); }
    SmallIntArray(SmallIntArray&& other) noexcept { Take(other); }
    SmallIntArray& operator=(const SmallIntArray& other)
    {
        // Assigning a list to itself would have memcpy copy a block onto itself, which memcpy does
        // not allow.
        if (this != &other)
            Assign(other.GetData(), other.m_size);
        return *this;
    }
    SmallIntArray& operator=(SmallIntArray&& other) noexcept
    {
        // Without this test a self-move would free the block that Take then picks up.
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    ~SmallIntArray() { Free(); }

    INT_PTR GetSize() const { return m_size; }
    INT_PTR GetCount() const { return m_size; }
    INT_PTR GetUpperBound() const { return INT_PTR(m_size) - 1; }
    bool IsEmpty() const { return m_size == 0; }

    // New values are 0; the grow-by value only steers reserving in CArray
    // and is taken and ignored here.
    void SetSize(INT_PTR newSize, INT_PTR /*growBy*/ = -1)
    {
        if (newSize < 0)
            throw CInvalidArgException(L"CArray::SetSize negative size");
        // Reserve may replace the block, so the data pointer is fetched after it. Shrinking only
        // lowers m_size and keeps the room.
        Reserve(newSize);
        int* d = GetData();
        if (newSize > m_size)
            std::fill(d + m_size, d + newSize, 0);
        m_size = int(newSize);
    }
    void FreeExtra() {}
    // The block stays allocated, so refilling the list up to its former size needs no new one.
    void RemoveAll() { m_size = 0; }

    const int& GetAt(INT_PTR i) const { return GetData()[Checked(i)]; }
    int& GetAt(INT_PTR i) { return GetData()[Checked(i)]; }
    void SetAt(INT_PTR i, int v) { GetData()[Checked(i)] = v; }
    int& ElementAt(INT_PTR i) { return GetData()[Checked(i)]; }
    const int& ElementAt(INT_PTR i) const { return GetData()[Checked(i)]; }
    int& operator[](INT_PTR i) { return ElementAt(i); }
    const int& operator[](INT_PTR i) const { return ElementAt(i); }
    int* GetData() { return OnHeap() ? m_heap : m_inline; }
    const int* GetData() const { return OnHeap() ? m_heap : m_inline; }

    // With two values, SetAtGrow(5, 9) makes the size 6: positions 2 to 4 become 0 and position 5
    // becomes 9.
    void SetAtGrow(INT_PTR i, int v)
    {
        if (i < 0)
            throw CInvalidArgException(L"CArray::SetAtGrow negative index");
        if (i >= m_size)
            SetSize(i + 1);
        GetData()[i] = v;
    }
    INT_PTR Add(int v)
    {
        if (m_size == m_capacity)
            Reserve(INT_PTR(m_size) + 1);
        GetData()[m_size] = v;
        return m_size++;
    }
    // The index of the first appended value. A list may append itself.
    INT_PTR Append(const SmallIntArray& src)
    {
        // Both sizes are read first and src.GetData() only after Reserve, so when src is this list
        // the copy reads from the new block and not the freed one.
        const int old = m_size, n = src.m_size;
        Reserve(INT_PTR(old) + n);
        std::memmove(GetData() + old, src.GetData(), sizeof(int) * size_t(n));
        m_size = old + n;
        return old;
    }
    void Copy(const SmallIntArray& src) { *this = src; }
    void InsertAt(INT_PTR i, int v, INT_PTR count = 1)
    {
        if (i < 0 || count < 0)
            throw CInvalidArgException(L"CArray::InsertAt bad index");
        // At or past the end nothing has to move. Two values with i = 4 and count = 3 give size 7:
        // positions 2 and 3 are 0, and 4 to 6 hold v.
        if (i >= m_size) {
            SetSize(i + count);
            std::fill(GetData() + i, GetData() + i + count, v);
            return;
        }
        Reserve(m_size + count);
        int* d = GetData();
        // The ranges may overlap, hence memmove. Inserting 9 twice at 1 into {1, 2, 3} moves 2 and
        // 3 to positions 3 and 4, then fills the gap: {1, 9, 9, 2, 3}.
        std::memmove(d + i + count, d + i, sizeof(int) * size_t(m_size - i));
        std::fill(d + i, d + i + count, v);
        m_size += int(count);
    }
    void InsertAt(INT_PTR start, const SmallIntArray* src)
    {
        if (!src || start < 0)
            throw CInvalidArgException(L"CArray::InsertAt bad argument");
        // An empty source leaves the list as it is, even with start past the end.
        if (src->IsEmpty())
            return;
        // A copy is taken because src may be this list, whose values the steps below shift or move
        // to another block.
        const SmallIntArray items(*src);
        if (start > m_size)
            SetSize(start);
        const int n = items.m_size;
        Reserve(INT_PTR(m_size) + n);
        int* d = GetData();
        std::memmove(d + start + n, d + start, sizeof(int) * size_t(m_size - start));
        std::memcpy(d + start, items.GetData(), sizeof(int) * size_t(n));
        m_size += n;
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        if (i < 0 || count < 0 || i + count > m_size)
            throw CInvalidArgException(L"CArray::RemoveAt out of range");
        int* d = GetData();
        // The tail closes the gap: removing two at 1 from {1, 2, 3, 4} moves the 4 to position 1
        // and leaves size 2.
        std::memmove(d + i, d + i + count, sizeof(int) * size_t(m_size - i - count));
        m_size -= int(count);
    }

    int* begin() { return GetData(); }
    int* end() { return GetData() + m_size; }
    const int* begin() const { return GetData(); }
    const int* end() const { return GetData() + m_size; }

private:
    bool OnHeap() const { return m_capacity > kInline; }

    size_t Checked(INT_PTR i) const
    {
        if (i < 0 || i >= m_size)
            throw CInvalidArgException(L"array index out of range");
        return size_t(i);
    }

    // Room for n values; the room at least doubles when it grows.
    void Reserve(INT_PTR n)
    {
        if (n <= m_capacity)
            return;
        // Five values in an inline list get room for 8, and twenty get exactly 20. Doubling keeps
        // repeated Add calls from copying the list each time.
        const INT_PTR capacity = std::max<INT_PTR>(n, 2 * INT_PTR(m_capacity));
        // The new block is allocated before anything changes, so a failed new leaves the list
        // intact. The values must be copied before m_heap is set, as that write overlays m_inline.
        int* heap = new int[size_t(capacity)];
        std::memcpy(heap, GetData(), sizeof(int) * size_t(m_size));
        Free();
        m_heap = heap;
        m_capacity = int(capacity);
    }

    void Assign(const int* data, int n)
    {
        if (n > m_capacity) {
            // With the size at 0, Reserve copies none of the old values, which are about to be
            // overwritten.
            m_size = 0;
            Reserve(n);
        }
        std::memcpy(GetData(), data, sizeof(int) * size_t(n));
        m_size = n;
    }

    // other's values (its heap block, if any); other is left empty.
    void Take(SmallIntArray& other)
    {
        // Any block of this list must be freed before the call, because its pointer is overwritten
        // here.
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        if (other.OnHeap())
            m_heap = other.m_heap;
        else
            std::memcpy(m_inline, other.m_inline, sizeof m_inline);
        // Back to inline capacity, other no longer counts the block as its own, so its destructor
        // does not delete it a second time.
        other.m_size = 0;
        other.m_capacity = kInline;
    }

    // Leaves m_size alone: Reserve still needs it, and Take sets it anew.
    void Free()
    {
        if (OnHeap())
            delete[] m_heap;
        m_capacity = kInline;
    }

    int m_size = 0;
    int m_capacity = kInline;
    // m_heap is valid only while m_capacity is above kInline; otherwise the same bytes hold the
    // values.
    union {
        int m_inline[kInline] = {};
        int* m_heap;
    };
};
