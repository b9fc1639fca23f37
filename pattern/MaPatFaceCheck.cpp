// The face check of the editable pattern: faces that do not divide, repeated
// loops, same-direction neighbours, sides without a neighbour, vertices on a
// straight run, faces that are lines or have too few vertices.
//
// The parallel loop records each face's findings; they are assembled in face
// order afterwards (report, its 1024-character cut for missing neighbours,
// list and markers), so the result is that of a serial run.
#include <vector>

#include "draw2d/Color16.h"
#include "pattern/MaPatE.h"
#include "pattern/PatternChecks.h"
#include "pattern/PatternIndex.h"
#include "system/Message.h"
#include "system/ShellExec.h"

namespace {

// Loops this short run on the calling thread: starting the workers costs more.
constexpr int kFaceSerialUpTo = 256;

// The length is tested before a note is added, so the report can end beyond the limit: at 1020
// characters a note of 60 still goes in and makes 1080, and the next missing-neighbour note is
// dropped. Other notes are added at any length.
constexpr int kMissingNeighbourReportLimit = 1024;

// One thing a face adds to a marker part.
struct MarkOp {
    // The kind decides which fields count. Fill uses points, FaceLine and Side use a and b, and
    // Outline uses none of them, because Assemble fetches the face's points itself.
    enum Kind { Fill, FaceLine, Outline, Side } kind;
    P3 a, b;
    P3A points;
};

// A report line; the missing-neighbour ones stop once the report is long.
struct Note {
    bool missingNeighbour;
    CString text;
};

// The numbers in listed are zero-based face indices that go to the caller's list, and
// CheckAndRepairFaces deletes those faces. A finding can set error without listing a face, such as
// a missing neighbour, which deleting would not mend.
struct FaceFindings {
    std::vector<Note> notes;
    std::vector<MarkOp> marks;
    std::vector<int> listed;
    bool error = false;
};

// Indices are zero-based inside and one-based in messages, so a = 0 and b = 4 give 1--5.
CString SideText(int a, int b)
{
    CString s;
    s.Format(L"　　　%d--%d", a + 1, b + 1);
    return s;
}

class FaceChecker {
public:
    explicit FaceChecker(MaPat& p) : m_p(p), m_sides(p), m_vertCount(p.GetVertCount()) {}

    // The order of the four checks is the order of a face's notes in the report. The method is
    // const and writes only to its own findings, which lets the loop in CheckFaces share one
    // checker between threads.
    FaceFindings Check(int i) const
    {
        FaceFindings f;
        if (!m_p.GetFace(i))
            return f;
        CheckDivision(i, f);
        ReportBadCorners(i, f);
        CheckSides(i, f);
        CheckShape(i, f);
        return f;
    }

private:
    // At dereferences the vertex without a test, so a number must pass here first; negative
    // numbers, numbers past the end and empty records are all turned away.
    bool Valid(int v) const { return v >= 0 && v < m_vertCount && m_p.GetVert(v); }
    P3 At(int v) const { return m_p.GetVert(v)->GetPosition(); }

    void CheckDivision(int i, FaceFindings& f) const
    {
        P3A points;
        m_p.GetFacePoints(i, points);
        Pgon polygon(points);
        if (polygon.Divide(Pgon::kKeepConvex))
            return;
        // The face is reported and filled but not put in listed, so CheckAndRepairFaces does not
        // delete it for this finding.
        f.notes.push_back({false, L"確認が必要な面　　　" + m_p.GetFaceText(i) + L"\n"});
        f.error = true;
        f.marks.push_back({MarkOp::Fill, P3(), P3(), points});
    }

    void ReportBadCorners(int i, FaceFindings& f) const
    {
        const FaceCorners& v = m_p.GetFace(i)->GetVertices();
        for (INT_PTR k = 0; k < v.GetSize(); ++k)
            if (!Valid(int(v[k]))) {
                CString line;
                line.Format(L"未定義の頂点（面）　　%d　　", int(v[k]) + 1);
                f.notes.push_back({false, line + m_p.GetFaceText(i) + L"\n"});
                f.error = true;
            }
    }

    // The face's list opens with a and closes with b.
    bool RunsBackOverItself(int i, int a, int b) const
    {
        // This covers a face of two corners. With the list 4, 7 and the side 4 to 7, the closing
        // side runs from 7 to 4, so the face itself supplies the opposite side.
        const FaceCorners& v = m_p.GetFace(i)->GetVertices();
        return v.GetSize() > 0 && int(v[0]) == a && int(v[v.GetSize() - 1]) == b;
    }

