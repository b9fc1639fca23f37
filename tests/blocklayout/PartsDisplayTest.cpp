// Work over every placed part: the pattern unit check's progress from its
// parallel loop, and linked copies built from their composite's head.
#include <gtest/gtest.h>

#include <omp.h>

#include "blocklayout/BLInf.h"
#include "blocklayout/PartsDisplay.h"
#include "system/Message.h"
#include "tests/common/ThreadCount.h"

namespace {

std::unique_ptr<DaverErf> Part(SHORT colour)
{
    auto part = std::make_unique<DaverErf>();
    part->SetColor(colour);
    part->SetShape(L"0123");
    return part;
}

std::vector<P3> Vertices(const Parts& parts)
{
    std::vector<P3> points;
    for (int i = 0; i < parts.GetVertexCount(); ++i)
        points.push_back(parts.GetVertex(i));
    return points;
}

} // namespace

TEST(PartsDisplay, UnitCheckCountsEachCheckedPartOnce)
{
    BLInf parts;
    int valid = 0;
    // Slots with i % 7 == 3 are empty, and of the others those with i % 5 == 1 are deleted: 57
    // empty, 69 deleted (80 less the 11 already empty) and 274 valid.
    for (int i = 0; i < 400; ++i) {
        if (i % 7 == 3) {
            parts.AddPart(nullptr);
        } else if (i % 5 == 1) {
            parts.AddPart(Part(255));
        } else {
            parts.AddPart(Part(3));
            ++valid;
        }
    }
    const ScopedThreadCount restoreThreads;
    // Several threads are asked for so that their steps of the shared counter can collide; a
    // single thread would never lose one.
    omp_set_num_threads(8);
    // An enclosing counter keeps the overall count after the check's own ends.
    MessageBase outer(L"outer", 0);
    CheckPartsPatUnit(parts, 2);
    EXPECT_EQ(UINT(valid), MessageBase::OverallPos()) << "one step per part checked, none lost between threads";
    // The total covers all 400 slots while the position stops at 274: empty and deleted slots make
    // no step.
    EXPECT_EQ(UINT(parts.GetPartCount()), MessageBase::OverallTotal());
    for (int i = 0; i < parts.GetPartCount(); ++i) {
        DaverErf* part = parts.GetPart(i);
        if (part && part->HasColorAndSizes()) {
            EXPECT_EQ(2, part->GetPartUnit()) << i;
        }
    }
}

TEST(PartsDisplay, LinkedCopiesTurnWithTheirHeadOnce)
{
    BLInf parts;
    // The head carries composite id 1 and the linked copy refers to it by compound number 1; the
    // stray's number 7 matches no head.
    auto head = Part(3);
    head->SetCompoundId(1);
    head->RotZ = 90;
    parts.AddPart(std::move(head));
    auto linked = Part(3);
    linked->SetCompoundNo(1);
    // Its own composite id makes it turn with its head.
    linked->SetCompoundId(5);
    linked->DimValues[0] = 100;
    linked->DimValues[1] = 50;
    linked->DimValues[2] = 20;
    linked->SetPlacePoint1(P3{200, 0, 0});
    linked->SetPlacePoint2(P3{300, 0, 0});
    parts.AddPart(std::move(linked));
    auto stray = Part(3);
    stray->SetCompoundNo(7);
    parts.AddPart(std::move(stray));

    BuildDisplayData(parts, L"");
    const std::vector<P3> once = Vertices(parts.GetPart(1)->GetDrawnLayer(0));
    ASSERT_FALSE(once.empty());
    // Building a copy of the part on its own, without its head, gives the vertices before the
    // turn. If they equalled the displayed ones, the head's RotZ would not have been applied.
    DaverErf unturned(*parts.GetPart(1));
    const std::vector<P3> plain = Vertices(unturned.MakeParts());
    EXPECT_NE(plain, once) << "turned by the head's rotation";

    BuildDisplayData(parts, L"");
    EXPECT_EQ(once, Vertices(parts.GetPart(1)->GetDrawnLayer(0))) << "a second build does not turn again";
    EXPECT_FALSE(parts.GetPart(2)->HasFirstDrawnParts()) << "a copy without a head is left for later";

    // The stored result is emptied first; otherwise the vertices of the earlier build could pass
    // for those of the parallel one.
    parts.GetPart(1)->SetParts(Parts());
    BuildDisplayDataParallel(parts, 0);
    EXPECT_EQ(once, Vertices(parts.GetPart(1)->GetDrawnLayer(0))) << "the parallel build gives the same copy";
}
