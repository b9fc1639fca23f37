// Edge kinds by mode, face attributes, face outlines as lines and the
// converter's face clean-up with its cleaned mark.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "conversion/PartsA_C3D.h"
#include "platform/UtfBytes.h"
#include "system/LogMessage.h"
#include "tests/common/FaceMeshes.h"
#include "tests/common/Scratch.h"
#include "tests/parts/SearchWindow.h"
#include "tests/common/ThreadCount.h"

using namespace meshes;

namespace {

std::map<int, int> KindCounts(const Parts& part)
{
    std::map<int, int> counts;
    for (int i = 0; i < part.GetEdgeCount(); ++i)
        ++counts[part.GetEdge(i).m_kind];
    return counts;
}

// A closed cylinder about Z: 24 side facets between the angles 15k degrees
// (normals at 7.5 + 15k, none along an axis), and the two caps.
Parts CylinderFacets()
{
    Parts part;
    auto rim = [](int k, double z) {
        const double a = 3.141592653589793 * 15 * (k % 24) / 180;
        return P3(std::cos(a), std::sin(a), z);
    };
    for (int k = 0; k < 24; ++k)
        part.AddFace(Poly({rim(k, 0), rim(k + 1, 0), rim(k + 1, 1), rim(k, 1)}), 0);
    P3A top, bottom;
    for (int k = 0; k < 24; ++k) {
        top.Add(rim(k, 1));
        bottom.Add(rim(23 - k, 0));
    }
    part.AddFace(top, 0);
    part.AddFace(bottom, 0);
    part.MakeEdges();
    return part;
}

bool IsSeam(const Parts& part, int i)
{
    return part.GetEdgeStart(i).z != part.GetEdgeEnd(i).z;
}

// A quadrilateral whose normal lies in a coordinate plane and a triangle
// beside it whose shared edge is soft, of general direction and shown.
void AddLoggedPair(Parts& part)
{
    const P3 o(0, 0, 0), d(0.3, -0.3, -0.2), w(0, 0, 1);
    const P3 n2(1, 0.8, 0.3);
    const P3 r = P3(0, 0, -1) + n2 * (0.3 / n2.Dot(n2));
    part.AddFace(Poly({o, d, d + w, w}), 0);
    part.AddFace(Poly({d, o, r}), 0);
}

} // namespace

TEST(EdgeModes, CubeEdgesAreAllShown)
{
    PartsA model;
    model.Add(CubeTriangles());
    PartsA_JoinFaces(model);
    PartsA_MakeEdges(model, 'w');
    const Parts1& part = model.m_parts.GetData()[0];
    EXPECT_EQ((std::map<int, int>{{'N', 12}}), KindCounts(part));
}

TEST(EdgeModes, CylinderSeamsSoftThenShownWhereTheQuadrantChanges)
{
    Parts part = CylinderFacets();
    ASSERT_EQ(72, part.GetEdgeCount());
    Parts_SetEdgeModes(part, 'N');
    EXPECT_EQ((std::map<int, int>{{'N', 72}}), KindCounts(part));
    Parts_SetEdgeModes(part, 'h');
    for (int i = 0; i < part.GetEdgeCount(); ++i)
        EXPECT_EQ(IsSeam(part, i) ? 'h' : 'N', part.GetEdge(i).m_kind) << i;
    Parts_SetEdgeModes(part, 'w');
    EXPECT_EQ((std::map<int, int>{{'N', 52}, {'h', 20}}), KindCounts(part));
    for (int i = 0; i < part.GetEdgeCount(); ++i) {
        if (!IsSeam(part, i) || part.GetEdge(i).m_kind == 'h')
            continue;
        // Shown seams lie where a normal crosses an axis plane: x = 0 or y = 0.
        const P3 p = part.GetEdgeStart(i);
        EXPECT_TRUE(std::fabs(p.x) < 1e-9 || std::fabs(p.y) < 1e-9) << p.x << " " << p.y;
    }
    // Other modes change nothing.
    const std::map<int, int> before = KindCounts(part);
    Parts_SetEdgeModes(part, 'q');
    EXPECT_EQ(before, KindCounts(part));
}

