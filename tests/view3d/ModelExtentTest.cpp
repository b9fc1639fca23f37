// The view's model extent: kept while the generation stays, taken afresh
// when it changes, and computed at the first call whatever its generation.
#include <gtest/gtest.h>

#include "parts/PartsA.h"
#include "view3d/ModelExtent.h"

namespace {

Parts1 Triangle(const P3& at)
{
    Parts part;
    P3A corners;
    corners.Add(at);
    corners.Add(at + P3(1, 0, 0));
    corners.Add(at + P3(0, 1, 1));
    part.AddFace(corners, 1);
    return Parts1(part, 0, 0, L"part");
}

void ExpectBox(const Box3& got, const Box3& want)
{
    EXPECT_EQ(got.min, want.min);
    EXPECT_EQ(got.max, want.max);
}

} // namespace

TEST(ModelExtent, KeptWhileTheGenerationStays)
{
    PartsA model;
    model.Add(Triangle(P3(0, 0, 0)));
    const Box3 first = model.GetExtent();
    ModelExtent extent;
    // Generation 0 on the first call is not taken for one already known.
    ExpectBox(extent.Of(model, 0), first);
    model.Add(Triangle(P3(5, 5, 5)));
    const Box3 grown = model.GetExtent();
    ASSERT_NE(grown.max, first.max);
    ExpectBox(extent.Of(model, 0), first);
    ExpectBox(extent.Of(model, 1), grown);
    model.RemoveAll();
    model.Add(Triangle(P3(-3, 0, 0)));
    ExpectBox(extent.Of(model, 1), grown);
    // Any other generation, lower ones too, is a change.
    ExpectBox(extent.Of(model, 0), model.GetExtent());
}
