// Placed patterns: resolving names to files (candidate order, the TVQ cycle,
// names that are paths), recording a load only when it succeeded, the
// serialisation guard, placement, the layer caches and the cells of a
// curved two-edge face.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "pattern/BAPat.h"
#include "pattern/PatFile.h"
#include "platform/FileApi.h"
#include "platform/MemFile.h"
#include "platform/SettingsSnapshot.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Profile.h"
#include "system/TempFolders.h"
#include "system/TextConv.h"
#include "tests/pattern/LegacyFixture.h"
#include "tests/pattern/PatternFolders.h"

using namespace legacy_fixture;

namespace {

// Contents that the legacy reader refuses, for tests where reading the file has to fail.
std::string Garbage()
{
    return std::string(300, '\x7f');
}

TEST(BAPatLoad, TvqOnlyPatternLoadsAsLegacyAndEnds)
{
    PatternFolders folders;
    // The file name holds the code padded to five digits, so the name 123 leads to 00123.tvq.
    const std::wstring path = folders.Make("/kavo/00123.tvq", Tables().Tvq());
    BAPat byName;
    ASSERT_TRUE(byName.LoadByName(L"123", 5, 0));
    EXPECT_EQ(1, byName.GetKind());
    EXPECT_EQ(CString(L"123"), byName.GetName());
    EXPECT_EQ(2, byName.CountSizes());
    EXPECT_EQ(CString(L"A*B"), byName.GetCutFormula());

    BAPat byFile;
    ASSERT_TRUE(byFile.Load(path.c_str(), 5, 0));
    EXPECT_EQ(1, byFile.GetKind());
    EXPECT_EQ(1, byFile.GetFaceCount());
}

TEST(BAPatLoad, OnlyASuccessfulLoadIsRecorded)
{
    PatternFolders folders;
    // The file exists but cannot be read, so the failure comes from its contents and not from the
    // search.
    folders.Make("/kavo/00123.tvq", Garbage());
    BAPat b;
    EXPECT_FALSE(b.LoadByName(L"123", 5, 0));
    EXPECT_EQ(CString(), b.GetName());
    EXPECT_EQ(0x7FFF, b.GetUnit());
    // The same name is tried again, and now loads.
    folders.Make("/kavo/00123.tvq", Tables().Tvq());
    // Had the failed attempt recorded the name and unit, this call would count as already loaded
    // and skip the repaired file.
    ASSERT_TRUE(b.LoadByName(L"123", 5, 0));
    EXPECT_EQ(5, b.GetUnit());

    // The same name and unit read nothing; another unit reads again.
    folders.Make("/kavo/00123.tvq", Garbage());
    EXPECT_TRUE(b.LoadByName(L"123", 5, 0));
    EXPECT_EQ(2, b.CountSizes());
    // Unit 2 differs from the recorded 5, so the garbage is read. The failed load also drops the
    // sizes and the name of the earlier one.
    EXPECT_FALSE(b.LoadByName(L"123", 2, 0));
    EXPECT_EQ(0, b.CountSizes());
    EXPECT_EQ(CString(), b.GetName());
}

TEST(BAPatLoad, NamesThatAreNoNames)
{
    PatternFolders folders;
    const std::string valid = Tables().Tvq();
    // The contents are valid, so a refusal of this path is due to where it lies.
    const std::wstring outside = folders.Make("/outside/evil.tvq", valid);
    const std::wstring layoutFile = folders.Make("/layout/plan.tvr", "x");
    const std::wstring inLayout = folders.Make("/layout/sub/ok.tvq", valid);
    BAPat b;
    b.SetLayoutPath(layoutFile.c_str());
    // The names are an absolute path outside the allowed folders, a path that leaves the pattern
    // folder through "..", a relative one with "..", the empty name and two with wildcards.
    for (const std::wstring& name : {outside, folders.Kavo() + L"\\..\\outside\\evil.tvq", std::wstring(L"a\\..\\b"),
                                     std::wstring(L""), std::wstring(L"?123"), std::wstring(L"12*")})
        EXPECT_FALSE(b.LoadByName(name.c_str(), 5, 0)) << WideToUtf8(name);
    // An explicit path below the layout's folder is taken.
    ASSERT_TRUE(b.LoadByName(inLayout.c_str(), 5, 0));
    EXPECT_EQ(1, b.GetKind());

    // A bare name is found in the layout's folder after the pattern folders.
    folders.Make("/layout/77x.tvq", valid);
    ASSERT_TRUE(b.LoadByName(L"77x", 5, 0));
}

// Inside a settings snapshot each name is looked up once: a pattern file
// another process adds is found in the next snapshot, one this process
// writes at once.
TEST(BAPatLoad, SnapshotLooksUpEachNameOnce)
{
    PatternFolders folders;
    const std::wstring layoutFile = folders.Make("/layout/plan.tvr", "x");
    const std::wstring source = folders.Make("/elsewhere/src.tvq", Tables().Tvq());
    const std::wstring added = folders.Scratch().WidePath("/layout/77x.tvq");
    const std::wstring own = folders.Scratch().WidePath("/layout/78x.tvq");
    // Each call uses a new BAPat, so the shortcut for an already loaded name and unit cannot hide
    // a look-up. The load result is ignored, as only the found path counts.
    auto found = [&](const wchar_t* name) {
        BAPat b;
        b.SetLayoutPath(layoutFile.c_str());
        b.LoadByName(name, 5, 0);
        return b.GetFoundPath().Std();
    };
    {
        const SettingsSnapshot snapshot;
        EXPECT_EQ(L"", found(L"77x"));
        // The copy runs in a shell, a separate process, so the snapshot does not learn of it and
        // the earlier miss for 77x stands.
        RunSh("cp \"$0\" \"$1\"", {ToSysPath(source), ToSysPath(added)});
        EXPECT_EQ(L"", found(L"77x"));
        // This miss is looked up before the copy on purpose: the copy made by this process then
        // has to displace a remembered miss, not just fill a gap.
        EXPECT_EQ(L"", found(L"78x"));
        ASSERT_TRUE(CopyFileW(source.c_str(), own.c_str(), TRUE));
        EXPECT_EQ(own, found(L"78x"));
    }
    // The snapshot ended with the block, so the file from the other process is now found.
    EXPECT_EQ(added, found(L"77x"));
    EXPECT_EQ(own, found(L"78x"));
}

TEST(BAPatLoad, LegacyReaderIsSkippedForUserAndWideNames)
{
    PatternFolders folders;
    const std::string valid = Tables().Tvq();
    // Eight characters: only the legacy reader would look in the product
    // folder, and it is not asked.
    folders.Make("/kavo/12345678.tvq", valid);
    BAPat b;
    EXPECT_FALSE(b.LoadByName(L"12345678", 5, 0));
    // Seven characters are searched in the user folder.
    folders.Make("/user/1234567.tvq", valid);
    EXPECT_TRUE(b.LoadByName(L"1234567", 5, 0));
    // The first character is a full-width digit one. The literal is split because a hex escape
    // takes in every hex digit that follows, and would swallow the 23.
    EXPECT_FALSE(b.LoadByName(L"\xFF11" L"23", 5, 0));
}

TEST(BAPatLoad, NumberedTvqTitleIsRetriedAsItsCode)
{
    PatternFolders folders;
    folders.Make("/kavo/00107.tvq", Tables().Tvq());
    // The named file is garbage, so success shows that the load went on to another file: the title
    // PAT7 is turned into code 107, which is found as 00107.tvq.
    const std::wstring pat7 = folders.Make("/elsewhere/PAT7.tvq", Garbage());
    BAPat b;
    ASSERT_TRUE(b.Load(pat7.c_str(), 5, 0));
    EXPECT_EQ(CString(L"107"), b.GetName());
    EXPECT_EQ(1, b.GetKind());
}

TEST(BAPatLoad, PatternFolderListTakesParallelCallers)
{
    PatternFolders folders;
    std::vector<std::wstring> paths;
    for (int k = 0; k < 4; ++k) {
        const std::string rel = "/copied" + std::to_string(k);
        // Making a file inside creates the folder as well.
        folders.Make(rel + "/x");
        paths.push_back(folders.Scratch().WidePath(rel));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&paths] {
            for (int i = 0; i < 200; ++i)
                AddOncePatPath(paths[size_t(i % 4)].c_str());
        });
    for (std::thread& t : threads)
        t.join();
    // Read after all threads have joined, so the count sees the final list; each path has to be
    // there exactly once.
    const std::vector<CString> list = GetPatPaths();
    for (const std::wstring& p : paths)
        EXPECT_EQ(1, std::count(list.begin(), list.end(), CString(p.c_str()))) << WideToUtf8(p);
}

