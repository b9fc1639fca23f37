#include <gtest/gtest.h>

#include <omp.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <random>

#include "meshio/STL.h"
#include "meshio/STLRecords.h"
#include "platform/SysPath.h"
#include "system/FileContents.h"
#include "system/NumberText.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshOracles.h"
#include "tests/meshio/MeshTestUtil.h"
#include "tests/common/ThreadCount.h"

using namespace meshtest;
using namespace oracle;

namespace {

bool Is(const Vector3<double>& v, double x, double y, double z) { return v.x == x && v.y == y && v.z == z; }

void PutFloat(ByteVec& out, double v)
{
    const float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(bits >> (8 * i)));
}

// The binary layout of a solid, written field by field.
ByteVec BinaryOf(const STL_solid& solid)
{
    ByteVec out(80, 0);
    const std::string name = "made by hand";
    std::memcpy(out.data(), name.data(), name.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(solid.size() >> (8 * i)));
    for (const STL_face& f : solid) {
        for (const Vector3<double>& v : {f.GetNormal(), f.GetVertex0(), f.GetVertex1(), f.GetVertex2()})
            for (double c : {v.x, v.y, v.z})
                PutFloat(out, c);
        out.push_back(BYTE(f.GetAttribute()));
        out.push_back(BYTE(f.GetAttribute() >> 8));
    }
    return out;
}

} // namespace

TEST(STLTest, BinaryRecordsFieldByField)
{
    const std::wstring path = Fixture("attrs.stl");
    EXPECT_FALSE(IsTextFile(path.c_str())); // "solid" at the start, NULs in the header
    const STL_solid solid = STL_Read(path.c_str());
    EXPECT_EQ(solid.GetName(), L"solid part");
    ASSERT_EQ(solid.size(), 3u);
    EXPECT_TRUE(Is(solid[0].GetNormal(), 0, 0, 1));
    EXPECT_TRUE(Is(solid[1].GetVertex1(), 1, 1, 0));
    EXPECT_TRUE(Is(solid[2].GetNormal(), 0, 0, -1));
    EXPECT_TRUE(Is(solid[2].GetVertex2(), 0.5, 0.25, -2));
    EXPECT_EQ(solid[0].GetAttribute(), 0x8000);
    EXPECT_EQ(solid[1].GetAttribute(), 0x801F);

    // Parts follow runs of attributes: black, blue 248, black again.
    const GonsA model = GonsA_FromSTL(path.c_str());
    EXPECT_EQ(model.GetName(), path);
    EXPECT_TRUE(model.GetFlag());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].GetColor(), 0);
    EXPECT_EQ(model[1].GetColor(), 248 << 16);
    EXPECT_EQ(model[2].GetColor(), 0);
    EXPECT_EQ(model[2].Points().size(), 3u);
    EXPECT_TRUE(Is(model[2].Points()[2], 0.5, 0.25, -2)); // neither turned nor scaled
}

TEST(STLTest, BinaryCountsAndShortFiles)
{
    struct Case {
        const char* file;
        size_t facets;
    } cases[] = {{"count5.stl", 3}, {"count0.stl", 0}, {"short133.stl", 0}, {"black.stl", 2}, {"missing.stl", 0}};
    for (const Case& c : cases) {
        const std::wstring path = Fixture(c.file);
        EXPECT_EQ(STL_Read_Binary(path.c_str()).size(), c.facets) << c.file;
        const GonsA model = GonsA_FromSTL(path.c_str());
        EXPECT_EQ(model.GetName(), path);
        EXPECT_EQ(model.empty(), c.facets == 0) << c.file;
    }
    // One black part becomes 0xC08040; shared corners and the repeated normal are stored once.
    const GonsA black = GonsA_FromSTL(Fixture("black.stl").c_str());
    ASSERT_EQ(black.size(), 1u);
    EXPECT_EQ(black[0].GetColor(), 0xC08040);
    EXPECT_EQ(black[0].Points().size(), 4u);
    EXPECT_EQ(black[0].NormalList().size(), 1u);
    EXPECT_EQ(Vertices(black[0].Faces()[1]), (std::vector<int>{1, 3, 2}));
}

namespace {

// Facets i = 0..n-1 with corners (i, 0, 0), (i, 1, 0), (i, 0, 1).
STL_solid Fan(int n)
{
    STL_solid solid;
    for (int i = 0; i < n; ++i) {
        STL_face f;
        f.SetNormal({0, 0, 1});
        f.SetVertex0({double(i), 0, 0});
        f.SetVertex1({double(i), 1, 0});
        f.SetVertex2({double(i), 0, 1});
        solid.push_back(f);
    }
    return solid;
}

// The binary layout of the solid under the header's text, padded with blanks.
ByteVec BinaryWithHeader(const STL_solid& solid, const std::string& header)
{
    ByteVec bytes = BinaryOf(solid);
    std::fill(bytes.begin(), bytes.begin() + 80, BYTE(' '));
    std::memcpy(bytes.data(), header.data(), std::min<size_t>(header.size(), 80));
    return bytes;
}

// A binary file, how many facets the readers give of it and whether it is
// told cut.
struct CutCase {
    const wchar_t* name;
    ByteVec bytes;
    size_t facets;
    bool cut;
};

// Each file written, then read by STL_Read, GonsA_FromSTL (its facets over
// every part) and the decoded road, and told cut or not.
void ExpectCutCases(const std::vector<CutCase>& cases)
{
    TempFolder dir;
    for (const CutCase& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        const std::wstring path = dir / c.name;
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        EXPECT_EQ(STL_Read(path.c_str()).size(), c.facets);
        const GonsA model = GonsA_FromSTL(path.c_str());
        size_t faces = 0;
        for (const Gons1& part : model)
            faces += part.Faces().size();
        EXPECT_EQ(faces, c.facets);
        EXPECT_EQ(STL_ReadGonsA(path.c_str(), TextRoad::Decoded).size(), model.size());
        EXPECT_EQ(STL_IsCut(path.c_str()), c.cut);
    }
}

} // namespace

