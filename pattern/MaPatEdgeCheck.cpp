// The edge check of the editable pattern: edges on no face, repeated edges
// and face sides without an edge, reported, listed and marked.
//
// Each parallel pass records its findings per index; the report, lists and
// markers are assembled in index order afterwards, so they are those of a
// serial run whatever the thread count.
#include <vector>

#include "draw2d/Color16.h"
#include "pattern/MaPatE.h"
#include "pattern/PatternChecks.h"
#include "pattern/PatternIndex.h"
#include "system/Message.h"
#include "system/ShellExec.h"

namespace {

// Loops this short run on the calling thread: starting the workers costs more.
constexpr int kSerialUpTo = 256;

// What the three passes gather; result starts at 1 and drops to 0 with the first finding.
struct EdgeCheckState {
    CString report;
    int result = 1;
    Parts1 unneededMarker = CheckMarker(L"Error_EdgeF", 9, false);
    Parts1 missingMarker = CheckMarker(L"Error_Face", 13, false);
};

P3 VertexAt(const MaPat& p, int v)
{
    const MaVert* r = p.GetVert(v);
    return r ? r->GetPosition() : P3();
}

// Trims the end of the whole report before adding one blank line, so a pass that finds nothing
// neither opens the report with blank lines nor widens the gap left by the section before it.
void CloseSection(CString& report)
{
    report.TrimRight();
    if (!report.IsEmpty())
        report += L"\n\n";
}

// An edge line for the report: the label, the 1-based ends, the edge's text.
void ReportEdge(const MaPat& p, int i, const wchar_t* label, EdgeCheckState& s, CDWordArray& unneeded)
{
    // The edge is used without a null test: callers pass only indexes flagged by a pass that has
    // already skipped null edges.
    const MaEdge* e = p.GetEdge(i);
    // The list takes the 0-based edge index, while the report line prints the ends from 1: an edge
    // from 0 to 4 reads "1--5".
    unneeded.Add(DWORD(i));
    s.result = 0;
    const MaVert* a = p.GetVert(e->GetStart());
    const MaVert* b = p.GetVert(e->GetEnd());
    // Without both end vertices there is no marker line, but the edge is still listed and
    // reported.
    if (a && b)
        s.unneededMarker.AddLine(a->GetPosition(), b->GetPosition());
    CString line;
    line.Format(L"%s%d--%d　　", label, e->GetStart() + 1, e->GetEnd() + 1);
    s.report += line + p.GetEdgeText(i) + L"\n";
}

// Pass 1: face links of every edge; the edges on no face.
std::vector<char> LinkEdgesToFaces(MaPat& p, const PatternSideIndex& sides, Message& progress)
{
    const int n = p.GetEdgeCount();
    // One char per edge, not vector<bool>: the threads write neighbouring elements, and packed
    // bits would make them share a byte.
    std::vector<char> onNoFace(size_t(n), 0);
#pragma omp parallel for schedule(static) if (n > kSerialUpTo)
    for (int i = 0; i < n; ++i) {
        progress.Step();
        MaEdge* e = p.GetEdge(i);
        // An edge whose ends are equal is a collapsed one; it is skipped and keeps the face links
        // it had.
        if (!e || e->GetStart() == e->GetEnd())
            continue;
        // The two sides differ only in the order of the ends: for an edge from 2 to 5 the left
        // face comes from the search (5, 2), the right face from (2, 5). AddMissingEdges uses the
        // same order for new edges.
        const int left = sides.FindFaceByEdge(e->GetEnd(), e->GetStart(), 0, true);
        const int right = sides.FindFaceByEdge(e->GetStart(), e->GetEnd(), 0, true);
        e->SetLeftFace(left);
        e->SetRightFace(right);
        if (left >= 0 && right >= 0)
            e->MakeText();
        // This search ignores direction, so a face on either side is enough to keep the edge off
        // the list. Edges with either display flag set are exempt as well.
        if (sides.FindFaceByEdge(e->GetStart(), e->GetEnd(), 0, false) < 0 && !e->IsDisplayL() && !e->IsDisplayA())
            onNoFace[size_t(i)] = 1;
    }
    return onNoFace;
}

// Pass 2: edges that have a later twin.
std::vector<char> FindRepeatedEdges(const MaPat& p, const PatternEdgeIndex& edges, Message& progress)
{
    const int n = p.GetEdgeCount();
    std::vector<char> repeated(size_t(n), 0);
#pragma omp parallel for schedule(static) if (n > kSerialUpTo)
    for (int i = 0; i < n; ++i) {
        progress.Step();
        const MaEdge* e = p.GetEdge(i);
        // Searching from i + 1 leaves the last of several equal edges unreported: of twins at 3, 7
        // and 9, edges 3 and 7 are flagged and 9 stays when the list is collapsed.
        if (e && e->GetStart() != e->GetEnd() && edges.FindDuplicateEdge(p, i, i + 1) >= 0)
            repeated[size_t(i)] = 1;
    }
    return repeated;
}

// Pass 3: per face, the sides (closing side included) that have no edge.
std::vector<std::vector<std::pair<int, int>>> FindMissingEdges(const MaPat& p, const PatternEdgeIndex& edges,
                                                              Message& progress)
{
    const int n = p.GetFaceCount();
    std::vector<std::vector<std::pair<int, int>>> missing(static_cast<size_t>(n));
#pragma omp parallel for schedule(static) if (n > kSerialUpTo)
    for (int i = 0; i < n; ++i) {
        progress.Step();
        const std::vector<int> loop = ClosedFaceLoop(p, i);
        // Writing the bound as k + 1 < size keeps an empty loop from wrapping the unsigned count.
        // A side that two faces share is recorded once for each of them; AddMissingEdges skips the
        // second pair because it then finds the edge just added.
        for (size_t k = 0; k + 1 < loop.size(); ++k)
            if (loop[k] != loop[k + 1] && edges.FindEdge(loop[k], loop[k + 1], 0) < 0)
                missing[size_t(i)].emplace_back(loop[k], loop[k + 1]);
    }
    return missing;
}

} // namespace

