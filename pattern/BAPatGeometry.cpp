// The geometry of a placed pattern: the layers built from a legacy pattern,
// their caches and their placement. A pattern model (kind 0) builds through
// its own display geometry.
#include <cmath>
#include <vector>

#include "pattern/BAPat.h"
#include "pattern/DisplayPieces.h"
#include "platform/MsvcFormat.h"
#include "system/DelFiles.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Profile.h"
#include "system/TempFolders.h"
#include "system/TextArchive.h"
#include "system/TextConv.h"

namespace {

// The edge kind of a legacy display character; 0 for none.
int EdgeKind(const PatEdge& e)
{
    // The tests run in order, so an edge that answers to several takes the letter of the first.
    // LegacyFaceEdges leaves out edges that get 0.
    if (e.IsA())
        return 'N';
    if (e.IsW())
        return 'w';
    if (e.IsH())
        return 'h';
    if (e.IsN())
        return 'e';
    return 0;
}

// Appends w.GetAt(i) for each index; nothing when one lies outside w.
void AddCell(P3A& out, const P3A& w, std::initializer_list<int> indexes)
{
    // The indexes are all checked before the first point is added, so a cell goes in whole or not
    // at all.
    for (int i : indexes)
        if (i < 0 || i >= w.GetSize())
            return;
    for (int i : indexes)
        out.Add(w.GetAt(i));
}

} // namespace

// --- Placement -----------------------------------------------------------------------

bool BAPat::PlacePoints(P3A& points) const
{
    // Rotation, mirroring and translation do not commute, so this order is part of the placement;
    // swapping two steps puts the points elsewhere.
    points.Rotate(DegreesToRadians(Rotation));
    points.Mirror(Mirror[0], Mirror[1], Mirror[2], 1);
    points.Move(GetTranslation());
    return true;
}

// Empties the placed copies of the layers listed and keeps their local geometry, so the next
// CachedLayer call copies and places it again without running a builder.
int BAPat::OnPlacementChanged()
{
    for (Layer kind : {kBody, kFaceEdge, kJoint, kFace})
        EmptyLayer(Layers[size_t(kind)].placed);
    return 1;
}

// --- Cached layers -------------------------------------------------------------------

Parts& BAPat::CachedLayer(Layer kind, const std::function<Parts()>& make)
{
    // A vertex count of 0 stands for "not built" at both levels: placed is filled from local, and
    // local from make. A builder that yields no vertices therefore runs again on the next request.
    // The returned reference is the cache itself, and the getters below hand out copies of it.
    Parts& placed = GetPlacedLayer(kind);
    if (placed.GetVertexCount() == 0) {
        Parts& local = GetLayer(kind);
        if (local.GetVertexCount() == 0) {
            local = make();
            ++Builds;
        }
        // Placement works on the copy, so local keeps the unplaced geometry that the next
        // placement has to start from.
        placed = local;
        PlaceParts(placed);
    }
    return placed;
}

Parts BAPat::GetParts()
{
    // This must be read before CachedLayer, which fills the layer. Box then takes the placed
    // extent only when the body was placed anew. The axis line builders read Box, so their lines
    // follow the placement as of that moment.
    const bool build = GetPlacedLayer(kBody).GetVertexCount() == 0;
    const Parts& placed = CachedLayer(kBody, [this] { return MakeParts(); });
    if (build)
        Box = placed.GetExtent();
    return placed;
}

// Faces with and without edges are cached apart: a request with the other
// flag gets its own geometry.
Parts BAPat::GetEdgeParts(bool withEdges)
{
    return CachedLayer(withEdges ? kFaceEdge : kFace, [this, withEdges] { return MakeFaceParts(withEdges); });
}

Parts BAPat::GetSizeParts()
{
    return CachedLayer(kSizeLine, [this] { return MakeSizeParts(); });
}

Parts BAPat::GetJointParts()
{
    return CachedLayer(kJoint, [this] { return MakeJointParts(); });
}

// --- Builders ------------------------------------------------------------------------