// A binary file is told by its length whatever its header says; one shorter
// than its count is read to its last whole facet and called cut; an ASCII
// file, a padded one and a whole one are not cut.
TEST(STLTest, BinaryToldBySizeAndCutFiles)
{
    const ByteVec five = BinaryOf(Fan(5)), twenty = BinaryWithHeader(Fan(20), "solid x");
    ByteVec padded = five;
    padded.resize(five.size() + 30, 7);
    ExpectCutCases({
        {L"solid.stl", BinaryWithHeader(Fan(5), "solid exported by a program"), 5, false},
        {L"blank.stl", BinaryWithHeader(Fan(5), ""), 5, false},
        {L"whole.stl", five, 5, false},
        {L"padded.stl", padded, 5, false},
        {L"cut.stl", ByteVec(five.begin(), five.end() - 20), 4, true},
        {L"cut_solid.stl", ByteVec(twenty.begin(), twenty.end() - 70), 18, true},
    });
    EXPECT_FALSE(STL_IsCut(Fixture("two.stl").c_str()));
    EXPECT_FALSE(STL_IsCut(Fixture("missing.stl").c_str()));
}

// A count of 2^31 on a file of 100 bytes (and on one of three facets) sizes
// nothing beyond what the file holds.
TEST(STLTest, CountBeyondTheFileSizesNothing)
{
    TempFolder dir;
    for (const size_t facets : {size_t(0), size_t(3)}) {
        ByteVec bytes = BinaryOf(Fan(int(facets)));
        bytes[83] = 0x80;
        bytes.resize(std::max<size_t>(bytes.size() + 16, 100), 1);
        const std::wstring path = dir / L"claims.stl";
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        const STL_solid solid = STL_Read_Binary(path.c_str());
        EXPECT_EQ(solid.size(), facets);
        EXPECT_LE(solid.capacity(), facets);
        EXPECT_EQ(GonsA_FromSTL(path.c_str()).empty(), facets == 0);
        EXPECT_TRUE(STL_IsCut(path.c_str()));
    }
}

// A file short of its count is a cut STL while its corners are numbers; a
// corner that is NaN or infinite makes it other bytes, refused. Whole and
// padded files, and a NaN normal, are read as before.
TEST(STLTest, CutFilesWithCornersThatAreNoNumbersAreRefused)
{
    const auto with = [](STL_solid solid, int facet, int corner, double value, bool normal) {
        STL_face& f = solid[size_t(facet)];
        Vector3<double> v = normal ? f.GetNormal() : corner == 0 ? f.GetVertex0() : corner == 1 ? f.GetVertex1() : f.GetVertex2();
        v.y = value;
        if (normal)
            f.SetNormal(v);
        else
            f.SetVertex(corner, v);
        return BinaryOf(solid);
    };
    const auto cut = [](ByteVec bytes) { return ByteVec(bytes.begin(), bytes.end() - 20); };
    const auto padded = [](ByteVec bytes) {
        bytes.resize(bytes.size() + 30, 7);
        return bytes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::mt19937 rng(62);
    ByteVec noise(84 + 50 * 300);
    for (BYTE& b : noise)
        b = BYTE(rng());
    noise[83] |= 0x10;
    ExpectCutCases({
        {L"cut.stl", cut(BinaryOf(Fan(5))), 4, true},
        {L"cut_nan.stl", cut(with(Fan(5), 2, 1, nan, false)), 0, false},
        {L"cut_inf_last.stl", cut(with(Fan(5), 3, 2, -inf, false)), 0, false},
        {L"cut_nan_normal.stl", cut(with(Fan(5), 2, 0, nan, true)), 4, true},
        // The facet cut off is not looked at.
        {L"cut_nan_beyond.stl", cut(with(Fan(5), 4, 0, nan, false)), 4, true},
        {L"whole_nan.stl", with(Fan(5), 2, 1, nan, false), 5, false},
        {L"padded_inf.stl", padded(with(Fan(5), 0, 0, inf, false)), 5, false},
        {L"noise.stl", noise, 0, false},
    });
}

TEST(STLTest, AsciiSolids)
{
    // CR LF lines; the facet current when "solid" opens has the ASCII attribute too.
    const GonsA one = GonsA_FromSTL(Fixture("one.stl").c_str());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].GetColor(), 192 | 128 << 8 | 64 << 16);
    EXPECT_EQ(one[0].Points().size(), 4u);
    EXPECT_EQ(one[0].Faces().size(), 2u);
    EXPECT_EQ(one[0].NormalList().size(), 1u);

    const STL_solid two = STL_Read(Fixture("two.stl").c_str());
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two.GetName(), L"");
    EXPECT_TRUE(Is(two[1].GetNormal(), 0, -1, 0));
    EXPECT_TRUE(Is(two[1].GetVertex2(), 2, 0, 1));
    EXPECT_EQ(two[1].GetAttribute(), kStlAsciiAttribute);
    EXPECT_EQ(GonsA_FromSTL(Fixture("two.stl").c_str()).size(), 1u);

    // A fourth vertex of a loop is ignored.
    const STL_solid quad = STL_Read(Fixture("quad.stl").c_str());
    ASSERT_EQ(quad.size(), 1u);
    EXPECT_TRUE(Is(quad[0].GetVertex2(), 1, 1, 0));
}