TEST(EdgeModes, FlatEdgeOfTwoUnjoinedTriangles)
{
    // A dart split along its inner diagonal: the halves stay apart (not
    // convex together), the diagonal is flat.
    PartsA model;
    Parts1 part;
    const P3 a(0, 0, 0), b(2, 1, 0), c(0, 2, 0), d(0.5, 1, 0);
    part.AddFace(Poly({a, b, d}), 0);
    part.AddFace(Poly({b, c, d}), 0);
    model.Add(part);
    PartsA_JoinFaces(model);
    PartsA_MakeEdges(model, 'w');
    const Parts1& out = model.m_parts.GetData()[0];
    ASSERT_EQ(2, out.GetFaceCount());
    EXPECT_EQ((std::map<int, int>{{'N', 4}, {'e', 1}}), KindCounts(out));
}

TEST(EdgeModes, BorderEdgesKeepTheirKindExceptInModeN)
{
    Parts part;
    part.AddFace(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)}), 0);
    part.MakeEdges();
    ASSERT_EQ(3, part.GetEdgeCount());
    Edge1 e = part.GetEdge(0);
    e.m_kind = 'l';
    part.SetEdge(0, e);
    Parts_SetEdgeModes(part, 'h');
    Parts_SetEdgeModes(part, 'w');
    EXPECT_EQ('l', part.GetEdge(0).m_kind);
    Parts_SetEdgeModes(part, 'N');
    EXPECT_EQ('N', part.GetEdge(0).m_kind);
}

// Mode 'w' logs a soft edge of general direction beside a quadrilateral
// whose normal lies in a coordinate plane, and shows it.
TEST(EdgeModes, ShownSoftEdgeIsLogged)
{
    ScratchFolder scratch;
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", scratch.Path() + "/docs");
    EnvOverride tz("TZ", "UTC");
    tzset();
    SetLogClock([]() -> int64_t { return 1710407107; }); // 2024-03-14 09:05:07 UTC
    Parts part;
    AddLoggedPair(part);
    part.MakeEdges();
    Parts_SetEdgeModes(part, 'N');
    Parts_SetEdgeModes(part, 'h');
    int shared = -1;
    for (int i = 0; i < part.GetEdgeCount(); ++i)
        if (part.GetEdge(i).m_face2 >= 0)
            shared = i;
    ASSERT_GE(shared, 0);
    ASSERT_EQ('h', part.GetEdge(shared).m_kind);
    Parts_SetEdgeModes(part, 'w');
    EXPECT_EQ('N', part.GetEdge(shared).m_kind);
    SetLogClock(nullptr);
    const std::string bytes = ReadSysFile(scratch.Path() + "/docs/Temp/Temp/DbgDump/WC/0314_09.txt");
    ASSERT_GT(bytes.size(), 2u);
    const std::wstring log = Utf16ToWide(bytes.substr(2), ByteOrder::LittleEndian);
    const P3 m1 = PolygonNormal(part.GetFacePolygon(0)), m2 = PolygonNormal(part.GetFacePolygon(1));
    const std::wstring expected = L"\t" + std::to_wstring(m1.AxisCode()) + L"\t" + std::to_wstring(m2.AxisCode())
        + L"\t" + P3::ToText(m1, 6) + L"\t" + P3::ToText(m2, 6) + L"\t\r\n";
    EXPECT_NE(std::wstring::npos, log.find(expected)) << std::string(log.begin(), log.end());
}

