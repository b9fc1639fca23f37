/*
 * Checks how a texture name stored in a model is turned into a file path, and how polygon sets are
 * joined. The lookup tests build a small folder tree in a scratch folder, then compare the path
 * found for a name with the one expected, including the path returned when no file matches.
 * Another test takes whole models through the same kind of lookup and then exercises the file
 * copies. The merge test works in memory: it follows face and edge indices as one set's lists are
 * put behind another's.
 */
#include <gtest/gtest.h>

#include "meshio/PgonsAppend.h"
#include "meshio/TextureFiles.h"
#include "system/Files.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"

namespace {

// Makes the parent folders first, then a one-byte file. The path needs a backslash, since the
// folder is cut off at the last one. A failed write ends only this helper, while the calling test
// runs on.
void Touch(const std::wstring& path)
{
    CreateFolders(path.substr(0, path.rfind(L'\\')));
    ASSERT_TRUE(WriteFileBytes(path, ByteVec{'x'}));
}

} // namespace

TEST(FindTextureFileTest, CandidatesInOrder)
{
    TempFolder dir;
    const std::wstring model = dir / L"m\\model.obj";
    Touch(dir / L"m\\wood.png");
    Touch(dir / L"m\\sub\\deep.png");
    Touch(dir / L"m\\sub\\wood2.png");
    Touch(dir / L"m\\a\\same.png");
    Touch(dir / L"m\\b\\same.png");
    Touch(dir / L"m\\sub\\Upper.PNG");
    const std::wstring m = dir / L"m\\";
    struct Case {
        std::wstring name, found;
    } cases[] = {
        {L"wood.png", m + L"wood.png"},                              // bare, beside the model
        {L"C:\\other\\machine\\wood.png", m + L"wood.png"},           // absolute: its file name beside the model
        {L"sub/wood2.png", m + L"sub\\wood2.png"},                    // relative with slashes
        {L"sub//deep.png", m + L"sub\\deep.png"},                     // doubled separators
        {L"deep.png", m + L"sub\\deep.png"},                           // found in the tree
        {L"upper.png", m + L"sub\\Upper.PNG"},                         // the tree ignores A to Z case
        {L"nowhere\\gone.png", m + L"nowhere\\gone.png"},             // none: the normalised folder path
        {m + L"sub\\deep.png", m + L"sub\\deep.png"},                  // written below the model's folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindTextureFile(model.c_str(), c.name.c_str()), c.found) << c.name;
    // Two folders hold a file of this name and the test fixes no order between them, so either
    // path passes.
    const std::wstring same = FindTextureFile(model.c_str(), L"same.png");
    EXPECT_TRUE(same == m + L"a\\same.png" || same == m + L"b\\same.png") << same;
}

// The bait files are placed so that a wrong lookup would hit them: secret.png lies two folders
// above the model, just where ..\..\secret.png points, and only.txt is the one file beside the
// model, which a wildcard would match.
TEST(FindTextureFileTest, NamesNeverLeaveTheModelsFolder)
{
    TempFolder dir;
    Touch(dir / L"secret.png");
    Touch(dir / L"m\\inner\\only.txt");
    const std::wstring model = dir / L"m\\inner\\model.obj";
    const std::wstring folder = dir / L"m\\inner\\";
    const std::wstring outside = dir / L"secret.png";
    for (const std::wstring& name : {std::wstring(L"/etc/passwd"), std::wstring(L"..\\..\\secret.png"), std::wstring(L"*"),
                                    std::wstring(L"?"), std::wstring(L".."), outside, std::wstring(L"..")}) {
        const std::wstring found = FindTextureFile(model.c_str(), name.c_str());
        EXPECT_NE(found, L"/etc/passwd");
        EXPECT_NE(found, outside) << name;
        EXPECT_NE(found, folder + L"only.txt") << name; // "*" is no wildcard
        // Searching backwards from position 0 is a prefix test. The folder's trailing backslash is
        // cut off first, so a result naming the folder itself passes too.
        EXPECT_EQ(found.rfind(folder.substr(0, folder.size() - 1), 0), 0u) << name;
        EXPECT_EQ(found.find(L".."), std::wstring::npos) << name;
    }
}

TEST(FindTextureFileTest, OneFinderListsTheTreeOnce)
{
    TempFolder dir;
    const std::wstring model = dir / L"model.obj";
    TextureFinder finder;
    // No late.png exists yet, so the answer is the plain path in the model's folder. This call has
    // to come before the file is made, because it fixes the listing the next lookup uses.
    EXPECT_EQ(finder.Find(model.c_str(), L"late.png"), dir / L"late.png");
    Touch(dir / L"sub\\late.png");
    // The listing made for the first name stands for this finder's call...
    EXPECT_EQ(finder.Find(model.c_str(), L"late.png"), dir / L"late.png");
    // ...and a new one lists again.
    EXPECT_EQ(FindTextureFile(model.c_str(), L"late.png"), dir / L"sub\\late.png");
}

TEST(TextureFilesTest, ResolveRescueAndCopy)
{
    TempFolder dir;
    Touch(dir / L"tex\\a.png");
    GonsA model;
    model.push_back(Gons1());
    model.back().SetTexture(L"a.png");
    model.push_back(Gons1());
    EXPECT_EQ(GonsA_ResolveTextures(model)[0].GetTexture(), L"a.png"); // no name: copied as it is
    // The model's name supplies the folder to search. No model.x3d is created, so its path alone
    // is enough.
    model.SetName((dir / L"model.x3d").c_str());
    const GonsA resolved = GonsA_ResolveTextures(model);
    EXPECT_EQ(resolved[0].GetTexture(), dir / L"tex\\a.png");
    EXPECT_EQ(resolved[1].GetTexture(), L"");

    EXPECT_FALSE(RescueCopyExisting(dir / L"missing.txt", false));
    // Set before the copy that succeeds, so that a copy made under TMPDIR lands in the scratch
    // folder.
    EnvOverride tmp("TMPDIR", ToSysPath(dir.Path()));
    EXPECT_TRUE(RescueCopyExisting(dir / L"tex\\a.png", true));

    // A missing source makes no copy; the conversion steps still run.
    CopyTextureImage(dir / L"none.png", dir / L"out\\none.png", 0);
    EXPECT_FALSE(FileExistsW(dir / L"out\\none.png"));
    // The test never creates the out folder itself, so the copying has to make it.
    CopyTextureImage(dir / L"tex\\a.png", dir / L"out\\a.png", 0);
    EXPECT_TRUE(FileExistsW(dir / L"out\\a.png"));
}

TEST(PgonsAppendTest, MergeShiftsTheSecondSetsIndices)
{
    d3D_Polygons first;
    for (const P3& p : {P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)})
        first.Vertices().Add(p);
    first.Normals().Add(P3(0, 0, 1));
    first.TexCoords().Add(P2(0, 0));
    Pi3A f;
    f.Add(Pi3(0, 0, 0));
    f.Add(Pi3(1, 0, 0));
    f.Add(Pi3(2, 0, 0));
    first.AddFace(f);
    d3D_Polygons second;
    second.Vertices().Add(P3(5, 5, 5));
    second.Vertices().Add(P3(6, 5, 5));
    second.TexCoords().Add(P2(1, 1));
    Pi3A g;
    g.Add(Pi3(0, -1, 0));
    g.Add(Pi3(1, -1, 0));
    g.Add(Pi3(9, 3, -4)); // outside its own lists: none
    second.AddFace(g);
    second.Edges().Add(Pi2(0, 1));
    // The first set has 3 vertices, 1 normal and 1 texture coordinate, and these counts are the
    // shifts for the second set. Its corner (0, -1, 0) becomes (3, -1, 1), as -1 means no index
    // and is not shifted, and its edge (0, 1) becomes (3, 4).
    const d3D_Polygons merged = d3D_Polygons_Merge(first, second);
    EXPECT_EQ(merged.GetVertexCount(), 5);
    EXPECT_EQ(merged.GetTexCoordCount(), 2);
    const Pi3A m = merged.GetFace(1);
    EXPECT_EQ(m.GetAt(0), Pi3(3, -1, 1));
    EXPECT_EQ(m.GetAt(1), Pi3(4, -1, 1));
    EXPECT_EQ(m.GetAt(2), Pi3(-1, -1, -1));
    EXPECT_EQ(merged.Edges().GetAt(0), Pi2(3, 4));
    EXPECT_EQ(merged.GetFace(0).GetAt(2), Pi3(2, 0, 0));

    d3D_Pgons1 a = d3D_Pgons1::d3D_Pgons1_Set(first, 0x123456, L"t.png", L"keep");
    d3D_Pgons1 b = d3D_Pgons1::d3D_Pgons1_Set(second, 0x654321, L"", L"other");
    a.Append(b);
    EXPECT_EQ(a.GetName(), L"keep");
    EXPECT_EQ(a.GetColor(), 0x123456);
    EXPECT_EQ(a.GetCount(), 2);
    // With nothing in front the shifts are zero, so the appended indices stay as they were.
    d3D_Pgons1 empty;
    empty.Append(b);
    EXPECT_EQ(empty.GetFace(0).GetAt(1), Pi3(1, -1, 0));
    EXPECT_EQ(empty.Edges().GetAt(0), Pi2(0, 1));

    // Many sets joined at once give the sets appended one by one.
    d3D_Pgons1 oneByOne = d3D_Pgons1::d3D_Pgons1_Set(first, 0x123456, L"t.png", L"keep");
    // Copied before the loop below, so both ways of joining start from the same set.
    d3D_Pgons1 atOnce = oneByOne;
    // Here a already contains b, so the list mixes sets of one and two faces and repeats one. The
    // result has 1 + 1 + 2 + 1 = 5 faces, and each shift must count all the sets joined before it.
    const std::vector<d3D_Pgons1> more{b, a, b};
    for (const d3D_Pgons1& set : more)
        oneByOne.Append(set);
    d3D_Pgons1_AppendAll(atOnce, more);
    EXPECT_EQ(atOnce.GetName(), L"keep");
    // Stops the test on a mismatch, because the loops below use the count of one set to index
    // both.
    ASSERT_EQ(atOnce.GetCount(), oneByOne.GetCount());
    EXPECT_EQ(atOnce.GetVertexCount(), oneByOne.GetVertexCount());
    EXPECT_EQ(atOnce.GetTexCoordCount(), oneByOne.GetTexCoordCount());
    for (int i = 0; i < atOnce.GetCount(); ++i)
        for (int c = 0; c < atOnce.GetFace(i).GetSize(); ++c)
            EXPECT_EQ(atOnce.GetFace(i).GetAt(c), oneByOne.GetFace(i).GetAt(c)) << i << " " << c;
    ASSERT_EQ(atOnce.GetEdgeCount(), oneByOne.GetEdgeCount());
    for (int e = 0; e < atOnce.GetEdgeCount(); ++e)
        EXPECT_EQ(atOnce.Edges().GetAt(e), oneByOne.Edges().GetAt(e));
}