TEST(BAPatLoad, SerializeRefusesOtherExtensions)
{
    // The extension is compared without regard to case, and both relative and full paths are
    // accepted.
    EXPECT_TRUE(BAPat::CanSerializeTo(L"a\\b.TVK"));
    EXPECT_TRUE(BAPat::CanSerializeTo(L"c:\\d\\b.tvh"));
    EXPECT_FALSE(BAPat::CanSerializeTo(L"c:\\d\\b.tvr"));
    CMemFile out;
    {
        // A memory file has no name with an accepted extension, so Serialize has to return 0 and
        // write nothing.
        CArchive ar(&out, CArchive::store);
        BAPat b;
        EXPECT_EQ(0, b.Serialize(ar));
        // The archive buffers its output. Closing it flushes the buffer, so the zero length
        // checked below really means that no byte was written.
        ar.Close();
    }
    EXPECT_EQ(0u, out.GetLength());
}

TEST(BAPatLoad, PlacementOrder)
{
    struct Case {
        P3 rotation;
        MirrorFlags mirror;
        P3 in, out;
    };
    // Angles are in degrees. In the second row the turn about X takes (0,1,0) to (0,0,1), and the
    // turn about Y takes that to (1,0,0). The other order would end at (0,0,1).
    const Case cases[] = {
        {{90, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // X first, then Y.
        {{90, 90, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 3, 4}, {-2, 3, 4}},
        {{0, 0, 0}, {1, 1, 0}, {2, 3, 4}, {-2, -3, 4}},
    };
    for (const Case& c : cases) {
        BAPat b;
        b.SetRotation(c.rotation);
        b.SetMirror(c.mirror);
        P3A points;
        points.Add(c.in);
        b.PlacePoints(points);
        // The sine and cosine of a right angle are not exact in floating point, hence the
        // tolerance.
        EXPECT_NEAR(0, (points.GetAt(0) - c.out).Length(), 1e-12);
    }
    // An odd number of flips reverses the order, an even one keeps it.
    BAPat b;
    P3A points;
    points.Add({1, 0, 0});
    points.Add({2, 0, 0});
    // Mirroring gives -1 and -2, and the reversal puts -2 first. The second call starts from that
    // list: two flips give 2 and 1 in the same order, so index 1 holds 1.
    b.SetMirror({1, 0, 0});
    b.PlacePoints(points);
    EXPECT_EQ(P3(-2, 0, 0), points.GetAt(0));
    b.SetMirror({1, 1, 0});
    b.PlacePoints(points);
    EXPECT_EQ(P3(1, 0, 0), points.GetAt(1));

    b.SetMirror({0, 0, 0});
    // The shift is the move plus the target centre minus the reference centre: 10 + 100 - 50 = 60.
    b.SetMove({10, 0, 0});
    b.SetTargetCentre({100, 0, 0});
    b.SetReferenceCentre({50, 0, 0});
    P3A one;
    one.Add({0, 0, 0});
    b.PlacePoints(one);
    EXPECT_EQ(P3(60, 0, 0), one.GetAt(0));
}

// Gives each test a freshly loaded legacy pattern with the sizes A = 10 and B = 20. A failed load
// in SetUp stops the test before its body runs.
class LegacyLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folders.Make("/kavo/00123.tvq", Tables().Tvq());
        ASSERT_TRUE(m_pat.LoadByName(L"123", 5, 0));
    }
    // Declared before the pattern, so the folders are destroyed after it.
    PatternFolders m_folders;
    BAPat m_pat;
};

