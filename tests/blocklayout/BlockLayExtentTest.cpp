// The layout's extent: the management information's part box when it has a
// size, else the boxes of the valid placed parts only.
#include <gtest/gtest.h>

#include "blocklayout/BlockLay.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/system/SettingsFixture.h"

using layouttest::DeletedPart;
using layouttest::Part;

namespace {

class LayoutExtentTest : public SettingsFixture {};

void ExpectBox(const Box3& want, const Box3& got, const char* what)
{
    EXPECT_TRUE(got.min.IsNear(want.min, 1e-9) && got.max.IsNear(want.max, 1e-9))
        << what << ": (" << got.min.x << ", " << got.min.y << ", " << got.min.z << ")-(" << got.max.x << ", "
        << got.max.y << ", " << got.max.z << ")";
}

enum Slot { kNone, kNull, kDeleted, kFar, kFarther };

} // namespace

TEST_F(LayoutExtentTest, ValidPartsOnlyWidenTheExtent)
{
    const Box3 fallback{P3(0, 0, 0), P3(7, 9, 0)};
    const Box3 far{P3(100, 200, 30), P3(150, 260, 40)};
    const Box3 both{P3(100, 200, 30), P3(400, 500, 60)};
    struct Case {
        const char* what;
        std::vector<Slot> parts;
        Box3 want;
    } cases[] = {
        {"no placed part", {}, fallback},
        {"only a deleted part", {kDeleted}, fallback},
        {"an empty slot and a deleted part", {kNull, kDeleted}, fallback},
        {"one part away from the origin", {kFar}, far},
        // A deleted part's zero box must not pull the extent to the origin,
        // wherever it stands in the list.
        {"a deleted part first", {kDeleted, kFar}, far},
        {"a deleted part between", {kFar, kDeleted, kFarther}, both},
        {"an empty slot first", {kNull, kFarther, kFar}, both},
    };
    for (const Case& c : cases) {
        BlockLay layout;
        FenceBL fence;
        fence.SetSizeWDH(0, 0, 0);
        layout.SetFenceBL(fence);
        for (Slot s : c.parts) {
            if (s == kNull)
                layout.AddPart(nullptr);
            else if (s == kDeleted)
                layout.AddPart(DeletedPart());
            else if (s == kFar)
                layout.AddPart(Part({far.min, far.max}));
            else
                layout.AddPart(Part({{300, 450, 60}, {400, 500, 50}}));
        }
        ExpectBox(c.want, layout.GetExtent(), c.what);
    }
}

TEST_F(LayoutExtentTest, APartBoxWithASizeIsTheExtent)
{
    struct Case {
        P3 size;
        Box3 want;
    } cases[] = {
        {P3(1000, 600, 200), Box3{P3(), P3(1000, 600, 200)}},
        // A size in one direction alone is a size.
        {P3(0, 0, 50), Box3{P3(), P3(0, 0, 50)}},
    };
    for (const Case& c : cases) {
        BlockLay layout;
        FenceBL fence;
        fence.SetSizeWDH(c.size.x, c.size.y, c.size.z);
        layout.SetFenceBL(fence);
        layout.AddPart(Part({{-50, -50, -50}, {5000, 5000, 5000}}));
        ExpectBox(c.want, layout.GetExtent(), "part box");
    }
}
