// The layout as plain parts: the export parts (names, colours, derived and
// joint geometry), the display parts with their outline, the merged
// display geometry, the refusal of an unsupported export and the function
// numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/BlockLayer.h"
#include "draw2d/Color16.h"
#include "parts/Parts1.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/common/MessageBoxRecorder.h"
#include "tests/system/SettingsFixture.h"

using layouttest::DeletedPart;
using layouttest::Part;

namespace {

// The fixture's layout has four entries of which two can be exported, so the tests also see
// whether the others leave gaps or extra parts.
class LayoutExportTest : public SettingsFixture {
protected:
    // A valid part of the colour at x with one point in each derived layer
    // (so that nothing is rebuilt from a pattern): the derived point at
    // (x, 1, 0), the joint point at (x, 2, 0).
    static std::unique_ptr<DaverErf> NamedPart(const wchar_t* name, int colour, double x)
    {
        // The box runs from (x, 0, 0) to (x + 10, 5, 3). With x at 0 and 100 the two parts do not
        // overlap, so a point found in the result can be traced to its part and layer.
        auto part = Part({{x, 0, 0}, {x + 10, 5, 3}});
        part->SetName(name);
        part->Color = SHORT(colour);
        part->GetDrawnLayer(1).AddPoint(P3(x, 1, 0));
        part->GetDrawnLayer(2).AddPoint(P3(x, 2, 0));
        return part;
    }

    static bool HasPoint(const Parts& parts, const P3& p)
    {
        for (int i = 0; i < parts.GetPointCount(); ++i)
            if (parts.GetPointPos(i).IsNear(p, 1e-9))
                return true;
        return false;
    }

    static std::vector<std::wstring> Names(const PartsA& parts)
    {
        std::vector<std::wstring> names;
        for (int i = 0; i < parts.GetCount(); ++i)
            names.push_back(parts.GetAt(i).GetName().Std());
        return names;
    }

    static void SetMejiOne(int value)
    {
        Profile(KAVO_ProfileName()).WriteInt(L"DaverErf\\Export", L"LayerMeji1", value);
    }

    static BlockLay TwoPartsAndADeletedOne()
    {
        BlockLay layout;
        layout.AddPart(NamedPart(L"A1", 1, 0));
        layout.AddPart(DeletedPart());
        layout.AddPart(nullptr);
        layout.AddPart(NamedPart(L"B2", 4, 100));
        return layout;
    }
};

} // namespace

// With LayerMeji1 at 1 the joint parts share the one name MEJI; at 0 each carries its part's name
// after MEJI_. Asking for colour names replaces the part's name in both places, with the spaces
// removed from the colour's name. Without joints only the parts themselves remain.
TEST_F(LayoutExportTest, ExportNamesFollowTheJointSettingAndTheColourNames)
{
    const std::wstring red = RemoveSpacesCS(Color32ToName(1)).Std();
    const std::wstring fourth = RemoveSpacesCS(Color32ToName(4)).Std();
    struct Case {
        int mejiOne, withJoints, colourNames;
        std::vector<std::wstring> names;
    } cases[] = {
        {1, 1, 0, {L"A1", L"MEJI", L"B2", L"MEJI"}},
        {0, 1, 0, {L"A1", L"MEJI_A1", L"B2", L"MEJI_B2"}},
        {1, 0, 0, {L"A1", L"B2"}},
        {0, 1, 1, {red, L"MEJI_" + red, fourth, L"MEJI_" + fourth}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mejiOne << c.withJoints << c.colourNames);
        SetMejiOne(c.mejiOne);
        BlockLay layout = TwoPartsAndADeletedOne();
        PartsA parts;
        layout.MakeExportParts(parts, 0, c.withJoints, c.colourNames);
        EXPECT_EQ(c.names, Names(parts));
    }
}