TEST_F(LegacyLayers, DrawingTwiceBuildsOnce)
{
    const Parts first = m_pat.GetParts();
    // Lines of the shown edges and the four display points.
    EXPECT_EQ(2, first.GetLineCount());
    // The corner comes from the size values, A along X and B along Y.
    EXPECT_EQ(P3(10, 20, 0), m_pat.GetBox().max);
    m_pat.GetSizeParts();
    m_pat.GetJointParts();
    // Taken after each of the three getters has run once, so any later increase is a rebuild of
    // something already cached.
    const int builds = m_pat.GetBuildCount();
    for (int k = 0; k < 3; ++k) {
        m_pat.GetParts();
        m_pat.GetSizeParts();
        m_pat.GetJointParts();
    }
    EXPECT_EQ(builds, m_pat.GetBuildCount());
}

TEST_F(LegacyLayers, SettersClearTheLayersTheyName)
{
    m_pat.GetParts();
    m_pat.GetSizeParts();
    m_pat.GetEdgeParts(true);
    const int legacyBuilds = m_pat.GetPat().GetBuildCount();
    // The value it has: nothing rebuilt, size lines kept.
    EXPECT_TRUE(m_pat.SetSizeValueByName(L"A", 10));
    EXPECT_EQ(legacyBuilds, m_pat.GetPat().GetBuildCount());
    EXPECT_EQ(0, m_pat.GetPlacedLayer(BAPat::kBody).GetVertexCount());
    EXPECT_LT(0, m_pat.GetPlacedLayer(BAPat::kSizeLine).GetVertexCount());
    EXPECT_LT(0, m_pat.GetLayer(BAPat::kSizeLine).GetVertexCount());

    // Fills the body again, which the setter above emptied; otherwise the check on the placed body
    // would hold without OnPlacementChanged doing anything.
    m_pat.GetParts();
    m_pat.GetEdgeParts(true);
    // Only the placed copies of the body and the face edges go. The unplaced body stays, so it can
    // be placed again without building the geometry.
    m_pat.OnPlacementChanged();
    EXPECT_EQ(0, m_pat.GetPlacedLayer(BAPat::kBody).GetVertexCount());
    EXPECT_EQ(0, m_pat.GetPlacedLayer(BAPat::kFaceEdge).GetVertexCount());
    EXPECT_LT(0, m_pat.GetLayer(BAPat::kBody).GetVertexCount());
    EXPECT_LT(0, m_pat.GetPlacedLayer(BAPat::kSizeLine).GetVertexCount());

    // A changed size rebuilds the legacy geometry.
    EXPECT_TRUE(m_pat.SetSizeValue(0, 30));
    EXPECT_EQ(30.0, m_pat.GetSizeValue(0));
    EXPECT_EQ(P3(30, 20, 0), m_pat.GetParts().GetExtent().max);
    // The pattern has two sizes; an index past them is refused.
    EXPECT_FALSE(m_pat.SetSizeValue(7, 1));
}

