// Legacy pattern files and geometry: the block and TVQ readers against
// files built from the record tables, their refusal of spoilt counts and
// indexes, units, arcs and their division, size displays, the key text.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>

#include "pattern/Pat.h"
#include "pattern/PatFile.h"
#include "platform/SysTime.h"
#include "platform/Utf8.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/pattern/LegacyFixture.h"
#include "tests/pattern/PatternFolders.h"

using namespace legacy_fixture;

namespace {

// A product profile setting for one scope.
class DebugSetting {
public:
    // The old value is read here, before the body overwrites it. -1 stands for "no setting", which
    // the destructor relies on.
    DebugSetting(const wchar_t* key, int value) : m_key(key), m_old(EnvKAVO_GetInt(L"Debug", key, -1))
    {
        Env(KAVO_ProfileName()).WriteInt(L"Debug", key, value);
    }
    // Back to the default where there was none.
    ~DebugSetting()
    {
        // Compared as a wstring, since == on the bare pointers would not compare the text.
        // DivideByCount goes back to 1 and other keys to 0, so a key with another default needs
        // its own case here.
        const bool divide = std::wstring(m_key) == L"DivideByCount";
        Env(KAVO_ProfileName()).WriteInt(L"Debug", m_key, m_old != -1 ? m_old : divide ? 1 : 0);
    }

private:
    // Only the pointer is kept, so the text must outlive the object; the tests pass literals.
    const wchar_t* m_key;
    int m_old;
};

// The block area holding a key file (the first record the fixture's key)
// and the block file of the tables.
void WriteBlock(const BlockArea& area, const Tables& t, const std::vector<std::string>& more = {})
{
    std::vector<std::string> records{t.KeyRecord()};
    // The extra records follow the fixture's own, which matters where two records share a key.
    records.insert(records.end(), more.begin(), more.end());
    area.Write("PatKey", KeyFile(records));
    // The file name holds the fixture's default key 23. A test that changes Tables::key must write
    // its block under the matching name, as Pat000 is for key 0.
    area.Write("Pat023", t.Block());
}

// Everything a load fills, as text, the header bytes left out.
std::string Digest(const Pat& p)
{
    // Two loads are compared by this one string, so a new member of Pat must be added here to be
    // covered by the comparison.
    std::string s;
    // std::to_string writes six decimals, so differences well below 1e-6 do not show. The comma
    // keeps neighbouring numbers apart: 1 and 23 do not read like 12 and 3.
    const auto add = [&s](double v) { s += std::to_string(v) + ","; };
    add(p.HeaderCount), add(p.FaceCap), add(p.EdgeCap), add(p.CompCap), add(p.VertCap), add(p.ValueCount),
        add(p.ShortCount);
    const PatB& b = p.GetBlocks();
    for (int v : {b.FaceCount, b.VertCount, b.SizeCount, b.JointCount, b.UnconvertedCount, b.TrailingCount, b.Extra})
        add(v);
    for (int v : b.JointRefs)
        add(v);
    for (int v : b.SizeInts)
        add(v);
    for (const PatSfItem& f : p.Faces.Items()) {
        add(f.Id), add(f.Kind), add(f.VertexCount), add(f.Normal.x), add(f.Normal.y), add(f.Normal.z);
        for (const PatVRef& r : f.Refs)
            add(r.Flag), add(r.Index);
    }
    for (const PatEdge& e : p.Edges.Items()) {
        for (int v : e.Refs)
            add(v);
        add(e.Visible), add(e.SignFlag), add(e.SignIndex), add(e.MoreRef), add(e.Disp);
    }
    for (const PatVItem& v : p.Verts.Items())
        add(v.Ints[0]), add(v.Ints[1]), add(v.Ints[2]), add(v.Position.x), add(v.Position.y), add(v.Position.z);
    // The comma operator makes the name and its numbers one statement, so the loop without braces
    // covers them together.
    for (const PatSItem& v : p.Sizes.Items())
        s += WideToUtf8(v.Name.Std()) + "=", add(v.Value), add(v.SizeInt);
    for (const PatMItem& v : p.Joints.Items())
        s += WideToUtf8(v.Name.Std()) + "=", add(v.Value), add(v.JointRef);
    for (const PatPItem& v : p.Values.Items())
        s += WideToUtf8(v.Name.Std()) + "=", add(v.Value), add(v.Mark), add(v.Op), add(v.First), add(v.Second);
    for (const P3& q : p.Segments.Points)
        add(q.x), add(q.y), add(q.z);
    s += WideToUtf8(p.GetKey().Std());
    // The raw key bytes are added besides the key text, as they hold more than the title, such as
    // the block number in Key[0].
    for (uint8_t k : p.Key)
        add(k);
    return s;
}

TEST(LegacyPat, BlockLoadFillsEveryMember)
{
    BlockArea area;
    PatternFolders folders;
    Tables t;
    // A second record with the same key and counts no file holds: the
    // first record wins.
    Tables other;
    other.n[3] = 99;
    WriteBlock(area, t, {other.KeyRecord()});

    Pat p;
    // Pattern 123 is found through key 23 and the file Pat023. Unit 5 keeps the lengths as they
    // are written, so the numbers below are the fixture's own.
    ASSERT_TRUE(p.Load(L"123", 5, 0));
    EXPECT_EQ(1, p.HeaderCount);
    // The capacities for faces, edges and vertices are twice the counts: 1 gives 2 and 4 gives 8.
    // With no components the capacity is still 100.
    EXPECT_EQ(2, p.FaceCap);
    EXPECT_EQ(8, p.EdgeCap);
    EXPECT_EQ(100, p.CompCap);
    EXPECT_EQ(8, p.VertCap);
    EXPECT_EQ(5, p.ValueCount);
    EXPECT_EQ(0, p.ShortCount);
    const PatB& b = p.GetBlocks();
    EXPECT_EQ(1, b.FaceCount);
    EXPECT_EQ(4, b.VertCount);
    // The five values fall into consecutive groups of 2 sizes, 1 joint, 1 unconverted and 1
    // trailing value; the group counts add up to ValueCount.
    EXPECT_EQ(2, b.SizeCount);
    EXPECT_EQ(1, b.JointCount);
    EXPECT_EQ(1, b.UnconvertedCount);
    EXPECT_EQ(1, b.TrailingCount);
    // Face numbers count from 1 in the file and from 0 in memory: the written 1 becomes 0, and an
    // unused 0 becomes -1.
    EXPECT_EQ(0, b.JointRefs[0]);
    EXPECT_EQ(-1, b.JointRefs[1]);
    // A size code holds two vertex numbers counted from 1, the first times 100 plus the second:
    // 102 runs from vertex 1 to 2, 203 from 2 to 3.
    EXPECT_EQ(102, b.SizeInts[0]);
    EXPECT_EQ(203, b.SizeInts[1]);
    EXPECT_EQ(7, b.Extra);

    ASSERT_EQ(1, p.Faces.GetCount());
    EXPECT_EQ(5, p.Faces.GetAt(0).Id);
    EXPECT_EQ(4, p.Faces.GetAt(0).VertexCount);
    // The written reference 4 becomes index 3, and being positive it has flag 1.
    EXPECT_EQ(3, p.Faces.GetAt(0).GetRef(3).Index);
    EXPECT_EQ(1, p.Faces.GetAt(0).GetRef(3).Flag);
    EXPECT_EQ(P3(0, 0, 1), p.Faces.GetAt(0).Normal);
    ASSERT_EQ(4, p.Edges.GetCount());
    // The letters for the display codes 0, 1, 2 and 7 that the fixture gives its edges, in that
    // order.
    const char disp[4] = {'A', 'H', 'W', 'V'};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(disp[e], p.Edges.GetAt(e).Disp) << e;
        EXPECT_TRUE(p.Edges.GetAt(e).IsStraight());
        EXPECT_EQ(0, p.Edges.GetAt(e).Face());
    }
    EXPECT_EQ(0, p.Edges.HiddenCount);
    EXPECT_EQ(1, p.Edges.GetAt(1).Start());
    EXPECT_EQ(2, p.Edges.GetAt(1).End());

