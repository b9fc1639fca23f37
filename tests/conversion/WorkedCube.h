// The unit cube converted and worked on as a user would between two
// exports, for the merge tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "conversion/PartsA_CTVK.h"
#include "tests/common/Scratch.h"
#include "tests/conversion/ConvertModels.h"

inline MaPatE Converted(const PartsA_CTVK& model)
{
    PartsA_CTVK copy = model;
    return copy.Convert();
}

// A size line named name between vertices a and b of the pattern.
inline void AddUserSizeLine(MaPat& p, const wchar_t* name, int a, int b)
{
    const Vector3<int> s = p.GetVert(a)->GetIndices(), e = p.GetVert(b)->GetIndices();
    CString line;
    line.Format(L"%d $%s 0 1 %d %d %d %d %d %d", p.GetSizPCount() + 1, name, s.x + 1, s.y + 1, s.z + 1, e.x + 1,
                e.y + 1, e.z + 1);
    p.AppendSizP(std::make_unique<MaSizP>(line));
}

// The first edge of p between the points, or -1.
inline int EdgeBetween(const MaPat& p, const P3& a, const P3& b)
{
    for (int i = 0; i < p.GetEdgeCount(); ++i) {
        const P3 s = p.GetVert(p.GetEdge(i)->GetStart())->GetPosition();
        const P3 e = p.GetVert(p.GetEdge(i)->GetEnd())->GetPosition();
        if ((s == a && e == b) || (s == b && e == a))
            return i;
    }
    return -1;
}

inline void SetEdgeDisplay(MaPat& p, int i, char c)
{
    p.GetEdge(i)->SetDispChar(c);
    p.GetEdge(i)->MakeText();
}

// The cube converted and worked on: "A" 1200, a size line "W" along the
// front, the edge (0,0,0)-(1,0,0) hidden, (0,0,0)-(0,0,1) shown 'a'.
inline std::wstring SaveWorkedCube(const TempFolder& folder)
{
    MaPatE first = Converted(models::OneCube(P3(10, 10, 10)));
    first.Recalc();
    AddUserSizeLine(first, L"W", 0, 3);
    SetEdgeDisplay(first, EdgeBetween(first, {0, 0, 0}, {1, 0, 0}), 'h');
    SetEdgeDisplay(first, EdgeBetween(first, {0, 0, 0}, {0, 0, 1}), 'a');
    EXPECT_TRUE(first.SetVarValueByName(L"A", 1200, true));
    first.UpdateSizPLengths(); // the lines of the changed variables
    const std::wstring path = folder / L"cube.tvk";
    EXPECT_TRUE(first.Save(path.c_str()));
    return path;
}