// Mode 'w' shows the soft edge beside a quadrilateral also when the
// quadrilateral repeats its first corner at the end; beside two triangles it
// stays soft.
TEST(EdgeModes, QuadrilateralCountsWithoutItsClosingCorner)
{
    ScratchFolder scratch;
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", scratch.Path() + "/docs");
    const P3 o(0, 0, 0), d(0.3, -0.3, -0.2), w(0, 0, 1);
    const P3 n2(1, 0.8, 0.3);
    const P3 r = P3(0, 0, -1) + n2 * (0.3 / n2.Dot(n2));
    const struct {
        const char* name;
        P3A first;
        int kind;
    } cases[] = {
        {"open quadrilateral", Poly({o, d, d + w, w}), 'N'},
        {"closed quadrilateral", Poly({o, d, d + w, w, o}), 'N'},
        {"triangle", Poly({o, d, d + w}), 'h'},
    };
    for (const auto& c : cases) {
        Parts part;
        part.AddFace(c.first, 0);
        part.AddFace(Poly({d, o, r}), 0);
        part.MakeEdges();
        Parts_SetEdgeModes(part, 'h');
        int shared = -1;
        for (int i = 0; i < part.GetEdgeCount(); ++i)
            if (part.GetEdge(i).m_face2 >= 0)
                shared = i;
        ASSERT_GE(shared, 0) << c.name;
        ASSERT_EQ('h', part.GetEdge(shared).m_kind) << c.name;
        Parts_SetEdgeModes(part, 'w');
        EXPECT_EQ(c.kind, part.GetEdge(shared).m_kind) << c.name;
    }
}

// The kinds are set as on a copy of the part that then replaces it: the
// display copy gets the same kinds, the stored extent is dropped, and the
// vertices, faces and marked lines stay.
TEST(EdgeModes, PartEndsAsItsReplacingCopyWould)
{
    Parts part = CylinderFacets();
    part.SetDisplayCopy(std::make_unique<Parts>(CylinderFacets()));
    part.m_extent = Box3{P3(-1, -1, 0), P3(1, 1, 1)};
    part.MarkedLines().Add(3);
    const Parts before(part);
    Parts_SetEdgeModes(part, 'h');
    EXPECT_TRUE(part.m_extent.min == P3() && part.m_extent.max == P3());
    ASSERT_NE(nullptr, part.GetDisplayCopy());
    const Parts& display = *part.GetDisplayCopy();
    ASSERT_EQ(part.GetEdgeCount(), display.GetEdgeCount());
    for (int i = 0; i < part.GetEdgeCount(); ++i) {
        EXPECT_EQ(IsSeam(part, i) ? 'h' : 'N', part.GetEdge(i).m_kind) << i;
        EXPECT_EQ(part.GetEdge(i).m_kind, display.GetEdge(i).m_kind) << i;
    }
    ASSERT_EQ(before.GetVertexCount(), part.GetVertexCount());
    for (int i = 0; i < part.GetVertexCount(); ++i)
        EXPECT_TRUE(before.GetVertex(i) == part.GetVertex(i)) << i;
    ASSERT_EQ(before.GetFaceCount(), part.GetFaceCount());
    for (int i = 0; i < part.GetFaceCount(); ++i)
        EXPECT_EQ(before.GetFace(i).ToText(), part.GetFace(i).ToText()) << i;
    ASSERT_EQ(1, part.MarkedLines().GetSize());
    EXPECT_EQ(3u, part.MarkedLines()[0]);
}

namespace {

// The logged pair of ShownSoftEdgeIsLogged beside the cylinder, whose
// display copy differs from it (a face less, its kinds from the cylinder's
// first edges): every kind of 'h' and 'w' and a log line.
PartsA MixedEdgeModel()
{
    Parts1 pair;
    AddLoggedPair(pair);
    Parts1 cylinder;
    cylinder.Append(CylinderFacets());
    Parts shown = CylinderFacets();
    shown.m_faces.SetSize(shown.GetFaceCount() - 1);
    PartsA model;
    model.Add(pair);
    model.Add(cylinder);
    model.At(1).SetDisplayCopy(std::make_unique<Parts>(shown));
    return model;
}

// The edges' kinds of the model's parts and display copies, and what the
// log folder holds after made.
std::string EdgeKindsAndLog(const std::function<void(PartsA&)>& make)
{
    ScratchFolder scratch;
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", scratch.Path() + "/docs");
    EnvOverride tz("TZ", "UTC");
    tzset();
    SetLogClock([]() -> int64_t { return 1710407107; });
    PartsA model = MixedEdgeModel();
    make(model);
    SetLogClock(nullptr);
    std::string text;
    for (int i = 0; i < model.GetCount(); ++i)
        for (const Parts* part : std::initializer_list<const Parts*>{&model.At(i), model.At(i).GetDisplayCopy()})
            if (part) {
                for (int e = 0; e < part->GetEdgeCount(); ++e)
                    text += char(part->GetEdge(e).m_kind);
                text += '|';
            }
    return text + ReadSysFile(scratch.Path() + "/docs/Temp/Temp/DbgDump/WC/0314_09.txt");
}

} // namespace

