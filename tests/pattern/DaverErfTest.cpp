// A placed part's drawn geometry, its master lookups and its texture.
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "draw2d/Color16.h"
#include "draw2d/Color32.h"
#include "pattern/DaverErf.h"
#include "productdata/Masters.h"
#include "system/EnvKAVO.h"
#include "tests/common/Scratch.h"
#include "tests/pattern/LegacyFixture.h"
#include "tests/pattern/PatternFolders.h"

namespace {

// A part of compound 3 with the box W 2, D 3, H 4 placed at (10, 0, 0).
DaverErf CompoundPart()
{
    // CompoundNo is what makes InCompound true. The shape names a pattern that does not exist, so
    // these tests can only pass if the part is made from its dimensions.
    DaverErf d;
    d.CompoundNo = 3;
    d.Color = 9;
    d.PartNo = 7;
    d.Shape = L"no-such-pattern";
    d.DimValues = {};
    d.DimValues[0] = 2;
    d.DimValues[1] = 3;
    d.DimValues[2] = 4;
    // Both placement points coincide, so the box begins at x 10 and reaches x 12 without being
    // turned.
    d.PlacePoint1 = d.PlacePoint2 = {10, 0, 0};
    return d;
}

template <typename Row> Row* Parsed(const wchar_t* header, const wchar_t* line)
{
    // Fields are matched by the header's column names, not by fixed positions, so a row may name
    // just a few columns; the amounts left out then read as 0, as the BIG cases show.
    auto* row = new Row;
    row->ParseLine(line, MasterColumnsOf(header));
    return row;
}

// Type K1, material M1 (unit cost 1000, processing cost 500, unit price
// 3000, processing fee 800, colours 1..4, texture "none.png"), goods K1/M1/G1
// (sale 5000, processing 700, purchase 2000).
struct Masters3 {
    Masters3()
    {
        types.AppendRow(Parsed<MasterC>(L"種別コード,種別名", L"K1,Slab"));
        materials.AppendRow(Parsed<MasterM>(L"材質コード,材質名,販売単価,仕入原価,加工費単価,加工費原価,色１,色２,色３,色４,テクスチャ",
                                            L"M1,Granite,3000,1000,800,500,1,2,3,4,none.png"));
        // The cost is just under the largest int (2147483647), so multiplying it by the cut value
        // 3 goes out of range.
        materials.AppendRow(Parsed<MasterM>(L"材質コード,材質名,仕入原価", L"BIG,Gold,2000000000"));
        goods.AppendRow(Parsed<MasterG>(L"種別コード,材質コード,商品コード,商品名,販売単価,加工費,仕入原価",
                                        L"K1,M1,G1,Polished slab,5000,700,2000"));
    }
    MastersC types;
    MastersM materials;
    MastersG goods;
};

} // namespace

TEST(DaverErfGeometry, CompoundPartIsABoxOfItsDimensionsWithoutItsPattern)
{
    DaverErf d = CompoundPart();
    ASSERT_TRUE(d.InCompound());
    const Parts parts = d.MakeParts();
    EXPECT_EQ(8, parts.GetPointCount());
    // Move line, 12 edges, 2 diagonals, 2 ridge lines, placement line.
    EXPECT_EQ(18, parts.GetLineCount());
    ASSERT_EQ(1, parts.GetText0Count());
    EXPECT_EQ(CString(L"RD007"), CString(parts.GetText0(0).m_text));
    const Box3 box = parts.GetExtent();
    EXPECT_TRUE(box.min.IsNear({10, 0, 0})) << P3::ToText(box.min, 0);
    EXPECT_TRUE(box.max.IsNear({12, 3, 4})) << P3::ToText(box.max, 0);
    // The tag stands at the centre of the box: (10 + 2/2, 3/2, 4/2).
    EXPECT_TRUE(parts.GetText0Pos(0).IsNear({11, 1.5, 2}));
    EXPECT_EQ(CString(), d.GetPattern().GetName());
    // No name and no build: the pattern was not touched while the box was made.
    EXPECT_EQ(0, d.GetPattern().GetBuildCount());
    // MakeParts does more than return the parts; it also leaves them in the record's first layer.
    EXPECT_TRUE(d.HasFirstDrawnParts());

    // Turned a quarter about Z: the box lies on the -x side of the
    // placement point.
    DaverErf turned = CompoundPart();
    // A quarter turn takes (x, y) to (-y, x), so the corner (2, 3) goes to (-3, 2). From x 10 the
    // box then spans x 7 to 10 and y 0 to 2.
    turned.RotZ = 90;
    const Box3 t = turned.MakeParts().GetExtent();
    EXPECT_TRUE(t.min.IsNear({7, 0, 0}, 1e-9)) << P3::ToText(t.min, 0);
    EXPECT_TRUE(t.max.IsNear({10, 2, 4}, 1e-9)) << P3::ToText(t.max, 0);
}

