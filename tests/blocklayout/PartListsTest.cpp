// What a layout's valid placed parts use: colours, kinds and materials, the
// parts that use one, and the pattern codes by class in the orders the lists
// promise.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "blocklayout/BlockLay.h"
#include "tests/blocklayout/TextHelpers.h"

namespace {

// The defaults alone make a part that counts: colour 3, a shape and three dimensions. The tests
// fill the fields by position, so a new field belongs at the end; moving one changes the meaning
// of specs such as {5, L"", L"", L"0500", false, 0}.
struct Spec {
    SHORT colour = 3;
    const wchar_t* kind = L"";
    const wchar_t* material = L"";
    const wchar_t* shape = L"0500";
    bool member = false; // of a composite
    int dims = 3;
};

std::unique_ptr<DaverErf> Make(const Spec& s)
{
    auto part = std::make_unique<DaverErf>();
    part->SetColor(s.colour);
    part->SetKindCode(s.kind);
    part->SetMaterialCode(s.material);
    part->SetShape(s.shape);
    part->DimCount = WORD(s.dims);
    // Called only for members, since number 0 already puts the part into a composite; it is not a
    // neutral value.
    if (s.member)
        part->SetCompoundNo(0);
    return part;
}

// A layout of the parts; a null spec leaves an empty slot.
std::unique_ptr<BlockLay> Layout(std::initializer_list<const Spec*> specs)
{
    auto layout = std::make_unique<BlockLay>();
    // A null part still takes up a slot, so the position in the list is the index the finders
    // report.
    for (const Spec* s : specs)
        layout->AddPart(s ? Make(*s) : nullptr);
    return layout;
}

// Widens the elements to unsigned so that the results compare as plain vectors. A 16-bit element
// keeps its value: colour -1 arrives as 65535, not as 4294967295.
template <typename Array> std::vector<unsigned> Numbers(const Array& list)
{
    std::vector<unsigned> items;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        items.push_back(unsigned(list[i]));
    return items;
}

} // namespace

TEST(PartLists, ColoursAscendingEachOnceFromValidPartsOnly)
{
    // Parts that do not count: deleted (255), not yet coloured (240) and
    // without a dimension.
    const Spec c7{7}, c300{300}, c3{3}, c0{0}, deleted{255}, uncoloured{240}, sizeless{5, L"", L"", L"0500", false, 0},
        member{12, L"", L"", L"0500", true}, negative{-1};
    // The valid colours come as 7, 300, 3, 7, 12, 0, -1, so missing sorting and a repeated 7 would
    // both show.
    const auto layout = Layout({&c7, &c300, nullptr, &c3, &c7, &deleted, &uncoloured, &sizeless, &member, &c0, &negative});
    CWordArray colours;
    // No part has this colour; it must be gone afterwards, as the list is replaced and not
    // extended.
    colours.Add(99);
    ASSERT_EQ(1, layout->GetPartColors(&colours));
    // 300 lies past the twenty counts the list starts with; -1 is 65535 as
    // a 16-bit number; a composite member counts here.
    EXPECT_EQ((std::vector<unsigned>{0, 3, 7, 12, 300, 65535}), Numbers(colours));
    EXPECT_EQ(1, layout->GetPartColors(nullptr));
}

TEST(PartLists, KindsAndMaterialsInOrderOfFirstAppearance)
{
    // An empty text is a value of its own: b puts it second among the kinds, d third among the
    // materials. The member's kind is listed although the part belongs to a composite.
    const Spec a{3, L"墓石", L"黒御影"}, b{4, L"", L"白御影"}, c{5, L"外柵", L"黒御影"}, d{3, L"墓石", L""},
        deleted{255, L"灯籠", L"砂岩"}, member{6, L"花立", L"白御影", L"0500", true};
    const auto layout = Layout({&a, &b, &deleted, nullptr, &c, &d, &member});
    const struct {
        const char* name;
        int (BlockLay::*get)(CStringArray*);
        std::vector<std::wstring> expected;
    } cases[] = {
        {"kinds", &BlockLay::GetPartKinds, {L"墓石", L"", L"外柵", L"花立"}},
        {"materials", &BlockLay::GetPartMaterials, {L"黒御影", L"白御影", L""}},
    };
    for (const auto& k : cases) {
        CStringArray list;
        list.Add(L"stale");
        ASSERT_EQ(1, (layout.get()->*k.get)(&list)) << k.name;
        EXPECT_EQ(k.expected, Items(list)) << k.name;
        // With no list to fill these getters still return 1, unlike the finders below, which
        // return 0.
        EXPECT_EQ(1, (layout.get()->*k.get)(nullptr)) << k.name;
    }
}

