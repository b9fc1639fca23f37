// Import and export of the converters' parts lists by extension: the reader
// and writer tables, XML root routing, the efw round trip, the efw cache
// (keyed on the whole source path, written only while it is in use), the
// t8q unit and the extension tests.
#include <gtest/gtest.h>

#include "conversion/PartsA_C3D.h"
#include "meshio/X3D.h"
#include "parts/Parts.h"
#include "system/Files.h"
#include "system/NumberText.h"
#include "system/Profile.h"
#include "system/TempFolders.h"
#include "tests/common/CubeObj.h"
#include "tests/common/Scratch.h"

namespace {

// Printf format whose single conversion, %d, is the line's end x. "svg" occurs three times in it:
// in the opening tag, in the closing tag and at the end of the namespace address. SvgText must
// tell these apart when it renames the root.
const char* const kSvg =
    "<?xml version=\"1.0\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">\n"
    "<line x1=\"0\" y1=\"0\" x2=\"%d\" y2=\"20\" stroke=\"black\"/>\n"
    "</svg>\n";

// An SVG drawing of one line ending at x, under any root name.
std::string SvgText(int x, const std::string& root = "svg")
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, kSvg, x);
    std::string text = buffer;
    // The text starts with "<?xml", so a match is never at the very start and at - 1 and at - 2
    // stay inside it. The search resumes past the root's length, so replacing "svg" with "svg"
    // still moves on and the loop ends.
    for (size_t at = text.find("svg"); at != std::string::npos; at = text.find("svg", at + root.size())) {
        // Only a match right after "<" or "</" is a tag. The one in the namespace address follows
        // "0/" and is kept, so a file with root "X3D" still names the SVG namespace.
        if (text.compare(at - 1, 1, "<") == 0 || text.compare(at - 2, 2, "</") == 0)
            text.replace(at, 3, root);
    }
    return text;
}

// "UseCacheEFW" for one scope.
class CacheSwitch {
public:
    explicit CacheSwitch(int on) { Profile(L"").WriteInt(L"PartsAry\\Convert3D", L"UseCacheEFW", on); }
    // Writes 0 instead of restoring the earlier value, so tests that run afterwards find the cache
    // off.
    ~CacheSwitch() { Profile(L"").WriteInt(L"PartsAry\\Convert3D", L"UseCacheEFW", 0); }
};

Parts1 Line(const P3& a, const P3& b)
{
    Parts1 p;
    p.AddLine(a, b);
    return p;
}

// The parts' texts without the list header (which names the program).
std::wstring PartsText(const PartsA& list)
{
    // The texts are joined in list order, so two lists compare equal only if their parts also come
    // in the same order.
    std::wstring text;
    for (int i = 0; i < list.GetCount(); ++i)
        text += list.GetAt(i).ToText();
    return text;
}

} // namespace

TEST(ImportByExtension, ReadersByExtensionAndXmlRoot)
{
    ScratchFolder dir;
    WriteSysFile(dir.Path() + "/a.svg", SvgText(40));
    WriteSysFile(dir.Path() + "/b.xml", SvgText(40));
    // Differs from the accepted b.xml only in the case of the root. The root name is matched
    // exactly, while the extension is not, as e.SVG shows.
    WriteSysFile(dir.Path() + "/c.xml", SvgText(40, "Svg"));
    WriteSysFile(dir.Path() + "/d.xml", SvgText(40, "X3D"));
    WriteSysFile(dir.Path() + "/e.SVG", SvgText(40));
    WriteSysFile(dir.Path() + "/model.OBJ", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    WriteSysFile(dir.Path() + "/f.svg", "not a drawing");
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. The nine bytes are three control bytes, the five of "<svg>" and the literal's
    // closing zero.
    WriteSysFile(dir.Path() + "/g.bin", std::string("\0\x01\x02<svg>", 9));
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"/a.svg", true},     {"/b.xml", true},  {"/c.xml", false}, {"/d.xml", false}, {"/e.SVG", true},
        {"/model.OBJ", true}, {"/f.svg", false}, {"/g.bin", false}, {"/none.svg", false},
    };
    for (const Case& c : cases) {
        PartsA_C3M m;
        // The list starts with a part and a unit, so the checks below also show that Import drops
        // the old content: a refused file leaves no parts and no unit, not the line added here.
        m.Add(Line({0, 0, 0}, {1, 1, 1}));
        m.SetUnit(2);
        EXPECT_EQ(c.ok, m.Import(dir.WidePath(c.name).c_str())) << c.name;
        EXPECT_EQ(c.ok, m.GetCount() > 0) << c.name;
        EXPECT_EQ(PartsA_C3M::kNoUnit, m.GetUnit()) << c.name;
        if (c.ok) {
            EXPECT_EQ(CString(dir.WidePath(c.name).c_str()), m.GetName()) << c.name;
        }
    }
}