    ASSERT_EQ(4, p.Verts.GetCount());
    // The third vertex has the value numbers 1, 2 and 0: A gives x = 10, B gives y = 20, and
    // number 0 leaves z at 0.
    EXPECT_EQ(P3(10, 20, 0), p.Verts.GetAt(2).Position);
    // A vertex whose numbers are all 0 lies at the origin.
    EXPECT_EQ(P3(0, 0, 0), p.Verts.GetAt(0).Position);
    ASSERT_EQ(2, p.Sizes.GetCount());
    EXPECT_EQ(CString(L"B"), p.Sizes.GetAt(1).Name);
    EXPECT_EQ(20.0, p.Sizes.GetAt(1).Value);
    EXPECT_EQ(203, p.Sizes.GetAt(1).SizeInt);
    ASSERT_EQ(1, p.Joints.GetCount());
    EXPECT_EQ(CString(L"MA1"), p.Joints.GetAt(0).Name);
    EXPECT_EQ(0, p.Joints.GetFaceIndex(0));
    ASSERT_EQ(5, p.Values.GetCount());
    // Values keeps the whole list, sizes and joints included, so "N" is at index 3 and not at the
    // start of its group.
    EXPECT_EQ(3.0, p.Values.GetAt(3).Value);
    EXPECT_EQ(2, p.Values.SizeCount);
    EXPECT_EQ(1, p.Values.UnconvertedCount);
    EXPECT_EQ(CString(L"A*B"), p.GetKey());
    // GetKey gives the title text, while the first raw key byte is the block key.
    EXPECT_EQ(23, p.Key[0]);