// Mode 'w' of the clean-up sets the kinds of 'h' and then of 'w' on each
// part and its display copy, as the two modes set one after the other, and
// logs the same lines in the same order.
TEST(EdgeModes, MakingEdgesInModeWIsModeHThenW)
{
    const std::string together = EdgeKindsAndLog([](PartsA& model) { PartsA_MakeEdges(model, 'w'); });
    const std::string apart = EdgeKindsAndLog([](PartsA& model) {
        for (int i = 0; i < model.GetCount(); ++i) {
            model.At(i).MakeEdges();
            Parts_SetEdgeModes(model.At(i), 'h');
            Parts_SetEdgeModes(model.At(i), 'w');
        }
    });
    EXPECT_EQ(apart, together);
    EXPECT_NE(std::string::npos, together.find('h'));
    EXPECT_NE(std::string::npos, together.find('\t'));
}

namespace {

// Copies of the logged configuration above side by side (on binary
// fractions, so that every quadrilateral's normal lies in the plane
// exactly), each triangle tilted a little otherwise so that every log line
// differs.
Parts ManyLoggedSoftEdges(int copies)
{
    Parts part;
    const P3 n2(1, 0.8, 0.4);
    for (int k = 0; k < copies; ++k) {
        const P3 o(16.0 * k, 0, 0), d = o + P3(0.25, -0.25, -0.125), up(0, 0, 1);
        const P3 r = o + P3(0, 0, -1) + n2 * (0.4 / n2.Dot(n2)) + P3(0, 0, 1e-3 * k / copies);
        part.AddFace(Poly({o, d, d + up, o + up}), 0);
        part.AddFace(Poly({d, o, r}), 0);
    }
    part.MakeEdges();
    return part;
}

struct KindsAndLog {
    std::string kinds;
    std::string log;
};

KindsAndLog ModesOn(Parts part, int threads)
{
    ScratchFolder scratch;
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", scratch.Path() + "/docs");
    EnvOverride tz("TZ", "UTC");
    tzset();
    SetLogClock([]() -> int64_t { return 1710407107; });
    const ScopedThreadCount restoreThreads;
    omp_set_num_threads(threads);
    Parts_SetEdgeModes(part, 'h');
    Parts_SetEdgeModes(part, 'w');
    SetLogClock(nullptr);
    KindsAndLog out;
    for (int i = 0; i < part.GetEdgeCount(); ++i)
        out.kinds += char(part.GetEdge(i).m_kind);
    out.log = ReadSysFile(scratch.Path() + "/docs/Temp/Temp/DbgDump/WC/0314_09.txt");
    return out;
}

} // namespace

// Parts of tens of thousands of faces get their kinds in parallel: the kinds and
// the log lines (one per shown soft edge, in edge order) of one thread.
TEST(EdgeModes, ManyEdgesGetTheKindsAndLogOfOneThread)
{
    constexpr int kCopies = 16500;
    const Parts part = ManyLoggedSoftEdges(kCopies);
    ASSERT_GE(part.GetFaceCount(), 32768);
    const KindsAndLog one = ModesOn(part, 1), many = ModesOn(part, 8);
    EXPECT_EQ(one.kinds, many.kinds);
    EXPECT_EQ(one.log, many.log);
    // Every copy's shared edge is shown and logged (after the file's header line).
    const std::wstring log = Utf16ToWide(one.log.substr(std::min<size_t>(2, one.log.size())), ByteOrder::LittleEndian);
    EXPECT_EQ(1 + kCopies, std::count(log.begin(), log.end(), L'\n'));
    EXPECT_EQ(std::string(size_t(part.GetEdgeCount()), 'N'), one.kinds) << "the borders and the logged edges shown";
}