// The OBJ rows: a cube by "obj", "eqa" and (on the product converter)
// "tej" comes back as a solid, turned Y-up to Z-up, its faces joined and its
// twelve edges made; a flat model is taken as read; a file without faces,
// a missing one and "tej" on the general converter are refused.
TEST(ImportByExtension, ObjRowsReadTheModel)
{
    ScratchFolder dir;
    for (const char* name : {"/cube.obj", "/cube.eqa", "/cube.tej"})
        WriteSysFile(dir.Path() + name, kCubeObj);
    WriteSysFile(dir.Path() + "/flat.obj", "v 0 0 0\nv 2 0 0\nv 0 3 0\nf 1 2 3\n");
    // Has a line element but no "f" row, so there is no face to build a model from.
    WriteSysFile(dir.Path() + "/points.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n");
    struct Case {
        const char* name;
        bool product, ok;
        int edges;
    } cases[] = {
        {"/cube.obj", false, true, 12},  {"/cube.eqa", false, true, 12},   {"/cube.tej", true, true, 12},
        {"/cube.obj", true, true, 12},   {"/flat.obj", false, true, 0},    {"/cube.tej", false, false, 0},
        {"/points.obj", false, false, 0}, {"/none.obj", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.product ? " product" : ""));
        PartsA_C3M product;
        PartsA_C3D general;
        // Import is called through the base class in every row. The two "/cube.tej" rows differ
        // only in the object behind this reference, so their different results come from the
        // product converter's own handling.
        PartsA_C3D& m = c.product ? product : general;
        const std::wstring path = dir.WidePath(c.name);
        ASSERT_EQ(c.ok, m.Import(path.c_str()));
        if (!c.ok) {
            EXPECT_EQ(0, m.GetCount());
            continue;
        }
        EXPECT_EQ(CString(path.c_str()), m.GetName());
        EXPECT_EQ(c.edges, m.GetEdgeCount());
        EXPECT_GT(m.GetFaceCount(), 0);
        const Box3 box = m.GetExtent();
        // Zero edges marks the flat model: its one triangle stays one face with no edges made, and
        // the cube's extent checks below do not apply to it.
        if (c.edges == 0) {
            EXPECT_EQ(1, m.GetFaceCount());
            continue;
        }
        // The OBJ's y (0..1) becomes z, its z becomes -y.
        EXPECT_NEAR(box.min.y, -1, 1e-9);
        EXPECT_NEAR(box.max.y, 0, 1e-9);
        EXPECT_NEAR(box.max.z, 1, 1e-9);
    }
}

TEST(ImportByExtension, FailingWritersWriteNothing)
{
    ScratchFolder dir;
    PartsA_C3D m;
    // A real part is in the list, so the refusals below cannot be put down to an empty model.
    m.Add(Line({0, 0, 0}, {1, 2, 3}));
    for (const char* name : {"/a.stl", "/a.dxf", "/a.wrl", "/a.3ds", "/a.off", "/a.dqv", "/a.dae", "/a.ew7",
                             "/a.txt", "/a"}) {
        EXPECT_FALSE(m.Export(dir.WidePath(name).c_str())) << name;
        EXPECT_FALSE(SysFileExists(dir.Path() + name)) << name;
    }
    // Called directly, past the choice by extension in Export, these writers still refuse a path
    // with a different extension.
    EXPECT_FALSE(m.WriteSVG(dir.WidePath("/a.svgz").c_str()));
    EXPECT_FALSE(m.WriteEfw(dir.WidePath("/a.txt").c_str()));
    // The same list in the same folder is written as svg, so it was the extension that made the
    // earlier calls fail.
    EXPECT_TRUE(m.Export(dir.WidePath("/a.svg").c_str()));
    EXPECT_TRUE(SysFileExists(dir.Path() + "/a.svg"));
}