TEST(DaverErfGeometry, SetPartsEmptiesTheOtherLayers)
{
    DaverErf d;
    // Gives layers 1 and 2 something to lose. HasDrawnParts tells about layer 1 and
    // HasFirstDrawnParts about layer 0, so one turns true and the other false below.
    d.GetDrawnLayer(1).AddVertex({1, 1, 1});
    d.GetDrawnLayer(2).AddVertex({1, 1, 1});
    Parts p;
    p.AddLine({0, 0, 0}, {5, 6, 7});
    EXPECT_TRUE(d.SetParts(p));
    EXPECT_TRUE(d.HasFirstDrawnParts());
    EXPECT_FALSE(d.HasDrawnParts());
    EXPECT_EQ(0, d.GetDrawnLayer(2).GetVertexCount());
    EXPECT_TRUE(d.DrawBox.max.IsNear({5, 6, 7}));
}

TEST(DaverErfMasters, AmountsNamesAndColoursFromTheMasters)
{
    const Masters3 m;
    struct Case {
        const wchar_t* kind;
        const wchar_t* material;
        const wchar_t* goods;
        int tally;
        double cut;
        int unitCost, processingCost, cost, unitPrice, fee, price;
        const wchar_t *typeName, *materialName, *goodsName;
    };
    // A material row gives the fixed amount plus the integer part of cut value times unit amount;
    // a goods row gives unit plus processing amount and ignores the cut value. The last case's
    // price is 800 + int(0.9999 x 3000) = 800 + 2999 = 3799.
    const Case cases[] = {
        // Material row: cost 500 + int(1.25 x 1000), price 800 + int(1.25 x 3000).
        {L"K1", L"M1", L"", 1, 1.25, 1000, 500, 1750, 3000, 800, 4550, L"Slab", L"Granite", L""},
        // Goods row: its own amounts, processing cost 0.
        {L"K1", L"M1", L"G1", 1, 1.25, 2000, 0, 2000, 5000, 700, 5700, L"", L"", L"Polished slab"},
        // Goods code without a row: the material row's amounts.
        {L"K1", L"M1", L"G9", 1, 2, 1000, 500, 2500, 3000, 800, 6800, L"Slab", L"Granite", L"未登録"},
        // No rows at all.
        {L"K9", L"M9", L"", 1, 2, 0, 0, 0, 0, 0, 0, L"未登録", L"未登録", L""},
        // Outside the tally: zero amounts, names untouched.
        {L"K1", L"M1", L"", 0, 1.25, 0, 77, 0, 0, 66, 0, L"", L"", L""},
        // 2e9 x 3 is far beyond int: kept at the largest int, not wrapped.
        {L"K1", L"BIG", L"", 1, 3, 2000000000, 0, INT_MAX, 0, 0, 0, L"Slab", L"Gold", L""},
        // The integer part: 0.9999 x 1000 is 999.
        {L"K1", L"M1", L"", 1, 0.9999, 1000, 500, 1499, 3000, 800, 3799, L"Slab", L"Granite", L""},
    };
    for (const Case& c : cases) {
        DaverErf d;
        d.KindCode = c.kind;
        d.MaterialCode = c.material;
        d.GoodsCode = c.goods;
        d.Tally = c.tally;
        d.CutValue = c.cut;
        // Marks that show what ApplyMasters writes: outside the tally 77 and 66 survive while the
        // totals become 0, and with no rows found they are replaced by 0.
        d.CostPrice = 77;
        d.ProcessingFee = 66;
        EXPECT_TRUE(d.ApplyMasters(m.types, m.materials, m.goods));
        const std::wstring at = std::wstring(c.material) + L"/" + c.goods;
        EXPECT_EQ(c.unitCost, d.GetUnitCost()) << at;
        EXPECT_EQ(c.processingCost, d.GetCostPrice()) << at;
        EXPECT_EQ(c.cost, d.GetCost()) << at;
        EXPECT_EQ(c.unitPrice, d.GetUnitPrice()) << at;
        EXPECT_EQ(c.fee, d.GetProcessingFee()) << at;
        EXPECT_EQ(c.price, d.GetPrice()) << at;
        EXPECT_EQ(CString(c.materialName), d.GetMaterialName()) << at;
        EXPECT_EQ(CString(c.goodsName), d.GetGoodsName()) << at;
        // The type name is not compared for the goods row G1; the empty text in its table line is
        // only a filler. The first test also keeps the second character of an empty goods code
        // from being read.
        if (*c.goods != L'G' || c.goods[1] != L'1') {
            EXPECT_EQ(CString(c.typeName), d.GetTypeName()) << at;
        }
    }

    // No kind code and no goods code: the material row alone supplies the colours.
    DaverErf granite;
    granite.MaterialCode = L"M1";
    granite.ApplyMasters(m.types, m.materials, m.goods);
    EXPECT_EQ(3, granite.GetColor4M().Get3());
    DaverErf none;
    none.Color = 9;
    // A texture name from an earlier look-up must not outlive it when the part has no material.
    none.TextureName = L"old.png";
    none.ApplyMasters(m.types, m.materials, m.goods);
    EXPECT_EQ(int(Color32ToRGB(9)), none.GetColor4M().Get1());
    EXPECT_EQ(CString(), none.GetTextureName());
}

