// Parts as short texts for the SVG tests: each element of a part in list
// order, coordinates as %g.
#pragma once

#include <string>

#include "parts/PartsA.h"
#include "platform/MsvcFormat.h"

inline std::wstring Pt(const P3& p)
{
    return FormatText(L"(%g,%g)", p.x, p.y);
}

inline std::wstring Poly(const P3A& points)
{
    std::wstring out;
    for (const P3& p : points)
        out += Pt(p);
    return out;
}

// "L(x,y)(x,y) " per line, "A(c)r(s)(e) " per circle, "F0[...] " and
// "F1[...] " per plane face, "P(x,y) " per point, "T(x,y)'text'/size " per
// horizontal text.
inline std::wstring Describe(const Parts& part)
{
    std::wstring out;
    for (int i = 0; i < part.GetLineCount(); ++i)
        out += L"L" + Pt(part.GetLineStart(i)) + Pt(part.GetLineEnd(i)) + L" ";
    for (int i = 0; i < part.GetCircleCount(); ++i) {
        const Circle c = part.GetCircle(i);
        out += L"A" + Pt(part.GetVertex(c.m_center)) + FormatText(L"%g", c.m_radius) +
               Pt(part.GetVertex(c.m_start)) + Pt(part.GetVertex(c.m_end)) + L" ";
    }
    for (int i = 0; i < part.GetFace0Count(); ++i)
        out += L"F0[" + Poly(part.GetFace0Polygon(i)) + L"] ";
    for (int i = 0; i < part.GetFace1Count(); ++i)
        out += L"F1[" + Poly(part.GetFace1Polygon(i)) + L"] ";
    for (int i = 0; i < part.GetPointCount(); ++i)
        out += L"P" + Pt(part.GetPointPos(i)) + L" ";
    for (int i = 0; i < part.GetTextHCount(); ++i) {
        const TextH t = part.GetTextH(i);
        out += L"T" + Pt(part.GetTextHPos(i)) + L"'" + t.m_text + FormatText(L"'/%g ", t.m_height);
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// The parts joined by " | ".
inline std::wstring Describe(const PartsA& list)
{
    std::wstring out;
    for (int i = 0; i < list.GetSize(); ++i)
        out += (i ? L" | " : L"") + Describe(list.GetAt(i));
    return out;
}
