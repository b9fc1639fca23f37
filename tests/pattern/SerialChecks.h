// The edge check as a run's outputs, from the pattern's check or from its
// straightforward serial form (linear searches, one pass after the other).
#pragma once

#include <omp.h>

#include <string>
#include <utility>
#include <vector>

#include "pattern/MaPatE.h"
#include "pattern/PatternChecks.h"
#include "pattern/PatternIndex.h"
#include "tests/pattern/CheckPattern.h"

// Collects what an edge check yields in one comparable form, EdgeCheckRun. RunCheckEdges takes it
// from the pattern's own check on a chosen number of threads; SerialCheckEdges works it out again
// with plain loops and linear searches. Both read the face links back from the edges last, and the
// serial form sets those links itself, so it changes the pattern it is given.
template <typename List> std::vector<int> Values(const List& a)
{
    std::vector<int> v;
    for (INT_PTR k = 0; k < a.GetSize(); ++k)
        v.push_back(int(a[k]));
    return v;
}

// In the serial form result is 1 until a finding makes it 0. An edge found by both edge passes
// stands twice in unneeded; missing holds vertex pairs flat, two entries a side.
struct EdgeCheckRun {
    int result;
    CString report;
    std::vector<int> unneeded, missing;
    std::wstring markers;
    std::vector<std::pair<int, int>> links;
};

inline EdgeCheckRun RunCheckEdges(MaPatE& p, int threads)
{
    // The setting outlives this call and holds for later parallel regions of the calling thread
    // too.
    omp_set_num_threads(threads);
    EdgeCheckRun r;
    CDWordArray unneeded, missing;
    r.result = p.CheckEdges(&unneeded, &missing, r.report);
    r.unneeded = Values(unneeded);
    r.missing = Values(missing);
    r.markers = LayerText(p.GetEdgeCheckLayer());
    for (int i = 0; i < p.GetEdgeCount(); ++i)
        r.links.emplace_back(p.GetEdge(i)->GetLeftFace(), p.GetEdge(i)->GetRightFace());
    return r;
}

// The edge check in its straightforward serial form: the pattern's linear
// searches, one pass after the other, closing sides examined.
inline EdgeCheckRun SerialCheckEdges(MaPat& p)
{
    EdgeCheckRun r{1, {}, {}, {}, {}, {}};
    Parts1 edgeF = CheckMarker(L"Error_EdgeF", 9, false);
    Parts1 face = CheckMarker(L"Error_Face", 13, false);
    const auto at = [&](int v) { return p.GetVert(v) ? p.GetVert(v)->GetPosition() : P3(); };
    const auto edgeLine = [&](int i, const wchar_t* label) {
        const MaEdge* e = p.GetEdge(i);
        r.unneeded.push_back(i);
        r.result = 0;
        if (p.GetVert(e->GetStart()) && p.GetVert(e->GetEnd()))
            edgeF.AddLine(at(e->GetStart()), at(e->GetEnd()));
        // Lists keep indices from 0, the report counts from 1: vertices 0 and 1 print as 1--2.
        CString line;
        line.Format(L"%s%d--%d　　", label, e->GetStart() + 1, e->GetEnd() + 1);
        r.report += line + p.GetEdgeText(i) + L"\n";
    };
    const auto close = [&] {
        // Trimming first means a pass without findings adds no second blank line.
        r.report.TrimRight();
        if (!r.report.IsEmpty())
            r.report += L"\n\n";
    };
    for (int i = 0; i < p.GetEdgeCount(); ++i) {
        MaEdge* e = p.GetEdge(i);
        if (e->GetStart() == e->GetEnd())
            continue;
        // The left face runs the edge from end to start, the right face from start to end.
        e->SetLeftFace(p.FindFaceByEdge(e->GetEnd(), e->GetStart(), 0, true));
        e->SetRightFace(p.FindFaceByEdge(e->GetStart(), e->GetEnd(), 0, true));
        if (e->GetLeftFace() >= 0 && e->GetRightFace() >= 0)
            e->MakeText();
        if (p.FindFaceByEdge(e->GetStart(), e->GetEnd(), 0, false) < 0 && !e->IsDisplayL() && !e->IsDisplayA())
            edgeLine(i, L"不要な稜線（面）　　");
    }
    close();
    for (int i = 0; i < p.GetEdgeCount(); ++i) {
        const MaEdge* e = p.GetEdge(i);
        // Searching from i + 1 lists the earlier of two equal edges, not the last.
        if (e->GetStart() != e->GetEnd() && p.FindDuplicateEdge(i, i + 1) >= 0)
            edgeLine(i, L"不要な稜線（線）　　");
    }
    close();
    for (int i = 0; i < p.GetFaceCount(); ++i) {
        const std::vector<int> loop = ClosedFaceLoop(p, i);
        for (size_t k = 0; k + 1 < loop.size(); ++k) {
            const int m = loop[k], o = loop[k + 1];
            if (m == o || p.FindEdge(m, o, 0) >= 0)
                continue;
            // A side missing in two faces is entered once for each.
            r.missing.push_back(m);
            r.missing.push_back(o);
            r.result = 0;
            face.AddPoint(at(m));
            face.AddPoint(at(o));
            face.AddLine(at(m), at(o));
            CString line;
            line.Format(L"存在しない稜線　　　%d--%d　　", m + 1, o + 1);
            r.report += line + p.GetFaceText(i) + L"\n";
        }
    }
    edgeF.AppendText(r.markers);
    face.AppendText(r.markers);
    for (int i = 0; i < p.GetEdgeCount(); ++i)
        r.links.emplace_back(p.GetEdge(i)->GetLeftFace(), p.GetEdge(i)->GetRightFace());
    return r;
}

