// Holders that allocate on first write what most records never use, so that a
// record of many rarely used members stays small.
//
// Both read through const access without allocating: an absent value reads as
// the thread's own default, so several threads may read absent members of
// shared records at once. A
// non-const access makes the value; callers that only reset a member test
// Made() first, so that resetting never allocates.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>

// The default of T for reads of absent values: one per thread, because some
// const lookups of T build a search index on first use, and every absent
// member of every record reads this one object.
template <typename T> const T& SharedDefault()
{
    static thread_local const T value{};
    return value;
}

// One T, made on first non-const access. Copies are deep; a copy of an absent
// value is absent. Assignment keeps T's own semantics: whenever either side
// holds a value, the target is assigned from the source (or from the shared
// default when the source is absent), exactly as a plain member would be.
template <typename T> class OnDemand {
public:
    OnDemand() = default;
    OnDemand(const OnDemand& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    OnDemand(OnDemand&&) noexcept = default;
    OnDemand& operator=(const OnDemand& other)
    {
        if (this != &other && (m_value || other.m_value))
            Get() = *other;
        return *this;
    }
    OnDemand& operator=(OnDemand&& other) noexcept = default;
    ~OnDemand() = default;

    // Takes other's value as T's move assignment would; an absent value
    // moves as a default T. other's value, when made, stays made.
    void MoveFrom(OnDemand& other)
    {
        if (this == &other)
            return;
        if (other.m_value)
            Get() = std::move(*other.m_value);
        else if (m_value)
            *m_value = T();
    }

    // The value, made when absent.
    T& Get()
    {
        if (!m_value)
            m_value = std::make_unique<T>();
        return *m_value;
    }
    // The value, or the shared default when absent.
    const T& Get() const { return m_value ? *m_value : SharedDefault<T>(); }
    bool Made() const { return m_value != nullptr; }

    T& operator*() { return Get(); }
    const T& operator*() const { return Get(); }
    T* operator->() { return &Get(); }
    const T* operator->() const { return &Get(); }

private:
    std::unique_ptr<T> m_value;
};

// N values of T indexed like std::array<T, N>, stored in blocks of kBlock made
// on first non-const access of an index in them. Elements never move, so a
// reference stays valid while other elements are written. Unwritten elements
// read as T(). Copies are deep.
template <typename T, size_t N> class ItemSlots {
public:
    static constexpr size_t kBlock = 8;

    ItemSlots() = default;
    ItemSlots(const ItemSlots& other) { CopyBlocks(other); }
    ItemSlots(ItemSlots&&) noexcept = default;
    ItemSlots& operator=(const ItemSlots& other)
    {
        if (this != &other)
            CopyBlocks(other);
        return *this;
    }
    ItemSlots& operator=(ItemSlots&&) noexcept = default;
    // As std::array's assignment from a braced list: the listed values
    // first, every other element T().
    ItemSlots& operator=(std::initializer_list<T> values)
    {
        if (values.size() > N)
            throw std::out_of_range("ItemSlots: too many values");
        clear();
        size_t i = 0;
        for (const T& v : values)
            (*this)[i++] = v;
        return *this;
    }

    static constexpr size_t size() { return N; }

    const T& operator[](size_t i) const
    {
        const Block* b = i < N ? m_blocks[i / kBlock].get() : nullptr;
        return b ? (*b)[i % kBlock] : SharedDefault<T>();
    }
    T& operator[](size_t i)
    {
        if (i >= N)
            throw std::out_of_range("ItemSlots: index");
        std::unique_ptr<Block>& b = m_blocks[i / kBlock];
        if (!b)
            b = std::make_unique<Block>();
        return (*b)[i % kBlock];
    }

    // Elements 0 .. count - 1 (at most N) assigned from other's; blocks
    // absent on both sides stay absent.
    void AssignFirst(const ItemSlots& other, size_t count)
    {
        if (this == &other)
            return;
        for (size_t i = 0; i < count && i < N; ++i) {
            if (m_blocks[i / kBlock] || other.m_blocks[i / kBlock])
                (*this)[i] = other[i];
        }
    }
    // Every element T().
    void clear()
    {
        for (std::unique_ptr<Block>& b : m_blocks)
            b.reset();
    }
    // Every element value.
    void fill(const T& value)
    {
        if (value == T()) {
            clear();
            return;
        }
        for (size_t i = 0; i < N; ++i)
            (*this)[i] = value;
    }

private:
    using Block = std::array<T, kBlock>;
    static constexpr size_t kBlocks = (N + kBlock - 1) / kBlock;

    void CopyBlocks(const ItemSlots& other)
    {
        for (size_t k = 0; k < kBlocks; ++k) {
            if (other.m_blocks[k])
                m_blocks[k] = std::make_unique<Block>(*other.m_blocks[k]);
            else
                m_blocks[k].reset();
        }
    }

    std::array<std::unique_ptr<Block>, kBlocks> m_blocks;
};
