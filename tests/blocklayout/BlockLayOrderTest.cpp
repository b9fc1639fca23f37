/*
 * Checks that when a layout reorders its placed parts or drops deleted ones, whatever refers to a
 * part by index still points at the right one. The builders fill a layout with parts, a parameter,
 * join points and line dimensions that name parts by index. SortByLink or FreeDeletedParts then
 * changes the indexes, and the tests read back the order, the first placement references and the
 * indexes held in the other lists. The x of a part's point serves as its tag, so a moved part is
 * recognised at its new index.
 */
#include <gtest/gtest.h>

#include "blocklayout/BlockLay.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/system/SettingsFixture.h"

using layouttest::DeletedPart;
using layouttest::Part;
using layouttest::Tag;

namespace {

std::vector<int> Tags(const BlockLay& layout)
{
    std::vector<int> tags;
    for (int i = 0; i < layout.GetPartCount(); ++i)
        tags.push_back(Tag(layout, i));
    return tags;
}

// An empty slot reads as (-9, -9), which cannot be mistaken for (-1, -1), the reading of a part
// without a reference.
std::vector<std::array<int, 2>> Refs1(const BlockLay& layout)
{
    std::vector<std::array<int, 2>> refs;
    for (int i = 0; i < layout.GetPartCount(); ++i) {
        const DaverErf* p = layout.GetPart(i);
        refs.push_back(p ? std::array<int, 2>{p->GetPlace1Part(), p->GetPlace1Vertex()} : std::array<int, 2>{-9, -9});
    }
    return refs;
}

std::unique_ptr<Param1> ParamOnPart(const wchar_t* name, int part)
{
    auto p = std::make_unique<Param1>();
    p->SetName(name);
    p->SetPartIndex(part);
    return p;
}

std::unique_ptr<VertS1> JoinPoint(int part11, int part22)
{
    auto v = std::make_unique<VertS1>();
    v->SetAllVertices(0);
    v->SetPart11(part11);
    v->SetPart12(part11);
    v->SetPart21(part22);
    v->SetPart22(part22);
    return v;
}

// With both ends on one part the dimension takes that part's index; between two parts its own
// index is -1. The raw pointer from NewSize3DOfKind is owned here at once.
std::unique_ptr<Size3D> LineDim(int part1, int part2)
{
    std::unique_ptr<Size3D> d(NewSize3DOfKind(2));
    d->SetColour(3);
    d->SetRef1(part1, 0);
    d->SetRef2(part2, 0);
    d->SetPartIndex(part1 == part2 ? part1 : -1);
    return d;
}

class LayoutOrderTest : public SettingsFixture {};

} // namespace

// Old indexes 2, 0, 1 become 0, 1, 2: the part tagged 12 must precede 10, which refers to it, and
// 11 must follow 10. So a reference to old part 0 reads 1 afterwards and one to old part 2 reads
// 0, in every list checked below.
TEST_F(LayoutOrderTest, SortByLinkMovesReferencedPartsFirstAndRenumbersEverything)
{
    BlockLay layout;
    layout.AddPart(Part({{10, 0, 0}}, 2, 0));  // refers to the later part 2
    layout.AddPart(Part({{11, 0, 0}}, 0, 0));
    layout.AddPart(Part({{12, 0, 0}}));
    layout.GetParamBL().Add(ParamOnPart(L"P0", 0));
    layout.GetVertBL().Add(JoinPoint(0, 2));
    layout.GetSize3BL().Add(LineDim(0, 2));
    ASSERT_EQ(1, layout.SortByLink());
    EXPECT_EQ((std::vector<int>{12, 10, 11}), Tags(layout));
    EXPECT_EQ((std::vector<std::array<int, 2>>{{-1, -1}, {0, 0}, {1, 0}}), Refs1(layout));
    EXPECT_EQ(3, layout.GetPart(0)->GetPartNo()) << "part number = index before the sort + 1";
    EXPECT_EQ(1, layout.GetPart(1)->GetPartNo());
    EXPECT_EQ(1, layout.GetParamBL().GetAt(layout.GetParamBL().Find(L"P0"))->GetPartIndex());
    EXPECT_EQ(1, layout.GetVertBL().GetAt(0)->GetPart11());
    EXPECT_EQ(0, layout.GetVertBL().GetAt(0)->GetPart22());
    const Size3D* d = layout.GetSize3(0);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(1, d->GetPart1());
    EXPECT_EQ(0, d->GetPart2());
}

