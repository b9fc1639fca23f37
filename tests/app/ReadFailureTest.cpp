// Broken model files through the drop's read: each fails with the reason
// its reader gives (format, what was wrong, where), and a file that reads
// shows something: its faces or its lines.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/Convert3D.h"
#include "app/DropFiles.h"
#include "outline/OutlineSets.h"
#include "platform/ZipEngine.h"
#include "system/Files.h"
#include "system/ReadFailure.h"
#include "system/TextFiles.h"
#include "system/Xml_Read.h"
#include "tests/system/SettingsFixture.h"
#include "tests/system/TempEnv.h"

namespace {

class ReadFailureTest : public SettingsFixture {
protected:
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        const std::wstring path = m_env.Wide(name);
        EXPECT_TRUE(CreateFolders(GetFolderOf(path)));
        EXPECT_TRUE(WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end())));
        return path;
    }
    static std::wstring GetFolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

    // A package of the files (name, text) zipped as the archive name.
    std::wstring Package(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& files)
    {
        const std::string folder = "/pkg" + std::to_string(++m_packages);
        for (const auto& [name, text] : files)
            Write(folder + "/" + name, text);
        const std::wstring path = m_env.Wide(archive);
        ZipWriter zip;
        EXPECT_TRUE(zip.Open(path) && zip.Add(m_env.Wide(folder), true) && zip.Commit());
        return path;
    }

    // The model as a 3MF package with its start part.
    std::wstring ThreeMF(const std::string& archive, const std::string& model)
    {
        return Package(archive, {{"_rels/.rels", kRels}, {"3D/3dmodel.model", model}});
    }

    static std::string Noise(size_t size, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = char(rng());
        return bytes;
    }

    // The reason the drop's read gives, empty when the file reads.
    static std::wstring Why(const std::wstring& path)
    {
        ReadFailureScope why;
        Convert3D convert;
        const bool read = convert.ReadToParts(path);
        EXPECT_EQ(read, why.Failure().IsEmpty()) << why.Failure().Text();
        if (read) {
            EXPECT_TRUE(PartsA_HasOutlines(convert.m_parts));
        }
        return why.Failure().Text();
    }

    static constexpr const char* kRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Target=\"/3D/3dmodel.model\" Id=\"r0\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>";
    int m_packages = 0;
};

std::string Model3MF(const std::string& triangles, const std::string& build)
{
    return "<model unit=\"millimeter\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" "
           "xmlns:p=\"http://schemas.microsoft.com/3dmanufacturing/production/2015/06\"><resources>"
           "<object id=\"1\" type=\"model\"><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/>"
           "<vertex x=\"1\" y=\"0\" z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertices><triangles>" +
           triangles + "</triangles></mesh></object></resources><build>" + build + "</build></model>";
}

const std::wstring kNothing = L"描ける面も線もありません（面の角が 3 つに満たないか、面がつぶれているか、頂点がありません）";

const char kTriangle3MF[] = "<triangle v1=\"0\" v2=\"1\" v3=\"2\"/>";

