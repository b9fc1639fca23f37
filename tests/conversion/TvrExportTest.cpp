// The steps of the block-layout export that do not touch the layout: codes,
// pattern file names, the usable and box tests and the size formulas.
#include <gtest/gtest.h>

#include "conversion/TvrExport.h"
#include "pattern/MaPat.h"
#include "platform/SpecialFolders.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/common/FaceMeshes.h"
#include "tests/common/Scratch.h"

using namespace meshes;

namespace {

// Writes the counter setting for one scope (nullptr: the entry removed).
class CounterSetting {
public:
    explicit CounterSetting(const wchar_t* text) { Set(text); }
    ~CounterSetting() { Set(nullptr); }
    CounterSetting(const CounterSetting&) = delete;
    CounterSetting& operator=(const CounterSetting&) = delete;

private:
    static void Set(const wchar_t* text)
    {
        // A null text removes the entry.
        Env(KAVO_ProfileName()).WriteString(L"PartsCnvTV\\2010_09_30", L"PostNo_CnvKAVO", text);
    }
};

// An axis-aligned box of six quadrilaterals.
Parts1 QuadBox(const P3& size)
{
    Parts1 part;
    const double w = size.x, d = size.y, h = size.z;
    const P3 c[8] = {{0, 0, 0}, {w, 0, 0}, {w, d, 0}, {0, d, 0}, {0, 0, h}, {w, 0, h}, {w, d, h}, {0, d, h}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
    for (const auto& q : quads)
        part.AddFace(Poly({c[q[0]], c[q[1]], c[q[2]], c[q[3]]}), 1);
    return part;
}

} // namespace

// The run of codes a layout's pattern files take, from the setting on.
TEST(TvrExport, CodesFromTheCounterSetting)
{
    struct Case {
        const wchar_t* setting;  // nullptr: missing
        const wchar_t* existing; // file names already in the folder
        const wchar_t* file;     // the next pattern file's name
        const wchar_t* stored;   // the counter written back
    };
    const Case cases[] = {
        {nullptr, L"", L"0000@AAB.TVK", L"aab"},
        {L"AAA", L"", L"0000@AAB.TVK", L"aab"},
        {L"aab", L"", L"0000@AAC.TVK", L"aac"},
        {L"zzy", L"", L"0000@00A.TVK", L"00a"},
        {L"zzx", L"", L"0000@ZZY.TVK", L"zzy"},
        {L"008", L"", L"0000@00J.TVK", L"00j"},
        {L"00z", L"", L"0000@010.TVK", L"010"},
        {L"aab", L"0000@AAC.TVK", L"0000@AAD.TVK", L"aad"},
        {L"zzy", L"0000@00A.TVK", L"0000@00B.TVK", L"00b"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        if (*c.existing)
            WriteSysFile(ToSysPath(folder / c.existing), "old");
        const CounterSetting setting(c.setting);
        const int code = NextFreeTvrCode(ReadTvrCounter(), CString(folder.Path()), 0);
        EXPECT_EQ(CString(folder / c.file), TvrPatternPath(CString(folder.Path()), 0, code)) << c.file;
        WriteTvrCounter(code);
        EXPECT_EQ(CString(c.stored), Env(KAVO_ProfileName()).GetString(L"PartsCnvTV\\2010_09_30", L"PostNo_CnvKAVO", L""));
        if (*c.existing) {
            EXPECT_EQ("old", ReadSysFile(ToSysPath(folder / c.existing)));
        }
    }
}

TEST(TvrExport, CodeTextsAndTheSkipOfTheFirstTen)
{
    EXPECT_EQ(13330, ParseTvrCode(L"AAA"));
    EXPECT_EQ(13330, ParseTvrCode(L"aaa"));
    EXPECT_EQ(46654, ParseTvrCode(L"zzy"));
    EXPECT_EQ(0, ParseTvrCode(L"zzz"));
    EXPECT_EQ(0, ParseTvrCode(L""));
    EXPECT_EQ(35, ParseTvrCode(L"z-1"));
    EXPECT_EQ(CString(L"00a"), FormatTvrCode(10));
    EXPECT_EQ(CString(L"zzy"), FormatTvrCode(46654));
    // 0..9 read as themselves and are raised by 10; 10 on are taken as they come.
    for (int last = -1; last < 9; ++last)
        EXPECT_EQ(last + 11, NextTvrCode(last)) << last;
    EXPECT_EQ(10, NextTvrCode(9));
    EXPECT_EQ(11, NextTvrCode(10));
    EXPECT_EQ(10, NextTvrCode(46654));
}

TEST(TvrExport, PrefixIsFourDigitsOfTheName)
{
    TempFolder folder;
    EXPECT_EQ(13331, NextFreeTvrCode(13330, CString(folder.Path()), 7));
    EXPECT_EQ(CString(folder / L"0007@AAB.TVK"), TvrPatternPath(CString(folder.Path()), 7, 13331));
    EXPECT_EQ(CString(L"1234@ZZY.TVK"), TvrPatternPath(CString(), 1234, 46654));
}

TEST(TvrExport, OnlyTheFileNameIsUpperCasedAndABareLayoutUsesTheCurrentFolder)
{
    EXPECT_EQ(CString(L"\\home\\user\\Layouts\\0012@AAB.TVK"), TvrPatternPath(L"\\home\\user\\Layouts", 12, 13331));
    EXPECT_EQ(CString(L"\\home\\user\\Layouts"), TvrPatternFolder(L"\\home\\user\\Layouts\\plan.tvr"));
    const CString here(GetCurrentDirectoryW());
    ASSERT_FALSE(here.IsEmpty());
    EXPECT_EQ(here, TvrPatternFolder(L"plan.tvr"));
    EXPECT_NE(CString(L"\\"), TvrPatternFolder(L"plan.tvr"));
}

TEST(TvrExport, BoxAndUsablePartTests)
{
    EXPECT_TRUE(IsBoxPart(QuadBox({2, 3, 4})));
    // Triangulated sides are twelve faces.
    EXPECT_FALSE(IsBoxPart(CubeTriangles()));
    // A box turned about Z has sides off the axes.
    Parts1 turned = QuadBox({2, 3, 4});
    turned.Rotate({0, 0, 0.3});
    EXPECT_FALSE(IsBoxPart(turned));
    // A repeated first point is dropped before the four corners are counted.
    Parts1 closed;
    const P3A side = Poly({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
    for (int i = 0; i < 6; ++i)
        closed.AddFace(side, 1);
    EXPECT_TRUE(IsBoxPart(closed));
    // A skewed quadrilateral has halves of different area vectors.
    Parts1 skewed;
    for (int i = 0; i < 6; ++i)
        skewed.AddFace(Poly({{0, 0, 0}, {0, 1, 0}, {3, 1, 0}, {1, 0, 0}}), 1);
    EXPECT_FALSE(IsBoxPart(skewed));

    Parts1 line;
    line.AddLine({0, 0, 0}, {1, 0, 0});
    Parts1 dot;
    dot.AddVertex({1, 1, 1});
    EXPECT_TRUE(IsUsableTvrPart(CubeTriangles(), false));
    EXPECT_FALSE(IsUsableTvrPart(line, false));
    EXPECT_TRUE(IsUsableTvrPart(line, true));
    EXPECT_FALSE(IsUsableTvrPart(dot, true));
}

TEST(TvrExport, SizeFormulasOverTheCommonDimensions)
{
    EXPECT_EQ(CString(L"LW*600/1800"), TvrSizeFormula(SizeVarLW(), 600, 1800));
    EXPECT_EQ(CString(L"LD*0.333333333333333/1"), TvrSizeFormula(SizeVarLD(), 1.0 / 3, 1));
    EXPECT_EQ(CString(L"LH*123.456789012346/1000"), TvrSizeFormula(SizeVarLH(), 123.4567890123456, 1000));
    EXPECT_EQ(CString(), TvrSizeFormula(SizeVarLH(), 0, 0));
}

TEST(TvrExport, PartPatternsTakeCodesBoxesReuseTheStandardBox)
{
    TempFolder folder;
    const CString where(folder.Path());
    int saves = 0;
    const TvrPatternSaver save = [&](const Parts&, const CString& path) {
        ++saves;
        WriteSysFile(ToSysPath(path.Std()), "pattern");
        return true;
    };
    const CString box = L"\\kavo\\0101.tvk";
    struct Case {
        Parts1 part;
        const wchar_t* boxFile;
        int before;
        const wchar_t* file; // nullptr: the box file
        int after;
        int saved;
    };
    const Case cases[] = {
        {QuadBox({1, 2, 3}), L"\\kavo\\0101.tvk", 13330, nullptr, 13330, 0},
        {QuadBox({1, 2, 3}), L"", 13330, L"0009@AAB.TVK", 13331, 1},
        {CubeTriangles(), L"\\kavo\\0101.tvk", 13330, L"0009@AAC.TVK", 13332, 1}, // AAB now exists
        {CubeTriangles(), L"", 46654, L"0009@00A.TVK", 10, 1},
    };
    for (const Case& c : cases) {
        int code = c.before;
        saves = 0;
        const CString file = TvrPartPattern(c.part, c.boxFile, code, where, 9, save);
        EXPECT_EQ(c.file ? CString(folder / c.file) : box, file);
        EXPECT_EQ(c.after, code);
        EXPECT_EQ(c.saved, saves);
    }
    // A failed save gives no file but uses up its code.
    int code = 100;
    EXPECT_EQ(CString(), TvrPartPattern(CubeTriangles(), L"", code, where, 9,
                                        [](const Parts&, const CString&) { return false; }));
    EXPECT_EQ(101, code);
}

TEST(TvrExport, PartPatternIsConvertedAndSavedInTheUnit)
{
    TempFolder folder;
    int code = ParseTvrCode(L"AAA");
    const CString file = TvrPartPattern(CubeTriangles(), L"", code, CString(folder.Path()), 0,
                                        [](const Parts& part, const CString& path) { return SaveTvrPattern(part, 2, path); });
    EXPECT_EQ(CString(folder / L"0000@AAB.TVK"), file);
    MaPat read;
    ASSERT_TRUE(read.Load(file));
    EXPECT_EQ(2, read.GetUnit());
    // The cube's corners are among the fourteen reference vertices.
    EXPECT_EQ(14, read.GetVertCount());
    EXPECT_GT(read.GetFaceCount(), 0);
}