TEST_F(LegacyLayers, EdgeFlagHasItsOwnLayer)
{
    const Parts faces = m_pat.GetEdgeParts(false);
    const Parts withEdges = m_pat.GetEdgeParts(true);
    EXPECT_EQ(1, faces.GetFaceCount());
    EXPECT_EQ(0, faces.GetEdgeCount());
    // 'A', 'H' and 'W' give edges; 'V' none.
    EXPECT_EQ(3, withEdges.GetEdgeCount());
    // Asked again after the variant with edges: if the two shared one layer, the three edges would
    // show up here.
    EXPECT_EQ(0, m_pat.GetEdgeParts(false).GetEdgeCount());
}

TEST_F(LegacyLayers, ForwardedQueries)
{
    EXPECT_EQ(5, m_pat.GetPatUnit());
    // Trailing blanks do not matter when a size is looked up by name.
    EXPECT_EQ(1, m_pat.FindSize(L"B  "));
    EXPECT_EQ(-1, m_pat.FindSize(L"C"));
    EXPECT_EQ(0, m_pat.FindJoint(L"MA1"));
    EXPECT_EQ(0, m_pat.GetJointFace(0));
    // An index without a joint gives -1, and a size text past the end is empty in the same way.
    EXPECT_EQ(-1, m_pat.GetJointFace(1));
    EXPECT_EQ(CString(L"20"), m_pat.GetSizeValueText(1));
    EXPECT_EQ(CString(), m_pat.GetSizeValueText(2));
    // A legacy pattern refuses a part name.
    EXPECT_FALSE(m_pat.SetPartName(L"x"));
    EXPECT_TRUE(m_pat.SetJointFormula(0, L"4mm"));
    EXPECT_EQ(4.0, m_pat.GetJointValue(0));
    P3A outline;
    ASSERT_TRUE(m_pat.GetFaceOutline(0, outline));
    EXPECT_EQ(5, outline.GetSize());
    P3 s, e;
    CString name;
    ASSERT_TRUE(m_pat.GetSizeLine(0, s, e, name));
    EXPECT_EQ(CString(L"A"), name);
    EXPECT_FALSE(m_pat.GetSizeLine(2, s, e, name));
    // Axes are numbered 0 to 2, and another number gives empty parts.
    EXPECT_EQ(0, m_pat.MakeAxisLineMinus(3).GetVertexCount());
    m_pat.GetParts();
    EXPECT_EQ(P3(0, -20, 0), m_pat.MakeAxisLineMinus(1).GetVertex(1));
    EXPECT_EQ(3, m_pat.MakeAxisCorner(0).GetLineCount());
}

// Point i has x = i, so Indexes can turn the resulting cells back into point numbers.
P3A Points(int n)
{
    P3A w;
    for (int i = 0; i < n; ++i)
        w.Add({double(i), 0, 0});
    return w;
}