// The x3d row writes the parts' faces as X3D: the file reads back with the
// face's corners.
TEST(ImportByExtension, X3DWriterWritesTheFaces)
{
    ScratchFolder dir;
    PartsA_C3D m;
    Parts1 face;
    P3A corners;
    corners.Add(P3(0, 0, 0));
    corners.Add(P3(4, 0, 0));
    corners.Add(P3(4, 4, 1));
    face.AddFace(corners, 0);
    m.Add(face);
    const std::wstring path = dir.WidePath("/m.x3d");
    ASSERT_TRUE(m.Export(path.c_str()));
    // Read with the X3D reader itself, because Import does not take x3d files.
    const GonsA back = GonsA_FromX3D(path.c_str());
    ASSERT_EQ(1u, back.size());
    ASSERT_EQ(1u, back[0].Faces().size());
    const GonsFaceCRef read = back[0].Faces()[0];
    ASSERT_EQ(3u, read.size());
    const Vector3<double> expected[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 1}};
    for (size_t c = 0; c < 3; ++c) {
        // A face's corner holds the index of its point in x. Comparing corner by corner also
        // requires the same first corner and the same direction round the face.
        const Vector3<double> p = back[0].Points()[size_t(read[c].x)];
        EXPECT_NEAR(expected[c].x, p.x, 1e-9);
        EXPECT_NEAR(expected[c].y, p.y, 1e-9);
        EXPECT_NEAR(expected[c].z, p.z, 1e-9);
    }
    // The folder does not exist, so the file cannot be created and Export has to report it.
    EXPECT_FALSE(m.Export(dir.WidePath("/missing/m.x3d").c_str()));
}

TEST(ImportByExtension, EfwRoundTrip)
{
    ScratchFolder dir;
    PartsA_C3D m;
    m.Add(Line({0, 0, 0}, {1, 2, 3}));
    Parts1 face;
    P3A corners;
    corners.Add(P3(0, 0, 0));
    corners.Add(P3(4, 0, 0));
    corners.Add(P3(4, 4, 1));
    face.AddFace(corners, 0);
    // A colour set on the face makes the text comparison cover an attribute as well as the
    // geometry.
    face.SetPenColor(0x123456);
    m.Add(face);
    // The upper-case extension has to pick the efw writer here and the efw reader below.
    const std::wstring path = dir.WidePath("/m.EFW");
    ASSERT_TRUE(m.Export(path.c_str()));
    // No byte-order mark.
    EXPECT_NE('\xFF', ReadSysFile(dir.Path() + "/m.EFW")[0]);
    PartsA_C3D back;
    ASSERT_TRUE(back.Import(path.c_str()));
    EXPECT_EQ(PartsText(m), PartsText(back));
    EXPECT_EQ(CString(path.c_str()), back.GetName());

    WriteSysFile(dir.Path() + "/empty.efw", "");
    EXPECT_FALSE(back.Import(dir.WidePath("/empty.efw").c_str()));
    EXPECT_FALSE(back.FromText(dir.WidePath("/a.txt").c_str()));
}

TEST(ImportByExtension, CachePathIsKeyedOnTheWholePath)
{
    // The build date is part of the folder, so entries written by a build with another date are
    // not found by this one.
    const CString build = DoubleToCStr(BuildDateValue(), 15);
    const CString folder = CString(GetTempFolderCS()) + L"PartsA.tmp\\" + build + L"\\obj\\";
    // The entry keeps the source's file name with ".efw" added, inside a folder named by the key
    // of the whole path. That is why box.obj in C and in D do not share an entry.
    EXPECT_EQ(folder + L"0b32fa84090aa588\\box.obj.efw", GetEfwCachePath(L"\\data\\C\\box.obj"));
    EXPECT_EQ(CString(L"0b32fa84090aa588"), EfwCacheKey(L"\\data\\C\\box.obj"));
    EXPECT_NE(GetEfwCachePath(L"\\data\\C\\box.obj"), GetEfwCachePath(L"\\data\\D\\box.obj"));
    // An efw source is its own cache path, in any letter case, so no second copy is made of it.
    EXPECT_EQ(CString(L"\\x\\m.Efw"), GetEfwCachePath(L"\\x\\m.Efw"));
}

