// The drawing-side VRML and x3dv writer: the first line by extension, the
// blocks of each set's shape, DEF names that stay identifiers, texture
// references that would break the file, and the files read back.
#include <gtest/gtest.h>

#include "meshio/WRL.h"
#include "meshio/WRLWrite.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "tests/meshio/PgonsSetFixture.h"

using namespace pgonstest;

namespace {

std::vector<std::wstring> Lines(const d3D_PgonsA& model, const std::wstring& path)
{
    std::vector<std::wstring> lines;
    PgonsA_WriteWRL([&](std::wstring_view line) { lines.emplace_back(line); }, model, path, kFixedStamps);
    return lines;
}

// The lines from the first one equal to first up to the next DEF line.
std::vector<std::wstring> Block(const std::vector<std::wstring>& lines, const std::wstring& first)
{
    std::vector<std::wstring> out;
    for (const std::wstring& line : lines) {
        if (!out.empty() && line.rfind(L"DEF\t", 0) == 0)
            break;
        if (!out.empty() || line == first)
            out.push_back(line);
    }
    return out;
}

class PgonsWrlWrite : public ::testing::Test {
protected:
    TempFolder m_dir;
};

// "x3dv" in any case starts an X3D file; wrl and any other name VRML 2.
TEST_F(PgonsWrlWrite, FirstLineByExtensionInAnyCase)
{
    const struct {
        const wchar_t* name;
        const wchar_t* first;
    } cases[] = {{L"a.x3dv", L"#X3D V3.0 utf8"}, {L"a.X3DV", L"#X3D V3.0 utf8"}, {L"a.x3Dv", L"#X3D V3.0 utf8"},
                 {L"a.wrl", L"#VRML V2.0 utf8"}, {L"a.WRL", L"#VRML V2.0 utf8"}, {L"a.x3d", L"#VRML V2.0 utf8"},
                 {L"a", L"#VRML V2.0 utf8"},     {L"x3dv", L"#VRML V2.0 utf8"}};
    for (const auto& c : cases) {
        const std::vector<std::wstring> lines = Lines(d3D_PgonsA(), c.name);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.first) << c.name;
        // The empty array: the first line (and an X3D file's profile) and
        // the framed header alone.
        const bool x3d = std::wstring(c.first).starts_with(L"#X3D");
        ASSERT_GT(lines.size(), 2u);
        if (x3d) {
            EXPECT_EQ(lines[1], L"PROFILE Immersive") << c.name;
        }
        EXPECT_EQ(lines[x3d ? 2 : 1], L"#\t") << c.name;
        EXPECT_EQ(lines.back(), L"#\t");
    }
}