TEST(DaverErfTexture, StoredTextureMaterialCodeOrPaletteColour)
{
    DaverErf d;
    d.Color = 9;
    d.Colors = Color4M(1, 2, 3, 4);
    CString texture;
    Color4M colors;
    d.TextureName = L"stone.png";
    // FALSE comes with the name of a stored texture. TRUE comes when the text is a material code
    // or a colour name instead, as the next steps show.
    EXPECT_FALSE(d.GetTexture(texture, colors, 0));
    EXPECT_EQ(CString(L"stone.png"), texture);
    EXPECT_EQ(2, colors.Get2());

    // Taking away one source at a time shows the order: stored texture, then material code, then
    // the palette colour.
    d.TextureName.Empty();
    d.MaterialCode = L"M1";
    EXPECT_TRUE(d.GetTexture(texture, colors, 0));
    EXPECT_EQ(CString(L"M1"), texture);

    d.MaterialCode.Empty();
    EXPECT_TRUE(d.GetTexture(texture, colors, 0));
    EXPECT_EQ(Color32(9).GetName(), texture);
    // In this last step the colours come from the palette entry too and no longer from the
    // record's own 1, 2, 3, 4.
    EXPECT_EQ(Color32(9).GetColor4M().Get4(), colors.Get4());
}

TEST(DaverErfTexture, NumberedTextureWritesTheDefaultTableAndFallsBackToColours)
{
    TempFolder master;
    // The master folder is a process-wide setting. It must point to the temporary folder before
    // GetTexture writes its table, and it is cleared at the end so that later tests do not use
    // this folder.
    SetUser_Master(master.Path().c_str());
    DaverErf d;
    d.Color = 9;
    // Starts with a text so that the call is seen to empty it.
    CString texture = L"x";
    Color4M colors;
    // No texture file exists for the default names: draw with the colour.
    EXPECT_TRUE(d.GetTexture(texture, colors, 1));
    EXPECT_EQ(CString(), texture);
    const int rgb = int(Color32(9).GetRGB());
    // The plain palette colour fills the set here; the first and the last entry are checked.
    EXPECT_EQ(rgb, colors.Get1());
    EXPECT_EQ(rgb, colors.Get4());
    EXPECT_TRUE(SysFileExists(ToSysPath(master / L"Col_Tex.csv")));
    // A number beyond the table's four gives no texture either.
    EXPECT_TRUE(d.GetTexture(texture, colors, 5));
    SetUser_Master(L"");
}

