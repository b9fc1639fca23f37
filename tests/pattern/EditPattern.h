// Small patterns for the editing tests: variables and vertices added by
// value, without a file.
#pragma once

#include <memory>
#include <string>

#include "pattern/MaPat.h"

// Appends a variable (number, name, value, direction, quoted formula).
inline int AddTestVar(MaPat& p, const wchar_t* name, double value, int direction, const wchar_t* formula)
{
    CString line;
    line.Format(L"%d %s %.17g %d '%s' \"\"", p.GetVarCount() + 1, name, value, direction, formula);
    p.AppendVarS(std::make_unique<MaVarS>(line));
    return p.GetVarCount() - 1;
}

// Appends a vertex at the point referring to the variables (-1 none).
inline int AddTestVert(MaPat& p, const P3& at, int x, int y, int z)
{
    CString line;
    line.Format(L"%d %d %d %d 1 0", p.GetVertCount() + 1, x + 1, y + 1, z + 1);
    auto v = std::make_unique<MaVert>(line);
    v->SetIndices(Vector3<int>{x, y, z});
    v->SetPosition(at);
    p.AppendVert(std::move(v));
    return p.GetVertCount() - 1;
}

inline P3A TestPoints(std::initializer_list<P3> list)
{
    P3A points;
    for (const P3& p : list)
        points.Add(p);
    return points;
}

inline int FindTestVar(const MaPat& p, const wchar_t* name)
{
    for (int i = 0; i < p.GetVarCount(); ++i)
        if (p.GetVarS(i) && p.GetVarS(i)->GetName() == name)
            return i;
    return -1;
}

inline CString FormulaOf(const MaPat& p, const wchar_t* name)
{
    const int i = FindTestVar(p, name);
    return i < 0 ? CString(L"<missing>") : p.GetVarS(i)->GetFormula();
}
