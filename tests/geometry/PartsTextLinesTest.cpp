/*
 * Checks that part elements and their arrays survive being written as text and read back.
 * Hand-written fixture files pin the exact bytes, single lines show what missing, short or
 * oversized data turns into, and random elements cover the round trip for each array kind. Fields
 * turns an element into a tuple and ArrayFields does so for a whole array, so comparisons cover
 * the listed members exactly. A new member must be added to both its Fields and its Randomise
 * overload, or the random test will not notice its loss.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <tuple>
#include <vector>

#include "geometry/PartElements.h"
#include "platform/Utf8.h"

namespace {

template <typename List> std::vector<int> IntList(const List& a) { return std::vector<int>(a.begin(), a.end()); }

// Pairs of doubles compare exactly, without any tolerance the point type may apply.
std::vector<std::pair<double, double>> Points(const P2A& a)
{
    std::vector<std::pair<double, double>> out;
    for (const P2& p : a)
        out.emplace_back(p.x, p.y);
    return out;
}

auto Fields(const Line1& e) { return std::make_tuple(e.m_vertex1, e.m_vertex2); }
// Edge1 derives from Line1, so without its own overload the one above would be chosen silently and
// compare just the two vertices. TextV has no overload here and is compared as TextH.
auto Fields(const Edge1& e)
{
    return std::make_tuple(e.m_vertex1, e.m_vertex2, e.m_kind, e.m_face1, e.m_face2, e.m_flag, e.m_extra);
}
auto Fields(const Face& f) { return std::make_tuple(IntList(f.m_vertices), IntList(f.m_edges), f.m_attr, f.m_extra); }
auto Fields(const Circle& c) { return std::make_tuple(c.m_center, c.m_radius, c.m_attr, c.m_start, c.m_end); }
auto Fields(const Point& p) { return std::make_tuple(p.m_vertex, p.m_value, p.m_extra, IntList(p.m_edges)); }
auto Fields(const Text& t) { return std::make_tuple(t.m_vertex, t.m_text); }
auto Fields(const TextH& t)
{
    return std::make_tuple(t.m_vertex, t.m_text, t.m_width, t.m_height, t.m_angle, t.m_charAngle, t.m_faceName,
                           t.m_scaled, Points(t.m_frame));
}
auto Fields(const P3& p) { return std::make_tuple(p.x, p.y, p.z); }

template <typename Array> auto ArrayFields(const Array& a)
{
    using T = std::decay_t<decltype(*a.begin())>;
    // The element type is whatever tuple Fields returns for T, so this works for any array whose
    // element has an overload.
    std::vector<decltype(Fields(std::declval<const T&>()))> out;
    for (const auto& e : a)
        out.push_back(Fields(e));
    return out;
}

std::wstring Fixture(const char* name)
{
    // Binary mode keeps the CR LF line ends, which the byte-for-byte comparison depends on.
    std::ifstream in(std::string(QUELT_TEST_DATA) + "/parts_lines/" + name, std::ios::binary);
    // A missing file records a failure but does not stop the test; the text is then empty and
    // later comparisons fail too.
    EXPECT_TRUE(in.good()) << name;
    return Utf8ToWide(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The fixture reads into an array equal to expected and is written back byte
// for byte.
template <typename Array> void ExpectFixture(const char* name, const Array& expected)
{
    const std::wstring text = Fixture(name);
    EXPECT_EQ(expected.ToText(), text) << name;
    Array read;
    // Starts with the opposite flag, so the check below passes only if reading really sets it from
    // the text.
    read.SetAutoGrow(1 - expected.GetAutoGrow());
    EXPECT_TRUE(read.FromText(text)) << name;
    EXPECT_EQ(read.GetAutoGrow(), expected.GetAutoGrow()) << name;
    EXPECT_EQ(ArrayFields(read), ArrayFields(expected)) << name;
    // Tuples treat -0.0 and 0.0 as equal; writing the array again catches a lost sign.
    EXPECT_EQ(read.ToText(), text) << name;
}

} // namespace

TEST(PartsTextLinesTest, EveryArrayMatchesItsHandWrittenBlock)
{
    ExpectFixture("LineA_empty.txt", LineA());

    P3A points;
    // Covers a negative zero and a value large enough to need an exponent.
    points.Add(P3(0.1, -0.0, 1e20));
    points.Add(P3(2.5, 100, 0.00001));
    ExpectFixture("P3A_points.txt", points);

    FaceA faces;
    faces.Add(Face::Face_Tri(0, 1, 2));
    ExpectFixture("FaceA_triangle.txt", faces);

    EdgeA edges;
    // The other fixtures keep the default flag of 1; this one covers a written 0.
    edges.SetAutoGrow(0);
    Edge1 e;
    e.m_vertex1 = 0;
    e.m_vertex2 = 1;
    e.m_kind = 'N';
    e.m_face1 = 0;
    e.m_flag = 1;
    e.m_extra = 5;
    edges.Add(e);
    ExpectFixture("EdgeA_edge.txt", edges);

    CircleA circles;
    Circle c;
    c.m_center = 0;
    c.m_radius = 2.5;
    c.m_start = c.m_end = 1;
    circles.Add(c);
    ExpectFixture("CircleA_circle.txt", circles);

    PointA pointList;
    CUIntArray pointEdges;
    for (UINT i : {0u, 2u, 5u})
        pointEdges.Add(i);
    pointList.Add(Point::Point_Set(3, 0, pointEdges));
    ExpectFixture("PointA_point.txt", pointList);

    TextA texts;
    Text t;
    t.m_vertex = 0;
    // The tab, quote, comma and backslash all need escaping, while the space does not.
    t.m_text = L"a\tb\"c,d\\e f";
    texts.Add(t);
    ExpectFixture("TextA_escapes.txt", texts);

    TextHA horizontal;
    // The face name is not ASCII, so this fixture also depends on the UTF-8 decoding in Fixture.
    TextH h = TextH::TextH_Set(2, L"ab", 3, 3, 0, 0, L"ＭＳ ゴシック", 1);
    h.m_frame.Add(P2(0, 0));
    h.m_frame.Add(P2(10, -0.5));
    horizontal.Add(h);
    ExpectFixture("TextHA_outline.txt", horizontal);

    TextVA vertical;
    TextV v;
    // TextH_Set returns a TextH, which cannot be assigned to a TextV directly, so only the base
    // part is filled.
    static_cast<TextH&>(v) = TextH::TextH_Set(1, L"縦", 5, 4.5, 90, 0, L"@ＭＳ 明朝", 0);
    vertical.Add(v);
    ExpectFixture("TextVA_plain.txt", vertical);
}

TEST(PartsTextLinesTest, LinesOfSingleElements)
{
    Line1 line;
    line.m_vertex1 = 3;
    line.m_vertex2 = 7;
    EXPECT_EQ(line.ToText(), L"3 7 ");
    EXPECT_EQ(P3_ToLineText(P3(1, -2, 0.5)), L"1 -2 0.5 ");
    // The surrounding quotes are removed before the numbers are read, and the missing third
    // coordinate becomes 0.
    EXPECT_EQ(Fields(P3_FromLineText(L"\"1 2\"")), Fields(P3(1, 2, 0)));
    // Points are joined on one line, with a tab after each one, including the last.
    EXPECT_EQ(P3AToText([] {
                  P3A a;
                  a.Add(P3(1, 2, 3));
                  a.Add(P3(0, 0, 0));
                  return a;
              }()),
              L"1 2 3 \t0 0 0 \t");
}

TEST(PartsTextLinesTest, MissingTokensGiveTheReadDefaults)
{
    Edge1 e;
    // The kind, absent from the line, becomes 45, the code of '-'.
    e.FromText(L"4 9");
    EXPECT_EQ(Fields(e), std::make_tuple(4, 9, 45, -1, -1, 0, -1));
    Circle c;
    // A value set beforehand must be replaced by the read default and not survive an empty line.
    c.m_radius = 7;
    c.FromText(L"");
    EXPECT_EQ(Fields(c), std::make_tuple(-1, 0.0, 0, -1, -1));
    TextH h;
    // The frame point must likewise disappear when the line holds no frame.
    h.m_frame.Add(P2(1, 1));
    h.FromText(L"5 \"x\"");
    // Read defaults differ from those of a new object: width and height become 0 instead of 3, and
    // the scaled flag 0 instead of 1.
    EXPECT_EQ(Fields(h), std::make_tuple(5, std::wstring(L"x"), 0.0, 0.0, 0.0, 0.0, std::wstring(), 0,
                                         std::vector<std::pair<double, double>>{}));
    Point p;
    p.m_edges.Add(4);
    // An entry that is not a number reads as 0 and keeps its place, so the entries after it do not
    // shift.
    p.FromText(L"1 2 3 \"7 x 9 \"");
    EXPECT_EQ(Fields(p), std::make_tuple(1, 2, 3, std::vector<int>{7, 0, 9}));
    Text t;
    t.FromText(L"0 \"a\\qb\"");
    EXPECT_EQ(t.m_text, L"a 'Error!' qb");
}

TEST(PartsTextLinesTest, FaceLinesAreReadWithBoundedCounts)
{
    struct Case {
        const wchar_t* line;
        std::vector<int> vertices;
        std::vector<int> edges;
        int attr;
        int extra;
    };
    // In these lines the second number sets the length of both lists. Missing entries are filled
    // with -1: "4 5 " with a count of 3 gives 4, 5, -1. A negative count gives empty lists, and a
    // third number of 0 still leaves one edge entry per vertex.
    const Case cases[] = {
        {L"3 3 3 \"0 1 2 \" \"-1 -1 -1 \" 1 -1 ", {0, 1, 2}, {-1, -1, -1}, 1, -1},
        {L"3 3 0 \"0 1 2 \" \"\" 1 -1 ", {0, 1, 2}, {-1, -1, -1}, 1, -1},
        {L"2 2 2 ", {-1, -1}, {-1, -1}, 0, -1},
        {L"3 3 3 \"4 5 \" \"7 \" 0 9 ", {4, 5, -1}, {7, -1, -1}, 0, 9},
        {L"4 -4 -2 \"1 2 3 4 \" \"\" 1 -1 ", {}, {}, 1, -1},
        // Counts beyond the line's length read as 0: no huge allocation.
        {L"0 2000000000 2000000000 \"1 \" \"\" 1 -1 ", {}, {}, 1, -1},
        {L"0 1 2000000000 \"1 \" \"2 \" 1 -1 ", {1}, {2}, 1, -1},
    };
    for (const Case& c : cases) {
        // Starts from a face with four vertices, so entries left over from before the read would
        // show.
        Face f = Face::Face_Quad(9, 9, 9, 9);
        f.FromText(c.line);
        EXPECT_EQ(Fields(f), std::make_tuple(c.vertices, c.edges, c.attr, c.extra)) << c.line;
    }
}

TEST(PartsTextLinesTest, FaceWriterPadsAShortEdgeList)
{
    Face f = Face::Face_Tri(0, 1, 2);
    // One edge for three vertices: the third number still reports 1, but the group is padded to
    // three entries, and these are what comes back.
    f.m_edges.RemoveAll();
    f.m_edges.Add(5);
    EXPECT_EQ(f.ToText(), L"3 3 1 \"0 1 2 \" \"5 -1 -1 \" 1 -1 ");
    Face back;
    back.FromText(f.ToText());
    EXPECT_EQ(IntList(back.m_edges), (std::vector<int>{5, -1, -1}));
}

TEST(PartsTextLinesTest, FaceReverseKeepsEdgesOnTheirSides)
{
    struct Case {
        std::vector<int> vertices;
        std::vector<int> edges;
        std::vector<int> reversedVertices;
        std::vector<int> reversedEdges;
    };
    // Edge j belongs to the side from corner j to j + 1, so all edges but the last are reversed
    // and the closing side stays last. For the triangle, corners 2, 1, 0 have sides 2-1, 1-0 and
    // 0-2, which are edges 11, 10 and 12. A short edge list is first padded with -1: {10} becomes
    // {10, -1, -1} and then {-1, 10, -1}.
    const Case cases[] = {
        {{0, 1, 2}, {10, 11, 12}, {2, 1, 0}, {11, 10, 12}},
        {{0, 1, 2, 3}, {10, 11, 12, 13}, {3, 2, 1, 0}, {12, 11, 10, 13}},
        {{0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}, {4, 3, 2, 1, 0}, {13, 12, 11, 10, 14}},
        {{0, 1, 2}, {10}, {2, 1, 0}, {-1, 10, -1}},
        {{0, 1}, {10, 11}, {1, 0}, {10, 11}},
        {{7}, {}, {7}, {-1}},
        {{}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        Face f;
        for (int v : c.vertices)
            f.m_vertices.Add(v);
        for (int e : c.edges)
            f.m_edges.Add(e);
        EXPECT_TRUE(f.Reverse());
        EXPECT_EQ(IntList(f.m_vertices), c.reversedVertices);
        EXPECT_EQ(IntList(f.m_edges), c.reversedEdges);
    }
    // Each side keeps its edge: entry j names the side from corner j to j + 1.
    const auto key = [](int a, int b) { return 100 * std::min(a, b) + std::max(a, b); };
    Face pentagon;
    for (int j = 0; j < 5; ++j)
        pentagon.m_vertices.Add(j);
    // The key puts the smaller corner first, so a side has the same value in either direction:
    // corners 3 and 4 give 304 both ways. The remainder closes the ring from corner 4 to 0.
    for (int j = 0; j < 5; ++j)
        pentagon.m_edges.Add(key(j, (j + 1) % 5));
    pentagon.Reverse();
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(pentagon.m_edges[j], key(pentagon.m_vertices[j], pentagon.m_vertices[(j + 1) % 5]));
}

TEST(PartsTextLinesTest, TruncatedBlockKeepsTheLinesPresentAndFails)
{
    PointA points;
    // Three elements are announced and two are present: both are kept, and the result is false.
    EXPECT_FALSE(points.FromText(L"3 1 ;\tPointA\t\r\n1 0 -1 \"\" \r\n2 0 -1 \"\" \r\n"));
    ASSERT_EQ(points.GetSize(), 2);
    EXPECT_EQ(points.GetAt(1).m_vertex, 2);
    FaceA faces;
    // The count alone creates no elements; with no lines behind it the array stays empty.
    EXPECT_FALSE(faces.FromText(L"2147483647 1 ;\tFaceA\t\r\n"));
    EXPECT_EQ(faces.GetSize(), 0);
    LineA lines;
    lines.SetAutoGrow(0);
    lines.Add(Line1());
    // Empty text counts as success: it clears the elements but leaves the growth flag as it was,
    // since no line supplies one.
    EXPECT_TRUE(lines.FromText(L""));
    EXPECT_EQ(lines.GetSize(), 0);
    EXPECT_EQ(lines.GetAutoGrow(), 0);
}

namespace {

// Doubles that 15 digits carry exactly.
double RandomValue(std::mt19937& rng) { return double(int(rng() % 2000001) - 1000000) / 64.0; }

// Gives -1000 to 999, so negative indices are covered too.
int RandomIndex(std::mt19937& rng) { return int(rng() % 2000) - 1000; }

std::wstring RandomText(std::mt19937& rng)
{
    // Mixes separators, line ends, both quotes, the comma and the backslash with wide characters,
    // so the text goes through escaping as well as token cutting.
    static const wchar_t kChars[] = L"aZ09 \t\r\n\"',\\;:ｱ縦x";
    std::wstring s;
    // The array size includes the closing zero, and subtracting 1 keeps it out of the text.
    // Lengths run from 0 to 11.
    for (unsigned n = rng() % 12; n-- > 0;)
        s += kChars[rng() % (std::size(kChars) - 1)];
    return s;
}

template <typename List> void Fill(List& list, std::mt19937& rng, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        list.Add(RandomIndex(rng));
}

void Randomise(Line1& e, std::mt19937& rng)
{
    e.m_vertex1 = RandomIndex(rng);
    e.m_vertex2 = RandomIndex(rng);
}
void Randomise(Edge1& e, std::mt19937& rng)
{
    // The cast selects the Line1 overload; without it the function would call itself endlessly.
    Randomise(static_cast<Line1&>(e), rng);
    // The literal has seven letters, so the remainder stays clear of its closing zero.
    e.m_kind = "-lehNwD"[rng() % 7];
    e.m_face1 = RandomIndex(rng);
    e.m_face2 = RandomIndex(rng);
    e.m_flag = int(rng() % 2);
    e.m_extra = RandomIndex(rng);
}
void Randomise(Face& f, std::mt19937& rng)
{
    // Both lists get the same length because reading makes the edge list match the vertices; a
    // shorter one would come back padded and fail the comparison.
    const unsigned n = rng() % 7;
    Fill(f.m_vertices, rng, n);
    Fill(f.m_edges, rng, n);
    f.m_attr = RandomIndex(rng);
    f.m_extra = RandomIndex(rng);
}
void Randomise(Circle& c, std::mt19937& rng)
{
    c.m_center = RandomIndex(rng);
    c.m_radius = RandomValue(rng);
    c.m_attr = RandomIndex(rng);
    c.m_start = RandomIndex(rng);
    c.m_end = RandomIndex(rng);
}
void Randomise(Point& p, std::mt19937& rng)
{
    p.m_vertex = RandomIndex(rng);
    p.m_value = RandomIndex(rng);
    p.m_extra = RandomIndex(rng);
    Fill(p.m_edges, rng, rng() % 5);
}
void Randomise(Text& t, std::mt19937& rng)
{
    t.m_vertex = RandomIndex(rng);
    t.m_text = RandomText(rng);
}
void Randomise(TextH& t, std::mt19937& rng)
{
    // As with the edge, the cast avoids endless recursion and fills the vertex and text first.
    Randomise(static_cast<Text&>(t), rng);
    t.m_width = RandomValue(rng);
    t.m_height = RandomValue(rng);
    t.m_angle = RandomValue(rng);
    t.m_charAngle = RandomValue(rng);
    t.m_faceName = rng() % 2 ? L"ＭＳ ゴシック" : L"Sans";
    t.m_scaled = int(rng() % 2);
    for (unsigned n = rng() % 6; n-- > 0;)
        t.m_frame.Add(P2(RandomValue(rng), RandomValue(rng)));
}
void Randomise(P3& p, std::mt19937& rng) { p = P3(RandomValue(rng), RandomValue(rng), RandomValue(rng)); }

// Writes and reads 20 random arrays of zero to five elements, with either growth flag, and
// compares flag and fields. Array needs Add, text conversion and begin, and its element needs
// Fields and Randomise overloads.
template <typename Array> void ExpectRandomRoundTrips(std::mt19937& rng)
{
    for (int round = 0; round < 20; ++round) {
        Array a;
        a.SetAutoGrow(int(rng() % 2));
        for (unsigned n = rng() % 6; n-- > 0;) {
            // A new element each time, because Randomise appends to the inner lists and would
            // otherwise pile up entries from earlier rounds.
            std::decay_t<decltype(*a.begin())> e;
            Randomise(e, rng);
            a.Add(e);
        }
        Array back;
        // Stops this array kind at the first text that cannot be read, since comparing the remains
        // would only add noise.
        ASSERT_TRUE(back.FromText(a.ToText()));
        EXPECT_EQ(back.GetAutoGrow(), a.GetAutoGrow());
        EXPECT_EQ(ArrayFields(back), ArrayFields(a)) << a.ToText().c_str();
    }
}

} // namespace

TEST(PartsTextLinesTest, RandomElementsOfEveryKindSurviveTextAndBack)
{
    // The fixed seed makes a failure repeatable. All calls draw from the same generator, so
    // inserting or reordering one changes the data of those after it.
    std::mt19937 rng(18);
    ExpectRandomRoundTrips<P3A>(rng);
    ExpectRandomRoundTrips<LineA>(rng);
    ExpectRandomRoundTrips<EdgeA>(rng);
    ExpectRandomRoundTrips<FaceA>(rng);
    ExpectRandomRoundTrips<CircleA>(rng);
    ExpectRandomRoundTrips<PointA>(rng);
    ExpectRandomRoundTrips<TextA>(rng);
    ExpectRandomRoundTrips<TextHA>(rng);
    ExpectRandomRoundTrips<TextVA>(rng);
}
