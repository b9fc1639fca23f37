/*
 * Tests how BlockLay::CheckVertices repairs the references that placed parts hold to vertices of
 * other parts or of the site. Layouts are built part by part, checked once, and then the
 * references and own vertices of a part are read back as Refs and compared. The hand-made layouts
 * have their answers written out, while the random ones take theirs from
 * checkwalk::CheckVerticesWalk. The order in which parts are added matters, because of several
 * vertices at one point the first in part order wins. The last test drives PlacedVertexIndex
 * directly, with points around cell edges and at the far ends of double.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "blocklayout/BlockLay.h"
#include "blocklayout/PlacedVertexIndex.h"
#include "tests/blocklayout/CheckWalk.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/system/SettingsFixture.h"

using layouttest::Part;

namespace {

// Part -1 stands for the site and vertex -1 for one that was not found. own1 and own2 are vertices
// of the part itself, the ones that meet reference 1 and reference 2.
struct Refs {
    int part1, vertex1, part2, vertex2, own1, own2;
    bool operator==(const Refs&) const = default;
};

// Lets gtest print both sides of a failed comparison in readable form.
std::ostream& operator<<(std::ostream& os, const Refs& r)
{
    return os << "(" << r.part1 << "," << r.vertex1 << ") (" << r.part2 << "," << r.vertex2 << ") own " << r.own1
              << "," << r.own2;
}

Refs RefsOf(const BlockLay& layout, int i)
{
    const DaverErf* p = layout.GetPart(i);
    return {p->GetPlace1Part(), p->GetPlace1Vertex(), p->GetPlace2Part(), p->GetPlace2Vertex(),
            p->GetPart1Vertex(),  p->GetPart2Vertex()};
}

// A part whose references are placed at r1 and r2, own vertices set.
std::unique_ptr<DaverErf> Placed(std::initializer_list<P3> points, int a1, int c1, const P3& r1, int a2, int c2,
                                 const P3& r2)
{
    auto p = Part(points, a1, c1, a2, c2);
    p->SetPlacePoint1(r1);
    p->SetPlacePoint2(r2);
    // With both own vertices set, the check has nothing to look up inside the part, so the result
    // depends on the two references.
    p->SetPartVertices(0, 0);
    return p;
}

void AddSite(BlockLay& layout)
{
    // The order gives the site's vertex numbers: corner 1 is (1000, 0, 0) and corner 2 is (1000,
    // 600, 0).
    for (const P3& p : {P3{0, 0, 0}, P3{1000, 0, 0}, P3{1000, 600, 0}, P3{0, 600, 0}})
        layout.GetSiteParts().AddPoint(p);
}

// Site corner 0 lies here, and so does vertex 0 of part 0 in TwoPlainParts, which makes it a handy
// place for a second reference that is sound.
const P3 kOrigin{0, 0, 0};

class CheckVerticesTest : public SettingsFixture {};

struct RepairCase {
    const char* name;
    std::function<void(BlockLay&)> build; // the part checked is the last one
    Refs expected;
    int result;
};

// Parts 0 and 1 are plain parts the last part can lean on: part 0 has its
// vertex 2 at (100, 50, 0), part 1 its vertex 1 at (300, 0, 0).
void TwoPlainParts(BlockLay& layout)
{
    layout.AddPart(Part({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}}));
    layout.AddPart(Part({{200, 0, 0}, {300, 0, 0}}));
}

TEST_F(CheckVerticesTest, RepairsBrokenReferencesFromTheVertexAtTheStoredPosition)
{
    const double e = 0.5e-7; // within the nearness
    const RepairCase cases[] = {
        {"a sound reference stays",
         [](BlockLay& l) {
             TwoPlainParts(l);
             l.AddPart(Placed({{0, 0, 0}}, 0, 2, {100, 50, 0}, 0, 0, kOrigin));
         },
         {0, 2, 0, 0, 0, 0}, 1},
        {"moved vertex: re-attached to another part",
         [](BlockLay& l) {
             // Vertex 2 of part 0 is at (100, 50, 0), not at the stored (300, 0, 0). The stored
             // position decides, and vertex 1 of part 1 is there.
             TwoPlainParts(l);
             l.AddPart(Placed({{0, 0, 0}}, 0, 2, {300, 0, 0}, 0, 0, kOrigin));
         },
         {1, 1, 0, 0, 0, 0}, 1},
        {"reference to a missing vertex at a stand-in position",
         [](BlockLay& l) {
             TwoPlainParts(l);
             // Part 1 has two vertices, so vertex 7 does not exist. At the origin both part 0 and
             // the site have a vertex 0, and parts are searched before the site.
             l.AddPart(Placed({{0, 0, 0}}, 1, 7, kOrigin, 0, 0, kOrigin));
         },
         {0, 0, 0, 0, 0, 0}, 1},
        {"no part there: the site's vertex, as part -1",
         [](BlockLay& l) {
             TwoPlainParts(l);
             l.AddPart(Placed({{0, 0, 0}}, 0, 2, {1000, 600, 0}, 0, 0, kOrigin));
         },
         {-1, 2, 0, 0, 0, 0}, 1},
        {"nothing there: vertex -1 and 0",
         [](BlockLay& l) {
             TwoPlainParts(l);
             // When the search fails, the old part number 0 stays in the reference and just the
             // vertex becomes -1.
             l.AddPart(Placed({{0, 0, 0}}, 0, 2, {5, 5, 5}, 0, 0, kOrigin));
         },
         {0, -1, 0, 0, 0, 0}, 0},
        {"a deleted part's vertex is never taken",
         [](BlockLay& l) {
             TwoPlainParts(l);
             // Colour 255 marks the part as deleted. Without it this would be the moved-vertex
             // case above, with the answer part 1, vertex 1.
             l.GetPart(1)->SetColor(255);
             l.AddPart(Placed({{0, 0, 0}}, 0, 2, {300, 0, 0}, 0, 0, kOrigin));
         },
         {0, -1, 0, 0, 0, 0}, 0},
        {"the part never leans on itself",
         [](BlockLay& l) {
             TwoPlainParts(l);
             l.AddPart(Placed({{0, 0, 0}, {7, 7, 7}}, 0, 2, {7, 7, 7}, 0, 0, kOrigin));
         },
         {0, -1, 0, 0, 0, 0}, 0},
        {"both sides broken: each its first match",
         [](BlockLay& l) {
             TwoPlainParts(l);
             // Part 0 comes first and settles reference 2, yet the search must go on to part 1 for
             // reference 1.
             l.AddPart(Placed({{0, 0, 0}}, 0, 1, {300, 0, 0}, 1, 0, {100, 50, 0}));
         },
         {1, 1, 0, 2, 0, 0}, 1},
        {"box edge: a point just beyond the part's box is still searched",
         [e](BlockLay& l) {
             // The box is scaled by 1.1 about its centre before the test: x from 200..300 to
             // 195..305, y from 0..50 to -2.5..52.5. So 300 + e and 50 + e fall inside.
             l.AddPart(Part({{200, 0, 0}, {300, 0, 0}, {300, 50, 10}}));
             l.AddPart(Placed({{0, 0, 0}}, -1, -1, {300 + e, 50 + e, 10 + e}, -1, 1, {1000, 0, 0}));
         },
         {0, 2, -1, 1, 0, 0}, 1},
        {"flat axis: a part flat in z is searched whatever z is",
         [e](BlockLay& l) {
             // Scaling leaves a zero thickness at zero, so a strict test would refuse z = e. An
             // axis whose two ends are equal is therefore left out of the box test.
             l.AddPart(Part({{200, 0, 0}, {300, 0, 0}, {300, 50, 0}}));
             l.AddPart(Placed({{0, 0, 0}}, -1, -1, {300, 50, e}, -1, 1, {1000, 0, 0}));
         },
         {0, 2, -1, 1, 0, 0}, 1},
        {"a near vertex outside the scaled box of a tiny part is not taken",
         [](BlockLay& l) {
             // The scaled box reaches down to about -0.05e-8, so x = -0.6e-7 is outside it
             // although vertex 0 is just 0.6e-7 away. The search moves on to part 1, whose vertex
             // 1 is exactly there.
             l.AddPart(Part({{0, 0, 0}, {1e-8, 1e-8, 1e-8}}));
             l.AddPart(Part({{-50, -50, -50}, {-0.6e-7, 0, 0}}));
             l.AddPart(Placed({{9, 9, 9}}, -1, -1, {-0.6e-7, 0, 0}, 1, 0, {-50, -50, -50}));
         },
         {1, 1, 1, 0, 0, 0}, 1},
        {"the other reference inside the box opens the part to both",
         [](BlockLay& l) {
             l.AddPart(Part({{0, 0, 0}, {1e-8, 1e-8, 1e-8}}));
             l.AddPart(Part({{-50, -50, -50}, {-0.6e-7, 0, 0}}));
             // Reference 2 is sound and lies in the tiny part's box. That is enough to have the
             // part's vertices compared with reference 1 too, which then takes vertex 0 ahead of
             // part 1.
             l.AddPart(Placed({{9, 9, 9}}, -1, -1, {-0.6e-7, 0, 0}, 0, 1, {1e-8, 1e-8, 1e-8}));
         },
         {0, 0, 0, 1, 0, 0}, 1},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        BlockLay layout;
        AddSite(layout);
        c.build(layout);
        const int last = layout.GetPartCount() - 1;
        // The result covers the whole layout, so a 1 also needs the references of the parts before
        // the last one to resolve.
        EXPECT_EQ(layout.CheckVertices(), c.result);
        EXPECT_EQ(RefsOf(layout, last), c.expected);
    }
}

// Being at the right position is not enough for a member: the part it leans on must also be the
// head or a member of the same composite. Heads and plain parts have no such condition on a sound
// reference.
TEST_F(CheckVerticesTest, CompositeMembersLeanOnlyOnTheirComposite)
{
    struct Case {
        const char* name;
        int checkedMember, checkedHead; // composite number and id of the part checked
        int member0, head0;             // of part 0, which lies first at the point
        Refs expected;
        int result;
    };
    // Part 0 and part 1 both have their vertex 0 at (300, 0, 0); part 1 heads
    // composite 7. The part checked leans on part 0 there.
    const Case cases[] = {
        {"a member's sound reference outside its composite is broken and re-attached to its head",
         7, -1, -1, -1, {1, 0, 1, 0, 0, 0}, 1},
        {"a member may lean on a fellow member", 7, -1, 7, -1, {0, 0, 1, 0, 0, 0}, 1},
        {"a head keeps a sound reference to its own member", -1, 7, 7, -1, {0, 0, 1, 0, 0, 0}, 1},
        {"a plain part keeps its reference", -1, -1, -1, -1, {0, 0, 1, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockLay layout;
        AddSite(layout); // parts 0 and 1 stand on its corner 0
        // Where this part is itself a member of composite 7, its site references count as broken
        // too. They are then found again at vertex 0 of the part checked, which lies at the
        // origin, so the result stays 1.
        auto first = Placed({{300, 0, 0}, {400, 0, 0}}, -1, 0, kOrigin, -1, 0, kOrigin);
        first->SetCompoundNo(c.member0);
        first->SetCompoundId(c.head0);
        layout.AddPart(std::move(first));
        auto head = Placed({{300, 0, 0}, {500, 0, 0}}, -1, 0, kOrigin, -1, 0, kOrigin);
        head->SetCompoundId(7);
        layout.AddPart(std::move(head));
        // Both references match their vertices in position, so whatever changes here is due to the
        // composite rule.
        auto q = Placed({{0, 0, 0}}, 0, 0, {300, 0, 0}, 1, 0, {300, 0, 0});
        q->SetCompoundNo(c.checkedMember);
        q->SetCompoundId(c.checkedHead);
        layout.AddPart(std::move(q));
        EXPECT_EQ(layout.CheckVertices(), c.result);
        EXPECT_EQ(RefsOf(layout, 2), c.expected);
    }

    // A head's broken reference skips its own member at the point and takes
    // the plain part after it.
    BlockLay layout;
    auto member = Part({{300, 0, 0}});
    member->SetCompoundNo(7);
    layout.AddPart(std::move(member));
    // Vertex -1 means unset, so both references go straight to the search.
    auto head = Placed({{0, 0, 0}}, -1, -1, {300, 0, 0}, -1, -1, {300, 0, 0});
    head->SetCompoundId(7);
    layout.AddPart(std::move(head));
    layout.AddPart(Part({{300, 0, 0}}));
    EXPECT_EQ(layout.CheckVertices(), 1);
    EXPECT_EQ(RefsOf(layout, 1), (Refs{2, 0, 2, 0, 0, 0}));
    // A member whose composite has nothing at the point passes over the
    // plain part there and takes the site's vertex.
    BlockLay alone;
    AddSite(alone);
    alone.AddPart(Part({{1000, 0, 0}}));
    // Both references already name the right site corner, but the site belongs to no composite, so
    // they are dropped and searched again. The unchanged answer shows that part 0, at the same
    // point, was refused.
    auto lonely = Placed({{0, 0, 0}}, -1, 1, {1000, 0, 0}, -1, 1, {1000, 0, 0});
    lonely->SetCompoundNo(3);
    alone.AddPart(std::move(lonely));
    EXPECT_EQ(alone.CheckVertices(), 1) << "with nothing of its composite there, a member takes the site";
    EXPECT_EQ(RefsOf(alone, 1), (Refs{-1, 1, -1, 1, 0, 0}));
}

TEST_F(CheckVerticesTest, FindsUnsetOwnVerticesAtTheReferencesThenAtTheOffsets)
{
    struct Case {
        const char* name;
        int vertex1; // of part 0: 0 at (520, 0, 0), 1 at (9, 9, 9)
        P3 r1, o1;
        int own1;
        int result;
    };
    // The part checked has the points 0 (500, 0, 0), 1 (510, 0, 0), 2 (520, 0, 0).
    const Case cases[] = {
        {"at the reference position", 0, {520, 0, 0}, {10, 0, 0}, 2, 1},
        {"at the offset from the first point", 1, {9, 9, 9}, {10, 0, 0}, 1, 1},
        {"neither", 1, {9, 9, 9}, {99, 0, 0}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockLay layout;
        AddSite(layout);
        // Vertex 1 at (9, 9, 9) keeps reference 1 sound in the last two rows, so the 0 of the last
        // one comes from the own vertex alone.
        layout.AddPart(Part({{520, 0, 0}, {9, 9, 9}}));
        auto q = Placed({{500, 0, 0}, {510, 0, 0}, {520, 0, 0}}, 0, c.vertex1, c.r1, -1, 0, kOrigin);
        // The offset counts from the part's own point 0: (500, 0, 0) + (10, 0, 0) is vertex 1,
        // while (99, 0, 0) leads to (599, 0, 0), where there is no vertex.
        q->SetPartPoint1(c.o1);
        // Undoes the 0 that Placed set for own vertex 1; own vertex 2 stays set and must not be
        // looked up.
        q->SetPartVertices(-1, 0);
        layout.AddPart(std::move(q));
        EXPECT_EQ(layout.CheckVertices(), c.result);
        EXPECT_EQ(layout.GetPart(1)->GetPart1Vertex(), c.own1);
    }
}

// Random layouts on a coarse grid, so that many vertices share a point, with
// reference positions on, near, just outside the nearness of, or away from
// a vertex; composites, deleted parts, tiny and flat parts, references to
// missing parts and vertices.
void RandomLayout(std::mt19937& rng, BlockLay& layout, int n)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The nearness is 1e-7, so the 0.99e-7 entries fall just within it on one axis, 1.01e-7 just
    // outside, and 0.3 well away.
    const double jitter[] = {0, 0.5e-7, -0.5e-7, 0.99e-7, -0.99e-7, 1.01e-7, 0.3};
    // Two of three points get z = 0 outright, which makes parts flat in z common.
    auto gridPoint = [&] {
        return P3{double(pick(0, 4) * 100), double(pick(0, 3) * 100), pick(0, 2) ? 0.0 : double(pick(0, 2) * 50)};
    };
    auto near = [&](const P3& p) {
        return P3{p.x + jitter[pick(0, 6)], p.y + jitter[pick(0, 6)], p.z + jitter[pick(0, 6)]};
    };
    // The points that references may aim at: two site corners to begin with, then the vertices of
    // the parts built so far, the current one included.
    std::vector<P3> all{{0, 0, 0}, {400, 300, 0}};
    for (const P3& p : {P3{0, 0, 0}, P3{400, 0, 0}, P3{400, 300, 0}})
        layout.GetSiteParts().AddPoint(p);
    for (int k = 0; k < n; ++k) {
        std::vector<P3> points;
        const int count = pick(1, 5);
        // One part in ten is tiny: its points differ in x by less than 2e-8, so its scaled box is
        // narrower than the nearness.
        const bool tiny = pick(0, 9) == 0;
        const P3 base = gridPoint();
        for (int i = 0; i < count; ++i)
            points.push_back(tiny ? P3{base.x + jitter[pick(0, 4)] * 0.1, base.y, base.z} : gridPoint());
        auto part = std::make_unique<DaverErf>();
        part->Color = pick(0, 9) == 0 ? 255 : 1;
        part->DimCount = 1;
        Parts geometry;
        for (const P3& p : points)
            geometry.AddPoint(p);
        part->SetParts(geometry);
        all.insert(all.end(), points.begin(), points.end());
        // One part in four belongs to composite 0 or 1, and a third of those are heads. With so
        // few numbers, members often find a fellow, and a composite can have several heads.
        const int composite = pick(0, 3) == 0 ? pick(0, 1) : -1;
        if (composite >= 0) {
            if (pick(0, 2) == 0)
                part->SetCompoundId(composite);
            else
                part->SetCompoundNo(composite);
        }
        // The ranges overshoot on purpose: -2 lies below the site's -1, n is one past the last
        // part, and vertex 4 is missing from parts with fewer than five points.
        part->SetPlace1(pick(-2, n), pick(-1, 4));
        part->SetPlace2(pick(-2, n), pick(-1, 4));
        // Five in six positions lie on or around a known vertex, perhaps one of the part's own,
        // which the search has to pass over.
        part->SetPlacePoint1(pick(0, 5) ? near(all[size_t(pick(0, int(all.size()) - 1))]) : gridPoint());
        part->SetPlacePoint2(pick(0, 5) ? near(all[size_t(pick(0, int(all.size()) - 1))]) : gridPoint());
        part->SetPartPoint1(near(gridPoint()));
        part->SetPartPoint2(near(gridPoint()));
        part->SetPartVertices(pick(-1, 2), pick(-1, 2));
        layout.AddPart(std::move(part));
    }
}

TEST_F(CheckVerticesTest, TheIndexFindsWhatThePlainWalkFindsOnRandomLayouts)
{
    // Layouts have 3 + seed parts, from 4 to 43, and 80 for each seventh seed.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // Built twice from the seed: a copy of a layout drops the parts' geometry.
        const int n = int(seed % 7 == 0 ? 80 : 3 + seed);
        // Two generators with the same seed make the same draws, so the layouts are equal. Two are
        // needed because both checks write their repairs into the layout.
        std::mt19937 rng1(seed), rng2(seed);
        BlockLay indexed, walked;
        RandomLayout(rng1, indexed, n);
        RandomLayout(rng2, walked, n);
        const int expected = checkwalk::CheckVerticesWalk(walked);
        EXPECT_EQ(indexed.CheckVertices(), expected);
        for (int i = 0; i < indexed.GetPartCount(); ++i)
            ASSERT_EQ(RefsOf(indexed, i), RefsOf(walked, i)) << "part " << i;
    }
}

TEST(PlacedVertexIndexTest, FindsTheFirstNearVertexAcrossCellsAndFarOut)
{
    PlacedVertexIndex index;
    const P3 points[] = {
        {0.99e-7, 0, 0},   // part 0: just below a cell's edge
        {1.01e-7, 0, 0},   // part 1: just above it
        {-0.5e-7, 0, 0},   // part 2: a negative cell
        {1e15, -1e15, 3},  // part 3: far out, where doubles are coarse
        {1e300, 0, 0},     // part 4: beyond the cells' range
        {std::nan(""), 0, 0},
        {HUGE_VAL, 0, 0},
    };
    for (int i = 0; i < int(std::size(points)); ++i)
        index.Add(i, 0, points[i]);
    EXPECT_EQ(index.GetCount(), 5u) << "points that are not finite are near nothing";
    struct Case {
        P3 at;
        // Given to the search through its predicate, in the way CheckVertices must pass over parts
        // that may not be leaned on.
        int skip; // a part the search must pass over, -1 none
        int part; // -1 none found
    };
    // The lowest part number wins, not the nearest point: from 0, part 0 at 0.99e-7 comes before
    // part 2 at 0.5e-7. From 2.0e-7, part 0 is 1.01e-7 away and drops out, leaving part 1.
    const Case cases[] = {
        {{1.5e-7, 0, 0}, -1, 0},       {{1.5e-7, 0, 0}, 0, 1}, {{2.0e-7, 0, 0}, -1, 1},
        {{0, 0, 0}, -1, 0},            {{0, 0, 0}, 0, 2},      {{-1.49e-7, 0, 0}, -1, 2},
        {{-1.51e-7, 0, 0}, -1, -1},    {{1e15, -1e15, 3}, -1, 3}, {{1e300, 0, 0}, -1, 4},
        {{1e300 * 1.0000001, 0, 0}, -1, -1}, {{HUGE_VAL, 0, 0}, -1, -1}, {{std::nan(""), 0, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        // -9 is no expected answer, so a search that reports success without setting the part
        // shows up.
        int part = -9, vertex = -9;
        const bool found = index.FindFirst(c.at, [&](int m) { return m != c.skip; }, part, vertex);
        EXPECT_EQ(found, c.part >= 0) << c.at.x;
        EXPECT_EQ(found ? part : -1, c.part) << c.at.x;
    }
}

} // namespace