    // Only the shown edges ('A' and 'W') make the wire list.
    ASSERT_EQ(4, p.Segments.GetCount());
    // Each shown edge adds its two end points: the 'A' edge fills indexes 0 and 1, the 'W' edge
    // starts at index 2.
    EXPECT_EQ(P3(0, 0, 0), p.Segments.GetAt(0));
    EXPECT_EQ(P3(10, 0, 0), p.Segments.GetAt(1));
    EXPECT_EQ(P3(10, 20, 0), p.Segments.GetAt(2));
    EXPECT_EQ(P3(10, 20, 0), p.ExtentMax);
    EXPECT_EQ(4, p.Points.GetCount());
    ASSERT_EQ(2, p.SizeLines.GetCount());
    EXPECT_EQ(CString(L"B"), p.SizeLines.Names[1]);
    // Size B has the code 203, so its line runs from the second vertex to the third, 20 apart like
    // its value.
    EXPECT_EQ(P3(10, 0, 0), p.SizeLines.Starts[1]);
    EXPECT_EQ(P3(10, 20, 0), p.SizeLines.Ends[1]);

    // (A - MA1) / 100 * B / 100.
    EXPECT_NEAR(0.09 * 0.2, p.EvalNameFormula(), 1e-12);
}

TEST(LegacyPat, HiddenEdgesJoinTheWiresWhenAsked)
{
    BlockArea area;
    PatternFolders folders;
    WriteBlock(area, Tables());
    // Must be set before the load, which builds the wire list.
    DebugSetting wires(L"ワイヤ非表示線も表示するか", 1);
    Pat p;
    ASSERT_TRUE(p.Load(L"123", 5, 0));
    // Four edges with two points each; without the setting only two edges count and give 4.
    EXPECT_EQ(8, p.Segments.GetCount());
}