// No CacheSwitch here: the test relies on the setting being off, which is how CacheSwitch leaves
// it. Neither Import nor a direct StoreEfwCache may then create the entry.
TEST(ImportByExtension, CacheIsWrittenOnlyWhileInUse)
{
    ScratchFolder dir;
    WriteSysFile(dir.Path() + "/off.svg", SvgText(30));
    const std::wstring source = dir.WidePath("/off.svg");
    const CString cache = GetEfwCachePath(source.c_str());
    PartsA_C3M m;
    ASSERT_TRUE(m.Import(source.c_str()));
    EXPECT_FALSE(FileExists(cache));
    EXPECT_FALSE(m.StoreEfwCache(source.c_str()));
    EXPECT_FALSE(FileExists(cache));
}

TEST(ImportByExtension, CacheServesTheSecondImportUntilTheSourceMoves)
{
    CacheSwitch on(1);
    ScratchFolder dir;
    WriteSysFile(dir.Path() + "/box.svg", SvgText(30));
    const std::wstring source = dir.WidePath("/box.svg");
    const CString cache = GetEfwCachePath(source.c_str());
    PartsA_C3M first;
    ASSERT_TRUE(first.Import(source.c_str()));
    ASSERT_TRUE(FileExists(cache));

    PartsA_C3M second;
    ASSERT_TRUE(second.Import(source.c_str()));
    // The name tells which file was read: the cache path when the entry served the import, the
    // source path when the source did.
    EXPECT_EQ(cache, second.GetName());
    EXPECT_EQ(PartsText(first), PartsText(second));

    // A source 10 s newer than its entry: the entry goes, the source is read.
    RunSh("touch -d @$(( $(stat -c %Y \"$0\") + 10 )) \"$0\"", {dir.Path() + "/box.svg"});
    PartsA_C3M third;
    ASSERT_TRUE(third.Import(source.c_str()));
    // The source's name is back, so the older entry was passed over even though the cache is still
    // on.
    EXPECT_EQ(CString(source.c_str()), third.GetName());
}

TEST(ImportByExtension, SameNameInTwoFoldersGivesTwoEntries)
{
    CacheSwitch on(1);
    ScratchFolder dir;
    RunSh("mkdir -p \"$0/C\" \"$0/D\"", {dir.Path()});
    WriteSysFile(dir.Path() + "/C/box.svg", SvgText(30));
    WriteSysFile(dir.Path() + "/D/box.svg", SvgText(90));
    // Gives both files the same modification time, so time cannot tell them apart and only the
    // path in the key can keep D from being served C's entry.
    RunSh("touch -r \"$0/C/box.svg\" \"$0/D/box.svg\"", {dir.Path()});
    PartsA_C3D c, d, direct;
    ASSERT_TRUE(c.Import(dir.WidePath("/C/box.svg").c_str()));
    ASSERT_TRUE(d.Import(dir.WidePath("/D/box.svg").c_str()));
    ASSERT_TRUE(direct.ReadSVG(dir.WidePath("/D/box.svg").c_str()));
    EXPECT_NE(PartsText(c), PartsText(d));
    PartsA_C3D again;
    // The second import of D must come from D's own entry, with x 90, although C's entry was
    // stored first under the same file name.
    ASSERT_TRUE(again.Import(dir.WidePath("/D/box.svg").c_str()));
    EXPECT_EQ(GetEfwCachePath(dir.WidePath("/D/box.svg").c_str()), again.GetName());
    EXPECT_EQ(PartsText(d), PartsText(again));
    EXPECT_NE(GetEfwCachePath(dir.WidePath("/C/box.svg").c_str()), again.GetName());
}