// Per format: a file cut short, a count its data does not hold, an index
// outside its list, an element the reader does not take, bytes of another
// format; and the files that read as nothing (faces of fewer than three
// corners or none of whose corners name a point, circles alone).
TEST_F(ReadFailureTest, BrokenFilesTellWhy)
{
    std::string noise = Noise(84 + 50 * 400, 62);
    noise[83] = char(noise[83] | 0x10);
    const std::string sixPoints = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    const std::string plyHead = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
    const struct {
        std::string name;
        std::string bytes;
        std::wstring why;
    } cases[] = {
        // STL
        {"/noise.stl", noise, L"STL: STL ではありません: 三角形の数 " + std::to_wstring(uint8_t(noise[80]) | uint8_t(noise[81]) << 8 | uint8_t(noise[82]) << 16 | uint32_t(uint8_t(noise[83])) << 24) + L" にファイルが足りず、中身も数ではありません（80 バイト目）"},
        {"/short.stl", std::string(100, '\0'), L"STL: 見出しと三角形 1 つに足りない短いファイルです"},
        {"/none.stl", "solid a\nendsolid a\n", L"STL: 頂点 3 つの facet が一つもありません"},
        // A facet of two corners is read with its third at the origin: it
        // comes to nothing once its face is cleaned.
        {"/two.stl", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\nendsolid a\n",
         L"STL: " + kNothing},
        // OBJ
        {"/before.obj", "f -4 -3 -2\n" + sixPoints, L"OBJ: 頂点番号 -4 は、それまでに読んだ頂点 0 個のどれでもありません（1 行目）"},
        // A corner past the points stands at the origin: this face comes to
        // nothing once cleaned.
        {"/outside.obj", sixPoints + "# one face\nf 1 2 9\n", L"OBJ: " + kNothing},
        {"/pairs.obj", sixPoints + "f 1 2\nf 2 3\nf 4\n", L"OBJ: 角が 3 つ以上の面も線もありません"},
        {"/words.obj", sixPoints + "vt 0 0\nsurf 1 2 3\n", L"OBJ: 面も線もありません（f と l の行がありません）"},
        {"/nopoints.obj", "# only a comment\no empty\n", L"OBJ: 頂点（v の行）がありません"},
        // PLY
        {"/binary.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\nend_header\n" + std::string(4, '\0'),
         L"PLY: バイナリの PLY（binary_little_endian）は読み込みません（2 行目）"},
        {"/cut.ply", plyHead + "0 0 0\n1 0 0\n", L"PLY: element vertex の 3 行のうち 2 行でファイルが終わっています（11 行目）"},
        {"/index.ply", plyHead + "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n", L"PLY: 面の頂点番号 7 が頂点の数 3 の外です（13 行目）"},
        {"/short.ply", plyHead + "0 0 0\n1 0 0\n0 1 0\n3 0 1\n", L"PLY: 面の頂点の数 3 に番号が足りません（13 行目）"},
        {"/points.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n0\n",
         L"PLY: 面がありません（element face がないか 0 個です）"},
        {"/notes.ply", "notes about a model\n", L"PLY: PLY ではありません（先頭の行が ply ではありません）（1 行目）"},
        // COLLADA
        {"/noise.dae", Noise(3000, 7), L"COLLADA: XML の文書ではありません"},
        {"/empty.dae", "<COLLADA><library_visual_scenes/></COLLADA>", L"COLLADA: 形状がありません（要素 <geometry>）"},
        // X3D and VRML
        {"/box.x3d", "<X3D><Scene><Shape><Box size=\"1 1 1\"/></Shape></Scene></X3D>\n",
         L"X3D: IndexedFaceSet と IndexedLineSet のほかの形は読みません（要素 <Box>）"},
        {"/root.x3d", "<X4D><Scene/></X4D>\n", L"X3D: 最上位の要素が <X3D> ではありません（要素 <X4D>）"},
        {"/outside.x3d",
         "<X3D><Scene><Shape><IndexedFaceSet coordIndex=\"0 5 6 -1\"><Coordinate point=\"0 0 0 1 0 0 0 1 0\"/>"
         "</IndexedFaceSet></Shape></Scene></X3D>\n",
         L"X3D: coordIndex が点を一つも指していません（要素 <IndexedFaceSet>）"},
        {"/sphere.wrl", "#VRML V2.0 utf8\nShape { geometry Sphere { radius 1 } }\n",
         L"VRML: IndexedFaceSet のほかの形は読みません（ノード Sphere）"},
        // 3DS, AMF, AC3D, MQO, DXF
        {"/noise.3ds", Noise(500, 9), L"3DS: 最初の chunk が 4D4D ではないか、途中で切れています（0 バイト目）"},
        {"/root.amf", "<?xml version=\"1.0\"?>\n<model><object/></model>\n",
         L"AMF: 最上位の要素が <amf> ではありません（要素 <model>）"},
        {"/world.ac", "AC3Db\nOBJECT world\nkids 0\n", L"AC3D: 形のオブジェクト（OBJECT poly）がありません"},
        {"/empty.mqo", "Metasequoia Document\nFormat Text Ver 1.0\nvertex\nEof\n", L"MQO: オブジェクト（Object のチャンク）に面がありません"},
        {"/cut.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n", L"DXF: EOF の前でファイルが終わっています（10 行目）"},
        {"/words.dxf", "no drawing here\n", L"DXF: DXF ではありません（SECTION がありません）"},
        // SVG: circles are not taken.
        {"/circles.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></svg>\n",
         L"SVG: 円のほかに描けるものがありません（円は取り込みません）"},
        // Archives
        {"/noise.3mf", Noise(2000, 11), L"3MF: 3MF パッケージ（ZIP）でも XML の文書でもありません"},
        {"/noise.zae", Noise(2000, 12), L"ZAE: ZIP のパッケージではありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Why(Write(c.name, c.bytes)), c.why);
    }
}

// A package says what in it was wrong: no model part, a model part that
// names another part (not read), a triangle outside its vertices, an
// entry that does not inflate, an archive cut short.
TEST_F(ReadFailureTest, PackagesTellWhatInThemWasWrong)
{
    const std::wstring whole = ThreeMF("/whole.3mf", Model3MF(kTriangle3MF, "<item objectid=\"1\"/>"));
    ASSERT_TRUE(Why(whole).empty());
    const ByteVec bytes = ReadFileBytes(whole);
    // The model part's bytes, stored or deflated, start after its local header.
    const std::string text(bytes.begin(), bytes.end());
    const size_t header = text.find("3D/3dmodel.model");
    ASSERT_NE(header, std::string::npos);
    ASSERT_GE(header, 30u);
    const auto u16 = [&text](size_t at) { return size_t(uint8_t(text[at])) | size_t(uint8_t(text[at + 1])) << 8; };
    const size_t data = header + u16(header - 4) + u16(header - 2);
    std::string damaged = text;
    for (size_t i = data + 2; i < data + 12; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    const struct {
        std::wstring path;
        std::wstring why;
    } cases[] = {
        {Package("/nomodel.3mf", {{"[Content_Types].xml", "<Types/>"}}),
         L"3MF: パッケージにモデルの部品（.model）がありません"},
        {ThreeMF("/other.3mf", Model3MF("", "<item objectid=\"1\" p:path=\"/3D/other.model\"/>")),
         L"3MF: 製造拡張の参照が指す別の部品 /3D/other.model は読みません"},
        {ThreeMF("/index.3mf", Model3MF("<triangle v1=\"0\" v2=\"1\" v3=\"9\"/>", "<item objectid=\"1\"/>")),
         L"3MF: 三角形 1 個の頂点番号が頂点の外です（要素 <triangle>）"},
        {Write("/damaged.3mf", damaged),
         L"3MF: パッケージ（ZIP）を展開できません（cannot read or write an entry: 3D/3dmodel.model）"},
        {Write("/cut.3mf", text.substr(0, text.size() / 2)),
         L"3MF: パッケージ（ZIP）を展開できません（not a readable archive）"},
        {Package("/nodae.zae", {{"notes.txt", "no document"}}), L"ZAE: パッケージの最上位に .dae の文書がありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_EQ(Why(c.path), c.why);
    }
}

// What would cost past a bound is refused with the bound: a tag's attribute
// past the XML bound (lowered here) in a document read from a file or from a
// package, and a package whose document inflates far beyond its compressed
// bytes (a bomb of zeros, at the default bounds).
TEST_F(ReadFailureTest, WhatCostsPastABoundIsRefused)
{
    const Xml_Limits old = Xml_GetLimits();
    Xml_SetLimits({1000});
    std::string path = "M 0 0";
    while (path.size() < 1000)
        path += " L 1 2 L 3 4";
    const std::string dae = "<COLLADA><asset><unit name=\"" + std::string(1000, 'm') + "\" meter=\"1\"/></asset></COLLADA>";
    const std::wstring past = L"XML: タグの名前か属性が 1000 文字より長くなっています";
    const struct {
        std::wstring path;
        std::wstring why;
    } cases[] = {
        {Write("/long.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"" + path + "\"/></svg>\n"),
         past + L"（要素 <path>）"},
        {Write("/long.dae", dae), past + L"（要素 <unit>）"},
        {Package("/long.zae", {{"scene.dae", dae}}), past + L"（要素 <unit>）"},
        {Package("/bomb.zae", {{"bomb.dae", std::string(48 << 20, '\0')}}),
         L"ZAE: パッケージ（ZIP）を展開できません（entry inflating beyond 100 times its compressed bytes: bomb.dae）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_EQ(Why(c.path), c.why);
    }
    Xml_SetLimits(old);
}

// Files whose faces come to nothing beside line segments: the lines are
// drawn, and survive the clean-up of the faces they stand beside.
TEST_F(ReadFailureTest, LinesBesideFacesAreDrawn)
{
    const std::string points = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n";
    const struct {
        std::string name;
        std::string text;
        int lines;
        int faces;
    } cases[] = {
        // Faces of two corners beside three line segments.
        {"/pairs.obj", points + "f 1 2\nf 2 3\nl 1 2\nl 2 3\nl 3 4\n", 3, 0},
        // A triangle beside a polyline of four segments.
        {"/both.obj", points + "f 1 2 3\nl 1 2 3 4 5\n", 4, 1},
        {"/both.x3d",
         "<X3D><Scene><Shape><IndexedFaceSet coordIndex=\"0 1 2 -1\"><Coordinate point=\"0 0 0 1 0 0 0 1 0\"/>"
         "</IndexedFaceSet></Shape><Shape><IndexedLineSet coordIndex=\"0 1 2 3 4 -1\"><Coordinate "
         "point=\"0 0 1 1 0 1 1 1 1 0 1 1 0 0 2\"/></IndexedLineSet></Shape></Scene></X3D>\n",
         4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = Write(c.name, c.text);
        ReadFailureScope why;
        Convert3D convert;
        ASSERT_TRUE(convert.ReadToParts(path)) << why.Failure().Text();
        // A part of faces alone may add its border lines.
        EXPECT_GE(convert.m_parts.GetLineCount(), c.lines);
        EXPECT_EQ(convert.m_parts.GetFaceCount() > 0, c.faces > 0);
        int lineRecords = 0;
        for (const PLF_List& list : JoinChainsOfSets(PartsAToOutlineSets(convert.m_parts)))
            for (const PLF_Rec& r : list)
                lineRecords += r.kind == 'L';
        EXPECT_GT(lineRecords, 0);
    }
}

// The drop's message: the reason in place of the general text, then the
// path; the general texts stay for a file no reader explained.
TEST_F(ReadFailureTest, DropMessageShowsTheReason)
{
    const std::wstring path = m_env.Wide("/a.obj");
    EXPECT_EQ(DropFailureText(path, {L"OBJ", L"面がありません", LineAt(3)}), L"ファイルが存在しません\n" + ShownPath(path));
    Write("/a.obj", "v 0 0 0\n");
    EXPECT_EQ(DropFailureText(path, {L"OBJ", L"面がありません", LineAt(3)}),
              L"OBJ: 面がありません（3 行目）\n" + ShownPath(path));
    EXPECT_EQ(DropFailureText(path, {}), L"このファイルには読み込める面がありません\n" + ShownPath(path));
}

} // namespace
