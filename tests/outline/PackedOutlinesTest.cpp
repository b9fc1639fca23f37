// The packed shape: records back bit for bit, the outlines of a model packed
// as they are made equal to the wide road's, and the readers of the packed
// form (orientation, parts) answering as they do on the wide form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "outline/OutlineSets.h"
#include "outline/PLFParts.h"
#include "outline/PackedOutlines.h"
#include "parts/PartsA.h"
#include "tests/outline/OutlineBuilders.h"

namespace {

PLF_Rec Rec(uint16_t kind, std::initializer_list<Vector4<double>> pts) { return PLF_Rec(kind, Double4List(pts)); }

// Bit for bit, so that -0 differs from 0 and a NaN equals only its own bits.
bool SameBits(const PLF_Sets& a, const PLF_Sets& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (size_t r = 0; r < a[i].size(); ++r) {
            const Double4List &p = a[i][r].points, &q = b[i][r].points;
            // Kinds and lengths are compared first, so memcmp reads the same number of points from
            // both. It is skipped for empty records, whose data() may be null, which memcmp does
            // not accept even for a length of 0.
            if (a[i][r].kind != b[i][r].kind || p.size() != q.size() ||
                (!p.empty() && std::memcmp(p.data(), q.data(), p.size() * sizeof(p[0])) != 0))
                return false;
        }
    }
    return true;
}

// Puts the payload into the low bits of a quiet NaN: payload 1 gives 0x7FF8000000000001. Different
// payloads below 2^51 give NaNs that can be told apart only by their bits.
double NaNWithPayload(uint64_t payload)
{
    uint64_t bits = 0x7FF8000000000000ull | payload;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Records of 0-6 corners drawn from a pool of points, so that points repeat
// and the point search grows several times.
PLF_Sets RandomSets(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Vector4<double>> pool;
    // x steps by 0.5 from 0 to 49.5, y by 1 from -25 to 24, z is -0, 0, 1 or 2 and the weight 1 or
    // 2. Points that differ just in the sign of a zero or in weight can therefore meet in one set.
    for (int i = 0; i < 3000; ++i)
        pool.push_back(Pt(rng() % 100 * 0.5, rng() % 50 - 25.0, rng() % 4 == 0 ? -0.0 : double(rng() % 3), 1 + rng() % 2));
    const uint16_t kinds[] = {'L', 'F', 'P', 'C', 0};
    PLF_Sets sets(4);
    for (PLF_List& list : sets)
        for (int r = 0, n = int(rng() % 800); r < n; ++r) {
            PLF_Rec& rec = list.emplace_back();
            rec.kind = kinds[rng() % 5];
            for (int k = 0, corners = int(rng() % 7); k < corners; ++k)
                rec.points.push_back(pool[rng() % pool.size()]);
        }
    return sets;
}

// Packed, the sets come back bit for bit: whole, list by list and record by
// record, with the sizes they had.
void ExpectRoundTrip(const PLF_Sets& sets, const char* name)
{
    const PackedOutlines packed(sets);
    EXPECT_TRUE(SameBits(packed.Sets(), sets)) << name;
    EXPECT_TRUE(packed == sets) << name;
    // A failed ASSERT leaves this function, so the loops below do not index lists that are not
    // there; the caller still goes on to its next case.
    ASSERT_EQ(packed.size(), sets.size()) << name;
    EXPECT_EQ(packed.empty(), sets.empty()) << name;
    // Longer than the records of the cases, which have at most six points, and of a kind none of
    // them has. One buffer serves all the reads, so short records also follow longer ones.
    PLF_Rec rec('Q', {Pt(9, 9), Pt(9, 9), Pt(9, 9), Pt(9, 9), Pt(9, 9), Pt(9, 9), Pt(9, 9), Pt(9, 9)});
    for (size_t i = 0; i < sets.size(); ++i) {
        ASSERT_EQ(packed.ListSize(i), sets[i].size()) << name;
        EXPECT_TRUE(SameBits({packed.List(i)}, {sets[i]})) << name;
        for (size_t r = 0; r < sets[i].size(); ++r) {
            // The buffer's earlier points never show through.
            packed.Record(i, r, rec);
            EXPECT_TRUE(SameBits({{rec}}, {{sets[i][r]}})) << name << " list " << i << " record " << r;
        }
    }
}

} // namespace