Parts BAPat::MakeParts()
{
    if (IsMaPat())
        return PatM->MakeParts();
    // The builders go in as callables, so none runs before BuildBodyParts calls it. The face
    // builder is bound to false, which keeps the legacy face edges out of the body.
    return BuildBodyParts({[this] { return MakeLineParts(); }, [this] { return MakeVertexParts(); },
                           [this] { return MakeJointParts(); }, [this] { return MakeSizeParts(); },
                           [this] { return MakeFaceParts(false); }});
}

Parts BAPat::MakeLineParts()
{
    if (IsMaPat())
        return PatM->MakeLineParts();
    Parts result;
    const std::vector<P3>& p = Legacy->Segments.Points;
    // Points are taken in pairs, one line per pair, with no line joining one pair to the next.
    // Four points give 0-1 and 2-3; an unpaired last point is ignored.
    for (size_t i = 0; i + 1 < p.size(); i += 2)
        result.AddLine(p[i], p[i + 1]);
    return result;
}

Parts BAPat::MakeVertexParts()
{
    if (IsMaPat())
        return PatM->MakeVertexParts();
    Parts result;
    for (const P3& p : Legacy->Points.Points)
        result.AddPoint(p);
    return result;
}

Parts BAPat::LegacyFaceEdges()
{
    Parts result;
    const int count = Legacy->Edges.GetCount();
    Message progress;
    progress.SetTextRangeMin(L"部材稜線生成中.....", count, 200);
    // One buffer serves the whole loop. EdgePointsOf is told its capacity and sets n, whose points
    // are again read as pairs.
    std::vector<P3> points(kPatEdgePoints);
    for (int i = 0; i < count; ++i) {
        int n = 0;
        const int kind = EdgeKind(Legacy->Edges.GetAt(i));
        if (kind != 0 && Legacy->EdgePointsOf(n, points.data(), kPatEdgePoints, i))
            for (int k = 0; k + 1 < n; k += 2)
                result.AddEdge(points[size_t(k)], points[size_t(k + 1)], kind, -1, -1, 0);
        // Skipped edges count as a step too, so that the progress reaches count.
        progress.Step();
    }
    return result;
}

Parts BAPat::MakeFaceParts(bool withEdges)
{
    if (IsMaPat())
        return PatM->MakePartsFace(withEdges);
    Parts result;
    for (int i = 0; i < Legacy->Faces.GetCount(); ++i)
        result += MakeFacePart(i, 0);
    if (withEdges)
        result += LegacyFaceEdges();
    return result;
}

Parts BAPat::MakeSizeParts()
{
    if (IsMaPat())
        return PatM->MakeSizeParts();
    Parts result;
    for (int i = 0; i < Legacy->SizeLines.GetCount(); ++i)
        result += MakeSizePart(i, false);
    return result;
}

Parts BAPat::MakeJointParts()
{
    if (IsMaPat())
        return PatM->MakeJointParts();
    Parts result;
    // Negative values are stopped here, because MakeJointPart itself turns away only 0.
    for (int i = 0; i < Legacy->Joints.GetCount(); ++i)
        if (Legacy->Joints.GetAt(i).Value > 0)
            result += MakeJointPart(i, false);
    return result;
}

Parts BAPat::MakeFacePart(int i, int unused)
{
    if (IsMaPat())
        return PatM->MakeFacePart(i, unused);
    Parts result;
    P3A points;
    if (!GetFaceOutline(i, points) || points.GetSize() == 0)
        return result;
    const int n = points.GetSize();
    // Four points, or five whose last repeats the first (0, 1, 2, 3, 0), are already one quad and
    // need no division. Five points that do not close go through the polygon below.
    if (n == 4 || (n == 5 && points.GetAt(4) == points.GetAt(0))) {
        result.AddQuad(points.GetAt(0), points.GetAt(1), points.GetAt(2), points.GetAt(3));
        return result;
    }
    DumpFace(i, points);
    Pgon polygon(points);
    PrepareLoops(points, polygon);
    // PrepareLoops has to run first, since m_hasHoles is read here to choose the pieces: quads for
    // a face with holes, triangles for one without.
    polygon.Divide(polygon.m_hasHoles ? Pgon::kQuads : Pgon::kTriangles);
    AddDividedPieces(result, polygon);
    return result;
}