TEST(DaverErfGeometry, LabelsGoOnOnceAndVerticesAreFound)
{
    DaverErf d = CompoundPart();
    const Parts first = d.GetParts();
    // MakeParts' tag, then the tag and the joint-width label of GetParts.
    EXPECT_EQ(2, first.GetText0Count());
    ASSERT_EQ(1, first.GetTextCount());
    // The part has no joints, so its joint-width label is the single space that JointWidthText
    // gives for none.
    EXPECT_EQ(L" ", first.GetText(0).m_text);
    // Asking again does not pile up labels on the cached layer.
    const Parts second = d.GetParts();
    EXPECT_EQ(2, second.GetText0Count());
    EXPECT_EQ(1, second.GetTextCount());
    // The labels do not widen the extent; it is still that of the bare box.
    EXPECT_TRUE(d.GetExtent().max.IsNear({12, 3, 4}));

    // Neither a valid index nor the -2 that a failed search writes, so both outcomes can be told
    // from an untouched variable.
    int index = 99;
    EXPECT_TRUE(d.FindVertex({12, 3, 4}, &index));
    // The index counts in the parts that GetParts returns, so it can be used on them directly.
    EXPECT_TRUE(second.GetVertex(index).IsNear({12, 3, 4}));
    // A distance of 0.001 is already too far to count as the same vertex.
    EXPECT_FALSE(d.FindVertex({12, 3, 4.001}, &index));
    EXPECT_EQ(-2, index);
    // Without a place for the index the search reports FALSE even for a vertex that exists.
    EXPECT_FALSE(d.FindVertex({12, 3, 4}, nullptr));
}

TEST(DaverErfValueTexts, JointWidthText)
{
    struct Case {
        std::vector<std::pair<const wchar_t*, double>> joints;
        const wchar_t* text;
    };
    // A joint shows under the letter after its M, with two decimals. The MB entries give 6.00,
    // which is 5 + 1 and not the sum 8 of all three. A bare M, a name not beginning with M, and MZ
    // are left out, and when nothing remains the text is one space.
    const Case cases[] = {
        {{{L"MA", 12.5}, {L"MH", 3}}, L"A12.50 H3.00"},
        {{}, L" "},
        {{{L"MB", 2}, {L"MB", 5}, {L"MB2", 1}}, L"B6.00"},
        {{{L"M", 4}, {L"XA", 4}, {L"MZ", 4}}, L" "},
    };
    for (const Case& c : cases) {
        DaverErf d;
        d.JointCount = WORD(c.joints.size());
        for (size_t i = 0; i < c.joints.size(); ++i) {
            d.JointNames[i] = c.joints[i].first;
            d.JointValues[i] = c.joints[i].second;
        }
        EXPECT_EQ(CString(c.text), d.JointWidthText());
    }
}

TEST(DaverErfMasters, LookUpRecalculatesQuantitiesEvenOutsideTheTally)
{
    const Masters3 m;
    DaverErf d;
    d.DimCount = 3;
    d.DimNames[0] = L"A";
    d.DimNames[1] = L"B";
    d.DimNames[2] = L"H";
    d.DimValues[0] = 1000;
    d.DimValues[1] = 500;
    d.DimValues[2] = 200;
    d.CutFormula = L"A*B";
    d.VolumeFormula = L"A*B*H";
    // Values that neither formula gives, so keeping them would be noticed.
    d.CutValue = d.VolumeValue = 999;
    d.Tally = 0;
    d.CostAmount = 5;
    EXPECT_TRUE(d.LookUpMasters(0, 0, 2, m.types, m.materials, m.goods));
    // Outside the tally the cost falls from 5 to 0, while the quantities below are still worked
    // out from their formulas.
    EXPECT_EQ(0, d.GetCost());
    EXPECT_NE(999, d.GetCutValue());
    // 1000 x 500 x 200 is 100,000,000, and the stored volume is that divided by 1,000,000,000.
    EXPECT_NEAR(0.1, d.GetVolumeValue(), 1e-9);
}

