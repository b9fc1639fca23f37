// The holders that make a placed part's rarely used members on first write:
// references that survive later writes, assignment from braced lists as a
// fixed array's, deep copies, assignment from an absent value, reads that
// never make a value, and the placed part's size with nothing made.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pattern/DaverErf.h"
#include "pattern/OnDemand.h"

namespace {

using Texts = ItemSlots<CString, kBInfMaxItems>;
using ItemValues = ItemSlots<double, kBInfMaxItems>;

Parts OneLine(double x)
{
    Parts parts;
    parts.AddLine({x, 0, 0}, {x, 1, 0});
    return parts;
}

} // namespace

// A reference taken from one entry stays valid while entries in other,
// not yet made, blocks are written: the record's code writes through such
// references (a formula and its value, a field found by column code).
TEST(ItemSlots, ReferencesSurviveWritesElsewhere)
{
    Texts texts;
    CString& first = texts[1];
    first = L"a";
    for (size_t i = 2; i < Texts::size(); ++i)
        texts[i] = CString(std::to_wstring(i).c_str());
    first += L"b";
    EXPECT_EQ(CString(L"ab"), texts[1]);

    // The right side is read before the left side is made.
    Texts copy;
    copy[0] = L"x";
    copy[99] = copy[0];
    copy[50] = copy[99];
    EXPECT_EQ(CString(L"x"), copy[50]);
    EXPECT_EQ(CString(L"x"), copy[99]);
}

TEST(ItemSlots, BracedListsAssignAsAFixedArray)
{
    struct Case {
        std::vector<double> before;
        std::initializer_list<double> list;
        std::vector<double> after; // entries 0..4, then entry 99
    };
    const Case cases[] = {
        {{}, {}, {0, 0, 0, 0, 0, 0}},
        {{1, 2, 3, 4, 5}, {}, {0, 0, 0, 0, 0, 0}},
        {{}, {100, 50, 20}, {100, 50, 20, 0, 0, 0}},
        {{9, 9, 9, 9, 9}, {7}, {7, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ItemValues v;
        for (size_t i = 0; i < c.before.size(); ++i)
            v[i] = c.before[i];
        v[99] = -1;
        v = c.list;
        const ItemValues& read = v;
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(c.after[i], read[i]) << i;
        EXPECT_EQ(c.after[5], read[99]);
    }
}

TEST(ItemSlots, CopiesAreDeepAndCountedCopiesKeepTheRest)
{
    Texts a;
    a[3] = L"three";
    a[70] = L"seventy";
    Texts b(a);
    b[3] = L"changed";
    EXPECT_EQ(CString(L"three"), a[3]);
    EXPECT_EQ(CString(L"seventy"), b[70]);

    Texts c;
    c[1] = L"old";
    c[80] = L"kept";
    c.AssignFirst(a, 4);
    EXPECT_EQ(CString(), c[1]);
    EXPECT_EQ(CString(L"three"), c[3]);
    EXPECT_EQ(CString(L"kept"), c[80]);
    EXPECT_EQ(CString(), c[70]);
    EXPECT_THROW(c[100], std::out_of_range);
    EXPECT_EQ(CString(), static_cast<const Texts&>(c)[100]);
}

TEST(OnDemand, CopiesAndAssignmentsBehaveAsAPlainMember)
{
    OnDemand<Parts> absent;
    const OnDemand<Parts>& reader = absent;
    EXPECT_EQ(0, reader->GetVertexCount());
    EXPECT_FALSE(absent.Made()); // a read makes nothing

    OnDemand<Parts> made;
    *made = OneLine(1);
    OnDemand<Parts> copy(made);
    *copy = OneLine(2);
    EXPECT_EQ(P3(1, 0, 0), made->GetVertex(0)); // deep
    EXPECT_EQ(P3(2, 0, 0), copy->GetVertex(0));

    OnDemand<Parts> absentCopy(absent);
    EXPECT_FALSE(absentCopy.Made());
    absentCopy = absent;
    EXPECT_FALSE(absentCopy.Made());

    // An absent source empties a made target as an empty part would.
    copy = absent;
    EXPECT_EQ(0, copy->GetVertexCount());
    absentCopy = made;
    EXPECT_EQ(P3(1, 0, 0), absentCopy->GetVertex(0));
}

// Copies of a placed part with made layers are deep: editing the copy's
// layers leaves the original's as they were.
TEST(OnDemand, PlacedPartCopiesAreDeep)
{
    DaverErf part;
    part.GetPattern().GetLayer(BAPat::kBody) = OneLine(1);
    part.GetPattern().GetPlacedLayer(BAPat::kBody) = OneLine(2);
    part.GetPattern().GetMaPat().SetPartName(L"p");
    part.DimNames[5] = L"E";
    part.DimCount = 6;

    DaverErf copy(part);
    copy.GetPattern() = part.GetPattern();
    copy.GetPattern().GetPlacedLayer(BAPat::kBody).Move({10, 0, 0});
    copy.GetPattern().GetMaPat().SetPartName(L"q");
    copy.DimNames[5] = L"F";
    EXPECT_EQ(P3(2, 0, 0), part.GetPattern().GetPlacedLayer(BAPat::kBody).GetVertex(0));
    EXPECT_EQ(P3(12, 0, 0), copy.GetPattern().GetPlacedLayer(BAPat::kBody).GetVertex(0));
    EXPECT_EQ(CString(L"p"), part.GetPattern().GetMaPat().GetPartName());
    EXPECT_EQ(CString(L"E"), part.GetDimName(5));
    EXPECT_EQ(CString(L"F"), copy.GetDimName(5));
}

// Many threads read the absent members of their own and of one shared part
// at once, as the parallel display build does; nothing is made.
TEST(OnDemand, ConcurrentReadsOfAbsentMembers)
{
    const DaverErf shared;
    std::vector<std::thread> threads;
    std::vector<int> vertices(8, -1);
    for (size_t t = 0; t < vertices.size(); ++t) {
        threads.emplace_back([&shared, &vertices, t] {
            int sum = 0;
            for (int i = 0; i < 1000; ++i) {
                sum += shared.GetDrawnLayer(i % 3).GetVertexCount();
                sum += shared.GetPattern().GetPlacedLayer(BAPat::kJoint).GetVertexCount();
                sum += shared.GetPattern().GetMaPat().GetFaceCount();
                sum += int(shared.GetDimValue(50));
            }
            vertices[t] = sum;
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int v : vertices)
        EXPECT_EQ(0, v);
    EXPECT_EQ(shared.GetSelParts(), &shared.GetDrawnLayer(0));
}

// A placed part with nothing built stays a few kilobytes (it was 57 KB,
// most of it empty layers and fixed arrays of 100 entries).
TEST(OnDemand, PlacedPartWithNothingMadeIsSmall)
{
    EXPECT_LT(sizeof(DaverErf), 4096u);
}
