/*
 * Checks the COLLADA reader from the bottom up: text forms and defaults of the records, then
 * colours, the asset element, the libraries and at last the node tree. Small elements are parsed
 * from literals and handed to a single reading function, so a failure points at one step. Where a
 * node names others through instance_node, DAE_IndexLibraryNodes must run first, because
 * DAE_ReadNode looks the urls up in that index. Records are compared with the matrices they
 * gathered on the way down, and their order is that of the document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "system/Xml_Read.h"
#include "xmlformats/DAE.h"
#include "xmlformats/DAERead.h"
#include "tests/xmlformats/DAEFixtures.h"

namespace {

using daefix::Instance;
using daefix::Parse;

} // namespace

TEST(DAEModelTest, TextsAndDefaults)
{
    dae_asset asset;
    EXPECT_EQ(asset.ToText(), L"1.000000");
    dae_effect effect;
    effect.id = L"e";
    EXPECT_EQ(effect.ToText(), L"e\tff4080c0\t");
    // 255 fills the lowest byte alone, so the expected text shows the padding to eight hex digits.
    effect.color = 255;
    EXPECT_EQ(effect.ToText(), L"e\t000000ff\t");
    dae_node node;
    // A translation by itself does not make a record count as filled; it still reads as null until
    // a url is set.
    node.matrix[3] = 5;
    EXPECT_TRUE(node.IsNull());
    node.url = L"g";
    EXPECT_FALSE(node.IsEmpty());
    // Empty fields keep their tabs and each record ends its own line. The matrix set above does
    // not appear, so equal texts do not mean equal matrices.
    EXPECT_EQ(DAE_ListToText(std::vector<dae_node>{node, node}), L"\tg\t\r\n\tg\t\r\n");
    EXPECT_EQ(DAE_ListToText(std::vector<dae_image>{}), L"");
}

TEST(DAEReadColorTest, ComponentsTimes256)
{
    // Red sits in the lowest byte and alpha in the highest: 0.75 0.5 0 gives 192 (C0) for red and
    // 128 (80) for green, hence FF0080C0. A missing component keeps its default, C0 for a colour
    // and FF for alpha, and a texture leaves all four at their defaults.
    const struct {
        const char* text;
        uint32_t color;
    } cases[] = {
        {"<diffuse><color>1 0 0</color></diffuse>", 0xFF0000FF},
        {"<diffuse><color>0.75 0.5 0</color></diffuse>", 0xFF0080C0},
        {"<diffuse><color>0.5</color></diffuse>", 0xFFC0C080},
        {"<diffuse><color>0 0 0 0.5</color></diffuse>", 0x80000000},
        {"<diffuse><color>-0.5 2 0</color></diffuse>", 0xFF00FF00}, // negative as 0, above as 255
        {"<diffuse><texture texture=\"s\"/></diffuse>", 0xFFC0C0C0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DAE_ReadColor(Parse(c.text)), c.color);
    }
}

TEST(DAEReadAssetTest, UnitAndUpAxis)
{
    // A negative or infinite meter falls back to 1. X and Z both give y_up 0, so only the letter
    // in up tells them apart.
    const struct {
        const char* text;
        double meter;
        int yUp;
        wchar_t up;
    } cases[] = {
        {"<asset/>", 1.0, 1, L'Y'},
        {"<asset><unit meter=\"0.01\"/><up_axis>Z_UP</up_axis></asset>", 0.01, 0, L'Z'},
        {"<asset><unit meter=\"-2\"/><up_axis>X_UP</up_axis></asset>", 1.0, 0, L'X'},
        {"<asset><unit meter=\"inf\"/><up_axis>Y_UP</up_axis></asset>", 1.0, 1, L'Y'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const dae_asset asset = DAE_ReadAsset(Parse(c.text));
        EXPECT_EQ(asset.meter, c.meter);
        EXPECT_EQ(asset.y_up, c.yUp);
        EXPECT_EQ(asset.up, c.up);
    }
}

TEST(DAEReadTest, LibrariesKeepWhatTheyName)
{
    // An image needs both an id and a file name, so one of the three stays. The effect without a
    // profile is dropped, while the textured one reaches its image through the surface of its
    // newparam.
    const dae_COLLADA doc = DAE_Parse(Parse(R"(<COLLADA>
      <library_images><image id="i1"><init_from>a.png</init_from></image><image id="i2"><init_from/></image>
        <image><init_from>b.png</init_from></image></library_images>
      <library_effects>
        <effect id="none"/>
        <effect id="tex"><profile_COMMON><newparam><surface><init_from>i1</init_from></surface></newparam>
          <technique><lambert><diffuse><texture texture="s"/></diffuse></lambert></technique></profile_COMMON></effect>
      </library_effects>
      <library_materials><material id="lost"><instance_effect url="#"/></material></library_materials>
      <library_materials><material id="m"><instance_effect url="xe"/></material></library_materials>
    </COLLADA>)"));
    ASSERT_EQ(doc.images.size(), 1u);
    EXPECT_EQ(doc.images[0].ToText(), L"i1\ta.png");
    ASSERT_EQ(doc.effects.size(), 1u);
    EXPECT_EQ(doc.effects[0].color, 0xFFC0C0C0u);
    EXPECT_EQ(doc.effects[0].image, L"i1");
    ASSERT_EQ(doc.materials.size(), 1u); // the later library only
    // The first character of the url goes whatever it is: "xe" ends as "e", just as "#e" would.
    EXPECT_EQ(doc.materials[0].url, L"e");
    EXPECT_TRUE(DAE_Parse(Parse("<collada><asset/></collada>")).materials.empty());
}

namespace {


// The translation column of a record's matrix.
std::vector<double> Move(const dae_node& n)
{
    // The matrix is stored row by row, which puts the last column of the first three rows at 3, 7
    // and 11.
    return {n.matrix[3], n.matrix[7], n.matrix[11]};
}

} // namespace

TEST(DAEReadNodeTest, TransformsComposeDownTheTree)
{
    const Xml_E node = Parse(R"(<node id="outer"><translate>1 2 3</translate><rotate>0 0 1 90</rotate>
        <scale>2 2 2</scale><node id="inner"><translate>1 0 0</translate>)" +
                             Instance("g") + "</node>" + Instance("h") + "</node>");
    const std::vector<dae_node> records = DAE_ReadNode(node);
    ASSERT_EQ(records.size(), 2u);
    // Inner: T(1,2,3) R(z,90) S(2) T(1,0,0) moves the origin to (1,4,3).
    EXPECT_EQ(records[0].id, L"inner");
    EXPECT_NEAR(Move(records[0])[0], 1, 1e-12);
    EXPECT_NEAR(Move(records[0])[1], 4, 1e-12);
    EXPECT_NEAR(Move(records[0])[2], 3, 1e-12);
    // The quarter turn puts -1 in row 0, column 1, and the scale doubles it. The tolerance is
    // needed because the cosine of 90 degrees does not come out as exactly 0.
    EXPECT_NEAR(records[0].matrix[1], -2, 1e-12);
    // The outer node's own instance, after its child, carries its own.
    EXPECT_EQ(records[1].id, L"outer");
    // Rotation and scale multiply from the right and leave the translation column alone, so an
    // exact comparison holds here.
    EXPECT_EQ(Move(records[1]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(records[1].symbol, L"s");
    EXPECT_EQ(records[1].target, L"m");
}

TEST(DAEReadNodeTest, InstanceNodesFollowTheLibraryAndStopAtCycles)
{
    const Xml_E library = Parse(R"(<library_nodes>
        <node id="part"><translate>0 0 5</translate>)" + Instance("g") + R"(</node>
        <node id="self"><translate>1 0 0</translate><instance_node url="#self"/>)" + Instance("g") + R"(</node>
        <node id="a"><instance_node url="#b"/></node><node id="b"><instance_node url="#a"/>)" + Instance("h") +
                                R"(</node></library_nodes>)");
    const DaeNodeIndex index = DAE_IndexLibraryNodes(library);
    // A node already being walked is not entered again, but its other children still count: "self"
    // gives its g once, and a to b to a stops with the h of b.
    const struct {
        const char* name;
        std::string node;
        std::vector<std::wstring> urls;
    } cases[] = {
        {"into the library", R"(<node id="n"><translate>10 0 0</translate><instance_node url="#part"/></node>)",
         {L"g"}},
        {"a node naming itself", R"(<node id="n"><instance_node url="#self"/></node>)", {L"g"}},
        {"a cycle of two", R"(<node id="n"><instance_node url="#a"/></node>)", {L"h"}},
        {"an unknown node", R"(<node id="n"><instance_node url="#nothing"/></node>)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<dae_node> records = DAE_ReadNode(Parse(c.node), &index);
        std::vector<std::wstring> urls;
        for (const dae_node& r : records)
            urls.push_back(r.url);
        EXPECT_EQ(urls, c.urls);
    }
    const std::vector<dae_node> placed =
        DAE_ReadNode(Parse(R"(<node id="n"><translate>10 0 0</translate><instance_node url="#part"/></node>)"), &index);
    ASSERT_EQ(placed.size(), 1u);
    // The record carries the id of the library node that holds the geometry, not of the node that
    // named it, while the matrix joins both: 10 from n and 5 from part.
    EXPECT_EQ(placed[0].id, L"part");
    EXPECT_EQ(Move(placed[0]), (std::vector<double>{10, 0, 5}));
}

TEST(DAEReadNodeTest, InstanceNodesNestAtMost32Deep)
{
    std::string chain = "<library_nodes>";
    // The chain is longer than the limit. Each node names the next before its own geometry, so n0
    // to n31 are entered and n31 writes its record first, with 32 unit steps summed in its matrix.
    for (int i = 0; i < 40; ++i)
        chain += R"(<node id="n)" + std::to_string(i) + R"("><translate>1 0 0</translate><instance_node url="#n)" +
                 std::to_string(i + 1) + R"("/>)" + Instance("g") + "</node>";
    const Xml_E library = Parse(chain + "</library_nodes>");
    const DaeNodeIndex index = DAE_IndexLibraryNodes(library);
    const std::vector<dae_node> records = DAE_ReadNode(Parse(R"(<node><instance_node url="#n0"/></node>)"), &index);
    ASSERT_EQ(records.size(), size_t(kDaeMaxInstanceLevels));
    // Document order: the deepest instance comes first.
    EXPECT_EQ(records.front().id, L"n31");
    EXPECT_EQ(records.front().matrix[3], 32);
}

TEST(DAEReadNodeTest, InstanceFanOutIsBounded)
{
    // Each level names the next twice: 2^31 paths, of which the budget
    // follows its count; the last level places one record each.
    std::string chain = "<library_nodes>";
    // n0 to n31 make exactly 32 levels, which the depth limit still lets through, so the budget
    // alone ends this walk.
    for (int i = 0; i < 31; ++i)
        chain += R"(<node id="n)" + std::to_string(i) + R"("><instance_node url="#n)" + std::to_string(i + 1) +
                 R"("/><instance_node url="#n)" + std::to_string(i + 1) + R"("/></node>)";
    chain += R"(<node id="n31">)" + Instance("g") + "</node></library_nodes>";
    const Xml_E library = Parse(chain);
    const DaeNodeIndex index = DAE_IndexLibraryNodes(library);
    size_t left = 5000;
    const std::vector<dae_node> records =
        DAE_ReadNode(Parse(R"(<node><instance_node url="#n0"/></node>)"), &index, kDaeIdentity, &left);
    // Steps through the levels between use up the budget too, which is why fewer than 5000 records
    // come out of it.
    EXPECT_EQ(left, 0u);
    EXPECT_LT(records.size(), 5000u);
    EXPECT_GT(records.size(), 0u);
}

TEST(DAEReadNodeTest, ADeepNestIsWalkedWithoutRecursion)
{
    // Deeper than a stack of recursive calls in an instrumented build takes
    // comfortably, below the XML reader's own depth bound.
    Xml_E root(L"node");
    Xml_E* inner = &root;
    for (int i = 0; i < 900; ++i) {
        Xml_E child(L"node");
        child.AddChild(Parse("<translate>1 0 0</translate>"));
        inner->AddChild(std::move(child));
        // The child was moved into its parent, so the pointer must be taken from the list
        // afterwards. It stays valid because the parent gets no further children; the cast is
        // needed as Children() gives a const view.
        inner = const_cast<Xml_E*>(&inner->Children().back());
    }
    inner->AddChild(Parse(Instance("g")));
    const std::vector<dae_node> records = DAE_ReadNode(root);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].matrix[3], 900);
}

TEST(DAEReadNodeTest, MatrixTexts)
{
    // The numbers fill the matrix from the front and the rest become 0, even the last diagonal
    // entry, which the identity would have as 1.
    const DaeMatrix seven = DAE_ReadMatrix(Parse("<matrix>1 2 3 4 5 6 7</matrix>"));
    EXPECT_EQ(seven[6], 7);
    EXPECT_EQ(seven[7], 0);
    EXPECT_EQ(seven[15], 0);
    // An element that is not a matrix gives the identity, although this one holds a transform of
    // its own.
    EXPECT_EQ(DAE_ReadMatrix(Parse("<translate>1 2 3</translate>")), kDaeIdentity);
    // An instance without bind_material gives no record.
    EXPECT_TRUE(DAE_ReadNode(Parse(R"(<node><instance_geometry url="#g"/></node>)")).empty());
}