TEST(EdgeModes, FaceAttributesCleared)
{
    PartsA model;
    Parts1 part;
    part.AddFace(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)}), 5);
    part.AddFace(Poly({P3(0, 0, 1), P3(1, 0, 1), P3(0, 1, 1)}), 1);
    part.AddFace0(Poly({P3(0, 0, 2), P3(1, 0, 2), P3(0, 1, 2)}), 5);
    model.Add(part);
    const Parts1& cleared = model.m_parts.GetData()[0];
    int forward = -2, reverse = -2;
    cleared.m_faces.FindFacesOfSide(3, 4, forward, reverse); // the side index is built
    PartsA_ClearFaceAttr(model);
    for (int i = 0; i < 2; ++i) {
        Face want = part.GetFace(i);
        want.m_attr = 0;
        EXPECT_EQ(want.ToText(), cleared.GetFace(i).ToText()) << "only the attribute changes";
    }
    EXPECT_EQ(5, cleared.GetFace0(0).m_attr) << "the lists 0 and 1 keep theirs";
    // The side lookup still answers for the faces in place.
    cleared.m_faces.FindFacesOfSide(4, 5, forward, reverse);
    EXPECT_EQ(1, forward);
    EXPECT_EQ(-1, reverse);
}

TEST(EdgeModes, FaceOutlinesBecomeLines)
{
    Parts part;
    part.AddFace(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)}), 0);
    part.AddFace(Poly({P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0), P3(1, 0, 0)}), 0);
    Parts withLines(part);
    Parts_FacesToLines(part);
    // The second face is closed already: three lines each.
    EXPECT_EQ(6, part.GetLineCount());
    withLines.AddLine(P3(5, 5, 5), P3(6, 6, 6));
    Parts_FacesToLines(withLines);
    EXPECT_EQ(1, withLines.GetLineCount());

    // The converter's outline lines append the first corner always, over the
    // whole model; nothing when any part has a line or an edge.
    PartsA_C3D model;
    model.Add(Parts1());
    model.At(0).AddFace(Poly({P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0), P3(1, 0, 0)}), 0);
    model.MakeOutlineLines();
    EXPECT_EQ(4, model.GetLineCount());
    model.MakeOutlineLines();
    EXPECT_EQ(4, model.GetLineCount());
}

TEST(EdgeModes, CleanFacesRunsOnlyWhereItShould)
{
    PartsA_C3D cube;
    cube.Add(CubeTriangles());
    EXPECT_TRUE(cube.CleanFaces(false));
    EXPECT_EQ(6, cube.GetFaceCount());
    EXPECT_EQ(12, cube.GetEdgeCount());
    EXPECT_EQ(0, cube.m_parts.GetData()[0].GetFace(0).m_attr);

    // Flat model: nothing unless forced.
    PartsA_C3D flat;
    Parts1 square;
    square.AddFace(Poly({P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)}), 1);
    square.AddFace(Poly({P3(0, 0, 0), P3(1, 1, 0), P3(0, 1, 0)}), 1);
    flat.Add(square);
    EXPECT_TRUE(flat.CleanFaces(false));
    EXPECT_EQ(2, flat.GetFaceCount());
    EXPECT_TRUE(flat.CleanFaces(true));
    EXPECT_EQ(1, flat.GetFaceCount());

    PartsA_C3D lines;
    Parts1 l;
    l.AddLine(P3(0, 0, 0), P3(1, 1, 1));
    lines.Add(l);
    EXPECT_FALSE(lines.CleanFaces(false));
}

namespace {

// Every edge of every part of kind k.
void SetEdgeKinds(PartsA& model, int k)
{
    for (int i = 0; i < model.GetCount(); ++i)
        for (Edge1& edge : model.At(i).m_edges)
            edge.m_kind = k;
}

bool AllEdgesOfKind(const PartsA& model, int k)
{
    for (int i = 0; i < model.GetCount(); ++i)
        for (const auto& [kind, count] : KindCounts(model.m_parts.GetData()[i]))
            if (kind != k)
                return false;
    return model.GetEdgeCount() > 0;
}

} // namespace