TEST(LegacyPat, UnitsConvertLengthsButNotTheThirdGroup)
{
    BlockArea area;
    PatternFolders folders;
    WriteBlock(area, Tables());
    Pat mm;
    ASSERT_TRUE(mm.Load(L"123", 2, 0));
    // Unit 2 multiplies lengths by 3.0303, so size A of 10 becomes 30.303.
    EXPECT_NEAR(30.303, mm.Sizes.GetAt(0).Value, 1e-9);
    EXPECT_NEAR(3.0303, mm.Joints.GetAt(0).Value, 1e-9);
    // "N" is in the group without a unit and must come through exactly, while "R" in the next
    // group is converted like the sizes.
    EXPECT_EQ(3.0, mm.Values.GetAt(3).Value);
    EXPECT_NEAR(30.303, mm.Values.GetAt(4).Value, 1e-9);
    EXPECT_NEAR(60.606, mm.Verts.GetAt(2).Position.y, 1e-9);
    Pat bu;
    ASSERT_TRUE(bu.Load(L"123", 5, 0));
    EXPECT_EQ(10.0, bu.Values.GetAt(4).Value);
}

TEST(LegacyPat, TvqFileAndConvertedBlockLoadAsTheBlock)
{
    BlockArea area;
    PatternFolders folders;
    Tables t;
    WriteBlock(area, t);
    Pat block;
    // Loaded before a .tvq file is made, so this pattern comes from the block area and serves as
    // the reference.
    ASSERT_TRUE(block.Load(L"123", 5, 0));

    folders.Make("/kavo/00123.tvq", t.Tvq());
    Pat single;
    ASSERT_TRUE(single.Load(L"123", 5, 0));
    EXPECT_EQ(Digest(block), Digest(single));
    // The fixture writes its run of 'H' only into the TVQ file, so this shows that the .tvq was
    // read although the block files still exist.
    EXPECT_EQ('H', single.Header[0]);

    // The converter's file (its 64-byte name field) reads as the block. Its
    // date is taken once per process: the same pinned date as the
    // converter's own test, whichever runs first.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed TZ; the same is needed after TZ is removed again.
    tzset();
    SetWallClockSource([]() -> int64_t { return 1767323045; });
    // The result is kept and asserted only after the clock and TZ are put back, so that a failed
    // conversion does not leave them changed for later tests.
    const bool convertedOk = ConvertPatBlockFile(L"123", L"竿石", folders.Kavo().c_str());
    SetWallClockSource(nullptr);
    unsetenv("TZ");
    tzset();
    ASSERT_TRUE(convertedOk);
    Pat converted;
    ASSERT_TRUE(converted.Load(L"123", 5, 0));
    EXPECT_EQ(Digest(block), Digest(converted));

    // Another type or version is refused, and leaves the Pat empty.
    std::string bad = t.Tvq();
    // The type is stored as two-byte characters, so its text contains zero bytes and both search
    // and replacement need their length of 13 given. The length stays the same, so what follows
    // does not move.
    bad.replace(bad.find("K\0A\0V\0O\0P\0A\0T", 0, 13), 13, std::string("K\0A\0V\0O\0P\0A\0X", 13));
    folders.Make("/kavo/00123.tvq", bad);
    EXPECT_FALSE(converted.Load(L"123", 5, 0));
    // This object held a loaded pattern until now, so the empty members show that the refusal
    // cleared it.
    EXPECT_EQ(0, converted.Faces.GetCount());
    EXPECT_EQ(CString(), converted.GetKey());
}

