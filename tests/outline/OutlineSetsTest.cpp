// Polyline sets of the main dialog: joining chains, the orientation split
// and turn, mirroring and the sets of a model.
#include <gtest/gtest.h>

#include "outline/OutlineSets.h"
#include "parts/PartsA.h"
#include "tests/outline/OutlineBuilders.h"

namespace {

// A, B and C follow one another, while D and E lie apart, so a record among D and E can never
// continue the chain A-B-C.
const Vector4<double> A = Pt(0, 0), B = Pt(1, 0), C = Pt(2, 1), D = Pt(5, 5), E = Pt(6, 5);

PLF_Rec L(std::initializer_list<Vector4<double>> pts) { return PLF_Rec('L', Double4List(pts)); }

TEST(JoinChainsOfPLFList, Table)
{
    // A record joins the chain only if it starts where the chain ends; no later or reversed match
    // is looked for. Faces and points records don't break the chain. They are written at once,
    // while the chain waits until it ends, so in the third case the points record comes out before
    // A-B-C. A closed record does end the chain, and if none is open, an empty record is written
    // in front of it.
    struct Case {
        const char* name;
        PLF_List in, out;
    } cases[] = {
        {"A-B, B-C, D-E", {L({A, B}), L({B, C}), L({D, E})}, {L({A, B, C}), L({D, E})}},
        {"reversed order not joined", {L({B, C}), L({A, B})}, {L({B, C}), L({A, B})}},
        {"points record passes in place",
         {L({A, B}), PLF_Rec('P', {D}), L({B, C})},
         {PLF_Rec('P', {D}), L({A, B, C})}},
        {"closed record ends the chain",
         {L({A, B}), L({D, E, C, D}), L({B, C})},
         {L({A, B}), L({D, E, C, D}), L({B, C})}},
        {"closed record first emits an empty chain", {L({D, E, C, D})}, {L({}), L({D, E, C, D})}},
        // Joined in the list read: one more record out than read so far
        // puts the rest after the records written in place, in order.
        {"records after an empty chain keep their order",
         {PLF_Rec('F', {A, B, C}), L({D, E, C, D}), PLF_Rec('F', {C, D, E}), L({A, B}), L({B, C}), L({C, C}),
          PLF_Rec('P', {E}), L({D, E})},
         {PLF_Rec('F', {A, B, C}), L({}), L({D, E, C, D}), PLF_Rec('F', {C, D, E}), PLF_Rec('P', {E}),
          L({A, B, C}), L({D, E})}},
        {"records joined before a closed one leave room for its empty chain",
         {L({A, B}), L({B, C}), L({D, E, C, D}), L({D, E, C, D}), PLF_Rec('F', {A, B, C})},
         {L({A, B, C}), L({D, E, C, D}), L({}), L({D, E, C, D}), PLF_Rec('F', {A, B, C})}},
        {"two equal points dropped", {L({A, A}), L({D})}, {}},
        {"empty record dropped", {PLF_Rec('F', {}), L({A, B})}, {L({A, B})}},
        {"empty face alone dropped", {PLF_Rec('F', {A, B, C}), PLF_Rec('F', {})}, {PLF_Rec('F', {A, B, C})}},
        {"faces and points pass whole",
         {PLF_Rec('F', {A, B, C}), PLF_Rec('P', {D}), PLF_Rec('F', {C, D, E, C})},
         {PLF_Rec('F', {A, B, C}), PLF_Rec('P', {D}), PLF_Rec('F', {C, D, E, C})}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, JoinChainsOfPLFList(c.in)) << c.name;
    // Three sets go in and two come out, so a caller can't match sets by index across this call.
    EXPECT_EQ((PLF_Sets{{L({A, B, C})}, {}}), JoinChainsOfSets({{L({A, B}), L({B, C})}, {}, {L({A, A})}}));
}

// A model's faces are joined where they stand: no second list of them.
TEST(JoinChainsOfPLFList, ListWithNothingToJoinIsNotCopied)
{
    PLF_List faces(3000, PLF_Rec('F', {A, B, C}));
    // Taken before the move, since the list is not to be read afterwards. The same address on
    // return shows that the records stayed in their own storage.
    const PLF_Rec* records = faces.data();
    // The list has to be moved in: a copy would have another address, and the check would fail
    // whatever the function did.
    const PLF_List joined = JoinChainsOfPLFList(std::move(faces));
    EXPECT_EQ(joined.data(), records);
    EXPECT_EQ(joined.size(), 3000u);
}

TEST(Orientation, SplitTestAndTurn)
{
    const PLF_Rec ccw = L({Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 0)});
    // The same triangle in reverse order and at z = 3, so that turning it also shows what happens
    // to its height.
    const PLF_Rec cw = L({Pt(0, 0, 3), Pt(1, 1, 3), Pt(1, 0, 3), Pt(0, 0, 3)});
    EXPECT_TRUE(IsSingleOrientationSets({{cw}, {cw}}));
    EXPECT_TRUE(IsSingleOrientationSets({{ccw}}));
    EXPECT_FALSE(IsSingleOrientationSets({{ccw}, {cw}}));
    // A two-point line encloses no area and has no orientation, so a set holding nothing else
    // doesn't count as single.
    EXPECT_FALSE(IsSingleOrientationSets({{L({A, B})}}));
    // Counter-clockwise records go first, clockwise ones second. The results are flat lists: the
    // two clockwise records come from different sets and end up together.
    const auto [first, second] = SplitSetsByOrientation({{ccw, cw}, {}, {cw}});
    EXPECT_EQ(1u, first.size());
    EXPECT_EQ(2u, second.size());

    // Unlike joining, turning keeps the empty set, so the indices still match the input.
    const PLF_Sets turned = OrientOutlineSetsCCW({{cw, L({A, B})}, {}});
    ASSERT_EQ(2u, turned.size());
    EXPECT_EQ(L({Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 0)}), turned[0][0]); // reversed, at z = 0
    EXPECT_EQ(L({A, B}), turned[0][1]);
    EXPECT_EQ(ccw, OrientPLFListCCW({ccw})[0]);
    // Any kind with three or more points is turned.
    EXPECT_EQ('F', OrientPLFListCCW({PLF_Rec('F', cw.points)})[0].kind);
}