// The solid clean-up's steps give a cleaned model back as it is (faces,
// their order and attributes, vertices, edges with their kinds, lines,
// texts), which is why a model marked cleaned is not cleaned again: for
// meshes of every kind the face tests use, tilted planes, signed zeros and
// texts among them.
TEST(CleanSolid, CleaningACleanedModelGivesItBack)
{
    std::mt19937 rng(11);
    PartsA_C3D model;
    for (const Parts1& part :
         {CubeTriangles(), SubdividedCube(4), RoundedSphere(3000), UVSphere(7, 11), DiscFan(40, &rng),
          TriangleSoup(300, rng), Grid(9, true, rng), Parts1(CylinderFacets(), 0, 0, L"cylinder"),
          GridWithHoles(12, 5, P3(1, 2, 3), P3(0.3, 0.4, 0.5), P3(-0.4, 0.3, 0.1)),
          GridWithHoles(10, 3, P3(0, 0, -0.0), P3(0, 1, 0), P3(1e-7, 0, 1))})
        model.Add(part);
    Parts1 texts = CubeTriangles();
    texts.AddText0(P3(-0.0, 0, 0), L"corner");
    texts.AddText0(P3(5, 5, 5), L"off");
    texts.AddLine(P3(0, 0, 0), P3(2, 2, 2));
    model.Add(texts);
    PartsA_CleanSolid(model);
    ASSERT_TRUE(model.IsCleaned());
    PartsA_C3D again;
    again = model;
    PartsA_JoinFaces(again);
    PartsA_MakeEdges(again, 'w');
    PartsA_ClearFaceAttr(again);
    for (int k = 0; k < model.GetCount(); ++k)
        EXPECT_EQ(model.GetAt(k).ToText(), again.GetAt(k).ToText()) << k;
}

// A model marked cleaned is left as it is (the mark is trusted); a change
// after the clean-up drops the mark, and the clean-up runs again. With a
// limited vertex search window the clean-up runs every time and marks
// nothing.
TEST(CleanSolid, MarkedModelIsLeftAndAChangedOneCleanedAgain)
{
    PartsA_C3D marked;
    marked.Add(CubeTriangles());
    marked.MarkCleaned();
    PartsA_CleanSolid(marked);
    EXPECT_EQ(12, marked.GetFaceCount());
    EXPECT_TRUE(marked.CleanFaces(true));
    EXPECT_EQ(12, marked.GetFaceCount());

    PartsA_C3D model;
    model.Add(CubeTriangles());
    PartsA_CleanSolid(model);
    ASSERT_EQ(6, model.GetFaceCount());
    // A second cube of triangles beside it: the clean-up joins them too.
    Parts1 other = CubeTriangles();
    other.Move(P3(3, 0, 0));
    model.Add(other);
    EXPECT_FALSE(model.IsCleaned());
    PartsA_CleanSolid(model);
    EXPECT_EQ(12, model.GetFaceCount());
    EXPECT_TRUE(model.IsCleaned());
    // A face attribute set through the list: cleared again.
    Face face = model.GetAt(0).GetFace(0);
    face.m_attr = 1;
    model.At(0).SetFace(0, face);
    PartsA_CleanSolid(model);
    EXPECT_EQ(0, model.GetAt(0).GetFace(0).m_attr);

    SearchWindow window(1000);
    PartsA_C3D limited;
    limited.Add(CubeTriangles());
    PartsA_CleanSolid(limited);
    EXPECT_EQ(6, limited.GetFaceCount());
    EXPECT_FALSE(limited.IsCleaned());
}

