// The layout's lists of what its placed parts use: colours, kinds and
// materials, the parts that use one, and the pattern codes by class.
#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/PatternCodes.h"
#include "system/ArrayPasses.h"

namespace {

// Calls fn(index, part) for every valid placed part in list order.
template <typename Fn> void ForEachValidPart(const BlockLay& layout, Fn fn)
{
    // The index passed to fn is the position in the layout, not a running count of valid parts, so
    // the indices FindParts collects can be given to GetPart.
    const int n = layout.GetPartCount();
    for (int i = 0; i < n; ++i) {
        const DaverErf* part = layout.GetPart(i);
        if (part && part->HasColorAndSizes())
            fn(i, *part);
    }
}

// The texts of the valid parts in order of first appearance.
template <typename Text> int ListTexts(const BlockLay& layout, CStringArray* out, Text text)
{
    // A null list counts as nothing to do and gives 1, whereas FindParts gives 0 for it.
    if (!out)
        return 1;
    // The texts are gathered and made unique in a local list, and the caller's list is replaced
    // only at the end.
    CStringArray list;
    ForEachValidPart(layout, [&](int, const DaverErf& part) { list.Add(text(part)); });
    UniqueArrayCS(list);
    *out = list;
    return 1;
}

template <typename Match> int FindParts(const BlockLay& layout, CUIntArray* indices, Match match)
{
    if (!indices)
        return 0;
    // Earlier contents are dropped. No match leaves the list empty and still returns 1.
    indices->RemoveAll();
    ForEachValidPart(layout, [&](int i, const DaverErf& part) {
        if (match(part))
            indices->Add(UINT(i));
    });
    return 1;
}

void Append(CStringArray& to, std::initializer_list<const CStringArray*> lists)
{
    // The lists are added behind what the target already holds; nothing is cleared or made unique
    // here.
    for (const CStringArray* list : lists)
        to.Append(*list);
}

} // namespace

int BlockLay::GetPartColors(CWordArray* colours)
{
    if (!colours)
        return 1;
    // A count per colour number, grown to the largest number met.
    std::vector<int> counts(20, 0);
    ForEachValidPart(*this, [&](int, const DaverErf& part) {
        // The colour is cut to 16 bits here and in FindPartsByColor alike, so a number from this
        // list finds its parts there.
        const WORD c = WORD(part.GetColor());
        // Colour 25 grows the 20 counters to 26, so that index 25 exists.
        if (c >= counts.size())
            counts.resize(size_t(c) + 1, 0);
        ++counts[c];
    });
    colours->RemoveAll();
    // Walking the counters gives each colour once in ascending order: parts coloured 7, 3, 7 yield
    // 3, 7.
    for (size_t c = 0; c < counts.size(); ++c)
        if (counts[c] != 0)
            colours->Add(WORD(c));
    return 1;
}

int BlockLay::GetPartKinds(CStringArray* kinds)
{
    return ListTexts(*this, kinds, [](const DaverErf& part) { return part.GetKindCode(); });
}

int BlockLay::GetPartMaterials(CStringArray* materials)
{
    return ListTexts(*this, materials, [](const DaverErf& part) { return part.GetMaterialCode(); });
}

int BlockLay::FindPartsByColor(WORD colour, CUIntArray* indices)
{
    return FindParts(*this, indices, [&](const DaverErf& part) { return WORD(part.GetColor()) == colour; });
}

int BlockLay::FindPartsByKind(const CString& kind, CUIntArray* indices)
{
    return FindParts(*this, indices, [&](const DaverErf& part) { return part.GetKindCode() == kind; });
}

int BlockLay::FindPartsByMaterial(const CString& material, CUIntArray* indices)
{
    return FindParts(*this, indices, [&](const DaverErf& part) { return part.GetMaterialCode() == material; });
}

int BlockLay::GetPatternCodes(CStringArray& codes)
{
    CStringArray c1, c2, c3, c4;
    // The classes are kept apart first, so the codes come out grouped, class 1 to class 4.
    ClassifyPatternCodes(&c1, &c2, &c3, &c4);
    Append(codes, {&c1, &c2, &c3, &c4});
    return 1;
}

int BlockLay::GetPatternCodes12(CStringArray& codes)
{
    CStringArray c1, c2;
    ClassifyPatternCodes(&c1, &c2, nullptr, nullptr);
    Append(codes, {&c1, &c2});
    return 1;
}

int BlockLay::GetPatternClass1(CStringArray& codes)
{
    // A null list stands for a class that is not asked for.
    return ClassifyPatternCodes(&codes, nullptr, nullptr, nullptr);
}

int BlockLay::GetPatternClass2(CStringArray& codes)
{
    return ClassifyPatternCodes(nullptr, &codes, nullptr, nullptr);
}

int BlockLay::GetPatternClass3(CStringArray& codes)
{
    return ClassifyPatternCodes(nullptr, nullptr, &codes, nullptr);
}

int BlockLay::GetPatternClass4(CStringArray& codes)
{
    return ClassifyPatternCodes(nullptr, nullptr, nullptr, &codes);
}