TEST(LegacyPat, SpoiltFilesFailCleanly)
{
    struct Case {
        const char* what;
        std::function<void(Tables&)> spoil;
    };
    // Each case changes one thing in tables that are otherwise valid, so a load that succeeds
    // points to the one check that did not act.
    const Case cases[] = {
        {"negative key count", [](Tables& t) { t.n[2] = -1; }},
        {"huge key count", [](Tables& t) { t.n[3] = 32767; }},
        {"no pattern record", [](Tables& t) { t.n[1] = 0; }},
        {"faces above the key's", [](Tables& t) { t.faces = 2; }},
        {"negative edges", [](Tables& t) { t.edges = -3; }},
        {"values above the key's", [](Tables& t) { t.values = 6; }},
        {"groups above the values", [](Tables& t) { t.d = 2; }},
        {"negative group", [](Tables& t) { t.c = -1; }},
        {"face edge reference 0", [](Tables& t) { t.faceRefs[2] = 0; }},
        {"face edge reference past the edges", [](Tables& t) { t.faceRefs[2] = -5; }},
        {"face reference count past its record", [](Tables& t) { t.faceRefCount = 15; }},
        {"negative face reference count", [](Tables& t) { t.faceRefCount = -1; }},
        {"edge vertex past the vertices", [](Tables& t) { t.edgeStart = 9; }},
        {"edge vertex 0", [](Tables& t) { t.edgeStart = 0; }},
        {"radius value past the values", [](Tables& t) { t.edgeRadius = 6; }},
        {"vertex value number past the values", [](Tables& t) { t.vertexNumberX = 6; }},
        {"size display vertex past the vertices", [](Tables& t) { t.sizeCodeB = 205; }},
        {"size display vertex 0", [](Tables& t) { t.sizeCodeA = 100; }},
    };
    BlockArea area;
    PatternFolders folders;
    for (const Case& c : cases) {
        // Fresh tables for each case, or the changes would add up and hide which one was refused.
        Tables t;
        c.spoil(t);
        WriteBlock(area, t);
        Pat p;
        // A key is set beforehand, so that the empty key after the load shows a reset and not
        // merely an untouched new object.
        ASSERT_TRUE(p.SetKey(L"old"));
        EXPECT_FALSE(p.Load(L"123", 5, 0)) << c.what;
        EXPECT_EQ(CString(), p.GetKey()) << c.what;
        EXPECT_EQ(0, p.Verts.GetCount()) << c.what;
    }

    // Cut short anywhere: false, never a read past the bytes.
    const std::string whole = Tables().Block();
    // The cuts leave nothing, part of the leading 256 bytes, just those bytes, and part of the
    // 80-byte pattern record. The title takes the last 12 bytes, so 13 off also cuts the last
    // name, and 1 off cuts only the title.
    for (size_t cut : {size_t(0), size_t(100), size_t(256), size_t(300), whole.size() - 13, whole.size() - 1}) {
        area.Write("PatKey", KeyFile({Tables().KeyRecord()}));
        area.Write("Pat023", whole.substr(0, cut));
        Pat p;
        EXPECT_FALSE(p.Load(L"123", 5, 0)) << cut;
    }
    // A loaded pattern is reset by a failing load, not partly replaced.
    WriteBlock(area, Tables());
    Pat p;
    ASSERT_TRUE(p.Load(L"123", 5, 0));
    // Twenty bytes off removes the title and 8 bytes of names but leaves the faces, edges and
    // vertices whole. A loader that filled the pattern as it read would leave faces behind.
    area.Write("Pat023", whole.substr(0, whole.size() - 20));
    EXPECT_FALSE(p.Load(L"123", 5, 0));
    EXPECT_EQ(0, p.Faces.GetCount());
    EXPECT_EQ(0, p.Sizes.GetCount());
}

TEST(LegacyPat, MissingBlockOrKeyIsFalse)
{
    BlockArea area;
    PatternFolders folders;
    Tables t;
    WriteBlock(area, t);
    area.Remove("Pat023");
    Pat p;
    EXPECT_FALSE(p.Load(L"123", 5, 0));
    // Block 0 only has a record of key 0, which is never found.
    Tables zero;
    zero.key = 0;
    // Key record and block file agree and both exist, so the refusal comes from the key being 0
    // and not from a file that cannot be found.
    area.Write("PatKey", KeyFile({zero.KeyRecord()}));
    area.Write("Pat000", zero.Block());
    EXPECT_FALSE(p.Load(L"100", 5, 0));
    // No key file at all.
    area.Remove("PatKey");
    EXPECT_FALSE(p.Load(L"123", 5, 0));
}

TEST(LegacyPat, KeyTextOfNineteenCharacters)
{
    Pat p;
    ASSERT_TRUE(p.SetKey(L"1234567890123456789"));
    // A text one character too long is refused whole, not shortened, and the earlier key stays.
    EXPECT_FALSE(p.SetKey(L"12345678901234567890"));
    EXPECT_EQ(CString(L"1234567890123456789"), p.GetKey());
}