TEST(PackedOutlines, RecordsComeBackBitForBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        PLF_Sets sets;
    };
    // The hard points are those where bits and == disagree: 0 and -0 compare equal but must stay
    // two points, while a NaN equals nothing, not even itself, yet must come back with its own
    // payload.
    const std::vector<Case> cases = {
        {"no lists", {}},
        {"empty lists kept in place", {{}, {Rec('L', {Pt(0, 0), Pt(1, 0)})}, {}}},
        {"empty and one-point records", {{Rec('L', {}), Rec(0, {}), Rec('P', {Pt(3, 4)})}}},
        {"a shared point in two records and twice in one",
         {{Rec('F', {Pt(0, 0), Pt(1, 0), Pt(1, 1)}), Rec('L', {Pt(1, 1), Pt(0, 0), Pt(1, 1)})}}},
        {"zero and minus zero stay apart", {{Rec('L', {Pt(0, 0, 0), Pt(-0.0, 0, 0), Pt(0, -0.0, 0), Pt(0, 0, -0.0)})}}},
        {"NaNs keep their bits, infinities and weights kept",
         {{Rec('L', {Pt(NaNWithPayload(1), 0), Pt(NaNWithPayload(2), 0), Pt(NaNWithPayload(1), 0), Pt(inf, -inf),
                     Pt(1, 2, 3, 0.25), Pt(1, 2, 3, 1)})}}},
        {"the same points in two lists", {{Rec('F', {Pt(0, 0), Pt(5, 5), Pt(0, 5)})}, {Rec('F', {Pt(0, 0), Pt(5, 5), Pt(0, 5)})}}},
        {"random, 3000 points in records of 0-6", RandomSets(11)},
    };
    for (const Case& c : cases)
        ExpectRoundTrip(c.sets, c.name);
}

TEST(PackedOutlines, EqualityTellsEveryChange)
{
    // The changes below index without a check and so rely on what seed 5 yields: list 1 needs four
    // records or more and list 3 at least one. Another seed has to keep that.
    const PLF_Sets sets = RandomSets(5);
    const PackedOutlines packed(sets);
    const std::vector<std::pair<const char*, std::function<void(PLF_Sets&)>>> changes = {
        {"a kind", [](PLF_Sets& s) { s[1][3].kind ^= 1; }},
        {"a point's sign bit",
         [](PLF_Sets& s) {
             // Negates x of the first point found and stops. If that x is 0 it becomes -0, equal
             // by value, so the comparison has to look at the bits.
             for (PLF_Rec& r : s[2])
                 if (!r.points.empty()) {
                     r.points[0].x = -r.points[0].x;
                     return;
                 }
         }},
        {"a record more", [](PLF_Sets& s) { s[0].push_back(PLF_Rec()); }},
        {"a list more", [](PLF_Sets& s) { s.emplace_back(); }},
        {"a weight", [](PLF_Sets& s) { s[3][0].points.push_back(Pt(1, 2, 3, 2)); }},
    };
    for (const auto& [name, change] : changes) {
        PLF_Sets changed = sets;
        change(changed);
        EXPECT_FALSE(packed == changed) << name;
    }
}

namespace {

// Adds faces alone: two triangles sharing the edge from (0, 0, dz) to (1, 1, dz + 1) and one face
// with no corners. The cases add their own lines.
Parts1 FacesAndLines(double dz)
{
    Parts1 part;
    P3A tri;
    tri.Add(P3(0, 0, dz));
    tri.Add(P3(1, 0, dz));
    tri.Add(P3(1, 1, dz + 1));
    part.AddFace(tri, 0);
    P3A other;
    other.Add(P3(0, 0, dz));
    other.Add(P3(1, 1, dz + 1));
    // This corner has z = -0 whatever dz is, so both roads must carry the sign through.
    other.Add(P3(0, 1, -0.0));
    part.AddFace(other, 0);
    part.AddFace(P3A(), 0);
    return part;
}

} // namespace