// A model that reads the same to the clean-up as a cleaned model takes that
// model's parts (here told apart by their edges, all made soft and marked
// again) and keeps its own pens and names; any difference the clean-up
// would see, an unmarked model or a limited search window, and it is
// cleaned itself.
TEST(CleanSolid, LikeACleanedModelTakesItsPartsWhereTheyReadTheSame)
{
    PartsA_C3D cleaned;
    cleaned.Add(CubeTriangles());
    Parts1 texts = SubdividedCube(2);
    texts.AddText0(P3(0, 0, 0), L"corner");
    cleaned.Add(texts);
    PartsA_CleanSolid(cleaned);
    SetEdgeKinds(cleaned, 'h');
    cleaned.MarkCleaned();
    // The cleaned faces alone (and the text), as a rebuild from outlines
    // gives them, under pens and names of its own.
    auto rebuilt = [&read = std::as_const(cleaned)] {
        PartsA_C3D model;
        for (int k = 0; k < read.GetCount(); ++k) {
            const Parts1& part = read.m_parts.GetData()[k];
            Parts1 faces(Parts(), 0x123456, 2, L"mine");
            for (int f = 0; f < part.GetFaceCount(); ++f)
                faces.AddFace(part.GetFacePolygon(f), 0);
            for (int t = 0; t < part.GetText0Count(); ++t)
                faces.AddText0(part.GetText0Pos(t), part.GetText0(t).m_text.c_str());
            model.Add(faces);
        }
        return model;
    };
    // The first vertex of the second part, changed in place.
    auto moveCorner = [](PartsA& model, const std::function<void(double&)>& change) {
        P3& p = model.At(1).m_vertices.At(0);
        change(p.x == 0 ? p.x : p.y == 0 ? p.y : p.z);
    };
    struct Case {
        const char* name;
        std::function<void(PartsA& model, PartsA& cleaned)> change;
        bool taken;
    };
    const Case cases[] = {
        {"the same", [](PartsA&, PartsA&) {}, true},
        {"cleaned unmarked", [](PartsA&, PartsA& c) { c.At(0); }, false},
        {"a corner a step off",
         [&](PartsA& m, PartsA&) { moveCorner(m, [](double& v) { v = std::nextafter(v, 1.0); }); }, false},
        {"a corner in the other zero sign", [&](PartsA& m, PartsA&) { moveCorner(m, [](double& v) { v = -v; }); },
         false},
        {"a face fewer", [](PartsA& m, PartsA&) { m.At(0).m_faces.SetSize(5); }, false},
        {"a face's corners turned",
         [](PartsA& m, PartsA&) {
             Face face = m.GetAt(0).GetFace(2);
             int* corners = face.m_vertices.GetData();
             std::rotate(corners, corners + 1, corners + face.m_vertices.GetSize());
             m.At(0).SetFace(2, face);
         },
         false},
        {"another text", [](PartsA& m, PartsA&) { m.At(1).Texts0().At(0).m_text = L"other"; }, false},
        {"a part more", [](PartsA& m, PartsA&) { m.Add(Parts1()); }, false},
    };
    for (const Case& c : cases) {
        PartsA_C3D model = rebuilt(), source;
        source = cleaned;
        c.change(model, source);
        EXPECT_EQ(PartsA_CleanSolidLike(model, source), c.taken) << c.name;
        EXPECT_EQ(AllEdgesOfKind(model, 'h'), c.taken) << c.name;
        EXPECT_TRUE(model.IsCleaned()) << c.name;
        EXPECT_EQ(model.GetAt(0).GetPenColor(), COLORREF(0x123456)) << c.name;
        EXPECT_EQ(model.GetAt(0).GetName(), L"mine") << c.name;
        // Taken by moving: the same model, the cleaned list emptied only when taken.
        PartsA_C3D moved = rebuilt(), given;
        given = cleaned;
        c.change(moved, given);
        const int givenEdges = given.GetEdgeCount();
        EXPECT_EQ(PartsA_CleanSolidLike(moved, std::move(given)), c.taken) << c.name;
        EXPECT_EQ(AllEdgesOfKind(moved, 'h'), c.taken) << c.name;
        EXPECT_EQ(moved.GetEdgeCount(), model.GetEdgeCount()) << c.name;
        EXPECT_EQ(moved.GetFaceCount(), model.GetFaceCount()) << c.name;
        EXPECT_EQ(moved.GetAt(0).GetName(), L"mine") << c.name;
        EXPECT_EQ(moved.GetAt(0).GetPenColor(), COLORREF(0x123456)) << c.name;
        EXPECT_EQ(given.GetEdgeCount(), c.taken ? 0 : givenEdges) << c.name;
    }
    SearchWindow window(1000);
    PartsA_C3D model = rebuilt();
    EXPECT_FALSE(PartsA_CleanSolidLike(model, cleaned));
    EXPECT_FALSE(AllEdgesOfKind(model, 'h'));
}