TEST(DaverErfFormulas, ReapplyKeepsTheTextsAndRecomputes)
{
    DaverErf d;
    d.InputUnit = d.PartUnit = 2;
    d.DimCount = 3;
    const wchar_t* names[] = {L"A", L"B", L"H"};
    const wchar_t* formulas[] = {L"1000", L"500", L"200"};
    for (size_t i = 0; i < 3; ++i) {
        d.DimNames[i] = names[i];
        d.DimFormulas[i] = formulas[i];
        // Deliberately unlike the formulas, so the 1000 expected below can only come from
        // evaluating the text again.
        d.DimValues[i] = 1;
    }
    d.RotZFormula = L"A/10";
    d.VolumeFormula = L"A*B*H";
    d.VolumeValue = 999;
    d.GetDrawnLayer(0).AddVertex({1, 2, 3});
    EXPECT_TRUE(d.ReapplyFormulas(nullptr, 2));
    EXPECT_EQ(1000.0, d.GetDimValue(0));
    // A/10 gives 100 only with the new A of 1000; with the old value 1 it would be 0.1. The
    // dimensions therefore have to be evaluated before the rotations.
    EXPECT_EQ(100.0, d.GetRotation().z);
    EXPECT_EQ(CString(L"A*B*H"), d.GetVolumeFormula());
    EXPECT_NEAR(0.1, d.GetVolumeValue(), 1e-9);
    // The vertex added above is gone: drawn layers no longer fit once the sizes have changed, so
    // they are emptied and built again when next asked for.
    EXPECT_FALSE(d.HasFirstDrawnParts());
}

namespace {

bool SameBox(const Box3& a, const Box3& b)
{
    return a.min.IsNear(b.min, 1e-9) && a.max.IsNear(b.max, 1e-9);
}

// The legacy rectangle pattern "123" taken over in bu, then given its own
// sizes, placement and codes: A 15, moved to x 100, kind "K1".
void PlacedRectangle(DaverErf& d)
{
    // ASSERT_EQ leaves only this helper when it fails, which is also why it returns void and fills
    // a reference. The load comes first so that the values set below stand over those of the
    // pattern.
    ASSERT_EQ(1, d.LoadShape(L"123", 5));
    d.DimValues[0] = 15;
    d.PlacePoint1 = d.PlacePoint2 = {100, 0, 0};
    d.KindCode = L"K1";
    d.MoveXFormula = L"0";
    d.Place1Vertex = 4;
}

} // namespace

TEST(DaverErfLayers, FaceEdgeLayerIsThePlacedPatternAndTheRecordKeepsItsValues)
{
    PatternFolders folders;
    // The file must exist before PlacedRectangle runs; shape "123" is looked up as the five-digit
    // name 00123.
    folders.Make("/kavo/00123.tvq", legacy_fixture::Tables().Tvq());
    DaverErf d;
    PlacedRectangle(d);
    const Parts faces = d.GetFaceEdgeParts();
    // Stops here if the layer is empty, since comparing the extents of empty layers would prove
    // nothing.
    ASSERT_LT(0, faces.GetVertexCount());
    EXPECT_LT(0, faces.GetFaceCount());
    // Building the layer leaves sizes, placement and codes as they were.
    EXPECT_EQ(15.0, d.DimValues[0]);
    EXPECT_TRUE(d.PlacePoint1.IsNear({100, 0, 0}));
    EXPECT_EQ(CString(L"K1"), d.KindCode);
    EXPECT_EQ(CString(L"0"), d.MoveXFormula);
    EXPECT_EQ(4, d.Place1Vertex);
    // The faces lie where the body lies: placed with the record's sizes.
    const Box3 box = faces.GetExtent();
    // Placement has been applied: nothing lies left of x 100, apart from rounding.
    EXPECT_LE(100 - 1e-9, box.min.x) << P3::ToText(box.min, 0);
    EXPECT_TRUE(SameBox(box, d.GetExtent())) << P3::ToText(box.max, 0) << " " << P3::ToText(d.GetExtent().max, 0);
    // The same pattern with A 10 instead of 15 must give another box, which shows that the layer
    // uses the record's sizes and not those stored in the pattern.
    DaverErf narrow;
    PlacedRectangle(narrow);
    narrow.DimValues[0] = 10;
    const Box3 narrowBox = narrow.GetFaceEdgeParts().GetExtent();
    EXPECT_FALSE(SameBox(box, narrowBox));

    // Cached: a second call gives the same layer, and the joint layer came
    // with it.
    EXPECT_EQ(faces.GetVertexCount(), d.GetFaceEdgeParts().GetVertexCount());
    EXPECT_EQ(d.GetDrawnLayer(2).GetVertexCount(), d.GetJointParts().GetVertexCount());
}

