/*
 * Checks how parts, their lists and their elements are written to and read from an archive.
 * StoredBytes and LoadBytes run a given function on a storing or loading archive, and Bytes spells
 * out the expected data independently of the code under test. ArchivePart and ArchivePartBytes
 * describe the same part twice, once as an object and once as bytes, so they must be changed
 * together. Further tests load into parts that already hold something, to show what is replaced
 * and what stays, and feed in counts that the data cannot satisfy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "parts/PartsA.h"
#include "parts/Pgon.h"
#include "tests/parts/PartsFileModels.h"

namespace {

// Little-endian bytes, written out field by field.
struct Bytes {
    std::string s;

    // Keeps the low eight bits only, so the wider writers can pass shifted values without masking.
    // Returning the object lets the calls be chained in field order.
    Bytes& u8(int v)
    {
        s += char(v & 0xFF);
        return *this;
    }
    // The low byte goes first: 0x1234 becomes 34 12.
    Bytes& u16(int v) { return u8(v).u8(v >> 8); }
    Bytes& i32(int v) { return u16(v).u16(v >> 16); }
    Bytes& f64(double v)
    {
        uint64_t bits;
        // The bit pattern is copied into an integer and taken apart by shifts, so the output does
        // not depend on the byte order of the machine.
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            u8(int(bits >> (8 * i)));
        return *this;
    }
    // The framework's Unicode string: the mark FF, FE FF, a one-byte length
    // (below 255 units) and the UTF-16LE units.
    Bytes& str(const std::wstring& text)
    {
        // The value 0xFFFE comes out as FE FF because u16 writes the low byte first. The text "A"
        // thus becomes FF FE FF 01 41 00.
        u8(0xFF).u16(0xFFFE).u8(int(text.size()));
        for (wchar_t c : text)
            u16(int(c));
        return *this;
    }
};

// Bare UTF-16 units without mark or length, as the text forms of elements and arrays are stored.
std::string Utf16(const std::wstring& text)
{
    Bytes b;
    for (wchar_t c : text)
        b.u16(int(c));
    return b.s;
}

// A part with one element in every stored list (and edges and second points,
// which are not stored); texts 0 with auto-grow off.
Parts1 ArchivePart()
{
    Parts1 p;
    // Adding to the array directly records no vertex flag, so the two flags added near the end are
    // the only ones.
    p.m_vertices.Add(P3(1, 2, 3));
    p.m_vertices.Add(P3(4, 5, 6));
    p.Texts0().Add(TextOf(0, L"A"));
    p.Texts0().SetAutoGrow(0);
    p.m_lines.Add(LineOf(0, 1));
    Circle c;
    c.m_center = 1;
    c.m_radius = 2.5;
    c.m_attr = 7;
    c.m_start = c.m_end = 0;
    p.Circles().Add(c);
    p.Faces0().Add(Face::Face_Tri(0, 1, 0));
    p.Faces1().Add(Face::Face_Quad(1, 0, 1, 0));
    p.m_faces.Add(Face::Face_Tri(1, 1, 0));
    // This edge and the second point below are there to be left out: any byte written for them
    // would break the comparison with ArchivePartBytes.
    Edge1 edge;
    edge.m_vertex1 = 0;
    edge.m_vertex2 = 1;
    p.m_edges.Add(edge);
    Point point;
    point.m_vertex = 1;
    p.m_points.Add(point);
    p.Points2().Add(point);
    p.Texts().Add(TextOf(1, L"B"));
    p.TextsH().Add(TextH::TextH_Set(0, L"H", 3, 4, 30, 15, L"Face", 1));
    TextV v;
    // Only the TextH portion of v is assigned; whatever TextV holds beyond it keeps its initial
    // value.
    static_cast<TextH&>(v) = TextH::TextH_Set(0, L"V", 3, 4, 30, 15, L"VF", 0);
    p.TextsV().Add(v);
    p.ViewEye().m_kind = '2';
    p.ViewEye().m_pos = P3(0, -10, 2);
    p.m_extent = Box3{P3(0, 0, 0), P3(4, 5, 6)};
    p.m_vertexFlags.Add(1);
    p.m_vertexFlags.Add(0);
    p.SetPenColor(0x123456);
    p.SetPenStyle(3);
    p.SetName(L"外形");
    return p;
}

// The part's binary form, field by field.
std::string ArchivePartBytes()
{
    Bytes b;
    // Each list begins with its auto-grow value in two bytes and its count in four. Here that is 1
    // and 2, followed by two vertices of three doubles.
    b.u16(1).i32(2).f64(1).f64(2).f64(3).f64(4).f64(5).f64(6);
    // The leading 0 is the auto-grow value that ArchivePart switched off for this list.
    b.u16(0).i32(1).i32(0).str(L"A");
    b.u16(1).i32(1).i32(0).i32(1);
    b.u16(1).i32(1).i32(1).f64(2.5).i32(7).i32(0).i32(0);
    // A face stores its corner count twice before the indices: 3 3 for a triangle, 4 4 for the
    // quad on the next line.
    b.u16(1).i32(1).i32(3).i32(3).i32(0).i32(1).i32(0);
    b.u16(1).i32(1).i32(4).i32(4).i32(1).i32(0).i32(1).i32(0);
    b.u16(1).i32(1).i32(3).i32(3).i32(1).i32(1).i32(0);
    b.u16(1).i32(1).i32(1);
    b.u16(1).i32(1).i32(1).str(L"B");
    b.u16(1).i32(1).i32(0).str(L"H").f64(3).f64(4).f64(30).f64(15).str(L"Face").i32(1);
    b.u16(1).i32(1).i32(0).str(L"V").f64(3).f64(4).f64(30).f64(15).str(L"VF").i32(0);
    b.u16('2').f64(0).f64(-10).f64(2);
    b.f64(0).f64(0).f64(0).f64(4).f64(5).f64(6);
    // The vertex flags have a count but no auto-grow value in front, unlike the lists above.
    b.i32(2).i32(1).i32(0);
    b.i32(0x123456).i32(3).str(L"外形");
    return b.s;
}

TEST(PartsArchiveTest, ArraysHaveTheirBinaryHead)
{
    LineA empty;
    // The length 6 is needed because the text contains zero bytes, at the first of which a plain C
    // string would end.
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { empty.SerializeBin(ar); }), std::string("\x01\0\0\0\0\0", 6));
    LineA loaded;
    // The array starts with auto-grow off and one element, so the load has to change both to pass.
    loaded.SetAutoGrow(0);
    Line1 old;
    loaded.Add(old);
    LoadBytes(std::string("\x01\0\0\0\0\0", 6), [&](CArchive& ar) { loaded.SerializeBin(ar); });
    EXPECT_EQ(loaded.GetSize(), 0);
    EXPECT_EQ(loaded.GetAutoGrow(), 1);

    PgonA pgons;
    pgons.Add(Pgon(P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)));
    // Setting the count to 5 while three points are held shows that the two numbers are stored
    // separately: the bytes contain 5 and then 3.
    pgons.At(0).m_count = 5;
    pgons.Add(Pgon());
    const std::string bytes = StoredBytes([&](CArchive& ar) { pgons.SerializeBin(ar); });
    Bytes expected;
    expected.u16(1).i32(2).i32(5).i32(3);
    for (double v : {0, 0, 0, 1, 0, 0, 1, 1, 0})
        expected.f64(v);
    expected.i32(0).i32(0);
    EXPECT_EQ(bytes, expected.s);
    PgonA back;
    LoadBytes(bytes, [&](CArchive& ar) { back.SerializeBin(ar); });
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.GetAt(0).m_count, 5);
    EXPECT_EQ(back.GetAt(0).GetAt(2), P3(1, 1, 0));
    EXPECT_EQ(back.GetAt(1).m_points.GetSize(), 0);
}

TEST(PartsArchiveTest, PartBinaryFormIsByteExact)
{
    Parts1 part = ArchivePart();
    const std::string bytes = StoredBytes([&](CArchive& ar) { part.Serialize(ar); });
    EXPECT_EQ(bytes, ArchivePartBytes());

    Parts1 back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetName(), L"外形");
    EXPECT_EQ(back.GetPenColor(), 0x123456u);
    EXPECT_EQ(back.GetPenStyle(), 3);
    EXPECT_EQ(back.Texts0().GetAutoGrow(), 0);
    EXPECT_EQ(back.GetTextV(0).m_faceName, L"VF");
    EXPECT_EQ(back.GetTextV(0).m_text, L"V");
    EXPECT_EQ(back.ViewEye().m_kind, '2');
    // Storing the loaded part again covers all the stored fields that are not compared one by one
    // above.
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

// What the binary form leaves out comes back as a new element has it; the
// unstored pen, brush and hatch values are those of the part loaded into.
TEST(PartsArchiveTest, BinaryRoundTripLosesWhatTheFormLeavesOut)
{
    Parts1 source = RichPart(L"src");
    source.m_extent = Box3{P3(-1, -2, -3), P3(1, 2, 3)};
    const std::string bytes = StoredBytes([&](CArchive& ar) { source.Serialize(ar); });

    Parts1 target = ArchivePart();
    // The target gets values of its own first, so that a field that was kept can be told from one
    // that was reset.
    target.Pen().SetWidth(0.7);
    target.Brush().SetColor(0xABCDEF);
    target.Hatch().SetAngle(10);
    target.m_displayMode = 3;
    LoadBytes(bytes, [&](CArchive& ar) { target.Serialize(ar); });

    EXPECT_EQ(target.GetEdgeCount(), 0);
    EXPECT_EQ(target.GetPoint2Count(), 0);
    for (const FaceA* list : {&target.Faces0(), &target.Faces1(), &target.m_faces})
        for (const Face& f : *list) {
            EXPECT_EQ(f.m_attr, 1);
            EXPECT_EQ(f.m_extra, -1);
            // The edge list is rebuilt with one -1 per corner rather than left empty.
            ASSERT_EQ(f.m_edges.GetSize(), f.m_vertices.GetSize());
            for (int e : f.m_edges)
                EXPECT_EQ(e, -1);
        }
    EXPECT_EQ(target.GetTextHOutline(0).GetSize(), 0);
    // The display mode was 3 before the load. It is reset, whereas the pen width, brush colour and
    // hatch angle checked at the end stay as the target had them.
    EXPECT_EQ(target.m_displayMode, 0);
    EXPECT_EQ(target.m_levels, 0);

    // Everything stored is equal.
    EXPECT_EQ(target.m_vertices.ToText(), source.m_vertices.ToText());
    EXPECT_EQ(target.m_lines.ToText(), source.m_lines.ToText());
    EXPECT_EQ(target.Circles().ToText(), source.Circles().ToText());
    EXPECT_EQ(target.Texts().ToText(), source.Texts().ToText());
    EXPECT_EQ(target.Texts0().ToText(), source.Texts0().ToText());
    EXPECT_EQ(target.GetFace1(0).m_vertices.GetSize(), 4);
    EXPECT_EQ(target.GetPoint(0).m_vertex, 4);
    EXPECT_EQ(target.GetTextH(0).m_faceName, L"ＭＳ ゴシック");
    EXPECT_EQ(target.GetTextH(0).m_text, L"外形");
    EXPECT_EQ(target.GetTextH(0).m_angle, 30);
    EXPECT_TRUE(target.ViewEye().IsEqual(source.ViewEye()));
    EXPECT_EQ(target.m_extent.min, source.m_extent.min);
    EXPECT_EQ(target.m_extent.max, source.m_extent.max);
    EXPECT_EQ(target.m_vertexFlags.GetSize(), 6);
    EXPECT_EQ(target.m_vertexFlags[4], 0u);
    EXPECT_EQ(target.GetName(), L"src");
    EXPECT_EQ(target.GetPenColor(), 255u);
    EXPECT_EQ(target.GetPenStyle(), 2);
    EXPECT_EQ(target.Pen().GetWidth(), 0.7);
    EXPECT_EQ(target.Brush().GetColor(), 0xABCDEFu);
    EXPECT_EQ(target.Hatch().GetAngle(), 10);
}

// Loading into a part with more of everything leaves nothing of the old
// contents: no edge, second point or face past the stored ones.
TEST(PartsArchiveTest, LoadingEmptiesThePartFirst)
{
    Parts1 small;
    small.AddLine(P3(0, 0, 0), P3(1, 0, 0));
    const std::string bytes = StoredBytes([&](CArchive& ar) { small.Serialize(ar); });
    Parts1 big = RichPart(L"big");
    LoadBytes(bytes, [&](CArchive& ar) { big.Serialize(ar); });
    // The two ends of the stored line are all that remains of the vertices.
    EXPECT_EQ(big.GetVertexCount(), 2);
    EXPECT_EQ(big.GetEdgeCount(), 0);
    EXPECT_EQ(big.GetPoint2Count(), 0);
    EXPECT_EQ(big.GetFaceCount(), 0);
    EXPECT_EQ(big.GetTextHCount(), 0);
}

TEST(PartsArchiveTest, ListBinaryFormOutsideTextFiles)
{
    PartsA list = ListOf({RichPart(L"one"), Parts1()});
    list.SetName(L"not stored");
    const std::string bytes = StoredBytes([&](CArchive& ar) { list.SerializeBin(ar); }, L"\\d\\parts.efo");
    // Auto-grow 1 in two bytes, then the count 2 in four, the same head as that of the element
    // arrays.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x01\0\x02\0\0\0", 6));
    // Three parts are in place before the load, so the size of 2 shows that the list was replaced
    // and not merely overwritten from the front.
    PartsA back = ListOf({Parts1(), Parts1(), Parts1()});
    back.SetAutoGrow(0);
    LoadBytes(bytes, [&](CArchive& ar) { back.SerializeBin(ar); }, L"\\d\\parts.efo");
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.GetAutoGrow(), 1);
    EXPECT_EQ(back.At(0).GetName(), L"one");
    EXPECT_EQ(back.At(0).GetVertexCount(), 6);
    // The name given to the list is absent after loading, while the names of its parts are stored
    // with them.
    EXPECT_EQ(back.GetName(), L"");
}

TEST(PartsArchiveTest, TextFormsOfAnElementAndAnArray)
{
    LineA lines;
    lines.Add(LineOf(0, 1));
    lines.Add(LineOf(1, 2));
    // The head line starts with the count 2; each element then has a line of its own, with a space
    // after every number and CR LF at the end.
    const std::string block = Utf16(L"2 1 ;\tLineA\t\r\n0 1 \r\n1 2 \r\n");
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { lines.Serialize(ar); }), block);
    Line1 l = LineOf(3, 7);
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { l.Serialize(ar); }), Utf16(L"3 7 \r\n"));

    // Two blocks one after the other read back one each; an element reads
    // one line.
    LineA first, second;
    Line1 element;
    // All three read from one archive, so each must stop exactly at the end of its own lines.
    // Reading one line too many would give the next reader the wrong start.
    LoadBytes(block + block + Utf16(L"5 6 \r\n"), [&](CArchive& ar) {
        first.Serialize(ar);
        second.Serialize(ar);
        element.Serialize(ar);
    });
    EXPECT_EQ(first.ToText(), lines.ToText());
    EXPECT_EQ(second.ToText(), lines.ToText());
    EXPECT_EQ(element.m_vertex2, 6);

    // An empty first line gives the array an empty text: emptied.
    LoadBytes(Utf16(L"\r\n1 2 \r\n"), [&](CArchive& ar) { first.Serialize(ar); });
    EXPECT_EQ(first.GetSize(), 0);
}

// Counts are checked against the bytes left before anything is sized: a
// negative or too large count throws the end-of-data error.
TEST(PartsArchiveTest, CountsBeyondTheDataThrowBeforeSizing)
{
    const auto head = [](int count) { return Bytes().u16(1).i32(count); };
    std::string partsFlags = StoredBytes([](CArchive& ar) { Parts().Serialize(ar); });
    // The stored form of an empty part ends with its flag count, which is replaced here.
    // 0x40000000 flags of four bytes need 2^32 bytes, a product that is 0 in 32-bit arithmetic, so
    // a check that multiplies in that width would let it pass.
    partsFlags.replace(partsFlags.size() - 4, 4, Bytes().i32(0x40000000).s);
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(CArchive&)> load;
    };
    LineA lines;
    P3A points;
    FaceA faces;
    TextHA texts;
    PgonA pgons;
    Parts part;
    PartsA list;
    // Each entry promises more than it holds. Two lines, for example, need 16 bytes where 8
    // follow, and 100 bytes have room for only four points of 24.
    const Case cases[] = {
        {"negative count", head(-1).s, [&](CArchive& ar) { lines.SerializeBin(ar); }},
        {"two lines in one line's bytes", head(2).i32(0).i32(1).s, [&](CArchive& ar) { lines.SerializeBin(ar); }},
        {"huge point count", head(0x7FFFFFFF).s + std::string(100, '\0'),
         [&](CArchive& ar) { points.SerializeBin(ar); }},
        {"huge corner count", head(1).i32(0).i32(0x7FFFFFFF).s, [&](CArchive& ar) { faces.SerializeBin(ar); }},
        {"negative corner count", head(1).i32(0).i32(-5).s, [&](CArchive& ar) { faces.SerializeBin(ar); }},
        {"texts beyond the data", head(1000).s + std::string(400, '\0'),
         [&](CArchive& ar) { texts.SerializeBin(ar); }},
        {"huge polygon point count", head(1).i32(3).i32(100000000).s,
         [&](CArchive& ar) { pgons.SerializeBin(ar); }},
        {"huge flag count", partsFlags, [&](CArchive& ar) { part.Serialize(ar); }},
        {"huge part count", head(1000000).s, [&](CArchive& ar) { list.SerializeBin(ar); }},
    };
    for (const Case& c : cases) {
        try {
            LoadBytes(c.bytes, c.load);
            // Reached only if the load returned normally. The failure is recorded without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << c.what;
        }
    }
}

} // namespace
