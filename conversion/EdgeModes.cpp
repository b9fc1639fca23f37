// Edge kinds from the normals of the faces an edge joins.
#include "conversion/EdgeModes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "conversion/FacePipeline.h"
#include "parts/FaceArea.h"
#include "platform/SettingsSnapshot.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/TeamLoop.h"

namespace {

constexpr int kShown = 'N';
constexpr int kSoft = 'h';
constexpr int kFlat = 'e';
constexpr int kWithLog = 'w';
constexpr const wchar_t* kEdgesText = L"稜線の生成中 ...";
// Below this many faces or edges a loop over them runs on one thread.
constexpr int kParallelFrom = 32768;

bool IsAxisCode(int c)
{
    return c == AXIS_PX || c == AXIS_MX || c == AXIS_PY || c == AXIS_MY || c == AXIS_PZ || c == AXIS_MZ;
}

bool IsPlaneCode(int c) { return c == AXIS_IN_XY || c == AXIS_IN_YZ || c == AXIS_IN_XZ; }

// The faces' normals, computed once per call, and their corner counts
// without a closing corner, read when asked.
struct FaceNormals {
    const Parts& part;
    P3A normals;

    explicit FaceNormals(const Parts& p) : part(p)
    {
        const int n = part.GetFaceCount();
        normals.SetSize(n);
        P3* out = normals.GetData();
        ForEachIndex(n, kParallelFrom, [&](int i) { out[i] = FaceAreaVector(part, i).Unit(); });
    }
    // The normals already worked out (Parts::MakeEdges), one a face.
    FaceNormals(const Parts& p, P3A&& known) : part(p), normals(std::move(known)) {}

    P3 Normal(int face) const { return face < normals.GetSize() ? normals.GetAt(face) : P3(); }
    // The corner count of the face's polygon less a last corner equal to
    // the first; 0 for a bad index.
    int OpenCornerCount(int face) const
    {
        if (face < 0 || face >= part.GetFaceCount())
            return 0;
        const SmallIntArray& corners = part.m_faces.GetData()[face].m_vertices;
        const int n = int(corners.GetSize());
        if (n < 2)
            return n;
        const int* v = corners.GetData();
        return part.GetVertex(v[n - 1]) == part.GetVertex(v[0]) ? n - 1 : n;
    }
};

// Mode 'h': by the axis codes of the two normals, else by their angle.
int SoftKind(const P3& n1, const P3& n2)
{
    const int c1 = n1.AxisCode(), c2 = n2.AxisCode();
    if (IsAxisCode(c1))
        return c2 == c1 ? kFlat : kShown;
    if (IsAxisCode(c2))
        return kShown;
    if (IsPlaneCode(c1) && IsPlaneCode(c2) && c1 != c2)
        return kShown;
    const double w = std::fabs(std::acos(P3::CosAngle(n1, n2)) * 180 / 3.141592653589793);
    if (w < 1e-7)
        return kFlat;
    return w < 30 ? kSoft : kShown;
}

std::wstring ShownEdgeLogLine(int c1, int c2, const P3& n1, const P3& n2)
{
    return L"\t" + std::to_wstring(c1) + L"\t" + std::to_wstring(c2) + L"\t" + P3::ToText(n1, 6) + L"\t"
        + P3::ToText(n2, 6) + L"\t";
}

// Mode 'w' on a soft edge between faces of different direction classes; the
// kind, and logged set when a quadrilateral decides it.
int SoftEdgeAcrossClasses(const Parts& part, const Edge1& edge, const FaceNormals& faces, bool& logged)
{
    const P3 direction = (part.GetVertex(edge.m_vertex1) - part.GetVertex(edge.m_vertex2)).Unit();
    const int a = direction.AxisCode();
    if (IsAxisCode(a) || IsPlaneCode(a))
        return kShown;
    const P3 n1 = faces.Normal(edge.m_face1), n2 = faces.Normal(edge.m_face2);
    const int c1 = n1.AxisCode(), c2 = n2.AxisCode();
    const bool quad = faces.OpenCornerCount(edge.m_face1) == 4 || faces.OpenCornerCount(edge.m_face2) == 4;
    if (quad && (IsPlaneCode(c1) || IsPlaneCode(c2))) {
        logged = true;
        return kShown;
    }
    return kSoft;
}

// The log line of an edge SoftEdgeAcrossClasses logged.
std::wstring LoggedEdgeLine(const Edge1& edge, const FaceNormals& faces)
{
    const P3 n1 = faces.Normal(edge.m_face1), n2 = faces.Normal(edge.m_face2);
    return ShownEdgeLogLine(n1.AxisCode(), n2.AxisCode(), n1, n2);
}

// The edge's new kind by the mode, or its own when the mode leaves it;
// logged set when a log line explains it.
int KindFor(int mode, const Parts& part, const Edge1& edge, const FaceNormals& faces, bool& logged)
{
    if (mode == kShown)
        return kShown;
    if (edge.m_face1 < 0 || edge.m_face2 < 0)
        return edge.m_kind;
    const P3 n1 = faces.Normal(edge.m_face1), n2 = faces.Normal(edge.m_face2);
    if (mode == kSoft)
        return SoftKind(n1, n2);
    if (mode != kWithLog || edge.m_kind != kSoft || n1.DirectionClass() == n2.DirectionClass())
        return edge.m_kind;
    return SoftEdgeAcrossClasses(part, edge, faces, logged);
}

// The kinds of every edge by the mode, worked out in parallel (an edge's
// kind reads only the faces and the edge), then written; the log lines in
// edge order.
void SetKinds(Parts& part, const FaceNormals& faces, int mode, std::vector<std::wstring>& log)
{
    const int n = part.GetEdgeCount();
    const Edge1* edges = std::as_const(part.m_edges).GetData();
    std::vector<int> kinds(static_cast<size_t>(n));
    std::vector<unsigned char> logged(static_cast<size_t>(n), 0);
    ForEachIndex(n, kParallelFrom, [&](int i) {
        bool line = false;
        kinds[size_t(i)] = KindFor(mode, part, edges[i], faces, line);
        logged[size_t(i)] = line ? 1 : 0;
    });
    for (int i = 0; i < n; ++i)
        if (logged[size_t(i)])
            log.push_back(LoggedEdgeLine(edges[i], faces));
    // Only kinds change: the list is written in place, and only when some
    // kind differs.
    int i = 0;
    while (i < n && kinds[size_t(i)] == edges[i].m_kind)
        ++i;
    if (i == n)
        return;
    Edge1* out = part.m_edges.GetData();
    for (; i < n; ++i)
        out[i].m_kind = kinds[size_t(i)];
}

bool SetsKinds(int mode) { return mode == kShown || mode == kSoft || mode == kWithLog; }

// Parts_SetEdgeModes of each mode in turn: only edge kinds change, so the
// faces' normals are worked out once for all of them, or taken from known
// (one a face of the part, as Parts::MakeEdges leaves them).
void SetEdgeModes(Parts& part, std::initializer_list<int> modes, P3A&& known = P3A())
{
    std::vector<std::wstring> log;
    if (std::any_of(modes.begin(), modes.end(), SetsKinds)) {
        const FaceNormals faces = known.GetSize() == part.GetFaceCount() && known.GetSize() > 0
                                      ? FaceNormals(part, std::move(known))
                                      : FaceNormals(part);
        for (int mode : modes)
            if (SetsKinds(mode))
                SetKinds(part, faces, mode, log);
    }
    LogMessages(log);
    if (Parts* display = part.GetDisplayCopy())
        SetEdgeModes(*display, modes);
    // A copy of the part would start without a stored extent.
    part.m_extent = Box3{};
}

} // namespace