std::vector<int> Indexes(const P3A& cells)
{
    std::vector<int> out;
    for (int i = 0; i < cells.GetSize(); ++i)
        out.push_back(int(cells.GetAt(i).x));
    return out;
}

TEST(BAPatCells, TwoEdgeFaces)
{
    struct Case {
        int n, p, q;
        std::vector<int> cells;
    };
    // Each cell is closed by repeating its first index, so a quad takes five numbers and a
    // triangle four. In these rows l is n - 1 and h is 3, and point 0 belongs to no cell. For n =
    // 6, d is 6 - 5 = 1: quad 1 2 4 5, then triangle 2 3 4.
    const Case cases[] = {
        // l = 6, h = 3: quads k = 0, 1.
        {7, 0, 6, {1, 2, 5, 6, 1, 2, 3, 4, 5, 2}},
        // Matching halves away from the start: the same quads, not nothing.
        {7, 4, 6, {1, 2, 5, 6, 1, 2, 3, 4, 5, 2}},
        // d = 2h - l = 1: one quad, then the triangle j = 2.
        {6, 0, 6, {1, 2, 4, 5, 1, 2, 3, 4, 2}},
        // d = -1: quads k = 0 .. 2 and no triangle.
        {8, 0, 6, {1, 2, 6, 7, 1, 2, 3, 5, 6, 2, 3, 4, 4, 5, 3}},
        // d = -2: quads k = 0 .. 2, then the triangle j = 5.
        {9, 0, 6, {1, 2, 7, 8, 1, 2, 3, 6, 7, 2, 3, 4, 5, 6, 3, 3, 4, 5, 3}},
    };
    for (const Case& c : cases) {
        P3A out;
        BAPat::TwoEdgeCells(Points(c.n), c.p, c.q, out);
        EXPECT_EQ(c.cells, Indexes(out)) << c.n << " " << c.p << " " << c.q;
    }
}

TEST(BAPatDump, FaceDumpBytes)
{
    // The dump is switched by a profile setting, which is set back to 0 below so that later tests
    // write no files.
    Profile(L"").WriteInt(L"Debug\\BAPat", L"DumpFace", 1);
    BAPat b;
    Pat& p = b.GetPat();
    // A pentagon in the XY plane, each coordinate a value of its own.
    const P3 corners[5] = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}};
    for (int v = 0; v < 5; ++v) {
        PatVItem item;
        for (int k = 0; k < 3; ++k) {
            PatPItem value;
            value.Value = k == 0 ? corners[v].x : k == 1 ? corners[v].y : corners[v].z;
            // Coordinates refer to values by an index that starts at 1, hence the + 1 on the index
            // Add returns.
            item.Ints[size_t(k)] = p.Values.Add(value) + 1;
        }
        p.Verts.Add(item);
        PatEdge e;
        // The modulo leads the last edge back to vertex 0 and closes the pentagon.
        e.Refs = {v, (v + 1) % 5, 0, -1};
        e.Disp = 'A';
        p.Edges.Add(e);
    }
    PatSfItem face;
    face.Id = 1;
    face.VertexCount = 5;
    for (int k = 0; k < 5; ++k)
        face.Refs[size_t(k)] = {1, k};
    p.Faces.Add(face);
    // The tables are filled by hand, so the geometry has to be built before a face can be made
    // from it.
    ASSERT_TRUE(p.Build());
    b.SetLoaded(1, 5, L"ab/c");
    // Five corners give three faces, as many as the triangles of a pentagon, 5 - 2. The call also
    // writes the dump read below.
    EXPECT_EQ(3, b.MakeFacePart(0, 0).GetFaceCount());
    Profile(L"").WriteInt(L"Debug\\BAPat", L"DumpFace", 0);

    // The name contains a slash, which would split the folder path, so the folder uses the
    // file-safe form while the PatCode line keeps the name as it is.
    const std::wstring path = (GetTempFolderCS() + L"Debug.tmp\\BAPat\\" + MakeFileNameSafe(L"ab/c") + L"\\Dump0000.PGA").Std();
    // Lines end in CR LF, and POINT 5 repeats the first corner to close the outline.
    const std::string expected = "PatCode  =ab/c\r\nFaceCount=1\r\nFaceNo   =0\r\nFACE \r\n"
                                 "POINT 0 0 0 0\r\nPOINT 1 2 0 0\r\nPOINT 2 3 1 0\r\nPOINT 3 1 2 0\r\n"
                                 "POINT 4 -1 1 0\r\nPOINT 5 0 0 0\r\nFACE_END \r\n";
    EXPECT_EQ(expected, ReadSysFile(ToSysPath(path)));
}

} // namespace
