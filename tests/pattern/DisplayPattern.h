// Small patterns for the display geometry tests: vertices at points (three
// variables each), faces, edges, components, size lines and joints added by
// their record lines; the writer's size line of a pattern and that of its
// built copy's box.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "pattern/MaPat.h"

class DisplayPattern {
public:
    DisplayPattern() { p.SetVersion(20052000); }

    // A vertex at q of the component (its coordinates as variables).
    int Vert(const P3& q, int comp = -1, int sharp = 0)
    {
        const int x = Var(q.x, 1), y = Var(q.y, 2), z = Var(q.z, 3);
        CString line;
        line.Format(L"%d %d %d %d %d %d", p.GetVertCount() + 1, x + 1, y + 1, z + 1, comp, sharp);
        auto v = std::make_unique<MaVert>(line);
        v->SetIndices(Vector3<int>{x, y, z});
        v->SetPosition(q);
        p.AppendVert(std::move(v));
        return p.GetVertCount() - 1;
    }
    // A face of the vertices (0-based) in the component.
    int Face(const std::vector<int>& vertices, int comp = -1)
    {
        std::wstring list;
        for (int v : vertices)
            list += std::to_wstring(v + 1) + L" ";
        CString line;
        line.Format(L"%d -1 0 \"%s\" %d", p.GetFaceCount() + 1, list.c_str(), comp);
        p.AppendFace(std::make_unique<MaFace>(line));
        return p.GetFaceCount() - 1;
    }
    // An edge a-b shown as c between the faces (-1 none).
    int Edge(int a, int b, char c, int left = -1, int right = -1, int comp = -1)
    {
        CString line;
        line.Format(L"%d %d %d %d %d %d %d 0", p.GetEdgeCount() + 1, a + 1, b + 1, MaEdge::FlagOfChar(c), left, right,
                    comp);
        p.AppendEdge(std::make_unique<MaEdge>(line));
        return p.GetEdgeCount() - 1;
    }
    void Comp(const wchar_t* name, int color, int type = 0)
    {
        CString line;
        line.Format(L"%d '%s' %d 0 %d -1 '---'", p.GetCompCount(), name, color, type);
        p.AppendComp(std::make_unique<MaComp>(line));
    }
    // A size line from a to b named name.
    void SizeLine(const wchar_t* name, const P3& a, const P3& b)
    {
        const int r[6] = {Var(a.x, 1), Var(a.y, 2), Var(a.z, 3), Var(b.x, 1), Var(b.y, 2), Var(b.z, 3)};
        CString line;
        line.Format(L"%d $%s %g 1 %d %d %d %d %d %d", p.GetSizPCount() + 1, name, a.Distance(b), r[0] + 1, r[1] + 1,
                    r[2] + 1, r[3] + 1, r[4] + 1, r[5] + 1);
        p.AppendSizP(std::make_unique<MaSizP>(line));
    }
    // A joint named name over the faces, its width a variable of that name.
    void Joint(const wchar_t* name, double width, std::initializer_list<int> faces)
    {
        std::wstring list;
        for (int f : faces)
            list += std::to_wstring(f + 1) + L" ";
        CString line;
        line.Format(L"%d $%s 0 1 \"%s\"", p.GetMejiCount() + 1, name, list.c_str());
        p.AppendMeji(std::make_unique<MaMeji>(line));
        NamedVar(name, width);
    }
    int NamedVar(const wchar_t* name, double value)
    {
        CString line;
        line.Format(L"%d %s %.17g 1 %.17g \"\"", p.GetVarCount() + 1, name, value, value);
        p.AppendVarS(std::make_unique<MaVarS>(line));
        return p.GetVarCount() - 1;
    }

    MaPat p;

private:
    int Var(double value, int direction)
    {
        CString line;
        line.Format(L"%d $%d %.17g %d %.17g \"\"", p.GetVarCount() + 1, p.GetVarCount(), value, direction, value);
        p.AppendVarS(std::make_unique<MaVarS>(line));
        return p.GetVarCount() - 1;
    }
};

// The size line ";部品の大きさ" the writer gives the pattern.
inline std::wstring WrittenSizeLine(MaPat& p)
{
    CStringArray lines;
    p.ExportText(lines);
    for (INT_PTR i = 0; i + 1 < lines.GetSize(); ++i)
        if (lines[i] == L";部品の大きさ\r\n")
            return lines[i + 1].Std();
    return L"<no size line>";
}

// The size line of the box that a built copy of the pattern measures; empty
// when that box has no extent.
inline std::wstring BuiltSizeLine(const MaPat& p)
{
    MaPat built(p);
    built.GetDisplayParts();
    const P3 extent = built.GetBox().max - built.GetBox().min;
    if (extent.x == 0 && extent.y == 0 && extent.z == 0)
        return L"";
    MaPat measured(p);
    measured.SetBox(built.GetBox());
    return WrittenSizeLine(measured);
}
