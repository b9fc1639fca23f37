// Real glyphs of the installed IPA Gothic font on a memory context, and
// measures of contour lists.
#pragma once

#include <string>

#include "outline/HoleBridge.h"
#include "outline/TextOutlines.h"
#include "platform/GdiObjects.h"
#include "tests/common/MemoryPicture.h"

// The unbridged contours of one character of IPAGothic at the cell height.
inline PLF_List RawGlyph(wchar_t ch, int height = 200)
{
    MemoryPicture pic(8, 8);
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(lf.lfFaceName, L"IPAGothic");
    CFont font;
    font.CreateFontIndirect(&lf);
    pic.dc.SelectObject(&font);
    GLYPHMETRICS gm;
    return GlyphOutline(&pic.dc, UINT(ch), gm, GGO_NATIVE);
}

// Twice the signed area of a record's x-y polygon (counter-clockwise > 0).
inline double SignedArea2(const PLF_Rec& r)
{
    double a = 0;
    for (size_t i = 0; i + 1 < r.points.size(); ++i)
        a += r.points[i].x * r.points[i + 1].y - r.points[i + 1].x * r.points[i].y;
    if (!r.points.empty())
        a += r.points.back().x * r.points.front().y - r.points.front().x * r.points.back().y;
    return a;
}

inline double TotalArea2(const PLF_List& list)
{
    double a = 0;
    for (const PLF_Rec& r : list)
        a += SignedArea2(r);
    return a;
}

// TrueType fills clockwise contours (y up); counter-clockwise ones are holes.
inline int InnerContours(const PLF_List& raw) { return int(SplitByOrientation(raw).first.size()); }
inline int OuterContours(const PLF_List& raw) { return int(SplitByOrientation(raw).second.size()); }
