// A face record's vertex indices in little room: up to kInline of them in
// place, more in one block of their exact size whose address takes the
// place of the values (20 bytes, aligned as the ints of a record). Reads as CDWordArray does
// (GetSize, [] and GetAt checked, GetData, begin, end); it is set whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/WinTypes.h"

class FaceCorners {
    static_assert(sizeof(DWORD*) <= 4 * sizeof(DWORD));

public:
    static constexpr uint32_t kInline = 4;

    FaceCorners() = default;
    explicit FaceCorners(const CDWordArray& list) { Assign(list.GetData(), size_t(list.GetSize())); }
    FaceCorners(const FaceCorners& other) { Assign(other.GetData(), other.m_size); }
    FaceCorners(FaceCorners&& other) noexcept : m_size(other.m_size)
    {
        std::memcpy(m_words, other.m_words, sizeof m_words);
        other.m_size = 0;
    }
    FaceCorners& operator=(const FaceCorners& other)
    {
        if (this != &other)
            Assign(other.GetData(), other.m_size);
        return *this;
    }
    FaceCorners& operator=(FaceCorners&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_size = other.m_size;
            std::memcpy(m_words, other.m_words, sizeof m_words);
            other.m_size = 0;
        }
        return *this;
    }
    ~FaceCorners() { Free(); }

    // The list replaced by n values (data may not point into this list).
    void Assign(const DWORD* data, size_t n)
    {
        Free();
        if (n > kInline)
            SetHeap(new DWORD[n]);
        m_size = uint32_t(n);
        if (n > 0)
            std::memcpy(GetData(), data, n * sizeof(DWORD));
    }
    void Assign(const CDWordArray& list) { Assign(list.GetData(), size_t(list.GetSize())); }
    // The values as a CDWordArray.
    CDWordArray ToArray() const
    {
        CDWordArray list;
        list.SetSize(INT_PTR(m_size));
        std::copy(begin(), end(), list.GetData());
        return list;
    }

    INT_PTR GetSize() const { return INT_PTR(m_size); }
    bool IsEmpty() const { return m_size == 0; }
    // Outside the list: CInvalidArgException, as CDWordArray.
    DWORD operator[](INT_PTR i) const { return GetAt(i); }
    DWORD GetAt(INT_PTR i) const
    {
        if (i < 0 || i >= INT_PTR(m_size))
            throw CInvalidArgException(L"array index out of range");
        return GetData()[i];
    }
    const DWORD* GetData() const { return OnHeap() ? Heap() : m_words; }
    DWORD* GetData() { return OnHeap() ? Heap() : m_words; }
    const DWORD* begin() const { return GetData(); }
    const DWORD* end() const { return GetData() + m_size; }

private:
    bool OnHeap() const { return m_size > kInline; }
    DWORD* Heap() const
    {
        DWORD* block;
        std::memcpy(&block, m_words, sizeof block);
        return block;
    }
    void SetHeap(DWORD* block) { std::memcpy(m_words, &block, sizeof block); }
    void Free()
    {
        if (OnHeap())
            delete[] Heap();
        m_size = 0;
    }

    // The values in place, or the block's address.
    DWORD m_words[kInline] = {};
    uint32_t m_size = 0;
};
