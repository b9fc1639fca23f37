/*
 * Checks the way from COLLADA text to placed mesh sets, whether the document comes from a file,
 * from bytes in memory, from bytes still arriving or from records built in code. Many tests have
 * no fixed expected values: one route is the reference for another, such as a plain scan for the
 * index, the parsed tree for the direct walk, a kept document for one handed over, and one thread
 * for a team. The reference is computed first, before thread counts or thresholds change. Tests on
 * the DAEDumpTest fixture also watch the log, stderr and dump files, and check the quiet state
 * before they turn the debug dump on.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "meshio/EqaDump.h"
#include "meshio/ReadThreads.h"
#include "system/Files.h"
#include "system/TextFiles.h"
#include "platform/UtfBytes.h"
#include "system/Xml_Read.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"
#include "tests/system/SettingsFixture.h"
#include "tests/xmlformats/DAEFixtures.h"
#include "xmlformats/DAERead.h"
#include "xmlformats/DAEToGons.h"
#include "tests/common/FillingFeed.h"
#include "tests/common/ThreadCount.h"

using namespace daefix;

namespace {

std::wstring Write(const TempFolder& dir, const wchar_t* name, const std::string& text)
{
    const std::wstring path = dir / name;
    WriteFileBytes(path, ByteVec(text.begin(), text.end()));
    return path;
}

GonsA Read(const std::string& document)
{
    // The caller does not learn this folder's path, so tests that use Read can check a texture by
    // the end of its path alone.
    const TempFolder dir;
    return GonsA_FromDAE(Write(dir, L"m.dae", document).c_str());
}

void ExpectNear(const Vector3<double>& a, const Vector3<double>& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

} // namespace

TEST(DAEToGonsTest, BoundMaterials)
{
    // With a known target the set is renamed to g and takes the effect's colour or texture. With
    // an unknown one it keeps the symbol s as its name and gets C0C0C0 without alpha. An unmatched
    // symbol or url places nothing.
    const struct {
        const char* name;
        std::string node;
        size_t sets;
        std::wstring setName;
        // The colour is compared as a signed int. 0xFF0000FF lies above that range and would be a
        // narrowing error inside the braces, hence the casts in the table; 0xC0C0C0 fits as it is.
        int color;
        std::wstring texture;
    } cases[] = {
        {"red effect", R"(<node id="n">)" + Instance("g") + "</node>", 1, L"g", int(0xFF0000FF), L""},
        {"textured effect", R"(<node id="n">)" + Instance("g", "s", "mt") + "</node>", 1, L"g", int(0xFFC0C0C0),
         L"a.png"},
        {"unknown target", R"(<node id="n">)" + Instance("g", "s", "nothing") + "</node>", 1, L"s", 0xC0C0C0, L""},
        {"symbol mismatch", R"(<node id="n">)" + Instance("g", "other") + "</node>", 0, L"", 0, L""},
        {"url naming no geometry", R"(<node id="n">)" + Instance("h") + "</node>", 0, L"", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GonsA model = Read(Plain(c.node));
        // The flag does not depend on sets being placed: the last two cases expect it on an empty
        // model.
        EXPECT_TRUE(model.GetFlag());
        ASSERT_EQ(model.size(), c.sets);
        if (!c.sets)
            continue;
        EXPECT_EQ(model[0].GetName(), c.setName);
        EXPECT_EQ(model[0].GetColor(), c.color);
        // Resolved beside the file.
        EXPECT_TRUE(c.texture.empty() ? model[0].GetTexture().empty() : model[0].GetTexture().ends_with(c.texture));
    }
}

TEST(DAEToGonsTest, UpAxesAndUnits)
{
    const std::string node = R"(<node id="n">)" + Instance("g") + "</node>";
    // The result is in millimetres with Z up, so coordinates grow by meter times 1000: 1000
    // without a unit, 10 for 0.01. Y up sends (x, y, z) to (x, -z, y), and X up sends it to (-y,
    // -z, x). Normals take the same turn but not the scale, so they keep length 1.
    const struct {
        const char* name;
        std::string asset;
        Vector3<double> x, y, normal;
    } cases[] = {
        {"Y up without a unit", Asset("", ""), {1000, 0, 0}, {0, 0, 1000}, {0, -1, 0}},
        {"Z up in millimetres", Asset("Z_UP", "0.001"), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"X up in centimetres", Asset("X_UP", "0.01"), {0, 0, 10}, {-10, 0, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GonsA model = Read(Document(c.asset, node));
        ASSERT_EQ(model.size(), 1u);
        ASSERT_EQ(model[0].Points().size(), 3u);
        ExpectNear(model[0].Points()[1], c.x);
        ExpectNear(model[0].Points()[2], c.y);
        ASSERT_EQ(model[0].NormalList().size(), 1u);
        ExpectNear(model[0].NormalList()[0], c.normal);
    }
}

TEST(DAEToGonsTest, NodesPlacePointsAndTurnNormals)
{
    // Factors apply from the right. In the third case (1,0,0) is untouched by the scale in z and
    // then turned by 45 degrees about Y to (0.707, 0, -0.707). In the library case the steps 7 in
    // z and 1 in x add up to (2,0,7). Expected normals have length 1 even under a scale of 3 or 4.
    const struct {
        const char* name;
        std::string scene;
        std::string library;
        std::vector<Vector3<double>> secondPoints; // the point (1,0,0) of each placed set
        Vector3<double> normal;                    // of the last set
    } cases[] = {
        {"a translation moves points, not normals",
         R"(<node id="n"><matrix>1 0 0 10 0 1 0 0 0 0 1 0 0 0 0 1</matrix>)" + Instance("g") + "</node>", "",
         {{11, 0, 0}}, {0, 0, 1}},
        {"a rotated and scaled parent",
         R"(<node id="p"><rotate>1 0 0 90</rotate><scale>3 3 3</scale><node id="c">)" + Instance("g") +
             "</node></node>",
         "", {{3, 0, 0}}, {0, -1, 0}},
        {"a non-uniform scale turns the normal by the inverse transpose",
         R"(<node id="p"><rotate>0 1 0 45</rotate><scale>1 1 4</scale>)" + Instance("g") + "</node>", "",
         {{std::sqrt(0.5), 0, -std::sqrt(0.5)}}, {std::sqrt(0.5), 0, std::sqrt(0.5)}},
        {"two records, two copies",
         R"(<node id="a"><translate>5 0 0</translate>)" + Instance("g") + R"(</node><node id="b">)" + Instance("g") +
             "</node>",
         "", {{6, 0, 0}, {1, 0, 0}}, {0, 0, 1}},
        {"an instance_node into library_nodes",
         R"(<node id="n"><translate>0 0 7</translate><instance_node url="#lib"/></node>)",
         R"(<node id="lib"><translate>1 0 0</translate>)" + Instance("g") + "</node>", {{2, 0, 7}}, {0, 0, 1}},
        {"a node naming itself places its geometry once",
         R"(<node id="n"><instance_node url="#self"/></node>)",
         R"(<node id="self"><instance_node url="#self"/>)" + Instance("g") + "</node>", {{1, 0, 0}}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GonsA model = Read(Plain(c.scene, c.library));
        // The number of sets is part of the check: a self-naming node followed twice would give a
        // second set here.
        ASSERT_EQ(model.size(), c.secondPoints.size());
        for (size_t i = 0; i < model.size(); ++i)
            ExpectNear(model[i].Points()[1], c.secondPoints[i]);
        ExpectNear(model.back().NormalList()[0], c.normal);
    }
}

TEST(DAEToGonsTest, AMatrixOfSevenNumbersIsPaddedWithZeros)
{
    const GonsA model = Read(Plain(R"(<node id="n"><matrix>2 0 0 1 0 1 0</matrix>)" + Instance("g") + "</node>"));
    ASSERT_EQ(model.size(), 1u);
    // The first row reads 2 0 0 1, so x = 2 * 1 + 1 = 3. The bottom row is padded to zeros as
    // well, so these values hold only if points are not divided by their fourth coordinate.
    ExpectNear(model[0].Points()[1], {3, 0, 0});
    ExpectNear(model[0].Points()[2], {1, 1, 0});
}

TEST(DAEToGonsTest, IndexedPlacementMatchesTheScan)
{
    // Documents whose records and geometries share ids, in a shuffled order:
    // the placement through the index equals the scan of every geometry.
    std::mt19937 random(7);
    dae_COLLADA doc;
    doc.asset.up = L'Z';
    doc.asset.y_up = 0;
    for (int g = 0; g < 12; ++g) {
        dae_geometry geometry;
        geometry.id = L"g" + std::to_wstring(random() % 6); // repeated ids: the first wins
        Gons1 set;
        set.SetName(g % 2 ? L"s" : L"t");
        set.SetPoints({{double(g), 0, 0}, {0, 1, 0}, {0, 0, 1}});
        set.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
        geometry.gons.push_back(set);
        doc.geometries.push_back(geometry);
    }
    for (int r = 0; r < 30; ++r) {
        dae_node record;
        // Geometries draw from six ids and records from eight, so g6 and g7 name nothing and must
        // place nothing.
        record.url = L"g" + std::to_wstring(random() % 8);
        record.symbol = r % 3 ? L"s" : L"t";
        // A different x offset for each record makes a wrong order of the placed sets visible in
        // the points.
        record.matrix[3] = r;
        doc.visual_scenes.push_back(record);
    }
    GonsA scan;
    for (const dae_node& record : doc.visual_scenes)
        for (const dae_geometry& geometry : doc.geometries)
            if (geometry.id == record.url) {
                for (const Gons1& part : geometry.gons)
                    if (part.GetName() == record.symbol) {
                        Gons1 placed = part;
                        DAE_TransformSet(placed, record.matrix);
                        scan.push_back(placed);
                    }
                // The search ends at the first geometry with the id, even when none of its parts
                // has the symbol. Without the break a repeated id would place sets from later
                // geometries too.
                break;
            }
    const GonsA indexed = to_GonsA(doc);
    ASSERT_EQ(indexed.size(), scan.size());
    for (size_t i = 0; i < scan.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
        {
            const Vector3<double>& p = scan[i].Points()[k];
            // The scan stays in document units. The default meter of 1 makes the factor 1000, and
            // with Z up no axes are swapped.
            ExpectNear(indexed[i].Points()[k], {p.x * 1000, p.y * 1000, p.z * 1000});
        }
}

namespace {

// Every list of two documents, by their texts and the sets' contents.
void ExpectSameDocument(const dae_COLLADA& a, const dae_COLLADA& b)
{
    EXPECT_EQ(a.asset.ToText(), b.asset.ToText());
    // The text of an asset shows its meter alone, so the axis is compared separately.
    EXPECT_EQ(a.asset.up, b.asset.up);
    EXPECT_EQ(DAE_ListToText(a.images), DAE_ListToText(b.images));
    EXPECT_EQ(DAE_ListToText(a.effects), DAE_ListToText(b.effects));
    EXPECT_EQ(DAE_ListToText(a.materials), DAE_ListToText(b.materials));
    EXPECT_EQ(DAE_ListToText(a.geometries), DAE_ListToText(b.geometries));
    EXPECT_EQ(DAE_ListToText(a.nodes), DAE_ListToText(b.nodes));
    EXPECT_EQ(DAE_ListToText(a.visual_scenes), DAE_ListToText(b.visual_scenes));
    // Matrices are missing from the record texts. The loop is bounded by both lists because the
    // checks above do not stop the function when the lengths differ.
    for (size_t i = 0; i < a.visual_scenes.size() && i < b.visual_scenes.size(); ++i)
        EXPECT_EQ(a.visual_scenes[i].matrix, b.visual_scenes[i].matrix);
    // From here on items of both lists are taken by index, so unequal sizes must end the helper.
    // The assertion leaves this function only, not the test that called it.
    ASSERT_EQ(a.geometries.size(), b.geometries.size());
    for (size_t i = 0; i < a.geometries.size(); ++i) {
        ASSERT_EQ(a.geometries[i].gons.size(), b.geometries[i].gons.size());
        for (size_t k = 0; k < a.geometries[i].gons.size(); ++k) {
            const Gons1 &x = a.geometries[i].gons[k], &y = b.geometries[i].gons[k];
            EXPECT_TRUE(meshtest::SameList3(x.Points(), y.Points()));
            EXPECT_TRUE(meshtest::SameList3(x.NormalList(), y.NormalList()));
            EXPECT_EQ(x.Faces().size(), y.Faces().size());
        }
    }
}

// A document of fragments drawn at random: libraries twice, geometries
// outside their library, nodes in nodes, unknown elements.
std::string RandomDocument(std::mt19937& random)
{
    // Both geometry libraries use the id g, one for a quad on a 2 by 2 corner and one for a
    // triangle with legs of 3, so a reader that keeps the wrong one shows it in the points. Scenes
    // refer to g, ln and m whether or not those pieces are drawn, which gives documents with
    // dangling names as well.
    const std::string pieces[] = {
        Asset("Y_UP", "0.5"),
        Asset("X_UP", ""),
        R"(<library_geometries><geometry id="g"><mesh><source id="p"><float_array>0 0 0 2 0 0 0 2 0 1 1 1</float_array>)"
        R"(<technique_common><accessor stride="3"/></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/></vertices>)"
        R"(<polylist material="s" count="1"><input semantic="VERTEX" offset="0"/><vcount>4</vcount><p>0 1 3 2</p></polylist></mesh></geometry></library_geometries>)",
        R"(<library_geometries><geometry id="g"><mesh><source id="p"><float_array>0 0 0 3 0 0 0 3 0</float_array>)"
        R"(<technique_common><accessor stride="3"/></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/></vertices>)"
        R"(<triangles material="s" count="1"><input semantic="VERTEX" offset="0"/><p>0 1 2</p></triangles></mesh></geometry>)"
        R"(<geometry id="e"><mesh/></geometry></library_geometries>)",
        R"(<geometry id="stray"><mesh/></geometry>)",
        R"(<library_visual_scenes><visual_scene><node id="a"><translate>1 2 3</translate><node id="b"><scale>2 2 2</scale>)" +
            Instance("g") + R"(<instance_node url="#ln"/></node></node></visual_scene></library_visual_scenes>)",
        R"(<library_nodes><node id="ln"><rotate>0 0 1 30</rotate>)" + Instance("g") + "</node></library_nodes>",
        R"(<library_materials><material id="m"><instance_effect url="#red"/></material></library_materials>)",
        R"(<library_effects><effect id="red"><profile_COMMON><technique><phong><diffuse><color>1 0 0 1</color></diffuse></phong></technique></profile_COMMON></effect></library_effects>)",
        R"(<library_images><image id="i"><init_from>t.png</init_from></image></library_images>)",
        R"(<extra><asset/></extra>)",
    };
    std::string body;
    // Between 0 and 8 pieces are drawn, with repeats, so the empty root and the same library twice
    // both occur.
    const int count = int(random() % 9);
    for (int i = 0; i < count; ++i)
        body += pieces[random() % std::size(pieces)];
    return "<?xml version=\"1.0\"?><COLLADA>" + body + "</COLLADA>";
}

} // namespace

TEST(DAEParseFileTest, TheWalkEqualsTheTree)
{
    const TempFolder dir;
    std::vector<std::string> documents = {
        Plain(R"(<node id="n">)" + Instance("g") + "</node>"),
        Plain(R"(<node id="n"><instance_node url="#lib"/></node>)",
              R"(<node id="lib"><translate>1 0 0</translate>)" + Instance("g", "s", "mt") + "</node>"),
        Document(Asset("", ""), R"(<node id="n"><matrix>1 0 0 10 0 1 0 0 0 0 1 0 0 0 0 1</matrix>)" + Instance("g") + "</node>"),
    };
    std::mt19937 random(11);
    for (int i = 0; i < 60; ++i)
        documents.push_back(RandomDocument(random));
    for (size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(documents[i]);
        const std::wstring path = Write(dir, L"d.dae", documents[i]);
        // The tree built from the whole file is the reference, and both direct walks, from the
        // file and from memory, are held against it.
        const dae_COLLADA tree = DAE_Parse(Xml_ReadFile(path));
        ExpectSameDocument(DAE_ParseFile(path), tree);
        const auto* bytes = reinterpret_cast<const unsigned char*>(documents[i].data());
        ExpectSameDocument(DAE_ParseBytes(bytes, documents[i].size()), tree);
    }
}

// A document's bytes read as the file they stand for: named after it, its
// textures resolved beside it, though the file itself is never written.
TEST(DAEParseFileTest, BytesReadAsTheFileTheyStandFor)
{
    const TempFolder dir;
    Write(dir, L"a.png", "png");
    // This path lends its name and folder to the bytes; nothing is written there, as the last
    // check confirms.
    const std::wstring unwritten = dir / L"held.dae";
    const struct {
        std::string doc;
        size_t sets;
        std::wstring texture;
    } cases[] = {
        {Plain(R"(<node id="n">)" + Instance("g", "s", "mt") + "</node>"), 1, dir / L"a.png"},
        {Plain(R"(<node id="n">)" + Instance("g") + "</node>"), 1, L""},
        {"<r/>", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        // The file lies in the same folder as the unwritten path, so a texture resolved beside
        // either gives one and the same path.
        const GonsA fromFile = GonsA_FromDAE(Write(dir, L"m.dae", c.doc).c_str());
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.doc.data());
        const GonsA fromBytes = GonsA_FromDAEBytes(bytes, c.doc.size(), unwritten.c_str());
        EXPECT_EQ(fromBytes.GetName(), unwritten);
        EXPECT_TRUE(fromBytes.GetFlag());
        // The third document has a root other than COLLADA and gives no sets, yet the name and the
        // flag are still set. The counts are asserted before sets are taken by index.
        ASSERT_EQ(fromBytes.size(), c.sets);
        ASSERT_EQ(fromFile.size(), c.sets);
        for (size_t i = 0; i < c.sets; ++i)
            meshtest::ExpectSameSet(fromBytes[i], fromFile[i]);
        if (c.sets) {
            EXPECT_EQ(fromBytes[0].GetTexture(), c.texture);
        }
    }
    EXPECT_FALSE(FileExistsW(unwritten));
}

// Adds to the settings fixture a count of the dump files below its Sys folder, so that tests can
// tell how many dumps a read has written.
class DAEDumpTest : public SettingsFixture {
protected:
    size_t EqaFiles() const
    {
        // The folder is passed as an argument and quoted in the command, so blanks in its path do
        // no harm. stoul skips blanks ahead of the number and stops at the line end that wc
        // prints.
        const std::string listed = RunShOutput("find \"$0\" -name '*.eqa' | wc -l", {m_env.Sys()});
        return size_t(std::stoul(listed));
    }
};

TEST_F(DAEDumpTest, ReadsDumpOnlyWhileTheDebugDumpIsOn)
{
    // The counter runs on through the process, and earlier tests may have moved it, so checks are
    // made relative to this value.
    const int first = EqaDumpCounter();
    const std::string doc =
        Plain(R"(<node id="n"><translate>1 0 0</translate>)" + Instance("g") + "</node>");
    testing::internal::CaptureStderr();
    ASSERT_EQ(Read(doc).size(), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(EqaFiles(), 0u);
    EXPECT_EQ(EqaDumpCounter(), first);
    // The setting is written between two reads in the same process, and the second read must
    // already follow it.
    ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Debug").c_str(), L"DbgDump", 1));
    testing::internal::CaptureStderr();
    ASSERT_EQ(Read(doc).size(), 1u);
    const std::string told = testing::internal::GetCapturedStderr();
    // The heading is followed by a line for each record with its id, url and target: n, g and m.
    EXPECT_NE(told.find("visual_scene\t\nn\tg\tm\r\n"), std::string::npos) << told;
    // The mesh, the placement and the result.
    EXPECT_EQ(EqaFiles(), 3u);
    EXPECT_EQ(EqaDumpCounter(), first + 3);
}

TEST_F(DAEDumpTest, DumpNamesCountTheSets)
{
    const int first = EqaDumpCounter();
    // An empty model is refused and uses up no number, so the first real dump below still gets the
    // value in first.
    EXPECT_FALSE(open_dump_eqa(GonsA()));
    EXPECT_EQ(EqaDumpCounter(), first);
    Gons1 set;
    set.SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    set.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
    // These direct calls write although this test does not turn DbgDump on; a single set gets a
    // plain number, while five sets add their count to the name.
    EXPECT_TRUE(DumpGonsToEQA({set}));
    EXPECT_TRUE(DumpGonsToEQA({set, set, set, set, set}));
    const std::string names = RunShOutput("find \"$0\" -name '*.eqa' -printf '%f\\n' | sort", {m_env.Sys()});
    char one[32], five[32];
    std::snprintf(one, sizeof one, "_%04d.eqa\n", first);
    std::snprintf(five, sizeof five, "_%04d.5.eqa\n", first + 1);
    // Four characters stand ahead of the underscore in each name and are not compared. The total
    // length proves that there are exactly two files, which the searches below could not do.
    ASSERT_EQ(names.size(), 4 + std::strlen(one) + 4 + std::strlen(five)) << names;
    EXPECT_NE(names.find(one), std::string::npos) << names;
    EXPECT_NE(names.find(five), std::string::npos) << names;
}

namespace {

// A document of random geometries (ids drawn from ids names, parts named
// "s", "t" or "") placed by random records, with and without a translation
// and a material, some naming no geometry.
dae_COLLADA RandomPlacements(std::mt19937& random, int maxGeometries, int maxRecords, int ids)
{
    const std::wstring names[] = {L"s", L"t", L""};
    dae_COLLADA doc;
    doc.asset.up = random() % 2 ? L'Z' : L'X';
    dae_effect effect;
    effect.id = L"e";
    effect.color = 0xFF0000FF;
    doc.effects.push_back(effect);
    dae_material material;
    material.id = L"m";
    material.url = L"e";
    doc.materials.push_back(material);
    // The count is drawn once, in the loop's first part, and runs from 0 to maxGeometries - 1, so
    // documents without geometries occur too.
    for (int g = 0, n = int(random() % unsigned(maxGeometries)); g < n; ++g) {
        dae_geometry geometry;
        geometry.id = L"g" + std::to_wstring(random() % unsigned(ids));
        for (int k = 0, parts = 1 + int(random() % 3); k < parts; ++k) {
            Gons1 set;
            set.SetName(names[random() % 3]);
            // The first point holds the numbers of the geometry and the part, so a placed set
            // shows where it came from.
            set.SetPoints({{double(g), double(k), 0}, {1, 0, 0}, {0, 1, 0}});
            set.SetNormals({{0, 0, 1}});
            set.SetFaces({{{0, 0, -1}, {1, 0, -1}, {2, 0, -1}}});
            geometry.gons.push_back(set);
        }
        doc.geometries.push_back(geometry);
    }
    for (int r = 0, n = int(random() % unsigned(maxRecords)); r < n; ++r) {
        dae_node record;
        // One id more than the geometries can have, so some records name nothing.
        record.url = L"g" + std::to_wstring(random() % unsigned(ids + 1));
        record.symbol = names[random() % 3];
        record.target = random() % 2 ? L"m" : L"";
        // Half of the records keep the identity, to cover placing without a transform. The 1 is
        // added so that record 0 gets a real offset as well; 0 would leave it the identity.
        if (random() % 2)
            record.matrix[3] = r + 1;
        doc.visual_scenes.push_back(record);
    }
    return doc;
}

// Compares the sets pairwise by position, so the same sets in another order count as a difference.
void ExpectSameModel(const GonsA& a, const GonsA& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        meshtest::ExpectSameSet(a[i], b[i]);
}

// Lowers the size from which a team is used to 0 for its lifetime, so that even small documents
// take the threaded path. The old value is put back on leaving the scope, also when a failed
// assertion returns early; otherwise later tests would run with the changed threshold.
class TeamFromAnySize {
public:
    TeamFromAnySize() { SetThreadsFromBytes(0); }
    ~TeamFromAnySize() { SetThreadsFromBytes(m_before); }

private:
    // Members are initialised before the constructor's body runs, so this holds the threshold from
    // before it was set to 0.
    uint64_t m_before = ThreadsFromBytes();
};

} // namespace

TEST(DAEToGonsTest, ADocumentGivenUpPlacesAsItsCopy)
{
    // Random documents whose parts are placed zero to many times, by records
    // with and without a transform and a material, parts and symbols empty
    // among them: a document handed over (its parts moved into their last
    // placement) gives exactly what the document kept gives.
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        const dae_COLLADA doc = RandomPlacements(random, 5, 8, 3);
        const GonsA kept = to_GonsA(doc);
        // The kept result is made first and a separate copy is given up, because a document that
        // has been handed over can no longer serve as the reference.
        dae_COLLADA copy = doc;
        const GonsA moved = to_GonsA(std::move(copy));
        ASSERT_EQ(moved.size(), kept.size()) << "round " << round;
        for (size_t i = 0; i < kept.size(); ++i)
            meshtest::ExpectSameSet(moved[i], kept[i]);
    }
}

TEST(DAEToGonsTest, PlacementOnATeamEqualsOneThread)
{
    // Many records share few parts, turned and scaled, each up axis and unit:
    // the sets placed by a team, kept or handed over, are those of one
    // thread, bit for bit and in order.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-2, 2);
    const struct {
        wchar_t up;
        int32_t y_up;
        double meter;
    } assets[] = {{L'Y', 1, 1}, {L'Z', 0, 0.01}, {L'X', 0, 0.0254}};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Up to 39 geometries share 12 ids and up to 399 records draw on them, so a part is often
        // placed several times and the order of work among threads matters.
        dae_COLLADA doc = RandomPlacements(random, 40, 400, 12);
        const auto& asset = assets[round % 3];
        doc.asset.up = asset.up;
        doc.asset.y_up = asset.y_up;
        doc.asset.meter = asset.meter;
        // Twelve random numbers fill the first three rows; the last stays 0 0 0 1, so the matrix
        // remains an affine one. About half of the records keep what RandomPlacements gave them.
        for (dae_node& record : doc.visual_scenes)
            if (random() % 2)
                for (size_t k = 0; k < 12; ++k)
                    record.matrix[k] = value(random);
        GonsA kept, moved;
        {
            // The single thread applies within these braces only. Both results live outside them
            // and serve as the reference for the teams below.
            const ScopedThreadCount one(1);
            kept = to_GonsA(doc);
            // The temporary copy picks the overload that takes the document over and leaves doc
            // intact for the next comparisons.
            moved = to_GonsA(dae_COLLADA(doc));
        }
        ExpectSameModel(kept, moved);
        // Small documents place on the calling thread: the team from any size.
        const TeamFromAnySize anySize;
        for (const int threads : {3, 8}) {
            SCOPED_TRACE(threads);
            const ScopedThreadCount team(threads);
            ExpectSameModel(to_GonsA(doc), kept);
            ExpectSameModel(to_GonsA(dae_COLLADA(doc)), kept);
        }
    }
}

namespace {

// A grid of side x side points as triangles or a polylist, with normals and
// texture coordinates: large float_array and p texts.
std::string LargeGeometry(const std::string& id, int side, bool polylist)
{
    std::string points, uvs, p, vcount;
    char buf[96];
    for (int k = 0; k < side * side; ++k) {
        // Tabs, double blanks and line ends are mixed on purpose of the check: numbers must be
        // found whatever blanks separate them, also where a text is cut into pieces.
        std::snprintf(buf, sizeof buf, "%.9g\t%.9g  %.9g\n", (k % side) * 0.1, (k / side) * 0.3, std::sin(k * 0.01));
        points += buf;
        std::snprintf(buf, sizeof buf, "%.9g %.9g ", double(k % side) / side, double(k / side) / side);
        uvs += buf;
    }
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            // The corners run round one grid cell, split into the triangles a b c and a c d. With
            // side 40 the first cell is 0, 1, 41, 40.
            const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
            for (const int corner : {a, b, c, a, c, d}) {
                // Three indices for each corner, in the order of the input offsets: point, normal,
                // texture coordinate. The normal list has two entries, so its index is the corner
                // number modulo 2 to stay in range.
                std::snprintf(buf, sizeof buf, "%d %d %d  ", corner, corner % 2, corner);
                p += buf;
            }
            vcount += "3 3 ";
        }
    // Two triangles for each of the (side - 1) squared cells: side 40 gives 2 * 39 * 39 = 3042.
    // The vcount text gets a pair of threes for each cell to match it.
    const std::string faces = std::to_string(2 * (side - 1) * (side - 1));
    const std::string inputs = R"(<input semantic="VERTEX" source="#)" + id + R"(-v" offset="0"/>)" +
                               R"(<input semantic="NORMAL" source="#)" + id + R"(-n" offset="1"/>)" +
                               R"(<input semantic="TEXCOORD" source="#)" + id + R"(-t" offset="2" set="0"/>)";
    const std::string element = polylist ? "polylist" : "triangles";
    return R"(<geometry id=")" + id + R"("><mesh><source id=")" + id + R"(-p"><float_array>)" + points +
           R"(</float_array><technique_common><accessor stride="3"/></technique_common></source><source id=")" + id +
           R"(-n"><float_array>0 0 1 0 1 0</float_array><technique_common><accessor stride="3"/></technique_common>)"
           R"(</source><source id=")" + id + R"(-t"><float_array>)" + uvs +
           R"(</float_array><technique_common><accessor stride="2"/></technique_common></source><vertices id=")" + id +
           R"(-v"><input semantic="POSITION" source="#)" + id + R"(-p"/></vertices><)" + element + R"( material="s" count=")" +
           faces + R"(">)" + inputs + (polylist ? "<vcount>" + vcount + "</vcount>" : "") + "<p>" + p + "</p></" +
           element + "></mesh></geometry>";
}

} // namespace

TEST(DAEToGonsTest, LargeNumberTextsReadOnATeamAsOnOneThread)
{
    // Texts from ThreadsFromBytes() on are read in pieces on a team: the
    // model equals the one read on one thread, bit for bit.
    const std::string library = "<library_geometries>";
    std::string document = Plain(R"(<node id="a">)" + Instance("big") + R"(</node><node id="b">)" + Instance("poly") +
                                 "</node>");
    // Puts both large geometries at the head of the library that Plain already wrote, beside its
    // own. If the opening tag were missing, find would give npos and replace would throw.
    document.replace(document.find(library), library.size(),
                     library + LargeGeometry("big", 40, false) + LargeGeometry("poly", 40, true));
    GonsA one;
    {
        const ScopedThreadCount single(1);
        one = Read(document);
    }
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].Faces().size(), 2u * 39 * 39);
    EXPECT_EQ(one[1].Faces().size(), 2u * 39 * 39);
    // Placed after the reference has been read, so the lowered threshold applies to the team reads
    // alone.
    const TeamFromAnySize anySize;
    for (const int threads : {2, 5}) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount team(threads);
        ExpectSameModel(Read(document), one);
    }
}

namespace {

// The model of a document read while its bytes arrive.
GonsA FromFed(const std::string& doc, size_t piece, const std::wstring& path, bool& whole)
{
    // Declared ahead of the feed so that it outlives it; the feed is gone by the time the result
    // is used.
    FillingBytes filling;
    DaeFilled read;
    {
        const FillingFeed feed(filling, doc, piece);
        read = DaeFilled::Read(filling);
    }
    // Copied out first, since the read is given up by the move on the next line. When it is false
    // the model returned is empty, and the caller has to look at whole to tell this from a
    // document without sets.
    whole = read.whole;
    return whole ? GonsA_FromFilledDAE(std::move(read), path.c_str()) : GonsA();
}

} // namespace

// A document read while its bytes arrive makes the model its bytes make,
// named after the file they stand for, and logs its indices outside their
// lists once under that name; UTF-16 bytes and a read with the debug dump
// on (whose texts must come from one whole read) are left to the bytes.
TEST_F(DAEDumpTest, BytesReadWhileTheyArriveMakeTheModelOfTheBytes)
{
    const TempFolder dir;
    Write(dir, L"a.png", "png");
    const std::wstring unwritten = dir / L"held.dae";
    std::string outside = Plain(R"(<node id="n">)" + Instance("g", "s", "mt") + "</node>");
    // Adds a second triangle whose last point index, 9, lies beyond the three points, so one face
    // must be dropped. The lengths 18 and 20 are those of the texts searched for and must change
    // along with them.
    outside.replace(outside.find("<p>0 0 1 0 2 0</p>"), 18, "<p>0 0 1 0 2 0 0 0 1 0 9 0</p>");
    outside.replace(outside.find(R"(<triangles count="1")"), 20, R"(<triangles count="2")");
    // The second document begins with the UTF-8 byte order mark, which must not keep the read from
    // being whole.
    std::vector<std::string> documents = {outside, "\xEF\xBB\xBF" + Plain(R"(<node id="n">)" + Instance("g") + "</node>")};
    std::mt19937 random(5);
    for (int i = 0; i < 20; ++i)
        documents.push_back(RandomDocument(random));
    for (const std::string& doc : documents) {
        SCOPED_TRACE(doc);
        const GonsA fromBytes =
            GonsA_FromDAEBytes(reinterpret_cast<const unsigned char*>(doc.data()), doc.size(), unwritten.c_str());
        // Pieces of 7 bytes cut through tags, names and numbers, so the reader has to carry on
        // across the joins.
        for (const size_t piece : {size_t(7), size_t(4096)}) {
            bool whole = false;
            const GonsA fed = FromFed(doc, piece, unwritten, whole);
            ASSERT_TRUE(whole);
            EXPECT_EQ(fed.GetName(), fromBytes.GetName());
            ExpectSameModel(fed, fromBytes);
        }
    }
    // The comma at the end belongs to the searched text: without it a count of 10 or more starting
    // with 1 would match as well.
    const std::wstring logged = L"COLLADA indices outside their lists in " + unwritten + L": faces dropped 1,";
    const std::wstring log = ReadLog();
    size_t lines = 0;
    for (size_t at = log.find(logged); at != std::wstring::npos; at = log.find(logged, at + 1))
        ++lines;
    // One line from the read of the bytes and one from each of the two piece sizes. The other
    // documents have their indices in range and add none.
    EXPECT_EQ(lines, 3u) << log;
    // Starts as true so that the false expected below can come only from the read itself.
    bool whole = true;
    FromFed("\xFF\xFE" + WideToUtf16(L"<COLLADA/>", ByteOrder::LittleEndian), 3, unwritten, whole);
    EXPECT_FALSE(whole);
    // Turned on after the comparisons, because from here on a read of arriving bytes is no longer
    // whole. The same document that passed above is now declined, and nothing may have reached
    // stderr by then.
    ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Debug").c_str(), L"DbgDump", 1));
    testing::internal::CaptureStderr();
    whole = true;
    FromFed(documents[0], 4096, unwritten, whole);
    EXPECT_FALSE(whole);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
