// The extra lists and the view state of a part live in blocks made on first
// use: what leaves them unmade, and that a part with them behaves as before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "parts/PartsA.h"
#include "platform/Archive.h"
#include "platform/CDC.h"
#include "tests/parts/PartsFileModels.h"

namespace {

// A part of what a mesh reader gives: two faces, their edges and lines.
Parts1 MeshPart()
{
    Parts1 p;
    P3A square;
    for (const P3& v : {P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 1, 0)})
        square.Add(v);
    p.AddFace(square, 1);
    P3A roof;
    for (const P3& v : {P3(0, 0, 0), P3(1, 0, 0), P3(0.5, 0, 1)})
        roof.Add(v);
    p.AddFace(roof, 1);
    p.AddPoint(P3(2, 2, 2));
    p.MakeEdges();
    return p;
}

EyeM FrontEye() { return EyeM::EyeM_Pos(P3{0, -1, 0}, 'P', P3{0, 0, 0}); }

// Every read, transform, copy, merge, drawing step and store of a mesh part:
// none makes the block of extra lists, and none but the view steps the view.
TEST(PartsBlocksTest, ReadingAndEditingAMeshPartMakesNoBlock)
{
    struct Case {
        const char* name;
        std::function<void(Parts1&)> run;
        bool makesView;
    };
    const std::vector<Case> cases = {
        {"counts and elements",
         [](Parts1& p) {
             const Parts& c = p;
             EXPECT_EQ(c.Texts0().GetSize() + c.Circles().GetSize() + c.Faces0().GetSize() + c.Faces1().GetSize() +
                           c.Texts().GetSize() + c.TextsH().GetSize() + c.TextsV().GetSize() + c.Points2().GetSize() +
                           int(c.MarkedLines().GetSize()),
                       0);
             int forward = 0, reverse = 0;
             EXPECT_FALSE(c.Faces0().FindFacesOfSide(0, 1, forward, reverse));
             EXPECT_EQ(p.GetText0(0).m_vertex, -1);
             EXPECT_EQ(p.GetCircle(3).m_center, -1);
             EXPECT_EQ(p.GetFace1Polygon(0).GetSize(), 0);
             EXPECT_EQ(p.GetPoint2Count() + p.GetMarkedLineCount(), 0);
             EXPECT_EQ(p.GetTextVOutline(0).GetSize(), 0);
             EXPECT_EQ(c.ViewEye().m_code, EyeV().m_code);
         },
         false},
        {"transforms",
         [](Parts1& p) {
             p.Scale(2);
             p.Scale3(P3(1, 2, 3));
             p.Rotate(P3(0.1, 0.2, 0.3));
             p.Mirror(1, 0, 0);
             p.Move(P3(1, 1, 1));
             p.SetVertices(p.m_vertices);
         },
         false},
        {"copy, move and merge",
         [](Parts1& p) {
             Parts1 copy(p);
             Parts moved;
             moved.MoveFrom(copy);
             p += moved;
             p.Append(moved);
             p.MergeLargerFirst(MeshPart());
             EXPECT_FALSE(copy.HasExtra());
             EXPECT_FALSE(moved.HasExtra());
         },
         false},
        {"edges, convex copy and subdivision check",
         [](Parts1& p) {
             p.MakeEdges();
             p.MakePointEdgeLists();
             p.CheckSubdivision();
             p.MakeConvex();
             p.UnmarkLine(-1);
             p.UnmarkLine(2);
             p.CopyMarkedLines(P3(1, 0, 0));
             EXPECT_FALSE(p.RevolveMarkedLines(0, 0, 0));
         },
         false},
        {"text form", [](Parts1& p) { EXPECT_TRUE(p.FromText(p.ToText())); }, false},
        {"binary form",
         [](Parts1& p) {
             const std::string bytes = StoredBytes([&](CArchive& ar) { p.Serialize(ar); });
             LoadBytes(bytes, [&](CArchive& ar) { p.Serialize(ar); });
         },
         false},
        {"picks",
         [](Parts1& p) {
             const Box2 box{-10, -10, 10, 10};
             p.PickPointInRect(box, 0);
             p.PickText0InRect(box);
             p.EnsureViewCache();
             p.EnsureScreenCache();
         },
         true},
        {"drawing",
         [](Parts1& p) {
             CDC dc;
             dc.CreateCompatibleDC(nullptr);
             dc.SetAttribDC(dc.m_hDC);
             EXPECT_TRUE(p.SetDrawState(FrontEye(), 1, 1));
             EXPECT_TRUE(p.DrawDC(&dc, FrontEye(), Map2D()));
             EXPECT_TRUE(p.ClearDrawState());
         },
         true},
    };
    for (const Case& c : cases) {
        Parts1 part = MeshPart();
        c.run(part);
        EXPECT_FALSE(part.HasExtra()) << c.name;
        EXPECT_EQ(part.HasView(), c.makesView) << c.name;
    }
}

