// Small layouts for the layout document's tests and benchmarks.
#pragma once

#include <memory>

#include "blocklayout/BlockLay.h"
#include "pattern/DaverErf.h"

namespace layouttest {

// A valid placed part whose geometry holds point elements at the points,
// placed against (r1, v1) and (r2, v2).
inline std::unique_ptr<DaverErf> Part(std::initializer_list<P3> points, int r1 = -1, int v1 = -1, int r2 = -1,
                                      int v2 = -1)
{
    auto part = std::make_unique<DaverErf>();
    part->Color = 1;
    part->DimCount = 1;
    Parts geometry;
    for (const P3& p : points)
        geometry.AddPoint(p);
    part->SetParts(geometry);
    part->SetPlace1(r1, v1);
    part->SetPlace2(r2, v2);
    return part;
}

// An unplaced part of the colour and shape code.
inline std::unique_ptr<DaverErf> ColouredPart(SHORT colour, const wchar_t* shape = L"0123")
{
    auto part = std::make_unique<DaverErf>();
    part->SetColor(colour);
    part->SetShape(shape);
    return part;
}

// A placed part marked deleted (colour 255).
inline std::unique_ptr<DaverErf> DeletedPart(int r1 = -1, int v1 = -1)
{
    auto part = Part({{0, 0, 0}}, r1, v1);
    part->Color = 255;
    return part;
}

// The part's tag: its first point's x.
inline int Tag(const BlockLay& layout, int i)
{
    const DaverErf* p = layout.GetPart(i);
    return p ? int(p->GetDrawnLayer(0).GetPointPos(0).x) : -1;
}

} // namespace layouttest
