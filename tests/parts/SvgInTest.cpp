/*
 * Checks the SVG reader by turning small files into parts and comparing their Describe text with
 * an expected one. Files come from the test data folder or are written to a scratch folder, by
 * SvgFile or directly. SVG_LoadPartsA is used where coordinates should stay as they are in the
 * file, PartsA_GroupByPen joins neighbours of equal paint, and SVG_ToPartsA gives the grouped list
 * after mirroring and moving to the origin. The later tests cover files the XML reader cannot take
 * directly, the edit copy made for them, the reader's size limit and entity references.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "parts/P_A_SVG.h"
#include "platform/SysPath.h"
#include "system/ReadFailure.h"
#include "system/TempFolders.h"
#include "system/Xml_Read.h"
#include "tests/common/Scratch.h"
#include "tests/parts/SvgDescribe.h"

namespace {

std::wstring Fixture(const std::string& name)
{
    return FromSysPath(std::string(QUELT_TEST_DATA) + "/svg/" + name);
}

// Returns the raw bytes of a fixture, so that an edit copy can be compared without any decoding.
std::string FixtureBytes(const std::string& name)
{
    return ReadSysFile(std::string(QUELT_TEST_DATA) + "/svg/" + name);
}

// An SVG file of the body inside an svg element without a viewBox.
class SvgFile {
public:
    explicit SvgFile(const std::string& body, const std::string& name = "in.svg")
    {
        WriteSysFile(m_folder.Path() + "/" + name,
                     "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>\n");
        m_path = m_folder.WidePath("/" + name);
    }
    // The pointer belongs to m_path and is valid only while this SvgFile lives, so keep the object
    // in a named variable when the path is used more than once.
    const wchar_t* Path() const { return m_path.c_str(); }
    const ScratchFolder& Folder() const { return m_folder; }

private:
    ScratchFolder m_folder;
    std::wstring m_path;
};

// The list as SVG_ToPartsA leaves a grouped list: mirrored in y, moved to
// the origin.
PartsA Placed(PartsA list)
{
    list.Mirror(0, 1, 0);
    // The extent must be taken after the mirror, which changes the minimum. A line (0,0)(10,20)
    // becomes (0,0)(10,-20), its minimum y is -20, and the move by +20 gives (0,20)(10,0).
    const Box3 e = list.GetExtent();
    list.Move(P3(-e.min.x, -e.min.y, -e.min.z));
    return list;
}

} // namespace

TEST(SvgInTest, OneFixturePerElementKind)
{
    // Coordinates are as written in the files, since SVG_LoadPartsA neither mirrors nor moves. A
    // circle starts and ends at its rightmost point: centre (5,6) with radius 2 gives (7,6) twice.
    // A polygon repeats its first corner at the end, a polyline does not. The viewBox adds its two
    // corners as points in a part of their own, ahead of the drawing.
    const struct {
        const char* file;
        const wchar_t* parts;
    } rows[] = {
        {"line.svg", L"L(0,0)(10,20)"},
        {"rect.svg", L"F0[(1,2)(4,2)(4,6)(1,6)(1,2)]"},
        {"circle.svg", L"A(5,6)2(7,6)(7,6)"},
        {"ellipse.svg", L"F1[(2,6)(5,4)(8,6)(5,8)(2,6)]"},
        {"polyline.svg", L"F0[(1,2)(3,4)(5,6)]"},
        {"polygon.svg", L"F0[(0,0)(4,0)(4,3)(0,0)]"},
        {"text.svg", L"T(0,5)'Hello & bye'/1.5 | T(2,3)'墓石'/12"},
        {"path.svg", L"L(0,0)(10,0) L(10,0)(10,10) L(10,10)(0,0)"},
        {"group.svg", L"L(0,0)(1,1) | F0[(2,2)(3,2)(3,3)(2,3)(2,2)]"},
        {"viewbox.svg", L"P(-5,-5) P(15,15) | L(1,2)(3,4)"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Describe(SVG_LoadPartsA(Fixture(r.file).c_str())), r.parts) << r.file;
}

TEST(SvgInTest, PaintOfTheFixtures)
{
    const PartsA line = SVG_LoadPartsA(Fixture("line.svg").c_str());
    // Colours are COLORREF values with red in the lowest byte, so 0x0000FF is pure red and
    // 0xFF0000 pure blue. The MetricP or MetricB prefix chooses between the pen's and the brush's
    // member of the same name.
    EXPECT_EQ(line.GetAt(0).MetricP::GetColor(), 0x0000FFu);
    const PartsA rect = SVG_LoadPartsA(Fixture("rect.svg").c_str());
    EXPECT_EQ(rect.GetAt(0).MetricB::GetColor(), 0xCCBBAAu); // "#abc" is "#aabbcc"
    const PartsA circle = SVG_LoadPartsA(Fixture("circle.svg").c_str());
    EXPECT_EQ(circle.GetAt(0).MetricP::GetStyle(), 1);
    const PartsA polyline = SVG_LoadPartsA(Fixture("polyline.svg").c_str());
    EXPECT_EQ(polyline.GetAt(0).MetricB::GetStyle(), 1);
    const PartsA path = SVG_LoadPartsA(Fixture("path.svg").c_str());
    EXPECT_EQ(path.GetAt(0).MetricP::GetColor(), 0xFF0000u);
    EXPECT_NEAR(path.GetAt(0).MetricP::GetWidth(), 2.0, 1e-12);
    const PartsA box = SVG_LoadPartsA(Fixture("viewbox.svg").c_str());
    // Index 1, because part 0 holds the viewBox corners. That part keeps the default paint, as the
    // last check shows.
    EXPECT_EQ(box.GetAt(1).MetricP::GetStyle(), 5); // inherited from the group
    const MetricPBH defaults;
    EXPECT_TRUE(box.GetAt(0).MetricPBH::Equals(defaults));
}

TEST(SvgInTest, ElementEdgeCases)
{
    // Of a repeated x1 the last value counts, while a repeated d is read each time, starting again
    // from (0,0). A pair left unfinished in a points list is dropped, and a polygon of two points
    // is not closed. Numbers are read as far as they make sense: 10px is 10, while inf and 0x10
    // are 0. A text at (0,0) is left out just like one without a place.
    const struct {
        const char* body;
        const wchar_t* parts;
    } rows[] = {
        {"<text x='0' y='5'>a</text>", L"T(0,5)'a'/1.5"},
        {"<text>no place</text><text x='0' y='0'>origin</text>", L""},
        {"<polyline points='1,2 3,4 5,6'/><polyline points='1, 2 3, 4 5, 6'/>",
         L"F0[(1,2)(3,4)(5,6)] F0[(1,2)(3,4)(5,6)]"},
        {"<polyline points='1,2 3'/>", L"F0[(1,2)]"},
        {"<polygon points='1,2 3,4'/>", L"F0[(1,2)(3,4)]"},
        {"<rect/>", L"F0[(0,0)(0,0)(0,0)(0,0)(0,0)]"},
        {"<line x1='1' x1='7' y1='2' x2='3' y2='4'/>", L"L(7,2)(3,4)"},
        {"<g><g><line x2='5'/></g></g>", L"L(0,0)(5,0)"},
        // The designed subset: no transform is applied.
        {"<g transform='translate(10,10)'><line x2='1' transform='scale(3)'/></g>", L"L(0,0)(1,0)"},
        {"<path d='M 0 0 L 1 0' d='L 2 0'/>", L"L(0,0)(1,0) L(0,0)(2,0)"},
        {"<path/><polyline/>", L""},
        {"<line x1='1e-5' y1='10px' x2='inf' y2='0x10'/>", L"L(1e-05,10)(0,0)"},
    };
    for (const auto& r : rows) {
        const SvgFile file(r.body);
        // Grouping first puts neighbours of equal paint into one part, so a row with two polylines
        // needs no " | " between them.
        EXPECT_EQ(Describe(PartsA_GroupByPen(SVG_LoadPartsA(file.Path()))), r.parts) << r.body;
    }
}

TEST(SvgInTest, ConsecutiveEqualPaintBecomesOnePart)
{
    const SvgFile file("<line x1='0' y1='0' x2='10' y2='20'/><line x1='10' y1='20' x2='20' y2='0'/>"
                       "<rect width='1' height='1' stroke='red'/><line x2='1' y2='1'/><polyline/>");
    const PartsA loaded = SVG_LoadPartsA(file.Path());
    // One part for each of the five elements, even for the polyline without points.
    EXPECT_EQ(loaded.GetSize(), 5);
    const PartsA grouped = PartsA_GroupByPen(loaded);
    // The red rect ends the first run, so the last line starts a new part although its paint
    // equals that of the first two. The empty polyline joins that last part.
    ASSERT_EQ(grouped.GetSize(), 3);
    EXPECT_EQ(Describe(grouped.GetAt(0)), L"L(0,0)(10,20) L(10,20)(20,0)");
    // Three vertices rather than four, since the two lines share (10,20).
    EXPECT_EQ(grouped.GetAt(0).GetVertexCount(), 3);

    // Grouping while walking gives what grouping the loaded list gives.
    EXPECT_EQ(Describe(SVG_ToPartsA(file.Path())), Describe(Placed(grouped)));
}

TEST(SvgInTest, ResultIsMirroredAndMovedToTheOrigin)
{
    EXPECT_EQ(Describe(SVG_ToPartsA(Fixture("line.svg").c_str())), L"L(0,20)(10,0)");
    // The viewBox corners take part in the placement.
    EXPECT_EQ(Describe(SVG_ToPartsA(Fixture("viewbox.svg").c_str())), L"P(0,20) P(20,0) | L(6,13)(8,11)");
}

TEST(SvgInTest, UnreadableFilesGiveAnEmptyList)
{
    EXPECT_EQ(SVG_ToPartsA(L"\\no\\such\\file.svg").GetSize(), 0);
    const SvgFile empty("");
    EXPECT_EQ(SVG_ToPartsA(empty.Path()).GetSize(), 0);
    ScratchFolder folder;
    // The explicit length is needed because the junk begins with a NUL, which would otherwise end
    // the string at once. Nine counts the eight characters and the terminating NUL.
    WriteSysFile(folder.Path() + "/junk.svg", std::string("\0\1\2<<<>>", 9));
    EXPECT_EQ(SVG_ToPartsA(folder.WidePath("/junk.svg").c_str()).GetSize(), 0);
}

TEST(SvgInTest, DoctypeEditCopyKeepsTheFileBytes)
{
    // The first read of this file is empty (the comment in the DOCTYPE is
    // never closed); the copy turns the declaration into a comment.
    const std::wstring source = Fixture("doctype.svg");
    EXPECT_TRUE(Xml_ReadFile(source).IsEmpty());
    const CString copy = SVG_MakeEditCopy(source.c_str());
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_NE(copy.Find(L"Edit_SVG.tmp\\20120620\\UTF__8__\\doctype.svg"), -1);
    EXPECT_EQ(ReadSysFile(ToSysPath(copy.Std())), FixtureBytes("doctype.copy.svg"));

    // The UTF-8 text arrives intact, not decoded as code page 932.
    EXPECT_EQ(Describe(SVG_LoadPartsA(source.c_str())), L"P(0,0) P(100,50) | T(10,20)'墓石'/1.5 | L(0,0)(100,50)");
}

// A file the XML reader refuses for a bound is told so, and no edit copy of
// it is made: the copy would cost as much and be refused too.
TEST(SvgInTest, AFileRefusedForABoundIsNotCopied)
{
    // The old limits are kept and put back right after the read, so that the other tests do not
    // run with a limit of 64.
    const Xml_Limits old = Xml_GetLimits();
    Xml_SetLimits({64});
    std::string path = "M 0 0";
    // "M 0 0" has 5 characters and each step adds 6, so the loop stops at 65, just one above the
    // limit.
    while (path.size() <= 64)
        path += " L 1 2";
    const SvgFile file("<path d=\"" + path + "\"/>", "refused_for_a_bound.svg");
    // Must exist before the read, so that it can pick up the reason for the refusal.
    ReadFailureScope why;
    EXPECT_EQ(SVG_ToPartsA(file.Path()).GetSize(), 0);
    Xml_SetLimits(old);
    EXPECT_EQ(why.Failure().Text(), L"XML: タグの名前か属性が 64 文字より長くなっています（要素 <path>）");
    // Searches the temp folder for the unusual file name; tr removes the blanks and the line end
    // that wc may print. The source file itself still exists here, so the scratch folder must not
    // lie below the temp folder.
    EXPECT_EQ(RunShOutput("find \"$0\" -name refused_for_a_bound.svg | wc -l | tr -d ' \\n'",
                          {ToSysPath(GetTempFolderCS().Std())}),
              "0");
}

TEST(SvgInTest, EditCopyIsMadeAfreshForEveryFile)
{
    // Two files of one name and encoding in one run: the second is not read
    // from the first one's copy.
    ScratchFolder a, b;
    const std::string doc = FixtureBytes("doctype.svg");
    WriteSysFile(a.Path() + "/same.svg", doc);
    std::string other = doc;
    // Both texts have 8 characters, so the two files agree in name and size and differ only in
    // content. If the fixture lost this attribute, find would give npos and replace would throw.
    other.replace(other.find("x2=\"100\""), 8, "x2=\"200\"");
    WriteSysFile(b.Path() + "/same.svg", other);
    const std::wstring first = Describe(SVG_LoadPartsA(a.WidePath("/same.svg").c_str()));
    EXPECT_NE(first.find(L"L(0,0)(100,50)"), std::wstring::npos) << first;
    const std::wstring second = Describe(SVG_LoadPartsA(b.WidePath("/same.svg").c_str()));
    EXPECT_NE(second.find(L"L(0,0)(200,50)"), std::wstring::npos) << second;
}

TEST(SvgInTest, BigEndianFileAndItsEditCopy)
{
    const std::wstring source = Fixture("utf16be.svg");
    const CString copy = SVG_MakeEditCopy(source.c_str());
    EXPECT_NE(copy.Find(L"\\UTF_16BE\\utf16be.svg"), -1);
    // Little endian with a byte-order mark, so that a reader knows the
    // order of the units.
    EXPECT_EQ(ReadSysFile(ToSysPath(copy.Std())), FixtureBytes("utf16be.copy.svg"));
    // The same parts as from the UTF-8 fixture, so the result does not depend on the encoding.
    EXPECT_EQ(Describe(SVG_LoadPartsA(source.c_str())), L"P(0,0) P(100,50) | T(10,20)'墓石'/1.5 | L(0,0)(100,50)");
}

TEST(SvgInTest, EntitiesAreNeverExpandedNorFilesFetched)
{
    ScratchFolder folder;
    WriteSysFile(folder.Path() + "/secret.txt", "TOP-SECRET-CONTENT");
    std::string entities = "<!ENTITY secret SYSTEM \"file://" + folder.Path() + "/secret.txt\">\n"
                           "<!ENTITY a0 \"&secret;&secret;&secret;&secret;&secret;&secret;&secret;&secret;\">\n";
    // Each level names the one before ten times. Full expansion of a9 would give 8 times 10 to the
    // 9th copies of an 18-byte text, about 144 GB, so expansion would show up in the time or the
    // length checked below.
    for (int i = 1; i < 10; ++i) {
        const std::string prev = "&a" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 10; ++k)
            value += prev;
        entities += "<!ENTITY a" + std::to_string(i) + " \"" + value + "\">\n";
    }
    WriteSysFile(folder.Path() + "/bomb.svg",
                 "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n" + entities +
                     "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                     "<text x=\"1\" y=\"2\">&a9;</text><text x=\"3\" y=\"4\">&secret;</text>"
                     "<use xlink:href=\"" + folder.Path() + "/secret.txt\"/>"
                     "<image xlink:href=\"file://" + folder.Path() + "/secret.txt\"/></svg>\n");
    const auto start = std::chrono::steady_clock::now();
    const PartsA list = SVG_ToPartsA(folder.WidePath("/bomb.svg").c_str());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    const std::wstring text = Describe(list);
    EXPECT_EQ(text.find(L"TOP-SECRET"), std::wstring::npos) << text;
    EXPECT_LT(text.size(), 200u) << text;
    // The references must survive as literal text, which shows that the text elements were read
    // and not just dropped.
    EXPECT_NE(text.find(L"'&a9;'"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"'&secret;'"), std::wstring::npos) << text;
}