// What a copy, an assignment or a move takes of the extra lists: the source's
// lists with their auto-grow flags, or new lists where the source has none;
// the target's marked lines stay.
TEST(PartsBlocksTest, CopiesTakeTheListsAndKeepTheMarkedLines)
{
    Parts withTexts = MeshPart();
    withTexts.AddText0(P3(0, 0, 0), L"a");
    withTexts.Faces1().SetAutoGrow(0);
    const Parts plain = MeshPart();

    struct Case {
        const char* name;
        std::function<void(Parts&, const Parts&)> take;
    };
    const std::vector<Case> cases = {
        {"Copy", [](Parts& to, const Parts& from) { to.Copy(from); }},
        {"assignment", [](Parts& to, const Parts& from) { to = from; }},
        {"MoveFrom",
         [](Parts& to, const Parts& from) {
             Parts taken(from);
             to.MoveFrom(taken);
             // Left as RemoveAll leaves it: empty lists, their flags kept.
             EXPECT_EQ(taken.GetVertexCount() + taken.GetText0Count() + taken.GetFaceCount(), 0);
         }},
    };
    for (const Case& c : cases) {
        // A target with lists of its own, auto-grow off, and marked lines.
        Parts marked;
        marked.AddCircle(P3(1, 1, 1), 2, 0);
        marked.Texts0().SetAutoGrow(0);
        marked.MarkLine(7);
        c.take(marked, plain);
        EXPECT_EQ(marked.ToText(), plain.ToText()) << c.name;
        EXPECT_EQ(marked.Texts0().GetAutoGrow(), 1) << c.name;
        ASSERT_EQ(marked.GetMarkedLineCount(), 1) << c.name;
        EXPECT_EQ(marked.MarkedLines()[0], 7u) << c.name;

        c.take(marked, withTexts);
        EXPECT_EQ(marked.ToText(), withTexts.ToText()) << c.name;
        EXPECT_EQ(marked.Faces1().GetAutoGrow(), 0) << c.name;
        EXPECT_EQ(marked.GetMarkedLineCount(), 1) << c.name;

        // Without marked lines a target taking a plain part lets its block go.
        Parts unmarked = withTexts;
        c.take(unmarked, plain);
        EXPECT_FALSE(unmarked.HasExtra()) << c.name;
        EXPECT_EQ(unmarked.ToText(), plain.ToText()) << c.name;
    }
}

// A stored list that is empty but has auto-grow off is kept by both forms;
// one empty with auto-grow on, and the default eye, make no block.
TEST(PartsBlocksTest, StoredFormsMakeBlocksOnlyForWhatDiffers)
{
    struct Form {
        const char* name;
        std::function<void(Parts&, Parts&)> roundTrip;
    };
    const std::vector<Form> forms = {
        {"text", [](Parts& from, Parts& to) { EXPECT_TRUE(to.FromText(from.ToText())); }},
        {"binary",
         [](Parts& from, Parts& to) {
             const std::string bytes = StoredBytes([&](CArchive& ar) { from.Serialize(ar); });
             LoadBytes(bytes, [&](CArchive& ar) { to.Serialize(ar); });
         }},
    };
    for (const Form& f : forms) {
        Parts plain = MeshPart(), plainBack;
        f.roundTrip(plain, plainBack);
        EXPECT_FALSE(plainBack.HasExtra()) << f.name;
        EXPECT_FALSE(plainBack.HasView()) << f.name;

        Parts flagged = MeshPart(), flaggedBack;
        flagged.TextsV().SetAutoGrow(0);
        flagged.ViewEye().m_kind = '2';
        f.roundTrip(flagged, flaggedBack);
        EXPECT_EQ(std::as_const(flaggedBack).TextsV().GetAutoGrow(), 0) << f.name;
        EXPECT_EQ(std::as_const(flaggedBack).ViewEye().m_kind, '2') << f.name;

        // The eye read replaces the one held, also with the default one.
        Parts seen;
        seen.ViewEye() = EyeV::EyeV_Preset('R');
        f.roundTrip(plain, seen);
        EXPECT_TRUE(std::as_const(seen).ViewEye().IsEqual(EyeV())) << f.name;
    }
}

// A load that stops keeps the extra lists read before the stop, as the part
// kept its lists before they moved into the block.
TEST(PartsBlocksTest, StoppedLoadKeepsTheListsRead)
{
    Parts source;
    source.AddText0(P3(1, 2, 3), L"kept");
    source.AddCircle(P3(0, 0, 0), 1, 0);
    std::string bytes = StoredBytes([&](CArchive& ar) { source.Serialize(ar); });
    // Cut inside face list 0, after texts 0, lines and circles.
    const std::string texts0AndLines = StoredBytes([&](CArchive& ar) {
        source.m_vertices.SerializeBin(ar);
        source.Texts0().SerializeBin(ar);
        source.m_lines.SerializeBin(ar);
        source.Circles().SerializeBin(ar);
    });
    bytes.resize(texts0AndLines.size() + 3);
    Parts target;
    EXPECT_THROW(LoadBytes(bytes, [&](CArchive& ar) { target.Serialize(ar); }), CArchiveException);
    ASSERT_EQ(target.GetText0Count(), 1);
    EXPECT_EQ(target.GetText0(0).m_text, L"kept");
    EXPECT_EQ(target.GetCircleCount(), 1);
}

} // namespace
