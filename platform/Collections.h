// The framework's array classes: CArray<T> over std::vector with the
// framework's semantics. GetAt, SetAt, ElementAt, operator[], RemoveAt and a
// negative InsertAt index throw CInvalidArgException out of range; SetAtGrow
// and InsertAt past the end grow the array. The grow-by value only steers how
// much room is reserved (-1: an eighth of the size, 4 to 1024); the room at
// least doubles on each growth.
#pragma once

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Exceptions.h"
#include "platform/WinTypes.h"

template <typename T, typename ArgT = const T&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray& other) : CObject(), m_data(other.m_data), m_growBy(other.m_growBy) {}
    CArray& operator=(const CArray& other)
    {
        m_data = other.m_data;
        return *this;
    }
    CArray(CArray&& other) noexcept = default;
    CArray& operator=(CArray&& other) noexcept = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }

    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        if (newSize < 0)
            throw CInvalidArgException(L"CArray::SetSize negative size");
        if (growBy >= 0)
            m_growBy = growBy;
        Reserve(size_t(newSize));
        m_data.resize(size_t(newSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const T& GetAt(INT_PTR i) const { return m_data[Checked(i)]; }
    T& GetAt(INT_PTR i) { return m_data[Checked(i)]; }
    void SetAt(INT_PTR i, ArgT v) { m_data[Checked(i)] = v; }
    T& ElementAt(INT_PTR i) { return m_data[Checked(i)]; }
    const T& ElementAt(INT_PTR i) const { return m_data[Checked(i)]; }
    T& operator[](INT_PTR i) { return ElementAt(i); }
    const T& operator[](INT_PTR i) const { return GetAt(i); }
    T* GetData() { return m_data.data(); }
    const T* GetData() const { return m_data.data(); }

    // Here and below, v may be an element of this array: it is copied
    // before the storage can move.
    void SetAtGrow(INT_PTR i, ArgT v)
    {
        if (i < 0)
            throw CInvalidArgException(L"CArray::SetAtGrow negative index");
        if (size_t(i) < m_data.size()) {
            m_data[size_t(i)] = v;
            return;
        }
        T copy = v;
        SetSize(i + 1);
        m_data[size_t(i)] = std::move(copy);
    }
    INT_PTR Add(ArgT v)
    {
        if (m_data.size() < m_data.capacity()) {
            m_data.push_back(v);
        } else {
            T copy = v;
            Reserve(m_data.size() + 1);
            m_data.push_back(std::move(copy));
        }
        return GetSize() - 1;
    }
    // Moves v in; only where elements are passed by reference (an array of
    // plain values keeps its one by-value Add).
    template <typename U = T, typename = std::enable_if_t<std::is_reference_v<ArgT> && std::is_same_v<U, T>>>
    INT_PTR Add(T&& v)
    {
        if (m_data.size() < m_data.capacity()) {
            m_data.push_back(std::move(v));
        } else {
            T moved = std::move(v);
            Reserve(m_data.size() + 1);
            m_data.push_back(std::move(moved));
        }
        return GetSize() - 1;
    }
    // Returns the index of the first appended element. An array may append
    // itself.
    INT_PTR Append(const CArray& src)
    {
        const INT_PTR old = GetSize();
        const std::vector<T> self = this == &src ? m_data : std::vector<T>();
        const std::vector<T>& items = this == &src ? self : src.m_data;
        Reserve(m_data.size() + items.size());
        m_data.insert(m_data.end(), items.begin(), items.end());
        return old;
    }
    void Copy(const CArray& src)
    {
        if (this != &src)
            m_data = src.m_data;
    }
    void InsertAt(INT_PTR i, ArgT v, INT_PTR count = 1)
    {
        if (i < 0 || count < 0)
            throw CInvalidArgException(L"CArray::InsertAt bad index");
        const T copy = v;
        if (size_t(i) >= m_data.size()) {
            SetSize(i + count);
            std::fill(m_data.begin() + i, m_data.end(), copy);
            return;
        }
        Reserve(m_data.size() + size_t(count));
        m_data.insert(m_data.begin() + i, size_t(count), copy);
    }
    void InsertAt(INT_PTR start, const CArray* src)
    {
        if (!src || start < 0)
            throw CInvalidArgException(L"CArray::InsertAt bad argument");
        if (src->IsEmpty())
            return;
        const std::vector<T> items = src->m_data;
        if (size_t(start) > m_data.size())
            SetSize(start);
        m_data.insert(m_data.begin() + start, items.begin(), items.end());
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        if (i < 0 || count < 0 || i + count > GetSize())
            throw CInvalidArgException(L"CArray::RemoveAt out of range");
        m_data.erase(m_data.begin() + i, m_data.begin() + i + count);
    }

    // Standard access for the program's own loops.
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }
    std::vector<T>& Vector() { return m_data; }
    const std::vector<T>& Vector() const { return m_data; }

private:
    size_t Checked(INT_PTR i) const
    {
        if (i < 0 || size_t(i) >= m_data.size())
            throw CInvalidArgException(L"array index out of range");
        return size_t(i);
    }
    void Reserve(size_t needed)
    {
        if (needed <= m_data.capacity())
            return;
        size_t step = m_growBy > 0 ? size_t(m_growBy) : m_data.size() / 8;
        if (m_growBy <= 0)
            step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
        // Capacity at least doubles, so adding one at a time stays linear
        // whatever the grow-by value.
        size_t target = m_data.size() + step;
        if (target < 2 * m_data.capacity())
            target = 2 * m_data.capacity();
        m_data.reserve(needed > target ? needed : target);
    }

    std::vector<T> m_data;
    INT_PTR m_growBy = -1;
};

class CStringArray : public CArray<CString, const CString&> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
// Pointer arrays do not own what they point to.
class CObArray : public CArray<CObject*, CObject*> {};
class CPtrArray : public CArray<void*, void*> {};
