// The straightforward form of the merge with the previous pattern: the
// whole previous file read, every point test P3::EqualDigits(3) and every
// match found by a scan of the new pattern's vertices or edges. The
// yardstick that the differential tests, the fuzz target and the benchmarks
// compare MaPat_MergePrevious with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pattern/MaPatE.h"
#include "platform/Exceptions.h"
#include "system/EnvKAVO.h"
#include "system/NumberText.h"

namespace oracle {

inline bool Matches(const P3& a, const P3& b) { return a.EqualDigits(b, 3); }

// The vertices of P that match q, ascending.
inline std::vector<int> MatchesOf(const MaPat& P, const P3& q)
{
    std::vector<int> out;
    for (int i = 0; i < P.GetVertCount(); ++i)
        if (const MaVert* v = P.GetVert(i); v && Matches(v->GetPosition(), q))
            out.push_back(i);
    return out;
}

// The previous file as a pattern: false when it does not read or holds
// neither variables nor vertices.
inline bool LoadPrevious(MaPatE& O, const wchar_t* path)
{
    try {
        return O.Load(path) && (O.GetVarCount() > 0 || O.GetVertCount() > 0);
    } catch (const CException&) {
        return false;
    }
}

inline void CarryInputSizes(MaPatE& O, MaPatE& P)
{
    O.Recalc();
    for (int i = 0; i < int(static_cast<uint16_t>(O.CountInputSizes())); ++i)
        P.SetVarValueByName(O.GetSizPVarName(i), O.GetSizPValue(i), false);
    P.Recalc();
    P.UpdateSizPLengths();
}

inline void CarryReferenceVertices(const MaPatE& O, MaPatE& P)
{
    P3A list;
    list.SetSize(0);
    for (int i = 0; i < int(static_cast<uint16_t>(O.GetRefVertexCount())); ++i)
        if (const MaVert* v = O.GetVert(i)) {
            const std::vector<int> found = MatchesOf(P, v->GetPosition());
            if (!found.empty())
                list.Add(P.GetVert(found.front())->GetPosition());
        }
    P.OrderVertices(list);
}

// O's variables behind P's: "A", "B" and "H" bound to P's by name, the
// joint variables renamed "$Del_" + name.
inline void AppendPreviousVars(const MaPatE& O, MaPatE& P)
{
    for (int i = 0; i < O.GetVarCount(); ++i) {
        const MaVarS* source = O.GetVarS(i);
        if (!source)
            continue;
        MaVarS v(*source);
        const CString name = v.GetName();
        if (name == L"A" || name == L"B" || name == L"H")
            v.SetFormula(name);
        else if (name == L"MA1" || name == L"MA2" || name == L"MB1" || name == L"MB2" || name == L"MH1" ||
                 name == L"MH2")
            v.SetName(L"$Del_" + name);
        else {
            P.AddVarS(*source);
            continue;
        }
        v.MakeText();
        P.AddVarS(v);
    }
}

// An index of O moved behind P's first k variables: unset stays unset, 0
// at an exact 0 coordinate stays 0.
inline int Shifted(int index, double coordinate, int k)
{
    return index < 0 || (index == 0 && coordinate == 0) ? index : index + k;
}

inline CString RefText(int index) { return CString(std::to_wstring(index + 1)); }

// P's vertices at O's vertices take O's shifted bindings, O's vertices in
// order.
inline void CarryVertexBindings(const MaPatE& O, MaPatE& P, int k)
{
    for (int i = 0; i < O.GetVertCount(); ++i) {
        const MaVert* v = O.GetVert(i);
        if (!v)
            continue;
        const P3 p = v->GetPosition();
        const Vector3<int> r = v->GetIndices();
        const Vector3<int> s{Shifted(r.x, p.x, k), Shifted(r.y, p.y, k), Shifted(r.z, p.z, k)};
        for (int j : MatchesOf(P, p)) {
            MaVert& target = *P.GetVert(j);
            target.SetIndices(s);
            target.SetRefX(RefText(s.x));
            target.SetRefY(RefText(s.y));
            target.SetRefZ(RefText(s.z));
            target.MakeText();
        }
    }
}

// The indexes of the last of P's vertices at an end up to stop, into out.
inline void EndIndexes(const MaPatE& P, const std::vector<int>& ends, int stop, Vector3<int>& out)
{
    for (int j : ends)
        if (j <= stop)
            out = P.GetVert(j)->GetIndices();
}

// O's size lines of names P lacks, bound to P's vertices at their ends
// (an end without one keeps O's indexes moved by k).
inline void CarrySizeLines(const MaPatE& O, MaPatE& P, int k)
{
    const auto plusK = [k](const Vector3<int>& r) {
        const auto move = [k](int i) { return i < 0 ? i : i + k; };
        return Vector3<int>{move(r.x), move(r.y), move(r.z)};
    };
    for (int i = 0; i < O.GetSizPCount(); ++i) {
        const MaSizP* line = O.GetSizP(i);
        if (!line)
            continue;
        bool taken = false;
        for (int j = 0; j < P.GetSizPCount(); ++j)
            taken = taken || (P.GetSizP(j) && P.GetSizP(j)->GetName() == line->GetName());
        if (taken)
            continue;
        const std::vector<int> starts = MatchesOf(P, line->GetStartPoint());
        const std::vector<int> ends = MatchesOf(P, line->GetEndPoint());
        const int stop = starts.empty() || ends.empty() ? P.GetVertCount() : std::max(starts.front(), ends.front());
        Vector3<int> s = plusK(line->GetStartRef()), e = plusK(line->GetEndRef());
        EndIndexes(P, starts, stop, s);
        EndIndexes(P, ends, stop, e);
        CString text;
        text.Format(L"%d %s %s %d %d %d %d %d %d %d", line->GetNo() + 1, (L"$" + line->GetName()).GetString(),
                    DoubleToCStr(line->GetValue(), 15).GetString(), line->GetDirection(), s.x + 1, s.y + 1, s.z + 1,
                    e.x + 1, e.y + 1, e.z + 1);
        MaSizP record(text);
        record.SetStartRef(s);
        record.SetEndRef(e);
        P.AddSizP(record);
    }
}

inline bool EdgeEnds(const MaPat& p, const MaEdge& edge, P3& s, P3& t)
{
    const MaVert* a = p.GetVert(edge.GetStart());
    const MaVert* b = p.GetVert(edge.GetEnd());
    if (!a || !b)
        return false;
    s = a->GetPosition();
    t = b->GetPosition();
    return true;
}

// Every edge of P that lies on an edge of O (either way round) and is
// shown otherwise takes the display of O's edge, O's edges in order ('a'
// ones carry nothing).
inline void CarryEdgeDisplays(const MaPatE& O, MaPatE& P)
{
    for (int i = 0; i < O.GetEdgeCount(); ++i) {
        const MaEdge* edge = O.GetEdge(i);
        P3 s, e;
        if (!edge || edge->GetDispChar() == 'a' || !EdgeEnds(O, *edge, s, e))
            continue;
        const char c = edge->GetDispChar();
        for (int j = 0; j < P.GetEdgeCount(); ++j) {
            MaEdge* target = P.GetEdge(j);
            P3 s2, e2;
            if (!target || target->GetDispChar() == c || !EdgeEnds(P, *target, s2, e2))
                continue;
            if ((s2 == s && e2 == e) || (s2 == e && e2 == s) || (Matches(s, s2) && Matches(e, e2)) ||
                (Matches(s, e2) && Matches(e, s2))) {
                target->SetDispChar(c);
                target->MakeText();
            }
        }
    }
}

// The clean-up the "PartsCnvTV\2010_12_24" switches leave on.
inline void FinalCleanUp(MaPatE& P)
{
    const wchar_t* section = L"PartsCnvTV\\2010_12_24";
    if (EnvKAVO_GetInt(section, L"SkipVarS_ChangeD", 0) == 0)
        P.RenameSameNameVars();
    if (EnvKAVO_GetInt(section, L"SkipVarS_Delete", 1) == 0)
        P.DeleteUnusedVars();
    if (EnvKAVO_GetInt(section, L"SkipVarS_DelSame", 0) == 0) {
        P.SortVars();
        P.MergeSameVars();
    }
    if (EnvKAVO_GetInt(section, L"SkipVarS_Sort", 0) == 0)
        P.SortVars();
}

// What MaPat_MergePrevious(N, path) gives, step by step.
inline MaPatE MergePrevious(const MaPatE& N, const wchar_t* path)
{
    MaPatE P(N);
    MaPatE O;
    if (!LoadPrevious(O, path))
        return P;
    P.RenameSameNameVars();
    P.DeleteUnusedVars();
    const int k = P.GetVarCount();
    CarryInputSizes(O, P);
    CarryReferenceVertices(O, P);
    AppendPreviousVars(O, P);
    CarryVertexBindings(O, P, k);
    CarrySizeLines(O, P, k);
    CarryEdgeDisplays(O, P);
    P.Recalc();
    P.AddSizPEndVertices();
    FinalCleanUp(P);
    return P;
}

} // namespace oracle