// The model's outlines packed part by part equal the wide road's joined
// outlines: chains joined across points and faces, a chain still open after
// the lines placed after the faces, faces without corners and parts without
// records left out.
TEST(PackedOutlinesOfParts, EqualTheJoinedOutlinesOfTheModel)
{
    struct Case {
        const char* name;
        std::function<void(PartsA&)> build;
    };
    const std::vector<Case> cases = {
        {"no parts", [](PartsA&) {}},
        {"faces alone", [](PartsA& m) { m.Add(FacesAndLines(0)); }},
        {"an open chain after the lines goes after the faces",
         [](PartsA& m) {
             Parts1 part = FacesAndLines(2);
             // The second line starts where the first ends, giving a chain from (0, 0, 0) to (2,
             // 1, 0) that does not close. The last line has no length and touches neither.
             part.AddLine(P3(0, 0, 0), P3(1, 0, 0));
             part.AddLine(P3(1, 0, 0), P3(2, 1, 0));
             part.AddLine(P3(7, 7, 7), P3(7, 7, 7));
             m.Add(part);
         }},
        {"closed and broken chains, points, outline faces",
         [](PartsA& m) {
             Parts1 part = FacesAndLines(1);
             part.AddLine(P3(0, 0, 0), P3(1, 0, 0));
             part.AddLine(P3(5, 0, 0), P3(6, 0, 0));
             // Three corners and the first again, handed over as two kinds of outline face and as
             // points, so the same corners arrive in three ways.
             P3A square;
             for (const P3& p : {P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0), P3(0, 0, 0)})
                 square.Add(p);
             part.AddFace0(square, 0);
             part.AddFace1(square, 0);
             part.AddPoints(square);
             m.Add(part);
         }},
        {"an open chain after many faces",
         [](PartsA& m) {
             Parts1 part;
             // Added before the 300 triangles and at z = -1, away from them, so its open chain has
             // to wait until all their records are placed.
             part.AddLine(P3(0, 0, -1), P3(1, 0, -1));
             for (int i = 0; i < 300; ++i) {
                 P3A tri;
                 tri.Add(P3(i, 0, 0));
                 tri.Add(P3(i + 1, 0, 0));
                 tri.Add(P3(i, 1, i % 3));
                 part.AddFace(tri, 0);
             }
             m.Add(part);
         }},
        {"a part without records between two",
         [](PartsA& m) {
             m.Add(FacesAndLines(0));
             m.Add(Parts1());
             Parts1 lines;
             lines.AddLine(P3(0, 0, 0), P3(0, 0, 0));
             m.Add(lines);
             m.Add(FacesAndLines(3));
         }},
    };
    for (const Case& c : cases) {
        PartsA model;
        c.build(model);
        // The expected value comes from the wide road itself, so the test shows that the two roads
        // agree, not what the outlines should be; a change to both alike goes unseen here.
        const PLF_Sets wide = JoinChainsOfSets(PartsAToOutlineSets(model));
        EXPECT_TRUE(SameBits(PackedOutlinesOfParts(model).Sets(), wide)) << c.name;
    }
}

TEST(PackedOutlines, ReadersAnswerAsOnTheWideForm)
{
    const PLF_Rec ccw = Rec('L', {Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 0)});
    const PLF_Rec cw = Rec('L', {Pt(0, 0, 3), Pt(1, 1, 3), Pt(1, 0, 3), Pt(0, 0, 3)});
    const PLF_Rec face = Rec('F', {Pt(0, 0), Pt(1, 0), Pt(1, 1)});
    // The sets mix one direction, both directions, an open line, faces, empty lists and other
    // kinds. No answers are written down: each is what the wide form gives, and a failure prints
    // the index in this table.
    const std::vector<PLF_Sets> cases = {
        {}, {{cw}, {cw}}, {{ccw}}, {{ccw}, {cw}}, {{face, Rec('L', {Pt(0, 0), Pt(1, 0)})}}, {{}, {face, cw}, {ccw, face}},
        {{Rec('C', {Pt(0, 0), Pt(1, 0)}), Rec('C', {Pt(0, 1), Pt(1, 1)})}, {}, {ccw, Rec('P', {Pt(4, 4), Pt(4, 5)})}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const PackedOutlines packed(cases[i]);
        EXPECT_EQ(IsSingleOrientationSets(packed), IsSingleOrientationSets(cases[i])) << i;
        EXPECT_EQ(OutlineSetsToPartsA(packed).ToText(), OutlineSetsToPartsA(cases[i]).ToText()) << i;
    }
}