    void CheckSides(int i, FaceFindings& f) const
    {
        const std::vector<int> loop = ClosedFaceLoop(m_p, i);
        bool outlined = false;
        for (size_t k = 0; k + 1 < loop.size(); ++k) {
            const int a = loop[k];
            const int b = loop[k + 1];
            // A repeated corner has no direction to search for. Bad corners were noted by
            // ReportBadCorners already, and going on would make At read a vertex that does not
            // exist.
            if (a == b || !Valid(a) || !Valid(b))
                continue;
            // Searching from i + 1 leaves each pair to the face with the lower index: if faces 2
            // and 5 share a direction, 2 finds 5, while 5 looks from 6 on and does not report 2
            // again.
            const int later = m_sides.FindFaceByEdge(b, a, i + 1, true);
            if (later >= 0) {
                ReportSameDirection(i, later, a, b, f);
                // One same-direction side ends the side check for this face; its remaining sides
                // are not looked at, but CheckShape still runs.
                return;
            }
            if (HasNeighbour(i, a, b, f))
                continue;
            // The directions from a to b and from a to the corner after b are compared. For x = 0,
            // 1 and 3 on one axis both are (1, 0, 0), so the middle corner is not needed. Only
            // sides without a neighbour get here, and the note alone is no error.
            if (k + 2 < loop.size() && Valid(loop[k + 2]) &&
                (At(b) - At(a)).Unit().IsNear((At(loop[k + 2]) - At(a)).Unit())) {
                CString line;
                line.Format(L"　 不要な頂点　%d\n", b + 1);
                f.notes.push_back({false, m_p.GetFaceText(i) + line});
            }
            // The outline draws the whole face, so one is enough however many of its sides lack a
            // neighbour.
            if (!outlined) {
                outlined = true;
                f.marks.push_back({MarkOp::Outline, P3(), P3(), P3A()});
            }
            f.marks.push_back({MarkOp::Side, At(a), At(b), P3A()});
            f.notes.push_back({true, L"隣り合う面を見つけることができない\n" + m_p.GetFaceText(i) + SideText(a, b) + L"\n"});
            f.error = true;
        }
    }

    void ReportSameDirection(int i, int other, int a, int b, FaceFindings& f) const
    {
        if (m_p.IsSameFaceLoop(i, other)) {
            CString head;
            head.Format(L"同じ頂点定義の面　　%d\n", other + 1);
            f.notes.push_back({false, head + m_p.GetFaceText(i) + L"\n" + m_p.GetFaceText(other) + L"\n"});
            // Only the later copy is listed, so a repair keeps the face with the lower index.
            f.listed.push_back(other);
            f.error = true;
            return;
        }
        CString side;
        side.Format(L"   %d--%d\n", a + 1, b + 1);
        f.notes.push_back({false, L"同じ方向の面が存在する\n" + m_p.GetFaceText(i) + side + m_p.GetFaceText(other) + L"\n"});
        // Neither error nor listed is touched here, so a pattern can have a report and still give
        // the result 1.
        f.marks.push_back({MarkOp::FaceLine, At(a), At(b), P3A()});
    }

    // A face running along the side the other way; a disagreement of the two
    // searches is noted.
    bool HasNeighbour(int i, int a, int b, FaceFindings& f) const
    {
        // The answer returned is scan alone; the second search serves only to expose a
        // disagreement in the report.
        const bool scan = m_sides.FindPair(b, a, 0) >= 0 || RunsBackOverItself(i, a, b);
        const int search = m_sides.FindFaceByEdge(a, b, 0, true);
        if ((search >= 0) != scan) {
            CString text = search >= 0 ? L"\nFaceSearch>=0..Found\nadjoinFisF!=T..NotFound\n"
                                       : L"___Bug____\nFaceSearch<0...NotFound\nadjoinFisF=T...Found\n";
            text += m_p.GetFaceText(i) + L"\n";
            if (search >= 0)
                text += m_p.GetFaceText(search) + L"\n";
            f.notes.push_back({false, text + SideText(a, b) + L"\n"});
        }
        return scan;
    }