TEST(STLTest, HandWrittenBinaryReadsBackAsItsSolid)
{
    STL_solid solid;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-100, 100);
    for (int i = 0; i < 40; ++i) {
        STL_face f;
        f.SetNormal({d(rng), d(rng), d(rng)});
        f.SetVertex0({d(rng), d(rng), d(rng)});
        f.SetVertex1({d(rng), d(rng), d(rng)});
        f.SetVertex2({d(rng), 0.5, -0.0});
        f.SetAttribute(uint16_t(i * 977));
        solid.push_back(f);
    }
    TempFolder dir;
    const std::wstring path = dir / L"hand.stl";
    ASSERT_TRUE(WriteFileBytes(path, BinaryOf(solid)));
    const STL_solid back = STL_Read(path.c_str());
    EXPECT_EQ(back.GetName(), L"made by hand");
    ASSERT_EQ(back.size(), solid.size());
    for (size_t i = 0; i < solid.size(); ++i) {
        EXPECT_TRUE(SameList3(Vector3List{back[i].GetNormal(), back[i].GetVertex0(), back[i].GetVertex1(), back[i].GetVertex2()},
                              Vector3List{solid[i].GetNormal(), solid[i].GetVertex0(), solid[i].GetVertex1(), solid[i].GetVertex2()}));
        EXPECT_EQ(back[i].GetAttribute(), solid[i].GetAttribute());
    }
}

TEST(STLTest, HashedMergeAnswersAsTheWindowedSearch)
{
    // Unique points past the window, then repeats of early points (appended
    // again), -0.0, NaN and runs of attributes.
    STL_solid solid;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 4000; ++i) {
        STL_face f;
        f.SetVertex0({double(i), 0, 0});
        f.SetVertex1({double(i), 1, i % 7 ? 0.0 : -0.0});
        f.SetVertex2({double(i % 50), i % 11 ? 2.0 : nan, 0});
        f.SetNormal({0, 0, double(i % 3)});
        f.SetAttribute(i < 3000 ? 0x8000 : 0x801F);
        solid.push_back(f);
    }
    for (int i = 0; i < 200; ++i) {
        STL_face f;
        f.SetVertex0({double(i), 0, 0});
        f.SetVertex1({double(3999 - i), 1, 0});
        f.SetVertex2({double(i), 1, 0});
        f.SetAttribute(0x801F);
        solid.push_back(f);
    }
    const GonsA fast = STL_ToGonsA(solid), plain = PlainToGonsA(solid);
    ASSERT_EQ(fast.size(), plain.size());
    for (size_t i = 0; i < fast.size(); ++i)
        ExpectSameSet(fast[i], plain[i]);
}

// GonsA_FromSTL hands the facets straight to the parts: the model equals
// STL_ToGonsA of the solid STL_Read gives, for whole, cut, padded and
// ASCII files, with colour runs and repeated corners.
TEST(STLTest, StreamedModelEqualsTheModelOfTheSolid)
{
    STL_solid solid;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> d(-2, 2), attr(0, 3);
    for (int i = 0; i < 300; ++i) {
        STL_face f;
        f.SetNormal({0, 0, double(d(rng))});
        f.SetVertex0({double(d(rng)), double(d(rng)), 0});
        f.SetVertex1({double(d(rng)), -0.0, 1});
        f.SetVertex2({double(d(rng)), 2, double(d(rng))});
        f.SetAttribute(i < 100 ? 0 : uint16_t(0x8000 | attr(rng) * 0x421));
        solid.push_back(f);
    }
    TempFolder dir;
    const ByteVec whole = BinaryOf(solid);
    std::vector<std::wstring> files;
    for (const char* name : {"attrs.stl", "black.stl", "count0.stl", "count5.stl", "short133.stl", "one.stl", "two.stl",
                             "quad.stl"})
        files.push_back(Fixture(name));
    const struct {
        const wchar_t* name;
        size_t bytes;
    } cuts[] = {{L"whole.stl", whole.size()}, {L"cut.stl", whole.size() - 7}, {L"header.stl", 84 + 50}};
    for (const auto& c : cuts) {
        files.push_back(dir / c.name);
        ASSERT_TRUE(WriteFileBytes(files.back(), ByteVec(whole.begin(), whole.begin() + ptrdiff_t(c.bytes))));
    }
    for (const std::wstring& path : files) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        const GonsA streamed = GonsA_FromSTL(path.c_str());
        const GonsA fromSolid = STL_ToGonsA(STL_Read(path.c_str()));
        EXPECT_EQ(streamed.GetName(), path);
        EXPECT_TRUE(streamed.GetFlag());
        ASSERT_EQ(streamed.size(), fromSolid.size());
        for (size_t i = 0; i < streamed.size(); ++i)
            ExpectSameSet(streamed[i], fromSolid[i]);
    }
}