TEST(PartLists, FindersGiveTheValidPartsOfAValue)
{
    // Near misses of a: b's kind has a trailing blank and its material is only the beginning of
    // a's, so trimming or prefix matching would bring index 1 into the wrong results. The deleted
    // and the sizeless part match a in kind and material and must still stay out.
    const Spec a{3, L"墓石", L"黒御影"}, b{4, L"墓石 ", L"黒"}, c{3, L"外柵", L"黒御影"}, deleted{255, L"墓石", L"黒御影"},
        sizeless{3, L"墓石", L"黒御影", L"0500", false, 0};
    // The slots are a 0, b 1, empty 2, deleted 3, c 4 and sizeless 5, hence 0 and 4 for colour 3.
    const auto layout = Layout({&a, &b, nullptr, &deleted, &c, &sizeless});
    const struct {
        const char* name;
        std::function<int(BlockLay&, CUIntArray*)> find;
        std::vector<unsigned> expected;
    } cases[] = {
        {"colour 3", [](BlockLay& l, CUIntArray* out) { return l.FindPartsByColor(3, out); }, {0, 4}},
        {"colour 255", [](BlockLay& l, CUIntArray* out) { return l.FindPartsByColor(255, out); }, {}},
        {"kind", [](BlockLay& l, CUIntArray* out) { return l.FindPartsByKind(L"墓石", out); }, {0}},
        {"kind with a blank", [](BlockLay& l, CUIntArray* out) { return l.FindPartsByKind(L"墓石 ", out); }, {1}},
        {"material", [](BlockLay& l, CUIntArray* out) { return l.FindPartsByMaterial(L"黒御影", out); }, {0, 4}},
        {"material, part of a text", [](BlockLay& l, CUIntArray* out) { return l.FindPartsByMaterial(L"黒", out); },
         {1}},
    };
    for (const auto& k : cases) {
        CUIntArray found;
        found.Add(77);
        ASSERT_EQ(1, k.find(*layout, &found)) << k.name;
        EXPECT_EQ(k.expected, Numbers(found)) << k.name << ": emptied first, then the indices";
        EXPECT_EQ(0, k.find(*layout, nullptr)) << k.name;
    }
}

TEST(PartLists, PatternCodeListsAppendOrReplaceInClassOrder)
{
    // One code of each class, given in the order 4, 3, 2, 1.
    const Spec c4{3, L"", L"", L"12345"}, c3{3, L"", L"", L"3600"}, c2{3, L"", L"", L"4500"}, c1{3, L"", L"", L"123"},
        member{3, L"", L"", L"0777", true};
    const auto layout = Layout({&c4, &c3, &member, &c2, &c1});
    // The first three getters append to the list and the single-class ones empty it first, so
    // "kept" survives in three cases only. Code 123 comes out padded to 00123. The member's 0777
    // is absent throughout, although the colour and kind lists do count members.
    const struct {
        const char* name;
        int (BlockLay::*list)(CStringArray&);
        std::vector<std::wstring> expected;
    } cases[] = {
        {"all", &BlockLay::GetPatternCodes, {L"kept", L"00123", L"4500", L"3600", L"12345"}},
        {"classes 1 and 2", &BlockLay::GetPatternCodes12, {L"kept", L"00123", L"4500"}},
        {"classes 3 and 4", &BlockLay::GetPatternCodes34, {L"kept", L"3600", L"12345"}},
        {"class 1", &BlockLay::GetPatternClass1, {L"00123"}},
        {"class 2", &BlockLay::GetPatternClass2, {L"4500"}},
        {"class 3", &BlockLay::GetPatternClass3, {L"3600"}},
        {"class 4", &BlockLay::GetPatternClass4, {L"12345"}},
    };
    for (const auto& k : cases) {
        CStringArray list;
        list.Add(L"kept");
        ASSERT_EQ(1, (layout.get()->*k.list)(list)) << k.name;
        EXPECT_EQ(k.expected, Items(list)) << k.name;
    }
}