int Parts_SetEdgeModes(Parts& part, int mode)
{
    SetEdgeModes(part, {mode});
    return 1;
}

// Calls fn on each part under the edge progress.
template <typename Fn> void ForEachPartMakingEdges(PartsA& model, Fn fn)
{
    Message progress;
    progress.SetTextRange(kEdgesText, model.GetCount(), 0x008000);
    const SettingsSnapshot settings;
    for (int i = 0; i < model.GetCount(); ++i) {
        progress.Step();
        fn(model.At(i));
    }
}

int PartsA_MakeEdges(PartsA& model, int mode)
{
    ForEachPartMakingEdges(model, [mode](Parts1& part) {
        // The edge kinds read the normals the edges were made from.
        P3A normals;
        part.MakeEdges(normals);
        if (mode == kWithLog)
            SetEdgeModes(part, {kSoft, kWithLog}, std::move(normals));
        else
            SetEdgeModes(part, {mode}, std::move(normals));
    });
    return 1;
}

int PartsA_RemakeEdges(PartsA& model)
{
    ForEachPartMakingEdges(model, [](Parts1& part) {
        part.DeleteDisplayCopy();
        part.MakeEdges();
        Parts_SetEdgeModes(part, kSoft);
    });
    return 1;
}

int Parts_ClearFaceAttr(Parts& part)
{
    // In place: the faces' corners and edges stay as they are.
    Face* faces = part.m_faces.GetData();
    for (int i = 0; i < part.m_faces.GetSize(); ++i)
        faces[i].m_attr = 0;
    return 1;
}

int PartsA_ClearFaceAttr(PartsA& model)
{
    for (int i = 0; i < model.GetCount(); ++i)
        Parts_ClearFaceAttr(model.At(i));
    return 1;
}

int Parts_FacesToLines(Parts& part)
{
    if (part.GetLineCount() > 0 || part.GetEdgeCount() > 0)
        return 1;
    const int n = part.GetFaceCount();
    Message progress;
    if (n > 500)
        progress.SetTextRange(L"線情報生成中 ...", n, 0x00C08080);
    for (int i = 0; i < n; ++i) {
        progress.Step();
        P3A p = part.GetFacePolygon(i);
        if (p.IsEmpty())
            continue;
        CloseP3A(p);
        for (int k = 1; k < p.GetSize(); ++k)
            part.AddLine(p.GetAt(k - 1), p.GetAt(k));
    }
    return 1;
}

int PartsA_FacesToLines(PartsA& model)
{
    for (int i = 0; i < model.GetCount(); ++i)
        Parts_FacesToLines(model.At(i));
    return 1;
}