// ASCII numbers are read as ToDouble reads each word: in a file of plain
// words (read where they stand) and in one with a quoted word (read line by
// line).
TEST(STLTest, AsciiNumbersReadAsToDouble)
{
    std::vector<std::string> words{"1.5", "-0", "1e400", "0x1p3", "1.5abc", "inf", "+.5", "1e", "-",
                                   "abc", "00012", "-1e-400", "0.1", "-0.000", "1.", ".5", "-.5", ".", "1.2.3", "--1",
                                   "9007199254740992", "9007199254740993", "1234567890123456789", "12345678901234567890",
                                   "0.0000000000000000000001", "0.00000000000000000000001", "3.14159265358979323846",
                                   "nan", "-nan", "-inf", "+1", "1E5", "-0.0e0", "1-2", "1..2", "-.", "0.", "00000000000000000001",
                                   "0000000000000000000.1", "1.5e-3x", "9007199254740992.5", "-9007199254740992", "1x", "-1.5,"};
    // Decimals of up to 24 digits, the point anywhere or nowhere.
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) {
        std::string w = rng() % 3 ? "" : "-";
        for (int d = 0, digits = 1 + int(rng() % 24); d < digits; ++d)
            w += char('0' + rng() % 10);
        if (rng() % 4)
            w.insert(w.size() - rng() % (w.size() + 1 - (w[0] == '-')), ".");
        words.push_back(w);
    }
    TempFolder dir;
    for (const char* quoted : {"", "\"2\""}) {
        SCOPED_TRACE(quoted);
        std::vector<std::string> all = words;
        if (*quoted)
            all.insert(all.begin() + 6, quoted);
        std::string text = "solid t\n";
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string& a = all[i];
            const std::string& b = all[(i + 3) % all.size()];
            text += "facet normal " + b + " " + a + "\t" + b + "\nouter loop\nvertex " + a + " " + b + " " + a +
                    "\nvertex 0 0 0\nvertex 1 1 1\nendloop\nendfacet\n";
        }
        text += "endsolid t\n";
        const std::wstring path = dir / L"numbers.stl";
        ASSERT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
        const STL_solid solid = STL_Read(path.c_str());
        ASSERT_EQ(solid.size(), all.size());
        const auto number = [](const std::string& w) { return ToDouble(std::wstring(w.begin(), w.end()).c_str()); };
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(all[i]);
            const double a = number(all[i]), b = number(all[(i + 3) % all.size()]);
            EXPECT_TRUE(SameList3(Vector3List{solid[i].GetVertex0(), solid[i].GetNormal()}, Vector3List{{a, b, a}, {b, a, b}}));
        }
    }
}

namespace {

void PutBits(ByteVec& out, uint32_t bits)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(bits >> (8 * i)));
}

// Float bits for a corner or normal coordinate: new values (which push early
// corners out of the search window), a small pool, zeros of both signs, NaNs
// of either sign and kind, infinities and corners seen before, near or far.
class RandomFloats {
public:
    explicit RandomFloats(uint32_t seed) : m_rng(seed) {}

    std::array<uint32_t, 3> Next()
    {
        std::array<uint32_t, 3> v;
        const int kind = int(m_rng() % 12);
        if (kind < 5 || m_seen.empty()) {
            const float f = m_fresh++;
            std::memcpy(&v[0], &f, 4);
            v[1] = v[2] = 0x3F000000; // 0.5
        } else if (kind < 8) {
            const uint32_t pool[] = {0, 0x80000000u, 0x3F800000u, 0x7FC00000u, 0xFFC00001u, 0x7F800001u, 0x7F800000u, 0xFF800000u};
            for (uint32_t& c : v)
                c = pool[m_rng() % (kind == 5 ? 8 : 3)];
        } else {
            const size_t back = kind < 10 ? m_rng() % 16 : m_rng() % m_seen.size();
            v = m_seen[m_seen.size() - 1 - std::min(back, m_seen.size() - 1)];
        }
        m_seen.push_back(v);
        return v;
    }

private:
    std::mt19937 m_rng;
    float m_fresh = 1;
    std::vector<std::array<uint32_t, 3>> m_seen;
};

// A binary file of random records under the stored count; the attribute
// changes at about one record in every switchEvery (0: never), and with
// sameNormals the normal at about one in every sameNormals (runs of one
// normal, NaN ones too).
ByteVec RandomBinary(uint32_t seed, uint32_t facets, uint32_t stored, uint32_t switchEvery, uint32_t sameNormals = 0)
{
    ByteVec out(80, ' ');
    PutBits(out, stored);
    RandomFloats normals(seed), corners(seed + 1000);
    std::mt19937 rng(seed + 2000);
    const uint16_t attributes[] = {0, 0x8000, 0x801F, 0xFFFF, 0x7C00};
    uint16_t attribute = 0;
    std::array<uint32_t, 3> normal{};
    for (uint32_t i = 0; i < facets; ++i) {
        if (switchEvery && rng() % switchEvery == 0)
            attribute = attributes[rng() % 5];
        if (!sameNormals || i == 0 || rng() % sameNormals == 0)
            normal = normals.Next();
        for (uint32_t bits : normal)
            PutBits(out, bits);
        for (int c = 0; c < 3; ++c)
            for (uint32_t bits : corners.Next())
                PutBits(out, bits);
        out.push_back(BYTE(attribute));
        out.push_back(BYTE(attribute >> 8));
    }
    return out;
}

} // namespace

