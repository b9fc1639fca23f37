// The dialog's model as triangulated polygon sets: vertices as points,
// lines and outline faces as lines, 3D faces cut into triangles, the pen
// colour as the material colour.
#include <gtest/gtest.h>

#include "outline/FaceLines.h"
#include "parts/PartsA.h"
#include "tests/outline/OutlineBuilders.h"

TEST(PartsToGons, PartsBecomeTriangulatedSetsInTheirPenColour)
{
    Parts1 quad;
    quad.AddFace(Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 0);
    quad.AddFace(Polygon({{5, 5, 5}, {6, 5, 5}}), 0); // two vertices: not taken
    quad.SetPenColor(0x00FF00);

    Parts1 drawing; // lines and an outline face, no 3D face
    drawing.AddLine({0, 0, 0}, {3, 0, 0});
    drawing.AddFace0(Polygon({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}), 0);

    PartsA model;
    model.Add(quad);
    model.Add(drawing);
    model.SetName(L"model");

    const GonsA sets = PartsA_ToGonsA(model);
    EXPECT_EQ(sets.GetName(), L"model");
    EXPECT_TRUE(sets.GetFlag());
    ASSERT_EQ(sets.size(), 2u);

    const Gons1& q = sets[0];
    EXPECT_EQ(q.GetColor(), 0x00FF00);
    EXPECT_EQ(q.GetCountPoint(), quad.GetVertexCount());
    ASSERT_EQ(q.GetCountPoly(), 2);
    for (GonsFaceCRef t : q.Faces()) {
        ASSERT_EQ(t.size(), 3u);
        for (const GonsCorner& c : t) {
            EXPECT_GE(c.x, 0);
            EXPECT_LT(c.x, 4) << "the two-vertex face is not taken";
            EXPECT_EQ(c.y, -1);
            EXPECT_EQ(c.z, -1);
        }
    }
    EXPECT_TRUE(q.Lines().empty());

    const Gons1& d = sets[1];
    EXPECT_EQ(d.GetColor(), int(drawing.GetPenColor()));
    EXPECT_EQ(d.GetCountPoly(), 0);
    EXPECT_EQ(d.GetCountPoint(), 3);
    // The line, then the outline face as an open line.
    EXPECT_EQ(d.Lines(), (GonsLineList{{0, 1}, {0, 1, 2}}));

    // Alone, a part's set keeps the light grey colour.
    EXPECT_EQ(Parts1_ToGons1(quad).GetColor(), kPgonsDefaultColor);
}
