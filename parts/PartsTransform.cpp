// Transforms of a part and of a list of parts: scaling, rotation, mirroring,
// new vertex positions and moving.
#include <algorithm>
#include <cstdint>

#include "parts/PartsA.h"

namespace {

// The exact tests under which a transform does nothing.
bool KeepsScale3(const P3& f) { return f.x == 1 && f.y == 1 && f.z == 1; }
// Only an exact 1 is idle; 1.0000001 still scales and empties the caches.
bool KeepsScale(double k) { return k == 1; }
bool KeepsPlace(const P3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
bool KeepsMirror(int fx, int fy, int fz) { return fx == 0 && fy == 0 && fz == 0; }

// An odd flag sum turns the faces round; summed wide, so no flags overflow it.
bool MirrorTurnsFaces(int fx, int fy, int fz) { return (int64_t(fx) + fy + fz) % 2 != 0; }

// The loop binds every element as TextH&, so the vertical texts passed by Scale must be usable as
// that type too.
template <typename List> void ScaleTextSizes(List& texts, double k)
{
    for (TextH& t : texts) {
        t.m_width *= k;
        t.m_height *= k;
    }
}

// The transform on every part in order, unless its argument does nothing.
template <typename Op> bool EachPart(PartsA& list, bool idle, Op transform)
{
    // An idle argument is found once here, before any part is touched; the result is true either
    // way.
    if (!idle)
        for (Parts1& part : list.m_parts)
            transform(part);
    return true;
}

} // namespace

// The common end of each transform: drops what was worked out from the old positions and repeats
// the transform on the display copy. It must run after the vertices have changed.
bool Parts::EndTransform(const std::function<void(Parts&)>& sameOnCopy)
{
    // EnsureViewCache compares only counts, and a transform keeps the vertex count. Without
    // emptying the caches here, the old coordinates would go on being used.
    if (m_view) {
        const int growBy = m_vertices.GetSize() + 5;
        m_view->viewCache.SetSize(0, growBy);
        m_view->screenCache.SetSize(0, growBy);
    }
    m_extent = Box3{};
    // The copy runs the same method and so its own EndTransform, which empties its caches as well.
    if (m_display)
        sameOnCopy(*m_display);
    return true;
}

// Changes the vertices only; radii and text sizes are scaled in Scale, where one factor holds for
// all axes.
bool Parts::Scale3(const P3& factors)
{
    if (KeepsScale3(factors))
        return true;
    for (P3& p : m_vertices) {
        p.x *= factors.x;
        p.y *= factors.y;
        p.z *= factors.z;
    }
    return EndTransform([&](Parts& copy) { copy.Scale3(factors); });
}

bool Parts::Scale(double factor)
{
    if (KeepsScale(factor))
        return true;
    for (P3& p : m_vertices)
        p = p * factor;
    // Circles and these texts live in m_extra, which may be null; then the vertices are all there
    // is to scale.
    if (m_extra) {
        for (Circle& c : m_extra->circles)
            c.m_radius *= factor;
        ScaleTextSizes(m_extra->textsH, factor);
        ScaleTextSizes(m_extra->textsV, factor);
    }
    return EndTransform([&](Parts& copy) { copy.Scale(factor); });
}

bool Parts::Rotate(const P3& angles)
{
    if (KeepsPlace(angles))
        return true;
    m_vertices.Rotate(angles);
    return EndTransform([&](Parts& copy) { copy.Rotate(angles); });
}

bool Parts::Mirror(int flagX, int flagY, int flagZ)
{
    if (KeepsMirror(flagX, flagY, flagZ))
        return true;
    m_vertices.Mirror(flagX, flagY, flagZ, 0);
    // Mirroring on one axis reverses the turning sense, on two it restores it: flags 1,0,0 sum to
    // 1 and reverse the faces, 1,1,0 sum to 2 and leave them.
    if (MirrorTurnsFaces(flagX, flagY, flagZ))
        for (Face& f : m_faces)
            f.Reverse();
    return EndTransform([&](Parts& copy) { copy.Mirror(flagX, flagY, flagZ); });
}

bool Parts::SetVertices(const P3A& positions)
{
    // The shorter list decides: surplus positions are ignored, and vertices beyond them keep their
    // place.
    const int n = std::min(m_vertices.GetSize(), positions.GetSize());
    P3* vertices = m_vertices.GetData();
    for (int i = 0; i < n; ++i)
        vertices[i] = positions.GetData()[i];
    // Handing the positions to the copy would misplace its own vertices.
    DeleteDisplayCopy();
    // There is no transform to repeat, so the callback is empty; the call is for the caches and
    // the extent.
    return EndTransform([](Parts&) {});
}

bool Parts::Move(const P3& offset)
{
    if (KeepsPlace(offset))
        return true;
    m_vertices.Move(offset);
    return EndTransform([&](Parts& copy) { copy.Move(offset); });
}

// The list versions use the same idle test as the single part, and each part looks after its own
// caches and display copy.
bool PartsA::Scale3(const P3& factors)
{
    return EachPart(*this, KeepsScale3(factors), [&](Parts& p) { p.Scale3(factors); });
}

bool PartsA::Scale(double factor)
{
    return EachPart(*this, KeepsScale(factor), [&](Parts& p) { p.Scale(factor); });
}

bool PartsA::Rotate(const P3& angles)
{
    return EachPart(*this, KeepsPlace(angles), [&](Parts& p) { p.Rotate(angles); });
}

bool PartsA::Mirror(int flagX, int flagY, int flagZ)
{
    return EachPart(*this, KeepsMirror(flagX, flagY, flagZ), [&](Parts& p) { p.Mirror(flagX, flagY, flagZ); });
}

bool PartsA::Move(const P3& offset)
{
    return EachPart(*this, KeepsPlace(offset), [&](Parts& p) { p.Move(offset); });
}