// The model read straight from a binary file equals the model of the solid
// it holds, merged facet by facet, on one thread and on eight: long files
// whose corners repeat within and beyond the search window, cut, padded,
// with counts above and below the records, and a header alone; parts large
// enough to be built on several threads, one normal throughout or in runs;
// files read in many pieces (of 1 MiB), one of exactly four pieces that
// ends in a partial record, cut or counting more or fewer records; the
// attribute changing at nearly every record, so at every thread's share.
TEST(STLTest, BinaryModelEqualsTheModelOfItsSolid)
{
    const ScopedThreadCount restoreThreads;
    TempFolder dir;
    struct Case {
        uint32_t seed, facets, stored, switchEvery;
        size_t cut; // bytes cut from the end
        uint32_t sameNormals = 0;
    } cases[] = {
        {1, 1, 1, 0, 0},           {2, 40, 40, 3, 0},         {3, 40, 1000, 0, 0},        {4, 40, 7, 2, 0},
        {5, 40, 40, 0, 13},        {6, 20000, 20000, 4000, 0}, {7, 30000, 30000, 0, 0},   {8, 15000, 15000, 50, 77},
        {9, 15000, 900000, 0, 0},  {10, 15000, 12345, 0, 0},  {11, 1, 0, 0, 0},           {12, 0, 0, 0, 0},
        {13, 40000, 40000, 0, 0},  {14, 70000, 70000, 0, 0, UINT32_MAX}, {15, 50000, 50000, 30000, 5, 9},
        {16, 83885, 83885, 0, 30}, {17, 90000, 100000, 0, 3}, {18, 90000, 60000, 20000, 0},
        {19, 40000, 40000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        const ByteVec bytes = RandomBinary(c.seed, c.facets, c.stored, c.switchEvery, c.sameNormals);
        const std::wstring path = dir / (L"random" + std::to_wstring(c.seed) + L".stl");
        ASSERT_TRUE(WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end() - ptrdiff_t(std::min(c.cut, bytes.size())))));
        const GonsA expected = STL_ToGonsA(STL_Read(path.c_str()));
        // A cut file of these records (NaN and infinite corners among them)
        // is refused by the readers; its records still merge as its solid.
        const GonsA recordsExpected = STL_ToGonsA(STL_Read_Binary(path.c_str()));
        for (int t : {1, 8}) {
            omp_set_num_threads(t);
            const GonsA model = GonsA_FromSTL(path.c_str());
            ASSERT_EQ(model.size(), expected.size()) << t << " threads";
            for (size_t i = 0; i < model.size(); ++i)
                ExpectSameSet(model[i], expected[i]);
            STL_Records records;
            const GonsA merged = records.Open(path.c_str()) ? STL_RecordsModel(records) : GonsA();
            ASSERT_EQ(merged.size(), recordsExpected.size()) << t << " threads";
            for (size_t i = 0; i < merged.size(); ++i)
                ExpectSameSet(merged[i], recordsExpected[i]);
        }
    }
}

// Records read where they lie give the file's bytes in any order: forward,
// backward, strided and at random, on one thread and on eight at once (each
// thread in its own order), through windows of the usual size (the file
// holds several) and of a few records.
TEST(STLTest, RecordsReadInAnyOrderGiveTheFileBytes)
{
    const ScopedThreadCount restoreThreads;
    TempFolder dir;
    const uint32_t facets = 5 * uint32_t(STL_Records::kWindowRecords) + 17;
    const ByteVec bytes = RandomBinary(40, facets, facets, 300, 7);
    const std::wstring path = dir / L"windows.stl";
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    const auto orders = [facets](uint32_t seed) {
        std::vector<std::vector<uint32_t>> all(4);
        std::mt19937 rng(seed);
        for (uint32_t i = 0; i < facets; ++i) {
            all[0].push_back(i);
            all[1].push_back(facets - 1 - i);
        }
        // Each of these jumps out of a window of the usual size.
        for (uint32_t i = 0; i < 500; ++i) {
            all[2].push_back(uint32_t(uint64_t(i) * 30011 % facets));
            all[3].push_back(rng() % facets);
        }
        return all;
    };
    for (size_t window : {STL_Records::kWindowRecords, size_t(3)}) {
        STL_Records records(window);
        ASSERT_TRUE(records.Open(path.c_str()));
        ASSERT_EQ(records.Count(), facets);
        for (int t : {1, 8}) {
            std::atomic<size_t> wrong{0};
#pragma omp parallel num_threads(t)
            for (const std::vector<uint32_t>& order : orders(uint32_t(omp_get_thread_num()))) {
                for (uint32_t i : order)
                    wrong += std::memcmp(records.Record(i), bytes.data() + 84 + 50 * size_t(i), 50) != 0;
            }
            EXPECT_EQ(wrong, 0u) << "window " << window << ", " << t << " threads";
        }
        EXPECT_FALSE(records.Short());
    }
}