// A pattern of one arc edge of the given opening angle (radians), radius 10.
Pat ArcPat(double angle, int orientation = 1)
{
    Pat p;
    PatVItem v;
    // The two vertices stay at 0 and 90 degrees whatever angle is asked for; only the angle of the
    // arc record changes between the cases.
    v.Position = {10, 0, 0};
    p.Verts.Add(v);
    v.Position = {0, 10, 0};
    p.Verts.Add(v);
    PatPItem r;
    r.Value = 10;
    p.Values.Add(r);
    PatEdge e;
    e.Refs = {0, 1, 0, -1};
    e.Visible = 0;
    e.SignFlag = orientation;
    e.SignIndex = 0;
    e.MoreRef = 0;
    p.Edges.Add(e);
    PatCItem arc;
    arc.Angle = angle;
    // With the centre at the origin and the axes x and y, the point at angle t is (10 cos t, 10
    // sin t, 0), which the tests use to check single points.
    arc.SetFrame({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    p.Comps.Add(arc);
    return p;
}

TEST(LegacyPat, ArcDivision)
{
    constexpr double kDeg = 3.141592653589793 / 180;
    struct Case {
        double degrees;
        int points;
    };
    // Pieces: 16 up to 150 degrees, 20 up to 200, then int(A + 0.1) / 10 + 1.
    for (const Case& c : {Case{90, 32}, Case{180, 40}, Case{270, 56}, Case{0, 2}}) {
        const Pat p = ArcPat(c.degrees * kDeg);
        P3 buffer[kPatEdgePoints];
        int n = 0;
        ASSERT_TRUE(p.EdgePointsOf(n, buffer, kPatEdgePoints, 0)) << c.degrees;
        // Each piece gives its two ends: 90 degrees makes 16 pieces and 32 points, 180 makes 20
        // and 40, and 270 makes 270 / 10 + 1 = 28 and 56. Angle 0 is not divided and gives just
        // the two end points.
        EXPECT_EQ(c.points, n) << c.degrees;
    }
    // The first piece of 90 degrees ends at 90 / 16 degrees; backwards the
    // same points in reverse.
    const Pat quarter = ArcPat(90 * kDeg);
    P3 forward[kPatEdgePoints], backward[kPatEdgePoints];
    int nf = 0, nb = 0;
    // The first number of the reference is the direction flag, 1 forwards and 0 backwards; the
    // second is the edge index.
    ASSERT_TRUE(quarter.EdgePoints(nf, forward, kPatEdgePoints, {1, 0}));
    ASSERT_TRUE(quarter.EdgePoints(nb, backward, kPatEdgePoints, {0, 0}));
    // Index 1 is the end of the first piece, 5.625 degrees along the arc.
    EXPECT_NEAR(std::cos(90.0 / 16 * kDeg) * 10, forward[1].x, 1e-9);
    for (int k = 0; k < nf; ++k)
        EXPECT_NEAR(0, (forward[k] - backward[nf - 1 - k]).Length(), 1e-9) << k;

    // Declared only here, so the checks above run with the division by count and those below with
    // the division by step.
    DebugSetting off(L"DivideByCount", 0);
    // 90 degrees: steps of 9 degrees, nine inside; 0.5 degrees: a step of at
    // least one degree, none inside.
    for (const Case& c : {Case{90, 20}, Case{0.5, 2}, Case{250, 2 + 2 * 25}}) {
        const Pat p = ArcPat(c.degrees * kDeg);
        P3 buffer[kPatEdgePoints];
        int n = 0;
        ASSERT_TRUE(p.EdgePointsOf(n, buffer, kPatEdgePoints, 0)) << c.degrees;
        // Inner points come twice, as the end of one piece and the start of the next: 90 degrees
        // gives 2 + 2 * 9 = 20 and 250 gives 2 + 2 * 25 = 52.
        EXPECT_EQ(c.points, n) << c.degrees;
    }
}

TEST(LegacyPat, CorruptAngleStopsAtTheBuffer)
{
    for (int divide : {1, 0}) {
        DebugSetting setting(L"DivideByCount", divide);
        // In radians: 1e4 is about 573,000 degrees, some 57,000 pieces by the count rule. 1e300 is
        // far beyond the range of an int, and a NaN compares false with any limit, so a plain
        // range test may let it through.
        for (double angle : {1e4, 1e300, std::nan("")}) {
            const Pat p = ArcPat(angle);
            P3 buffer[kPatEdgePoints];
            int n = 0;
            EXPECT_FALSE(p.EdgePointsOf(n, buffer, kPatEdgePoints, 0)) << angle;
            // The count must be 0 on failure too, so that a caller looping up to n reads no
            // half-filled points.
            EXPECT_EQ(0, n);
        }
    }
}

TEST(LegacyPat, SizeDisplayCollapsesWhenItsLengthDiffers)
{
    BlockArea area;
    PatternFolders folders;
    Tables t;
    t.sizeCodeB = 102; // vertices 10 apart, size B is 20
    WriteBlock(area, t);
    Pat p;
    ASSERT_TRUE(p.Load(L"123", 5, 0));
    // Code 102 spans 10 but B is 20, so both ends fall on the midpoint (5, 0, 0) and the line has
    // no length.
    EXPECT_EQ(P3(5, 0, 0), p.SizeLines.Starts[1]);
    EXPECT_EQ(P3(5, 0, 0), p.SizeLines.Ends[1]);
    // Size A uses the same two vertices and its value 10 matches their distance, so its line keeps
    // its ends.
    EXPECT_EQ(P3(0, 0, 0), p.SizeLines.Starts[0]);
}

TEST(LegacyPat, SettersRebuildOnlyOnChange)
{
    BlockArea area;
    PatternFolders folders;
    WriteBlock(area, Tables());
    Pat p;
    ASSERT_TRUE(p.Load(L"123", 5, 0));
    const int builds = p.GetBuildCount();
    // No mirror and no move are already in force, so the setters report success without a rebuild.
    EXPECT_TRUE(p.SetMirror(0, 0, 0, true));
    EXPECT_TRUE(p.SetMove(P3(), true));
    EXPECT_EQ(builds, p.GetBuildCount());
    ASSERT_TRUE(p.SetMirror(1, 0, 0, true));
    EXPECT_EQ(builds + 1, p.GetBuildCount());
    // The mirror in x turns the corner (10, 20, 0) into (-10, 20, 0).
    EXPECT_EQ(P3(-10, 20, 0), p.Verts.GetAt(2).Position);
    // Rotation about X by 90 degrees, then the move + target - reference.
    ASSERT_TRUE(p.SetMirror(0, 0, 0, false));
    // The last argument false puts off the rebuild; the final setter passes true and builds with
    // the pending changes together.
    ASSERT_TRUE(p.SetRotation(90, 0, 0, false));
    ASSERT_TRUE(p.SetMove(P3(10, 0, 0), false));
    ASSERT_TRUE(p.SetTargetCentre(P3(100, 0, 0), false));
    ASSERT_TRUE(p.SetReferenceCentre(50, 0, 0, true));
    // The corner (10, 20, 0) turns to (10, 0, 20); then x is 10 + 10 + 100 - 50 = 70.
    EXPECT_NEAR(0, (p.Verts.GetAt(2).Position - P3(70, 0, 20)).Length(), 1e-9);

    // New sizes are solved and built; a count that differs is refused.
    PatS sizes;
    // The sizes are changed in a separate list and handed back, because SetSizeValues has to solve
    // the vertices anew from them.
    p.GetSizes(sizes);
    PatSItem a = sizes.GetAt(0);
    a.Value = 40;
    sizes.SetAt(0, a);
    ASSERT_TRUE(p.SetSizeValues(sizes));
    // With A at 40 the corner's x is 40 before placing, and the same shift of 60 gives 100, so the
    // placement outlasts the change of sizes.
    EXPECT_NEAR(0, (p.Verts.GetAt(2).Position - P3(100, 0, 20)).Length(), 1e-9);
    // Makes three sizes against the pattern's two, the mismatch that must be refused.
    sizes.Add(a);
    EXPECT_FALSE(p.SetSizeValues(sizes));
}

} // namespace