TEST(DaverErfLayers, JointLayerBuildsTheFaceEdgeLayerFirst)
{
    PatternFolders folders;
    folders.Make("/kavo/00123.tvq", legacy_fixture::Tables().Tvq());
    DaverErf d;
    PlacedRectangle(d);
    ASSERT_FALSE(d.HasDrawnParts());
    // Called only for its effect: asking for the joints must fill the face and edge layer as well.
    d.GetJointParts();
    EXPECT_TRUE(d.HasDrawnParts());
    EXPECT_EQ(15.0, d.DimValues[0]);
}

TEST(DaverErfLayers, MissingShapeGivesEmptyLayersAndChangesNothing)
{
    // The folders are set up but hold no file for 999, so the pattern cannot be loaded. The record
    // must come through with its shape, size and placement as they were.
    PatternFolders folders;
    DaverErf d;
    d.Shape = L"999";
    d.DimValues[0] = 15;
    d.PlacePoint1 = {100, 0, 0};
    EXPECT_EQ(0, d.GetFaceEdgeParts().GetVertexCount());
    EXPECT_EQ(0, d.GetJointParts().GetVertexCount());
    EXPECT_EQ(CString(L"999"), d.Shape);
    EXPECT_EQ(15.0, d.DimValues[0]);
    EXPECT_TRUE(d.PlacePoint1.IsNear({100, 0, 0}));
}

TEST(DaverErfLayers, CompoundPartTakesItsBoxAsFaceEdgeLayer)
{
    DaverErf d = CompoundPart();
    const Parts faces = d.GetFaceEdgeParts();
    EXPECT_EQ(8, faces.GetPointCount());
    EXPECT_EQ(18, faces.GetLineCount());
    EXPECT_TRUE(SameBox(faces.GetExtent(), d.GetExtent()));
    // A compound part has no joint layer of its own; the call gives an empty one and still does
    // not build the pattern.
    EXPECT_EQ(0, d.GetJointParts().GetVertexCount());
    EXPECT_EQ(0, d.GetPattern().GetBuildCount());
}

TEST(DaverErfLayers, DrawParamsShowOrHideLabelsAndPoints)
{
    DaverErf d = CompoundPart();
    const EyeM eye = EyeM::EyeM_Pos(P3{0, -5, 0}, 'P', P3{});
    struct Case {
        int names, points;
    };
    // One part goes through all cases, so each flag has to be switched off again as well as on.
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{0, 0}}) {
        EXPECT_TRUE(d.SetDrawParams(eye, c.names, c.points));
        const Parts& body = d.GetDrawnLayer(0);
        // Built on first use: the box with its labels.
        ASSERT_EQ(8, body.GetPointCount());
        EXPECT_EQ(c.names, body.m_draw[Parts::kDrawText0]);
        EXPECT_EQ(c.names, body.m_draw[Parts::kDrawTexts]);
        EXPECT_EQ(c.points, body.m_draw[Parts::kDrawPoints]);
        // Lines have no parameter here and stay on, whatever is asked for labels and points.
        EXPECT_EQ(1, body.m_draw[Parts::kDrawLines]);
    }
}