// A file that shrinks after it is opened: records still in it read as they
// stand, those cut off read as zeros (never bytes of another record or
// memory left over), the records tell it, and their model is empty as for
// a file that reads shorter than its size; records opened on the shorter
// file give its whole records.
TEST(STLTest, RecordsOfAFileThatShrinksWhileRead)
{
    TempFolder dir;
    const uint32_t facets = 3 * uint32_t(STL_Records::kWindowRecords);
    const ByteVec bytes = RandomBinary(41, facets, facets, 0);
    const std::wstring path = dir / L"shrinks.stl";
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    const size_t keep = 84 + 50 * size_t(STL_Records::kWindowRecords) + 20; // a partial record left
    const ByteVec zeros(50, 0);
    for (int t : {1, 8}) {
        SCOPED_TRACE(testing::Message() << t << " threads");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        STL_Records records(STL_Records::kWindowRecords);
        ASSERT_TRUE(records.Open(path.c_str()));
        EXPECT_EQ(0, std::memcmp(records.Record(facets - 1), bytes.data() + bytes.size() - 50, 50));
        ASSERT_EQ(0, truncate(ToSysPath(path).c_str(), off_t(keep)));
        std::atomic<size_t> wrong{0};
#pragma omp parallel for num_threads(t)
        for (int k = 0; k < 8; ++k) {
            // Kept records, the partial one and the ones after it, each
            // thread from its own first record on.
            for (uint32_t i = uint32_t(k) * 1000; i < facets; i += 997) {
                const bool kept = 84 + 50 * size_t(i + 1) <= keep;
                wrong += std::memcmp(records.Record(i), kept ? bytes.data() + 84 + 50 * size_t(i) : zeros.data(), 50) != 0;
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_TRUE(records.Short());
        STL_Records again;
        ASSERT_TRUE(again.Open(path.c_str()));
        EXPECT_EQ(again.Count(), (keep - 84) / 50);
        EXPECT_TRUE(STL_RecordsModel(records).empty());
        EXPECT_FALSE(STL_RecordsModel(again).empty());
        EXPECT_FALSE(again.Short());
    }
}

namespace {

// ASCII STL text from random lines: facets of three or four vertices,
// "solid" and "endsolid" anywhere, stray and empty lines, numbers of many
// forms (repeats, -0, exponents, nan, junk), blanks and tabs, and line ends
// that are LF, CR LF, CR or a mix (where CR LF splits, a lone CR or LF joins
// lines). Corners come from a pool, so that the parts share points. About
// one facet in odd is malformed: a keyword missing, doubled or short of
// words, loops of two or four vertices, a solid closed inside a loop.
std::string RandomAscii(uint32_t seed, size_t facets, const char* const* ends, size_t endCount, uint32_t odd = 100)
{
    std::mt19937 rng(seed);
    const char* const numbers[] = {"0",    "-0",    "1",    "1.5",    "-2.25e1", "3e-5", "1e400", "x",
                                   "7",    "0.1",   "-0.0", "12345.678", "nan", "-nan", "1.5abc", "+.5"};
    const auto number = [&] { return std::string(numbers[rng() % 16]); };
    const auto blank = [&] { return std::string(rng() % 4 ? " " : "\t "); };
    std::string text;
    const auto line = [&](const std::string& l) { text += l + ends[rng() % endCount]; };
    line("solid random");
    for (size_t i = 0; i < facets; ++i) {
        const uint32_t r = rng() % odd;
        if (r == 0)
            line("endsolid x");
        else if (r == 1)
            line("solid again");
        else if (r == 2)
            line("");
        else if (r == 3)
            line("color 1 2 3");
        if (r == 7)
            line("facet normal 1 2"); // too few words: a facet without a normal
        else
            line("facet" + (r == 4 ? std::string() : blank() + "normal " + number() + blank() + number() + " " + number()));
        if (r != 8)
            line(blank() + "outer loop");
        const int count = r == 5 ? 4 : r == 9 ? 2 : 3;
        for (int v = 0; v < count; ++v)
            line("  vertex " + number() + blank() + number() + (r == 10 && v == 1 ? "" : " " + number()));
        if (r == 11)
            line("endsolid inside");
        line(r == 6 ? "endfacet" : "endloop");
        if (r == 12)
            line("endloop");
        if (r != 13)
            line("endfacet");
    }
    if (rng() % 2)
        text += "endsolid random";
    return text;
}

bool SameFacets(const STL_solid& a, const STL_solid& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameList3(Vector3List{a[i].GetNormal(), a[i].GetVertex0(), a[i].GetVertex1(), a[i].GetVertex2()},
                       Vector3List{b[i].GetNormal(), b[i].GetVertex0(), b[i].GetVertex1(), b[i].GetVertex2()}) ||
            a[i].GetAttribute() != b[i].GetAttribute())
            return false;
    return true;
}

// The file read from its bytes (in pieces where it allows) on one and on
// eight threads gives the facets of its decoded text and the model of those
// facets merged facet by facet (a file whose head looks binary, that of its
// records).
void ExpectBytesReadAsDecoded(const std::wstring& path)
{
    const ScopedThreadCount restoreThreads;
    const STL_solid decoded = STL_ReadAscii(path.c_str(), TextRoad::Decoded);
    const GonsA expected = STL_ToGonsA(IsTextFile(path.c_str()) ? decoded : STL_Read_Binary(path.c_str()));
    for (int t : {1, 8}) {
        omp_set_num_threads(t);
        EXPECT_TRUE(SameFacets(STL_ReadAscii(path.c_str(), TextRoad::Auto), decoded)) << t << " threads";
        const GonsA model = GonsA_FromSTL(path.c_str());
        EXPECT_EQ(model.size(), expected.size()) << t << " threads";
        for (size_t i = 0; i < std::min(model.size(), expected.size()); ++i)
            ExpectSameSet(model[i], expected[i]);
    }
}

} // namespace

// ASCII files read from their bytes in pieces on several threads give the
// facets of the decoded text and the model of those facets merged facet by
// facet: small files and files of many pieces, in every kind of line end,
// and files with quotes or a byte above ASCII, which take the line-by-line
// roads (a file that opens as a ZIP archive does, the binary one).
TEST(STLTest, AsciiPiecesGiveTheFacetsOfTheDecodedText)
{
    TempFolder dir;
    const char* const lf[] = {"\n"};
    const char* const crlf[] = {"\r\n"};
    const char* const cr[] = {"\r"};
    const char* const mixed[] = {"\r\n", "\r\n", "\n", "\r"};
    const char* const loose[] = {"\n", "\r", "\r\n"};
    struct Case {
        uint32_t seed;
        size_t facets;
        const char* const* ends;
        size_t endCount;
        const char* extra;
        uint32_t odd = 100;
        size_t cut = 0; // bytes cut from the end
    } cases[] = {
        {1, 3, lf, 1, ""},          {2, 40000, lf, 1, ""},    {3, 30000, crlf, 1, ""}, {4, 30000, cr, 1, ""},
        {5, 30000, mixed, 4, ""},   {6, 500, mixed, 4, ""},   {7, 30000, loose, 3, ""}, {8, 300, lf, 1, "\"quoted\"\n"},
        {9, 20000, crlf, 1, "'q"},  {10, 0, lf, 1, ""},   {11, 20000, lf, 1, "caf\xC3\xA9\n"},
        // Malformed facets at most piece borders; cut within a line.
        {12, 30000, mixed, 4, "", 8},  {13, 30000, lf, 1, "", 3},  {14, 25000, crlf, 1, "", 5, 9},
        {15, 20000, cr, 1, "", 4, 1},  {16, 30000, loose, 3, "", 2, 23},
        // A ZIP archive's mark: no text, whatever its other bytes.
        {17, 3000, lf, 1, "PK\x03\x04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        std::string text = std::string(c.extra) + RandomAscii(c.seed, c.facets, c.ends, c.endCount, c.odd);
        text.resize(text.size() - std::min(c.cut, text.size()));
        const std::wstring path = dir / (L"ascii" + std::to_wstring(c.seed) + L".stl");
        ASSERT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
        ExpectBytesReadAsDecoded(path);
    }
}

// A facet line over a megabyte into a file starts a piece read on its own
// thread; what the lines before left open (a loop, a normal, a closed
// solid, a -0.0) still holds there. Each case: the lines before a long
// stretch of other lines, the lines after it, the facets read and the
// corner 1 of the last, as the line-by-line reading gives them.
TEST(STLTest, AsciiStateCarriesAcrossPieces)
{
    std::string padding;
    while (padding.size() < (size_t(3) << 19))
        padding += "color 0 0 0\n";
    const std::string loop = "outer loop\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nendloop\n";
    const struct Case {
        const char* name;
        std::string before, after;
        size_t facets;
        Vector3<double> corner1;
    } cases[] = {
        {"well formed", "solid s\nfacet normal 0 0 1\n" + loop + "endfacet\n", "facet normal 0 0 1\n" + loop + "endfacet\n", 2, {4, 5, 6}},
        {"loop left open", "solid s\nfacet normal 1 2 3\nouter loop\nvertex 1 1 1\n",
         "facet normal 4 5 6\nvertex 7 7 7\nendloop\nendfacet\n", 1, {7, 7, 7}},
        {"solid closed", "solid s\nendsolid s\n", "facet\n" + loop + "endfacet\n", 0, {}},
        {"no solid", "", "facet\n" + loop + "endfacet\n", 0, {}},
        {"normal kept", "solid s\nfacet\n" + loop + "endfacet\nfacet normal 9 9 9\nendfacet\n", "facet\n" + loop + "endfacet\n", 2,
         {4, 5, 6}},
        {"negative zero kept", "solid s\nfacet\n" + loop + "endfacet\nfacet normal -0 0 0\nendfacet\n", "facet\n" + loop + "endfacet\n",
         2, {4, 5, 6}},
        {"facet left open", "solid s\nfacet normal 0 0 1\n" + loop, "facet normal 0 0 2\n" + loop + "endfacet\n", 2, {4, 5, 6}},
        {"two corners", "solid s\nfacet\nouter loop\nvertex 1 1 1\nvertex 2 2 2\nendloop\nendfacet\n",
         "facet\nvertex 3 3 3\nendloop\nendfacet\n", 2, {0, 0, 0}},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.before + padding + c.after;
        const std::wstring path = dir / L"carried.stl";
        ASSERT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
        const STL_solid decoded = STL_ReadAscii(path.c_str(), TextRoad::Decoded);
        EXPECT_EQ(decoded.size(), c.facets);
        if (!decoded.empty()) {
            EXPECT_TRUE(SameList3(Vector3List{decoded.back().GetVertex1()}, Vector3List{c.corner1}));
        }
        ExpectBytesReadAsDecoded(path);
    }
}

// Facets spread thinly, one or none to a piece of over a megabyte, among
// lines that say nothing: every piece gives its facets in their place.
TEST(STLTest, AsciiFacetsSpreadOverManyPieces)
{
    std::string padding;
    while (padding.size() < (size_t(9) << 17))
        padding += "color 0 0 0\n";
    std::string text = "solid s\n";
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i) + ".5";
        text += "facet normal 0 0 " + n + "\nouter loop\nvertex " + n + " 0 0\nvertex 0 " + n + " 0\nvertex 0 0 -" + n +
                "\nendloop\nendfacet\n" + padding + (i == 2 ? padding : "");
    }
    TempFolder dir;
    const std::wstring path = dir / L"thin.stl";
    ASSERT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
    const STL_solid decoded = STL_ReadAscii(path.c_str(), TextRoad::Decoded);
    ASSERT_EQ(decoded.size(), 6u);
    EXPECT_TRUE(Is(decoded[5].GetVertex2(), 0, 0, -5.5));
    EXPECT_TRUE(SameFacets(STL_ReadAscii(path.c_str(), TextRoad::Auto), decoded));
    const GonsA model = GonsA_FromSTL(path.c_str()), expected = STL_ToGonsA(decoded);
    ASSERT_EQ(model.size(), 1u);
    ExpectSameSet(model[0], expected[0]);
    EXPECT_EQ(model[0].Points().size(), 18u); // no corner is met twice
}