Parts BAPat::MakeJointPart(int i, bool outline)
{
    if (IsMaPat())
        return PatM->MakeJointPart(i, outline);
    Parts result;
    P3A points;
    if (!Legacy->Joints.Has(i) || !GetFaceOutline(Legacy->Joints.GetFaceIndex(i), points))
        return result;
    if (outline) {
        // Lines join neighbouring points only, and no closing line is added. The outline is closed
        // only if its last point repeats the first.
        for (int k = 0; k + 1 < points.GetSize(); ++k)
            result.AddLine(points.GetAt(k), points.GetAt(k + 1));
        return result;
    }
    const double w = Legacy->Joints.GetAt(i).Value;
    if (w == 0 || points.GetSize() < 3)
        return result;
    Pgon polygon(points);
    PrepareLoops(points, polygon);
    polygon.Divide(Pgon::kTriangles);
    // One normal, taken from the whole polygon, serves each slab. The slabs therefore share a
    // direction whichever way round a single triangle's points run.
    const P3 n = polygon.GetNormal();
    P3A piece;
    for (int k = 0; k < polygon.GetPieceCount(); ++k)
        if (polygon.GetPiece(k, piece) && piece.GetSize() == 3)
            AddJointSlab(result, piece.GetAt(0), piece.GetAt(1), piece.GetAt(2), n, w);
    return result;
}

bool BAPat::GetSizeLine(int i, P3& start, P3& end, CString& name) const
{
    if (IsMaPat())
        return PatM->GetSizeLine(i, start, end, name);
    // An index out of range leaves start, end and name as the caller set them.
    if (i < 0 || i >= Legacy->SizeLines.GetCount())
        return false;
    start = Legacy->SizeLines.Starts[size_t(i)];
    end = Legacy->SizeLines.Ends[size_t(i)];
    name = Legacy->SizeLines.Names[size_t(i)];
    return true;
}

Parts BAPat::MakeSizePart(int i, bool withLines)
{
    P3 s, e;
    CString name;
    GetSizeLine(i, s, e, name);
    // MakeLineParts gives geometry before PlaceParts has touched it, so for a legacy pattern the
    // extent is in the same local coordinates as s and e.
    return SizeLabelParts(s, e, name, MakeLineParts().GetExtent(), withLines);
}

// --- Axis lines ----------------------------------------------------------------------