TEST_F(LayoutExportTest, ExportGeometryAndColours)
{
    struct Case {
        int mergeDerived;
        bool derivedPointInPart;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        BlockLay layout = TwoPartsAndADeletedOne();
        PartsA parts;
        layout.MakeExportParts(parts, c.mergeDerived, 1, 0);
        ASSERT_EQ(4, parts.GetCount());
        // Each part is followed by its joint part, so B2 is at index 2 and its joints at 3,
        // although B2 is entry 3 of the layout.
        const Parts1 a = parts.GetAt(2);
        const Parts1 joint = parts.GetAt(3);
        EXPECT_TRUE(HasPoint(a, P3(100, 0, 0)));
        EXPECT_EQ(c.derivedPointInPart, HasPoint(a, P3(100, 1, 0))) << "merge " << c.mergeDerived;
        EXPECT_FALSE(HasPoint(a, P3(100, 2, 0))) << "joints stay in their own part";
        EXPECT_TRUE(HasPoint(joint, P3(100, 2, 0)));
        EXPECT_EQ(Color32ToRGB(4), a.GetPenColor());
        // The joint part has a pen colour of its own, code 8, and does not take over the part's
        // colour 4.
        EXPECT_EQ(Color16ToRGB(8), joint.GetPenColor());
        EXPECT_DOUBLE_EQ(0.3, a.Pen().GetWidth());
    }
}

// With derived geometry asked for, a visible part appears twice under its name, as B2 does in the
// last case. The outline follows as the last part in each case.
TEST_F(LayoutExportTest, DisplayPartsShowTheLayersColoursAndEndWithTheOutline)
{
    struct Case {
        int hiddenColour;
        int withDerived;
        std::vector<std::wstring> names;
    } cases[] = {
        {-1, 0, {L"A1", L"B2", L""}},
        {4, 0, {L"A1", L""}},
        {1, 1, {L"B2", L"B2", L""}},
    };
    for (const Case& c : cases) {
        BlockLay layout = TwoPartsAndADeletedOne();
        BlockLyL layers;
        if (c.hiddenColour >= 0)
            layers.HideColor(c.hiddenColour);
        PartsA parts;
        layout.MakeParts(parts, layers, c.withDerived);
        EXPECT_EQ(c.names, Names(parts));
        const Parts1 outline = parts.GetAt(parts.GetCount() - 1);
        // The extent is asked for without the layers, so the outline has to match the same box
        // whichever colour is hidden. With colour 4 hidden it still has to reach B2's far corner.
        const Box3 box = layout.GetExtent();
        EXPECT_TRUE(HasPoint(outline, box.min) || outline.GetExtent().min.IsNear(box.min, 1e-9));
        EXPECT_TRUE(outline.GetExtent().max.IsNear(box.max, 1e-9));
    }
}

// The corner (110, 5, 3) comes from B2, which starts at x = 100 and is 10 wide. The exact box also
// shows that the deleted and null entries add nothing to the extent.
TEST_F(LayoutExportTest, DisplayGeometryMergesTheValidPartsOnly)
{
    BlockLay layout = TwoPartsAndADeletedOne();
    const Parts merged = layout.MakeDisplayParts();
    EXPECT_TRUE(HasPoint(merged, P3(0, 0, 0)));
    EXPECT_TRUE(HasPoint(merged, P3(110, 5, 3)));
    const Box3 box = merged.GetExtent();
    EXPECT_TRUE(box.min.IsNear(P3(0, 0, 0), 1e-9) && box.max.IsNear(P3(110, 5, 3), 1e-9));
}

TEST_F(LayoutExportTest, UnsupportedExportIsRefusedWithItsMessage)
{
    // The recorder has to exist before the call, so that the message is recorded and its text can
    // be compared.
    MessageBoxRecorder boxes;
    BlockLay layout = TwoPartsAndADeletedOne();
    EXPECT_EQ(0, layout.ExportUnsupported());
    ASSERT_EQ(1u, boxes.Texts().size());
    EXPECT_EQ(L"UNICODE 版ではサポートしていません", boxes.Texts()[0]);
}

TEST_F(LayoutExportTest, FunctionNumbersCountOnFromTheSettingAndWrap)
{
    // The setting is read on the first call of the run only: this is the
    // one test of the process that asks for function numbers.
    Profile product(KAVO_ProfileName());
    const wchar_t* section = L"BlockLay\\2006_08_16";
    product.WriteInt(section, L"FunctionID", 0x6FFFFFFE);
    // The stored number is the last one used, so the first result is one higher. After 0x70000000
    // the count goes back to 1, not to 0.
    const int want[] = {0x6FFFFFFF, 0x70000000, 1, 2};
    for (int w : want) {
        EXPECT_EQ(w, BlockLay::NextFunctionID());
        EXPECT_EQ(w, product.GetInt(section, L"FunctionID", 0)) << "written back";
    }
    // The setting now says 500, but the run continues from its own last number 2 and returns 3.
    product.WriteInt(section, L"FunctionID", 500);
    EXPECT_EQ(3, BlockLay::NextFunctionID()) << "the value of the run is kept";
}