// Where a piece may start is looked for in windows of the file's bytes:
// a facet's first vertex line longer than a window, or than a piece, before
// and after a piece's border, holding words of other lines, and breaks
// that end no line where only CR LF does.
TEST(STLTest, AsciiLongLinesAtPieceBorders)
{
    const struct Case {
        const char* name;
        size_t before, longLine; // bytes of facets before the long line, its length
        const char* inside; // repeated in the long line
        const char* end; // every line's end
    } cases[] = {
        {"a piece long", 900000, 1500000, " 1 facet", "\n"},
        {"over a window at the border", (size_t(1) << 20) - 3000, 20000, " facet normal 9 9 9", "\n"},
        {"lone breaks inside", (size_t(1) << 20) - 100, 300000, "\rfacet normal 9 9 9\n", "\r\n"},
        {"over two pieces", 10, 2500000, "\nfacet normal 9 9 9\r", "\r\n"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string e = c.end;
        const auto facet = [&e](const std::string& vertex) {
            return "facet normal 0 0 1" + e + "outer loop" + e + vertex + e + "vertex 4 5 6" + e + "vertex 7 8 9" + e + "endloop" +
                   e + "endfacet" + e;
        };
        std::string text = "solid s" + e;
        while (text.size() < c.before)
            text += facet("vertex 1 2 3");
        std::string line = "vertex 3 2 1";
        while (line.size() < c.longLine)
            line += c.inside;
        text += facet(line);
        for (int i = 0; i < 30000; ++i)
            text += facet("vertex 1 2 3");
        const std::wstring path = dir / L"long.stl";
        ASSERT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
        ExpectBytesReadAsDecoded(path);
    }
}

// Bytes that send a file the line-by-line way, or change where its lines
// end, met in the first piece, in a middle one or at the very end of a file
// of many pieces: each piece looks at its own bytes, and a CR past the head
// of a file read as one without has it read again.
TEST(STLTest, AsciiBytesFoundInAnyPiece)
{
    const char* const lf[] = {"\n"};
    const char* const crlf[] = {"\r\n"};
    const std::string lfText = RandomAscii(21, 40000, lf, 1), crlfText = RandomAscii(22, 30000, crlf, 1);
    const struct Case {
        const char* name;
        const std::string& text;
        std::string planted; // in place of the first "vertex " from the place on
    } cases[] = {
        {"byte above ASCII", lfText, "vertex \x82 "},
        {"UTF-8", lfText, "vertex caf\xC3\xA9 "},
        {"zero", lfText, std::string("vertex \0 ", 9)},
        {"quoted words", lfText, "vertex \"9 8\" "},
        {"apostrophe", crlfText, "vertex '9 8' "},
        {"lone CR", lfText, "vertex 1\r2 "},
        {"CR LF lines", lfText, "vertex 1\r\n2\r\nvertex "},
        {"LF alone", crlfText, "vertex 1\n2\nvertex "},
    };
    TempFolder dir;
    const std::wstring path = dir / L"planted.stl";
    for (const Case& c : cases) {
        for (const double where : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << where);
            std::string text = c.text;
            if (where == 1.0) {
                text += c.planted; // the file's last bytes
            } else {
                const size_t at = text.find("vertex ", size_t(where * double(text.size())));
                ASSERT_NE(at, std::string::npos);
                text.replace(at, 7, c.planted);
            }
            ASSERT_GT(text.size(), size_t(3) << 20);
            ASSERT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
            ExpectBytesReadAsDecoded(path);
        }
    }
}