TEST(ImportByExtension, T8qUnit)
{
    ScratchFolder dir;
    WriteSysFile(dir.Path() + "/a.tpg", "IN_G3toM_P_unit\t3 cm\r\n");
    WriteSysFile(dir.Path() + "/b.tpg", "IN_G3toM_P_unit\tcm\r\n");
    // The unit is read from the .tpg beside the model with the same base name; the .t8q itself
    // need not exist. "3 cm" gives 3, and "cm" without a number gives 0.
    EXPECT_EQ(3, GetT8qUnit(dir.WidePath("/a.t8q").c_str(), 2));
    EXPECT_EQ(3, GetT8qUnit(dir.WidePath("/a.T8Q").c_str(), 2));
    EXPECT_EQ(0, GetT8qUnit(dir.WidePath("/b.t8q").c_str(), 2));
    // With no c.tpg the caller's default, 2, comes back. The next line gets the default too,
    // although a.tpg exists, because the path is not a t8q.
    EXPECT_EQ(2, GetT8qUnit(dir.WidePath("/c.t8q").c_str(), 2));
    EXPECT_EQ(2, GetT8qUnit(dir.WidePath("/a.obj").c_str(), 2));
    PartsA_C3M m;
    EXPECT_FALSE(m.Import(dir.WidePath("/c.t8q").c_str()));
    EXPECT_FALSE(m.Import(dir.WidePath("/c.tvq").c_str()));
    EXPECT_FALSE(m.Import(dir.WidePath("/c.tvk").c_str()));
    EXPECT_FALSE(m.Import(dir.WidePath("/c.tvr").c_str()));
}

// The answers depend on the path alone, as no file is created here. They are not a list of what
// Export can write: x3d is false here, yet Export writes it in X3DWriterWritesTheFaces.
TEST(ImportByExtension, ExtensionTests)
{
    struct Case {
        const wchar_t* path;
        bool c3dImport, c3mImport, c3dExport, c3mExport;
    } cases[] = {
        {L"\\x\\a.dxf", true, true, false, false}, {L"\\x\\a.OBJ", true, true, true, true},
        {L"\\x\\a.eqa", true, true, true, true},   {L"\\x\\a.svg", true, true, true, true},
        {L"\\x\\a.efw", true, true, true, true},   {L"\\x\\a.tvr", false, true, false, true},
        {L"\\x\\a.tvk", false, true, false, true}, {L"\\x\\a.tvq", false, true, false, false},
        {L"\\x\\a.x3d", false, false, false, false}, {L"\\x\\a.t8q", false, false, false, false},
        {L"\\x\\a", false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.c3dImport, PartsA_C3D_CanImport(c.path)) << CString(c.path).Std().size();
        EXPECT_EQ(c.c3mImport, PartsA_C3M_CanImport(c.path));
        EXPECT_EQ(c.c3dExport, PartsA_C3D_CanExport(c.path));
        EXPECT_EQ(c.c3mExport, PartsA_C3M_CanExport(c.path));
    }
}

TEST(ImportByExtension, PatternsReportTheirLoad)
{
    ScratchFolder dir;
    const std::string seed = std::string(QUELT_TEST_DATA) + "/../../fuzz/seeds/tvk_text_fuzz/read_2010_utf16.tvk";
    WriteSysFile(dir.Path() + "/p.TVK", ReadSysFile(seed));
    PartsA_C3M m;
    ASSERT_TRUE(m.Import(dir.WidePath("/p.TVK").c_str()));
    EXPECT_LT(0, m.GetCount());
    EXPECT_LT(0, m.GetVertexCount());
    // A pattern brings its own unit, unlike the svg and obj files above, which leave the list at
    // kNoUnit.
    EXPECT_NE(PartsA_C3M::kNoUnit, m.GetUnit());
    EXPECT_FALSE(m.Import(dir.WidePath("/missing.tvk").c_str()));
    // The failed import also empties the list that the pattern had just filled.
    EXPECT_EQ(0, m.GetCount());
}
