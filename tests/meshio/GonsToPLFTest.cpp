/*
 * Checks how the points, lines and faces of a set become PLF records, and how the sets of a model
 * become groups of them. The first test feeds the line and face converters from a table of cases;
 * the second runs a whole model through GonsA_ToPLF with and without outlines. Both compare whole
 * records, built by Rec from the shared points, so order and closing points count too.
 */
#include <gtest/gtest.h>

#include "meshio/GonsToPLF.h"

namespace {

// The four points differ, so a wrong index or order shows in a record. Point 0 equals the zero
// point that a line index outside the list reads as.
const Vector3List kPoints{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 5}};

PLF_Rec Rec(wchar_t kind, const Vector3List& points) { return PLF_Rec(kind, Double4ListFromVector3(points)); }

} // namespace

TEST(GonsToPLF, LinesAndFacesGiveTheirRecords)
{
    struct Case {
        const char* what;
        GonsLineList lines;
        GonsFaceList faces;
        wchar_t kind;
        PLF_List expected;
    };
    const Vector3<double> a = kPoints[0], b = kPoints[1], c = kPoints[2], d = kPoints[3];
    // A corner's first number alone picks its point: {7, 1, 1} is left out although 1 is a valid
    // index, so that face keeps just a and c. The kind is for the faces; lines give L'L' whatever
    // it says.
    const Case cases[] = {
        {"two equal indices: the line, then its point", {{2, 2}}, {}, L'F', {Rec(L'L', {c, c}), Rec(L'P', {c})}},
        {"three equal indices give no point record", {{2, 2, 2}}, {}, L'F', {Rec(L'L', {c, c, c})}},
        {"an empty line gives nothing", {{}, {0, 1}}, {}, L'F', {Rec(L'L', {a, b})}},
        {"a line index outside the points reads the zero point", {{3, 9, -1}}, {}, L'F',
         {Rec(L'L', {d, {0, 0, 0}, {0, 0, 0}})}},
        {"faces in face order", {}, {{{1, -1, -1}, {2, -1, -1}, {3, -1, -1}}, {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}}, L'F',
         {Rec(L'F', {b, c, d}), Rec(L'F', {a, b, d})}},
        {"a corner naming no point is left out", {}, {{{0, 0, 0}, {7, 1, 1}, {-1, 2, 2}, {2, 2, 2}}}, L'F',
         {Rec(L'F', {a, c})}},
        {"a face of no valid corner keeps an empty record", {}, {{{8, 0, 0}, {9, 0, 0}, {-2, 0, 0}}}, L'F',
         {Rec(L'F', {})}},
        {"outlines are closed", {}, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, L'L', {Rec(L'L', {a, b, c, a})}},
        {"an outline already closed stays", {}, {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}}, L'L', {Rec(L'L', {a, b, a})}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PLF_List got = Lines_ToPLF(kPoints, k.lines);
        const PLF_List faces = Faces_ToPLF(kPoints, k.faces, k.kind);
        got.insert(got.end(), faces.begin(), faces.end());
        EXPECT_EQ(got, k.expected);
    }
}

// A set's records come as lines, outlines (when asked), faces; a set giving
// none makes no group, so groups need not match sets one to one.
TEST(GonsToPLF, SetsInOrderAndEmptySetsDropped)
{
    Gons1 withAll, empty, faceOnly;
    withAll.SetPoints(kPoints);
    withAll.SetLines({{0, 3}});
    withAll.SetFaces({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
    // Points alone give no record, so this set vanishes and faceOnly, third in the model, is found
    // at index 1 of the results.
    empty.SetPoints(kPoints);
    faceOnly.SetPoints(kPoints);
    faceOnly.SetFaces({{{3, -1, -1}, {2, -1, -1}, {1, -1, -1}}});
    GonsA model;
    model.push_back(withAll);
    model.push_back(empty);
    model.push_back(faceOnly);
    const Vector3<double> a = kPoints[0], b = kPoints[1], c = kPoints[2], d = kPoints[3];

    const PLF_Sets outlined = GonsA_ToPLF(model, true);
    ASSERT_EQ(outlined.size(), 2u);
    EXPECT_EQ(outlined[0], (PLF_List{Rec(L'L', {a, d}), Rec(L'L', {a, b, c, a}), Rec(L'F', {a, b, c})}));
    EXPECT_EQ(outlined[1], (PLF_List{Rec(L'L', {d, c, b, d}), Rec(L'F', {d, c, b})}));

    const PLF_Sets plain = GonsA_ToPLF(model, false);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0], (PLF_List{Rec(L'L', {a, d}), Rec(L'F', {a, b, c})}));
    EXPECT_EQ(plain[1], (PLF_List{Rec(L'F', {d, c, b})}));
}