TEST(MirrorPLFList, MirroringZWithReverseTurnsAroundAtTheSamePlace)
{
    const PLF_Rec ccw = L({Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 0)});
    // The triangle lies at z = 0, so mirroring z moves nothing and only the order of the points
    // changes. One mirrored axis flips the sense of rotation, which the reversal makes up for.
    const PLF_List m = MirrorPLFList({ccw}, 0, 0, 1, true);
    EXPECT_EQ(L({Pt(0, 0), Pt(1, 1), Pt(1, 0), Pt(0, 0)}), m[0]);
    // With no axis mirrored the reverse flag has no effect.
    EXPECT_EQ(ccw, MirrorPLFList({ccw}, 0, 0, 0, true)[0]);
    // Mirroring both x and y is a half turn, which keeps the sense of rotation, so the points stay
    // in order despite the flag.
    const Vector3List two = MirrorPolylines({{1, 2, 3}, {4, 5, 6}}, 1, 1, 0, true);
    EXPECT_EQ(-1, two[0].x); // two axes: order kept
    EXPECT_EQ(-5, two[1].y);
}

TEST(PartsAToOutlineSets, PointsThenLinesThenFaces)
{
    // The face is added before the lines, yet it must come out last: the order of the records
    // doesn't follow the order of the calls.
    Parts1 part;
    P3A face;
    face.Add(P3(0, 0, 0));
    face.Add(P3(1, 0, 0));
    face.Add(P3(1, 1, 1));
    part.AddFace(face, 0);
    part.AddLine(P3(0, 0, 0), P3(2, 0, 0));
    // Both ends are equal, so this line becomes the points record. It comes first in the set
    // although it was added between two real lines.
    part.AddLine(P3(3, 3, 3), P3(3, 3, 3));
    part.AddLine(P3(0, 1, 0), P3(0, 2, 0));
    PartsA model;
    model.Add(part);
    // An empty part adds no set, which is why one set is expected from two parts.
    model.Add(Parts1());
    const PLF_Sets sets = PartsAToOutlineSets(model);
    ASSERT_EQ(1u, sets.size());
    ASSERT_EQ(4u, sets[0].size());
    EXPECT_EQ('P', sets[0][0].kind);
    EXPECT_EQ('L', sets[0][1].kind);
    EXPECT_EQ('L', sets[0][2].kind);
    EXPECT_EQ('F', sets[0][3].kind);
    EXPECT_EQ(3u, sets[0][3].points.size());
}

TEST(OutlineSetsPointLists, OneEntryPerList)
{
    // Each set gives one entry with one list per record. The empty set keeps its entry, so
    // positions still match.
    const auto lists = OutlineSetsPointLists({{L({A, B}), L({C})}, {}});
    ASSERT_EQ(2u, lists.size());
    EXPECT_EQ(2u, lists[0].size());
    EXPECT_TRUE(lists[1].empty());
}

} // namespace