namespace {

// An axis other than 0 or 1 selects z, here and in Coord, so the callers check for 0 to 2 first.
P3 OnAxis(int axis, double v)
{
    P3 p;
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
    return p;
}

double Coord(const P3& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

} // namespace

Parts BAPat::MakeAxisLineMinus(int axis) const
{
    Parts result;
    // The far end is the negated maximum, not Box.min, so this line is as long as the one from
    // MakeAxisLinePlus. With Box x running from -50 to 300 it ends at x = -300.
    if (axis >= 0 && axis <= 2)
        result.AddLine(P3(), OnAxis(axis, -Coord(Box.max, axis)));
    return result;
}

Parts BAPat::MakeAxisLinePlus(int axis) const
{
    Parts result;
    if (axis >= 0 && axis <= 2)
        result.AddLine(P3(), OnAxis(axis, Coord(Box.max, axis)));
    return result;
}

Parts BAPat::MakeAxisCorner(int axis) const
{
    Parts result;
    if (axis < 0 || axis > 2)
        return result;
    // The two other axes, in order; the axis itself stays 0.
    const int a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2;
    const auto corner = [&](bool maxA, bool maxB) {
        P3 p;
        (a == 0 ? p.x : a == 1 ? p.y : p.z) = Coord(maxA ? Box.max : Box.min, a);
        (b == 0 ? p.x : b == 1 ? p.y : p.z) = Coord(maxB ? Box.max : Box.min, b);
        return p;
    };
    // Three lines leave the minimum corner: one along each of the two axes and the diagonal
    // between them. For axis 2 and a Box from (0, 0) to (4, 3) they end at (4, 0), (0, 3) and (4,
    // 3), with z = 0.
    result.AddLine(corner(false, false), corner(true, false));
    result.AddLine(corner(false, false), corner(false, true));
    result.AddLine(corner(false, false), corner(true, true));
    return result;
}

// --- Face outlines -------------------------------------------------------------------

void BAPat::TwoEdgeCells(const P3A& w, int p, int q, P3A& out)
{
    out.RemoveAll();
    int l = w.GetSize() - 1;
    const int h = q / 2;
    (void)p;
    // The near side is walked up by k while l, captured by reference, walks the far side down, one
    // step per quad. Each cell repeats its first point to close itself.
    const auto quad = [&](int k) {
        AddCell(out, w, {k + 1, k + 2, l - 1, l, k + 1});
        --l;
    };
    // This is taken before the quads change l. With seven points l = 6, and q = 6 gives h = 3 and
    // d = 0: the cells are 1, 2, 5, 6, 1 and 2, 3, 4, 5, 2. Point 0 is in neither.
    const int d = 2 * h - l;
    // Matching halves give the quads of a face split at its start, wherever
    // the first split lies.
    if (d == 0) {
        for (int k = 0; k <= h - 2; ++k)
            quad(k);
    } else if (d > 0) {
        // The near side has more points, so the surplus becomes triangles that meet at h + 1. With
        // six points and h = 3, d is 1: one quad 1, 2, 4, 5, 1, then the triangle 2, 3, 4, 2.
        for (int k = 0; k <= h - d - 2; ++k)
            quad(k);
        for (int j = h - 1; j >= h - d; --j)
            AddCell(out, w, {j, j + 1, h + 1, j});
    } else {
        for (int k = 0; k <= h - 1; ++k)
            quad(k);
        for (int j = h + 2; j <= h - d; ++j)
            AddCell(out, w, {h, j - 1, j, h});
    }
}

// The two sides of a curved two-edge face become closed cells between them.
bool BAPat::GetFaceOutline(int i, P3A& out)
{
    if (IsMaPat())
        return PatM->GetFacePoints(i, out);
    // This call makes Legacy build the outline of face i, so it comes before the questions about
    // splits that are put to Legacy below.
    if (!GetFacePoints(i, out))
        return false;
    if (out.GetSize() < 4 || !Legacy->OutlineIsTwoEdge() || Pgon(out).m_planar)
        return true;
    // A real copy is needed, because TwoEdgeCells empties out before it reads w.
    const P3A w = out;
    TwoEdgeCells(w, Legacy->OutlineSplit(0), Legacy->OutlineSplit(1), out);
    return true;
}

// --- Face dump -----------------------------------------------------------------------

void BAPat::DumpFace(int i, const P3A& points) const
{
    // With the setting absent or 0 the method ends here, before a folder is created or text is
    // built.
    const int dump = Profile(L"").GetInt(L"Debug\\BAPat", L"DumpFace", 0);
    if (!dump)
        return;
    const CString folder = GetTempFolderCS() + L"Debug.tmp\\BAPat\\" + MakeFileNameSafe(GetName());
    if (!CreateFoldersCS(folder))
        return;
    CString text = L"PatCode  =" + GetName() + L"\r\n";
    text += L"FaceCount=" + LongToCStr(Legacy->Faces.GetCount()) + L"\r\n";
    text += L"FaceNo   =" + LongToCStr(i) + L"\r\n";
    text += L"FACE \r\n";
    for (int k = 0; k < points.GetSize(); ++k)
        text += L"POINT " + LongToCStr(k) + L" " + DoubleToCStr(points.GetAt(k).x, 15) + L" " +
                DoubleToCStr(points.GetAt(k).y, 15) + L" " + DoubleToCStr(points.GetAt(k).z, 15) + L"\r\n";
    text += L"FACE_END \r\n";
    // The face number is padded to four digits, so face 7 goes to Dump0007.PGA.
    const CString path = folder + L"\\" + CString(FormatText(L"Dump%04d.PGA", i));
    if (SaveTextFileCS(path, text, false))
        DelFF_E_DeleteShared(path.Std());
}