// The block of a textured triangle with corners (0, -1, 4), (1, -1, 5),
// (2, -1, 6), a face of two corners left out, turned to Y-up in metres.
TEST_F(PgonsWrlWrite, TexturedBlockLineByLine)
{
    d3D_PgonsA model;
    model.Add(PgSet(L"Stone", 0, L"\\out\\stone.png", {{1500, 0, 0}, {0, 1500, 0}, {0, 0, 1500}},
                    {{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {0, 1}, {1, 0}, {1, 1}},
                    {{{0, -1, 4}, {1, -1, 5}, {2, -1, 6}}, {{0, -1, 4}, {1, -1, 5}}}));
    const std::vector<std::wstring> expected = {
        L"DEF\tStone\tShape\t{",
        L"\tappearance\tAppearance\t{",
        L"\t\ttexture\tImageTexture\t{\t\turl\t\"stone.png\"\t\t}",
        L"\t\t}",
        L"\tgeometry\tIndexedFaceSet\t{",
        L"\t\tcoord\tCoordinate\t{",
        L"\t\t\tpoint\t[",
        L"\t\t\t\t1.5\t0\t0,",
        L"\t\t\t\t0\t0\t-1.5,",
        L"\t\t\t\t0\t1.5\t0,",
        L"\t\t\t\t]",
        L"\t\t\t}",
        L"\t\ttexCoord\tTextureCoordinate\t{",
        L"\t\t\tpoint\t[",
        L"\t\t\t\t0\t0,",
        L"\t\t\t\t0.25\t0,",
        L"\t\t\t\t0.5\t0,",
        L"\t\t\t\t0.75\t0,",
        L"\t\t\t\t0\t1,",
        L"\t\t\t\t1\t0,",
        L"\t\t\t\t1\t1,",
        L"\t\t\t\t]",
        L"\t\t\t}",
        L"\t\tcoordIndex\t[",
        L"0\t1\t2\t-1\t,\t",
        L"\t\t\t]",
        L"\t\ttexCoordIndex\t[",
        L"4\t5\t6\t-1\t,\t",
        L"\t\t\t]",
        L"\t\t}",
        L"\t}",
    };
    EXPECT_EQ(Block(Lines(model, L"\\out\\m.wrl"), expected[0]), expected);
}

// An untextured set writes its colour and the texture coordinates made for
// it; a set without faces its whole block with empty lists.
TEST_F(PgonsWrlWrite, UntexturedAndEmptySets)
{
    d3D_PgonsA model;
    model.Add(PgSet(L"Grey", 0xC0C0C0, L"", {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {},
                    {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}}));
    model.Add(PgSet(L"Void", 0x0000FF, L"", {}, {}, {}));
    const std::vector<std::wstring> lines = Lines(model, L"m.wrl");
    const std::vector<std::wstring> grey = Block(lines, L"DEF\tGrey\tShape\t{");
    ASSERT_GT(grey.size(), 20u);
    EXPECT_EQ(grey[2], L"\t\tmaterial\tMaterial\t{\t\tdiffuseColor\t0.7529412 0.7529412 0.7529412\t\t}");
    EXPECT_NE(std::find(grey.begin(), grey.end(), L"\t\ttexCoordIndex\t["), grey.end());
    const std::vector<std::wstring> empty = Block(lines, L"DEF\tVoid\tShape\t{");
    const std::vector<std::wstring> expected = {
        L"DEF\tVoid\tShape\t{", L"\tappearance\tAppearance\t{",
        L"\t\tmaterial\tMaterial\t{\t\tdiffuseColor\t1 0 0\t\t}", L"\t\t}", L"\tgeometry\tIndexedFaceSet\t{",
        L"\t\tcoord\tCoordinate\t{", L"\t\t\tpoint\t[", L"\t\t\t\t]", L"\t\t\t}", L"\t\ttexCoord\tTextureCoordinate\t{",
        L"\t\t\tpoint\t[", L"\t\t\t\t]", L"\t\t\t}", L"\t\tcoordIndex\t[", L"\t\t\t]", L"\t\ttexCoordIndex\t[",
        L"\t\t\t]", L"\t\t}", L"\t}"};
    EXPECT_EQ(empty, expected);
}

// DEF names follow the identifier rule and are unique again afterwards;
// valid names stay as they are.
TEST(WRL_DefName, IdentifierRule)
{
    const struct {
        const wchar_t* name;
        const wchar_t* id;
    } cases[] = {{L"Stone", L"Stone"},      {L"Stone-2_b", L"Stone-2_b"}, {L"two words", L"two_words"},
                 {L"1st", L"_1st"},         {L"-x", L"_-x"},             {L"+x", L"_+x"},
                 {L"a.b#c,d", L"a_b_c_d"}, {L"q\"u'o", L"q_u_o"},       {L"x\r\ny\t", L"x__y_"},
                 {L"[a]{b}\\c", L"_a__b__c"}, {L"石材", L"石材"},        {L"", L"_"}};
    for (const auto& c : cases)
        EXPECT_EQ(WRL_DefName(c.name), c.id) << WideToUtf8(c.name);

    d3D_PgonsA model;
    for (const wchar_t* name : {L"a.b", L"a_b", L"9", L"ok"})
        model.Add(PgSet(name, 0, L"", {}, {}, {}));
    EXPECT_EQ(PgonsA_WRLNames(model), (std::vector<std::wstring>{L"a_b", L"a_b_002", L"_9", L"ok"}));
}

// A texture reference that would end the quoted string or the line is
// written percent-encoded; a path outside the output's folder is written as
// the system's path with forward slashes.
TEST_F(PgonsWrlWrite, TextureThatBreaksTheLineIsEncoded)
{
    const struct {
        const wchar_t* texture;
        const wchar_t* url;
    } cases[] = {{L"\\maps\\a\"b.png", L"/maps/a%22b.png"},
                 {L"\\maps\\a\nb.png", L"/maps/a%0Ab.png"},
                 {L"\\maps\\a\rb.png", L"/maps/a%0Db.png"},
                 {L"\\maps\\far.png", L"/maps/far.png"}};
    for (const auto& c : cases) {
        d3D_PgonsA model;
        model.Add(PgSet(L"T", 0x0000FF, c.texture, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}},
                        {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}}));
        const std::vector<std::wstring> block = Block(Lines(model, L"\\out\\m.wrl"), L"DEF\tT\tShape\t{");
        ASSERT_GT(block.size(), 3u);
        EXPECT_EQ(block[2], L"\t\ttexture\tImageTexture\t{\t\turl\t\"" + std::wstring(c.url) + L"\"\t\t}");
    }
}

// The streamed files hold the lines; both forms read back by the project's
// reader into the corners written once the turn and scale are undone, also
// with names that are no identifiers.
TEST_F(PgonsWrlWrite, StreamedFileReadsBackIntoEqualGeometry)
{
    d3D_PgonsA model;
    model.SetName(L"in.3ds");
    model.Add(PgSet(L"two words", 0x0000FF, L"", {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 250}}, {},
                    {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}, {{0, -1, -1}, {2, -1, -1}, {3, -1, -1}}}));
    model.Add(PgSet(L"1.5#\"x\r\n", 0x00FF00, L"", {{0, 0, 500}, {10, 0, 500}, {0, 10, 512.5}},
                    {{0, 0}, {1, 0}, {0, 1}}, {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}}));
    for (const wchar_t* name : {L"back.wrl", L"back.x3dv"}) {
        SCOPED_TRACE(WideToUtf8(name));
        const std::wstring path = m_dir / name;
        ASSERT_TRUE(PgonsA_ToWRL(model, path, kFixedStamps));
        std::string lines;
        for (const std::wstring& line : Lines(model, path))
            lines += WideToUtf8(line) + "\r\n";
        EXPECT_EQ(ReadSysFile(ToSysPath(path)), lines);
        KeepAsSeed(lines, "vrml_read", "pgons_hostile" + WideToUtf8(name).substr(4));
        const GonsA back = GonsA_FromWRL(path.c_str());
        ASSERT_EQ(back.size(), 2u);
        EXPECT_TRUE(SamePoints(CornerPoints(back), CornerPoints(model, AsIs()), 1e-9));
    }
    EXPECT_FALSE(PgonsA_ToWRL(model, m_dir / L"missing\\a.wrl"));
}

} // namespace