int MaPatE::CheckEdges(CDWordArray* unneeded, CDWordArray* missing)
{
    CString report;
    const int result = CheckEdges(unneeded, missing, report);
    // The message box appears only when the caller passes neither list; a caller that takes a list
    // is expected to act on the findings itself.
    if (!report.IsEmpty() && !unneeded && !missing)
        ShowLessMsgBox(CString(L"――――――――――\n以下の稜線情報を確認してください\n\n") + report);
    return result;
}

int MaPatE::CheckEdges(CDWordArray* unneeded, CDWordArray* missing, CString& report)
{
    CDWordArray localUnneeded;
    CDWordArray localMissing;
    if (!unneeded)
        unneeded = &localUnneeded;
    if (!missing)
        missing = &localMissing;
    // The caller's lists are emptied first, so they hold the findings of this run only.
    unneeded->RemoveAll();
    missing->RemoveAll();

    Message progress;
    progress.SetTextRange(L"稜線データのチェック．．．", 5 * GetEdgeCount() + GetFaceCount(), Color16ToRGB(2));
    GetEdgeCheckLayer()->RemoveAll();
    EdgeCheckState s;

    const PatternSideIndex sides(*this);
    const std::vector<char> onNoFace = LinkEdgesToFaces(*this, sides, progress);
    for (int i = 0; i < GetEdgeCount(); ++i)
        if (onNoFace[size_t(i)])
            ReportEdge(*this, i, L"不要な稜線（面）　　", s, *unneeded);
    CloseSection(s.report);

    const PatternEdgeIndex edges(*this);
    const std::vector<char> repeated = FindRepeatedEdges(*this, edges, progress);
    // An edge flagged by both passes is reported and listed twice. Collapsing it a second time
    // changes nothing, as removal waits until the whole list has been worked through.
    for (int i = 0; i < GetEdgeCount(); ++i)
        if (repeated[size_t(i)])
            ReportEdge(*this, i, L"不要な稜線（線）　　", s, *unneeded);
    CloseSection(s.report);

    const auto lacking = FindMissingEdges(*this, edges, progress);
    for (int i = 0; i < GetFaceCount(); ++i)
        for (const auto& [m, o] : lacking[size_t(i)]) {
            // The list is flat, two vertex indexes per missing side, which is the layout
            // AddMissingEdges reads with step 2.
            missing->Add(DWORD(m));
            missing->Add(DWORD(o));
            s.result = 0;
            s.missingMarker.AddPoint(VertexAt(*this, m));
            s.missingMarker.AddPoint(VertexAt(*this, o));
            s.missingMarker.AddLine(VertexAt(*this, m), VertexAt(*this, o));
            CString line;
            line.Format(L"存在しない稜線　　　%d--%d　　", m + 1, o + 1);
            s.report += line + GetFaceText(i) + L"\n";
        }

    GetEdgeCheckLayer()->Add(s.unneededMarker);
    GetEdgeCheckLayer()->Add(s.missingMarker);
    report = s.report;
    return s.result;
}

bool MaPatE::CheckAndRepairEdges()
{
    CDWordArray unneeded;
    CDWordArray missing;
    // Nonzero means nothing was found, so true says the edges were left as they are. False says a
    // repair was made, not that a new check would pass.
    if (CheckEdges(&unneeded, &missing) != 0)
        return true;
    // Collapsing compacts and renumbers the edges, so the edge indexes in the first list are used
    // up here. The second list holds vertex indexes, which compaction does not touch.
    CollapseListedEdges(ToIntList(unneeded));
    AddMissingEdges(ToIntList(missing), 2);
    return false;
}