    void CheckShape(int i, FaceFindings& f) const
    {
        if (m_p.GetFace(i)->GetVertexCount() <= 2) {
            f.listed.push_back(i);
            f.error = true;
            f.notes.push_back({false, L"頂点が少ない面　　　　　" + m_p.GetFaceText(i) + L"\n"});
            return;
        }
        P3A points;
        m_p.GetFacePoints(i, points);
        if (points.GetSize() < 2)
            return;
        const P3 p0 = points.GetAt(0);
        const P3 d = (points.GetAt(1) - p0).Unit();
        // Points equal to the first are passed over because a closed loop comes back to it. The
        // points x = 0, 1, 3, 0 on one axis therefore count as a line, and one point off that axis
        // ends the test.
        for (int k = 1; k < points.GetSize(); ++k)
            if (points.GetAt(k) != p0 && !(points.GetAt(k) - p0).Unit().IsNear(d))
                return;
        f.listed.push_back(i);
        f.error = true;
        f.notes.push_back({false, L"線になる面　　　　　" + m_p.GetFaceText(i) + L"\n"});
    }

    MaPat& m_p;
    PatternSideIndex m_sides;
    int m_vertCount;
};

void AddOutline(const MaPat& p, int face, Parts1& marker)
{
    P3A points;
    p.GetFacePoints(face, points);
    for (int k = 0; k + 1 < points.GetSize(); ++k)
        marker.AddLine(points.GetAt(k), points.GetAt(k + 1));
}

struct FaceCheckOutput {
    CString report;
    int result = 1;
    Parts1 faceMarker = CheckMarker(L"Error_Face", 13, false);
    Parts1 sideMarker = CheckMarker(L"Error_Vert", 9, false);
};

void Assemble(const MaPat& p, int i, const FaceFindings& f, FaceCheckOutput& out, CDWordArray& list)
{
    for (const Note& n : f.notes)
        if (!n.missingNeighbour || out.report.GetLength() < kMissingNeighbourReportLimit)
            out.report += n.text;
    for (const MarkOp& m : f.marks)
        switch (m.kind) {
        case MarkOp::Fill: out.faceMarker.AddFace0(m.points, 0); break;
        case MarkOp::FaceLine: out.faceMarker.AddLine(m.a, m.b); break;
        case MarkOp::Outline: AddOutline(p, i, out.faceMarker); break;
        case MarkOp::Side:
            out.sideMarker.AddPoint(m.a);
            out.sideMarker.AddPoint(m.b);
            out.sideMarker.AddLine(m.a, m.b);
            break;
        }
    // A face can be listed twice, for instance as a copy of an earlier face and as a line.
    // DeleteFaces copes with that, since cutting a face to its first vertex a second time changes
    // nothing.
    for (int k : f.listed)
        list.Add(DWORD(k));
    if (f.error)
        out.result = 0;
}

} // namespace

int MaPatE::CheckFaces(CDWordArray* list)
{
    CString report;
    const int result = CheckFaces(list, report);
    if (!report.IsEmpty() && !list)
        ShowLessMsgBox(CString(L"■□◆◇▲△▼▽●○\n以下の面情報を確認してください　\n\n") + report);
    return result;
}

int MaPatE::CheckFaces(CDWordArray* list, CString& report)
{
    CDWordArray local;
    if (!list)
        list = &local;
    list->RemoveAll();
    Message progress;
    progress.SetTextRange(L"面データのチェック．．．", GetFaceCount(), Color16ToRGB(5));
    GetFaceCheckLayer()->RemoveAll();

    const int n = GetFaceCount();
    const FaceChecker checker(*this);
    // Every face has its own slot before the loop starts, so the workers write to different
    // elements and need no lock.
    std::vector<FaceFindings> findings(static_cast<size_t>(n));
#pragma omp parallel for schedule(static) if (n > kFaceSerialUpTo)
    for (int i = 0; i < n; ++i) {
        progress.Step();
        findings[size_t(i)] = checker.Check(i);
    }

    FaceCheckOutput out;
    for (int i = 0; i < n; ++i)
        Assemble(*this, i, findings[size_t(i)], out, *list);
    for (INT_PTR k = 0; k < list->GetSize(); ++k)
        AddOutline(*this, int((*list)[k]), out.faceMarker);
    GetFaceCheckLayer()->Add(out.faceMarker);
    GetFaceCheckLayer()->Add(out.sideMarker);
    report = out.report;
    return out.result;
}

bool MaPatE::CheckAndRepairFaces()
{
    CDWordArray list;
    CheckFaces(&list);
    // The answer depends on the list, not on the result of the check: a pattern with only missing
    // neighbours has nothing to delete and gives true. After a deletion the faces are not checked
    // again.
    if (list.GetSize() == 0)
        return true;
    DeleteFaces(ToIntList(list));
    return false;
}
