// The faces of a vector polygon set in one flat store: every corner in one
// array, face i the run from its start to the end of face i, the ends in a
// second array. A face is handed out as a view into the store (writes through
// a view of a non-const list change the list); a view converts to a GonsFace
// copy where a caller wants one of its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "system/P3.h"

// A corner: vertex, normal and texture-coordinate index (-1 none).
using GonsCorner = Vector3<int>;
using GonsFace = std::vector<GonsCorner>;

inline bool SameCorner(const GonsCorner& a, const GonsCorner& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The corners of one face, in the store of its list.
template <typename C> class GonsFaceView {
public:
    GonsFaceView(C* begin, C* end) : m_begin(begin), m_end(end) {}
    // A view of a changeable face read as one of a constant face.
    template <typename D>
        requires std::is_convertible_v<D*, C*>
    GonsFaceView(const GonsFaceView<D>& o) : m_begin(o.begin()), m_end(o.end())
    {
    }

    C* begin() const { return m_begin; }
    C* end() const { return m_end; }
    C* data() const { return m_begin; }
    size_t size() const { return size_t(m_end - m_begin); }
    bool empty() const { return m_begin == m_end; }
    C& operator[](size_t i) const { return m_begin[i]; }
    C& front() const { return *m_begin; }
    C& back() const { return m_end[-1]; }

    // A copy of the corners.
    operator GonsFace() const { return GonsFace(m_begin, m_end); }

    template <typename D> bool operator==(const GonsFaceView<D>& o) const { return Equal(o.begin(), o.size()); }
    bool operator==(const GonsFace& o) const { return Equal(o.data(), o.size()); }

private:
    bool Equal(const GonsCorner* o, size_t n) const
    {
        if (n != size())
            return false;
        for (size_t i = 0; i < n; ++i)
            if (!SameCorner(m_begin[i], o[i]))
                return false;
        return true;
    }

    C* m_begin;
    C* m_end;
};

using GonsFaceRef = GonsFaceView<GonsCorner>;
using GonsFaceCRef = GonsFaceView<const GonsCorner>;

class GonsFaceList {
public:
    using value_type = GonsFace;
    using size_type = size_t;

    template <typename C> class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GonsFace;
        using difference_type = std::ptrdiff_t;
        using reference = GonsFaceView<C>;
        using pointer = void;

        Iterator() = default;
        Iterator(C* corners, const uint32_t* ends, size_t i) : m_corners(corners), m_ends(ends), m_i(i) {}
        GonsFaceView<C> operator*() const { return {m_corners + (m_i ? m_ends[m_i - 1] : 0), m_corners + m_ends[m_i]}; }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const Iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

    private:
        C* m_corners = nullptr;
        const uint32_t* m_ends = nullptr;
        size_t m_i = 0;
    };
    using iterator = Iterator<GonsCorner>;
    using const_iterator = Iterator<const GonsCorner>;

    GonsFaceList() = default;
    GonsFaceList(std::initializer_list<GonsFace> faces)
    {
        for (const GonsFace& f : faces)
            push_back(f);
    }

    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    void clear()
    {
        m_corners.clear();
        m_ends.clear();
    }
    // Room for faces, and for corners when given.
    void reserve(size_t faces, size_t corners = 0)
    {
        m_ends.reserve(faces);
        m_corners.reserve(corners);
    }
    void shrink_to_fit()
    {
        m_corners.shrink_to_fit();
        m_ends.shrink_to_fit();
    }

    // A face appended.
    void push_back(const GonsCorner* corners, size_t n)
    {
        m_corners.insert(m_corners.end(), corners, corners + n);
        CloseFace();
    }
    void push_back(const GonsFace& face) { push_back(face.data(), face.size()); }
    void push_back(std::initializer_list<GonsCorner> face) { push_back(face.begin(), face.size()); }
    template <typename C> void push_back(GonsFaceView<C> face) { push_back(face.data(), face.size()); }

    // Faces first up to last (not included) of another list appended.
    void Append(const GonsFaceList& o, size_t first, size_t last)
    {
        if (first >= last)
            return;
        const size_t from = o.Start(first), base = m_corners.size();
        m_corners.insert(m_corners.end(), o.m_corners.begin() + ptrdiff_t(from), o.m_corners.begin() + ptrdiff_t(o.Start(last)));
        if (m_corners.size() > UINT32_MAX)
            throw std::length_error("GonsFaceList: too many corners");
        for (size_t i = first; i < last; ++i)
            m_ends.push_back(uint32_t(base + o.m_ends[i] - from));
    }

    // count faces of n corners each appended, their corners value-initialised
    // for the caller to fill; the first of them.
    GonsCorner* AppendFaces(size_t count, size_t n)
    {
        const size_t base = m_corners.size();
        if (n != 0 && count > (UINT32_MAX - base) / n)
            throw std::length_error("GonsFaceList: too many corners");
        m_corners.resize(base + count * n);
        m_ends.reserve(m_ends.size() + count);
        for (size_t i = 1; i <= count; ++i)
            m_ends.push_back(uint32_t(base + i * n));
        return m_corners.data() + base;
    }

    // A face built corner by corner: StartFace, then AddCorner for each.
    void StartFace() { CloseFace(); }
    void AddCorner(const GonsCorner& c)
    {
        m_corners.push_back(c);
        if (m_corners.size() > UINT32_MAX)
            throw std::length_error("GonsFaceList: too many corners");
        ++m_ends.back();
    }

    GonsFaceRef operator[](size_t i) { return {m_corners.data() + Start(i), m_corners.data() + m_ends[i]}; }
    GonsFaceCRef operator[](size_t i) const { return {m_corners.data() + Start(i), m_corners.data() + m_ends[i]}; }
    GonsFaceRef back() { return (*this)[size() - 1]; }
    GonsFaceCRef back() const { return (*this)[size() - 1]; }

    iterator begin() { return {m_corners.data(), m_ends.data(), 0}; }
    iterator end() { return {m_corners.data(), m_ends.data(), size()}; }
    const_iterator begin() const { return {m_corners.data(), m_ends.data(), 0}; }
    const_iterator end() const { return {m_corners.data(), m_ends.data(), size()}; }

    // Every corner of every face in order (a corner's place here is its
    // number among all corners).
    std::vector<GonsCorner>& Corners() { return m_corners; }
    const std::vector<GonsCorner>& Corners() const { return m_corners; }
    size_t CornerCount() const { return m_corners.size(); }
    // The place of face i's first corner, and of the corner after its last.
    size_t Start(size_t i) const { return i ? m_ends[i - 1] : 0; }
    size_t End(size_t i) const { return m_ends[i]; }

    // The bytes the two arrays hold.
    size_t HeapBytes() const { return m_corners.capacity() * sizeof(GonsCorner) + m_ends.capacity() * sizeof(uint32_t); }

    bool operator==(const GonsFaceList& o) const
    {
        if (m_ends != o.m_ends)
            return false;
        for (size_t i = 0; i < m_corners.size(); ++i)
            if (!SameCorner(m_corners[i], o.m_corners[i]))
                return false;
        return true;
    }

private:
    void CloseFace()
    {
        if (m_corners.size() > UINT32_MAX)
            throw std::length_error("GonsFaceList: too many corners");
        m_ends.push_back(uint32_t(m_corners.size()));
    }

    std::vector<GonsCorner> m_corners;
    std::vector<uint32_t> m_ends;
};