TEST_F(LayoutOrderTest, SortByLinkLeavesAnOrderedLayoutAlone)
{
    BlockLay layout;
    layout.AddPart(Part({{10, 0, 0}}));
    layout.AddPart(Part({{11, 0, 0}}, 0, 0));
    // Renumbering would turn 77 into 1, so this value shows whether it took place.
    layout.GetPart(0)->SetPartNo(77);
    layout.SortByLink();
    EXPECT_EQ((std::vector<int>{10, 11}), Tags(layout));
    EXPECT_EQ(77, layout.GetPart(0)->GetPartNo()) << "nothing renumbered";
}

TEST_F(LayoutOrderTest, FreeDeletedPartsMapsRelaxedReferencesThroughTheFinalMap)
{
    // Part 0 is deleted; 1 refers to it, 2 to 1, 3 to 2.
    BlockLay layout;
    layout.AddPart(DeletedPart());
    layout.AddPart(Part({{11, 0, 0}}, 0, 1));
    layout.AddPart(Part({{12, 0, 0}}, 1, 0));
    layout.AddPart(Part({{13, 0, 0}}, 2, 0));
    // Old indexes 1, 2, 3 become 0, 1, 2. The first remaining part loses the vertex of its
    // reference (1) together with the removed part.
    layout.FreeDeletedParts();
    EXPECT_EQ((std::vector<int>{11, 12, 13}), Tags(layout));
    // A reference to the removed part is none, never the part itself.
    EXPECT_EQ((std::vector<std::array<int, 2>>{{-1, -1}, {0, 0}, {1, 0}}), Refs1(layout));
    // The numbers follow the new index here; old index + 1, as after a sort, would give 2, 3, 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i + 1, layout.GetPart(i)->GetPartNo());
}

TEST_F(LayoutOrderTest, FreeDeletedPartsRenumbersAndDropsJoinPoints)
{
    BlockLay layout;
    layout.AddPart(DeletedPart());
    layout.AddPart(Part({{11, 0, 0}}));
    layout.GetParamBL().Add(ParamOnPart(L"P1", 1));
    layout.GetSize3BL().Add(LineDim(1, 1));
    layout.GetSize3BL().Add(LineDim(0, 1));
    // Points on the site corners: kept at positions 0-5, dropped from 6 on.
    for (int k = 0; k < 7; ++k)
        layout.GetVertBL().Add(JoinPoint(-1, -1));
    // This eighth point, at position 7, moves to 6 when the site point there is dropped, and its
    // part 1 becomes 0.
    layout.GetVertBL().Add(JoinPoint(1, 1));
    layout.FreeDeletedParts();
    ASSERT_EQ(1, layout.GetPartCount());
    EXPECT_EQ(0, layout.GetParamBL().GetAt(layout.GetParamBL().Find(L"P1"))->GetPartIndex());
    ASSERT_EQ(7, layout.GetVertBL().GetCount());
    EXPECT_EQ(0, layout.GetVertBL().GetAt(6)->GetPart11());
    ASSERT_EQ(2, layout.CountSize3());
    EXPECT_EQ(0, layout.GetSize3(0)->GetPartIndex());
    EXPECT_EQ(-1, layout.GetSize3(1)->GetPart1()) << "the removed end is none";
    EXPECT_EQ(0, layout.GetSize3(1)->GetPart2());
}

// The setting must be written before the call. With it off the deleted part keeps its slot (tag
// 0), and the part referring to the later part 2 keeps its place too.
TEST_F(LayoutOrderTest, FreeDeletedSettingOffChangesNothing)
{
    Env(KAVO_ProfileName()).WriteInt(L"BlockLay\\2006_08_16", L"FreeDeleted", 0);
    BlockLay layout;
    layout.AddPart(DeletedPart());
    layout.AddPart(Part({{11, 0, 0}}, 2, 0));
    layout.AddPart(Part({{12, 0, 0}}));
    layout.FreeDeletedParts();
    EXPECT_EQ((std::vector<int>{0, 11, 12}), Tags(layout));
}
