/*
 * Checks the path of a DXF drawing from the text of its values to the finished parts. The first
 * tests take the number parsing, the records and the model on their own; later ones read fixture
 * files or text written to a scratch folder through DxfIn, then convert the document with
 * GetPartsA. Conversion comes in two forms: a const document keeps its entities, a moved one gives
 * them up, and both must produce the same parts. The tests of logging and of vertex numbering also
 * touch state outside the document: the log clock, the environment and the thread's search state.
 */
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cad/DxfIn.h"
#include "draw2d/Color16.h"
#include "parts/PartsA.h"
#include "platform/CodePage.h"
#include "platform/UtfBytes.h"
#include "platform/SysPath.h"
#include "system/LogMessage.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/common/ScratchFileAt.h"
#include "tests/parts/SearchWindow.h"

namespace {

std::wstring Fixture(const char* name) { return FromSysPath(std::string(QUELT_TEST_DATA) + "/cad/dxf/" + name); }

// The document of a fixture; fails the test when it is not read.
Dxf ReadFixture(const char* name)
{
    // The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value. After a failed read the caller still gets a document, one without the fixture's
    // entities.
    Dxf doc;
    EXPECT_EQ(1, DxfIn().Read(Fixture(name).c_str(), doc)) << name;
    return doc;
}

PartsA PartsOf(const char* name)
{
    // The const document selects the conversion that leaves the entities in place, in contrast to
    // the call on std::move(doc) further down.
    const Dxf doc = ReadFixture(name);
    PartsA parts;
    doc.GetPartsA(parts);
    return parts;
}

// Compares within 1e-9 per coordinate, so it cannot tell -0 from 0, and NaN fails even against
// NaN. Tests that care about either compare bytes instead.
void ExpectP3(const P3& expected, const P3& got, const std::string& what)
{
    EXPECT_NEAR(expected.x, got.x, 1e-9) << what;
    EXPECT_NEAR(expected.y, got.y, 1e-9) << what;
    EXPECT_NEAR(expected.z, got.z, 1e-9) << what;
}

} // namespace

// ---- Value texts and records ----

TEST(DxfRecords, ValueTextsAreReadFromTheirStartWithoutLocaleOrSpecials)
{
    struct Case {
        const wchar_t* text;
        int integer;
        double real;
    };
    // The two readings of one text may differ. "-3.5e2x" is -3 as an integer, which stops at the
    // point, and -350 as a real. "1e400" is 1 as an integer, but as a real it is out of range and
    // gives 0, not infinity. Integers out of range stop at INT_MAX or INT_MIN.
    const Case cases[] = {
        {L" 12abc", 12, 12},
        {L"abc", 0, 0},
        {L"\t-3.5e2x", -3, -350},
        {L"+.5", 0, 0.5},
        {L"5.", 5, 5},
        {L"1e", 1, 1},
        {L"1,5", 1, 1},
        {L"nan", 0, 0},
        {L"inf", 0, 0},
        {L"-infinity", 0, 0},
        {L"0x1p3", 0, 0},
        {L"1e400", 1, 0},
        {L"-1e400", -1, 0},
        {L"99999999999", INT_MAX, 99999999999.0},
        {L"-99999999999", INT_MIN, -99999999999.0},
        {L"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.integer, DxfIntOf(std::wstring_view(c.text))) << c.text;
        EXPECT_EQ(c.real, DxfRealOf(c.text)) << c.text;
        // The reader parses the value line's bytes: the same numbers.
        const std::string bytes(c.text, c.text + std::wcslen(c.text));
        EXPECT_EQ(c.integer, DxfIntOf(std::string_view(bytes))) << c.text;
        EXPECT_EQ(c.real, DxfRealOf(std::string_view(bytes))) << c.text;
    }
}

// Short decimals take a quicker road than long ones or exponents: every
// road gives from_chars's value, bit for bit (signed zeros too).
TEST(DxfRecords, DecimalsEqualFromCharsAroundTheShortLimit)
{
    // The fixed texts lie on both sides of 15 digits, up to which a decimal integer is exact in a
    // double. 9007199254740993 is 2^53 + 1, halfway between two doubles, so it shows a wrong
    // rounding.
    std::vector<std::string> texts = {"0", "-0", "-0.0000", "0.1", "0.3", "5.", ".5", "-.5", "123456789012345",
                                      "1234567890123456", "12345678901234567", "0.000000000000001",
                                      "0.0000000000000001", "000000000000000001", "9007199254740993",
                                      "99999999999999.9", "999999999999999.9", "1.5e3", "4.35", "2.675",
                                      "1.7976931348623157", "0.1234567890123456789"};
    // Digits up to 18 with the point anywhere, the tie-prone halves among them.
    std::mt19937_64 random(67);
    // 18 lengths with 400 texts each give 7200 numbers. The generator has a fixed seed, so each
    // run tests the same ones.
    for (int digits = 1; digits <= 18; ++digits)
        for (int k = 0; k < 400; ++k) {
            std::string t;
            for (int d = 0; d < digits; ++d)
                t += char('0' + random() % 10);
            // Two of three texts get a point. The position may be 0 or the full length, so "407"
            // can become ".407" as well as "407.".
            if (k % 3 != 0)
                t.insert(random() % (t.size() + 1), ".");
            // The sign goes in after the point, so that it always stands first. As k % 2 and k % 3
            // vary independently, signs occur both with and without a point.
            if (k % 2 == 0)
                t.insert(0, "-");
            texts.push_back(t);
        }
    for (const std::string& t : texts) {
        // The sign is taken off before from_chars and put back by negation, so that "-0" is
        // expected to give -0.0.
        const bool minus = t[0] == '-';
        double expected = 0;
        std::from_chars(t.data() + minus, t.data() + t.size(), expected);
        expected = minus ? -expected : expected;
        const double got = DxfRealOf(std::string_view(t));
        // Compares bytes because == holds between 0.0 and -0.0 and would let a lost sign pass.
        EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof got)) << t << " " << got;
        const std::wstring wide(t.begin(), t.end());
        const double gotWide = DxfRealOf(std::wstring_view(wide));
        EXPECT_EQ(0, std::memcmp(&expected, &gotWide, sizeof got)) << t;
    }
}

// Bytes of 0x80 and above end a number read from bytes where their decoded
// characters end it in the text, in either code page: full-width digits and
// blanks are no digits or blanks.
TEST(DxfRecords, NumbersFromBytesEqualNumbersFromDecodedText)
{
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\x40" directly before "5" or "e3" would become one longer escape.
    const char* const values[] = {
        "\x82\x50",          // CP932 full-width 1
        "\xef\xbc\x91",     // UTF-8 full-width 1
        "\x81\x40" "5",      // CP932 ideographic space, then 5
        "\xe3\x80\x80" "5", // UTF-8 ideographic space, then 5
        "12\x82\x50",        // 12, then a full-width 1
        " -2.5\x81\x40" "e3", // -2.5; the exponent lies past a space
        "1.5e\xef\xbc\x92",    // 1.5; no exponent digit
        "\xff\xfe" "7",        // invalid bytes
        "7\xc0\xb1",           // 7, then an overlong form
    };
    for (const char* v : values) {
        const std::string_view bytes(v);
        for (UINT codePage : {UINT(CP_UTF8), UINT(932)}) {
            // The same bytes are decoded once as UTF-8 and once as code page 932, so each value is
            // also tried in the encoding it was not written in. What counts is agreement between
            // the two readings, not a particular number.
            const std::wstring text = CodePageToWide(codePage, bytes);
            EXPECT_EQ(DxfIntOf(std::wstring_view(text)), DxfIntOf(bytes)) << v << " " << codePage;
            EXPECT_EQ(DxfRealOf(text), DxfRealOf(bytes)) << v << " " << codePage;
        }
    }
}

TEST(DxfRecords, ToWorldUsesTheExtrusionAsStored)
{
    struct Case {
        P3 extrusion;
        P3 expected;
    };
    // The axes are built from the extrusion N without scaling it to length 1. For N = (0, 0, 2), y
    // x N gives the x axis, brought to length 1: (1, 0, 0). N times that is (0, 2, 0), not
    // shortened. The point (1, 2, 3) thus lands at 1, 2 * 2 = 4 and 3 * 2 = 6.
    const Case cases[] = {
        {{0, 0, 1}, {1, 2, 3}},
        {{0, 0, -1}, {-1, 2, -3}},
        {{0, 0, 2}, {1, 4, 6}},
        // Not near the z axis: the x axis is z x N.
        {{1, 0, 0}, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        DxfCircle circle;
        circle.m_extrusion = c.extrusion;
        ExpectP3(c.expected, circle.ToWorld(1, 2, 3), "extrusion " + std::to_string(c.extrusion.z));
    }
}

TEST(DxfRecords, NewRecordsAndRunTimeClasses)
{
    const DxfText text;
    EXPECT_EQ(L"0", text.m_layer);
    EXPECT_EQ(256, text.m_color);
    // The zero carries on into the conversion: a TEXT without code 41 ends up with width 0 there.
    EXPECT_EQ(0.0, text.m_xScale) << "not 1";
    const DxfInsert insert;
    ExpectP3({3, -4, 5}, insert.TransformPoint({3, -4, 5}), "a new INSERT is the identity");
    const Dxf3dface face;
    // The class is asked for through the base reference, so the answer has to come from the
    // object's own type and not from the declared one.
    const CObject& object = face;
    ASSERT_NE(nullptr, object.GetRuntimeClass());
    EXPECT_STREQ("Dxf3dface", object.GetRuntimeClass()->m_lpszClassName);
    EXPECT_TRUE(object.GetRuntimeClass()->IsDerivedFrom(DxfCommon::RuntimeClass()));
    EXPECT_FALSE(object.GetRuntimeClass()->IsDerivedFrom(DxfPoint::RuntimeClass()));
    // Table entries such as layers have a base of their own, DxfTCommon, apart from the DxfCommon
    // of the entities.
    EXPECT_TRUE(DxfLayer().GetRuntimeClass()->IsDerivedFrom(DxfTCommon::RuntimeClass()));
}

// Unturned inserts take no cosine or sine: the same bits as with them,
// signed zeros, infinities and NaN included.
TEST(DxfRecords, InsertTransformOfZeroRotationsAsWithCosineAndSine)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const P3 points[] = {{3, -4, 5}, {-0.0, -2, -0.0}, {-0.0, 0, 1}, {inf, -inf, 0}, {nan, 1, -0.0}, {1e308, -1e-308, 2}};
    // 0.0 and -0.0 are the unturned cases. 1e-300 is not zero, though its cosine is exactly 1, and
    // 90 is an ordinary turn; both show that the general formula still holds.
    for (const double rotation : {0.0, -0.0, 1e-300, 90.0}) {
        DxfInsert insert;
        insert.m_rotation = rotation;
        insert.m_scale = {2, -0.5, 1};
        // An offset of -0.0 keeps the sign of a zero visible: adding +0.0 would turn -0.0 into
        // +0.0 and hide a difference.
        insert.m_point = {-0.0, 0, 7};
        const double r = rotation * 3.141592653589793 / 180, c = std::cos(r), s = std::sin(r);
        for (const P3& p : points) {
            // Turns first, then scales, then shifts. The terms with s matter even when s is 0: for
            // (-0.0, -2) the x is -0.0 - (-2 * 0) = +0.0, where plain copying would keep -0.0. For
            // (inf, -inf) the product -inf * 0 makes it NaN.
            const P3 expected{(p.x * c - p.y * s) * insert.m_scale.x + insert.m_point.x,
                              (p.y * c + p.x * s) * insert.m_scale.y + insert.m_point.y, p.z * insert.m_scale.z + insert.m_point.z};
            const P3 got = insert.TransformPoint(p);
            EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof got)) << rotation << " " << p.x << " " << p.y;
        }
    }
}

TEST(DxfModel, BlockExtentsBlocksAndViewports)
{
    // The extent starts out inverted, with its minimum at 0.1 and its maximum at -0.1, and only
    // grows from there. An empty block keeps these values.
    DxfBlock empty;
    empty.CalcExtent();
    ExpectP3({0.1, 0.1, 0.1}, empty.GetExtMin(), "empty block");
    ExpectP3({-0.1, -0.1, -0.1}, empty.GetExtMax(), "empty block");

    DxfBlock solid;
    DxfSolid s;
    s.m_start = {1, 1, 1};
    s.m_end = {2, 3, 1};
    s.m_third = {50, 50, 50};
    // The far corners at 50 and -50 would show at once if they were counted. The minimum stays at
    // 0.1 although the smallest counted coordinate is 1, because the starting value is already
    // lower.
    s.m_fourth = {-50, -50, -50};
    solid.AddSolid(s);
    solid.CalcExtent();
    ExpectP3({0.1, 0.1, 0.1}, solid.GetExtMin(), "a SOLID counts its first two corners only");
    ExpectP3({2, 3, 1}, solid.GetExtMax(), "a SOLID counts its first two corners only");

    DxfBlocks blocks;
    DxfBlock a, b;
    a.SetName(L"B");
    // The two blocks share a name, so the flags value 1 is what tells which of them FindBlock
    // returned.
    a.SetFlagsText(L"1");
    b.SetName(L"B");
    blocks.AddBlock(a);
    blocks.AddBlock(b);
    ASSERT_NE(nullptr, blocks.FindBlock(L"B"));
    EXPECT_EQ(1, blocks.FindBlock(L"B")->m_flags) << "the first of two";
    EXPECT_EQ(nullptr, blocks.FindBlock(L"b"));
    // Two blocks were added, so index 2 is the first one past the end and gives null.
    EXPECT_EQ(nullptr, blocks.GetBlock(2));

    DxfTables tables;
    DxfTable table;
    DxfVport vport;
    // The lower-case name does not match, so the view direction falls back to (0, 0, 1) although
    // this viewport has x = 1.
    vport.SetName(L"*active");
    vport.SetViewDirX(L"1");
    table.AddVport(vport);
    tables.AddTable(table);
    ExpectP3({0, 0, 1}, tables.GetActiveViewDir(), "the name's case counts");
    vport.SetName(L"*ACTIVE");
    // The tables already hold the table as it was with one viewport. Adding to it here changes
    // only this local object, so the first stored table still has no "*ACTIVE".
    table.AddVport(vport);
    tables.AddTable(table);
    ExpectP3({0, 0, 1}, tables.GetActiveViewDir(), "the first table with viewports answers");
    tables.RemoveAll();
    // Now the only table has both viewports, and the search goes past "*active" to the matching
    // second one.
    tables.AddTable(table);
    ExpectP3({1, 0, 0}, tables.GetActiveViewDir(), "");
}

TEST(DxfModel, EqualHeaderExtentIsFilledFromTheGeometry)
{
    Dxf doc = ReadFixture("line_runs.dxf");
    // This asks the document itself for its extent, while the fixture table below asks m_header
    // for the corners read from the file.
    ExpectP3({0, 0, 0}, doc.GetExtMin(), "");
    ExpectP3({1, 1, 1}, doc.GetExtMax(), "");
}

// ---- Reader ----

TEST(DxfReader, FixtureTable)
{
    // A case with read set to false has no check, since the document must then be as it was
    // before.
    struct Case {
        const char* file;
        bool read;
        std::function<void(const Dxf&)> check;
    };
    const Case cases[] = {
        {"no_eof.dxf", false, nullptr},
        {"blank_line.dxf", false, nullptr},
        {"polyline_no_seqend.dxf", false, nullptr},
        {"right_aligned.dxf", true,
         [](const Dxf& d) {
             ASSERT_EQ(1u, d.m_entities.m_lines.size());
             EXPECT_EQ(L"A", d.m_entities.m_lines[0].m_layer);
             EXPECT_EQ(1, d.m_entities.m_lines[0].m_color);
         }},
        {"section_blank.dxf", true,
         [](const Dxf& d) {
             ASSERT_EQ(1u, d.m_entities.m_lines.size()) << "\"SECTION \" starts no section";
             ExpectP3({1, 1, 0}, d.m_entities.m_lines[0].m_end, "the real section's LINE");
         }},
        {"extmin_2d.dxf", true,
         [](const Dxf& d) {
             ExpectP3({1.5, 2.5, 0}, d.m_header.GetExtMin(), "2D $EXTMIN");
             ExpectP3({7, 8, 9}, d.m_header.GetExtMax(), "the variable after it");
         }},
        {"two_entities.dxf", true,
         [](const Dxf& d) {
             // A second ENTITIES section starts the lists afresh, so the line on layer A is gone
             // and not merged in.
             ASSERT_EQ(1u, d.m_entities.m_lines.size()) << "the second section replaces the first";
             EXPECT_EQ(L"B", d.m_entities.m_lines[0].m_layer);
         }},
        {"code10_twice.dxf", true,
         [](const Dxf& d) {
             ASSERT_EQ(1u, d.m_entities.m_lines.size());
             // Each group code overwrites just its own coordinate: the second 10 changes x to 7,
             // and y keeps the 2 read before.
             ExpectP3({7, 2, 0}, d.m_entities.m_lines[0].m_start, "the second 10 wins");
             ExpectP3({3, 4, 0}, d.m_entities.m_lines[0].m_end, "");
         }},
        {"lwpolyline.dxf", true,
         [](const Dxf& d) {
             EXPECT_EQ(2u, d.m_entities.m_lines.size()) << "both neighbours kept";
             // at() throws when the kind was not counted at all, which the test framework reports
             // as a failure of this test.
             EXPECT_EQ(1, d.m_entities.m_skipped.at(L"LWPOLYLINE"));
         }},
        {"table_other_kind.dxf", true,
         [](const Dxf& d) {
             ASSERT_EQ(1u, d.m_tables.m_tables.size());
             const DxfTable& t = d.m_tables.m_tables[0];
             EXPECT_EQ(L"LTYPE", t.m_name);
             // The table is named LTYPE but contains a layer entry as well. The entry's own kind
             // decides on the list, so the layer and the line type each end up in theirs.
             ASSERT_EQ(1u, t.m_layers.size()) << "an entry fills its own kind's list";
             EXPECT_EQ(L"WALLS", t.m_layers[0].m_name);
             EXPECT_EQ(5, t.m_layers[0].m_color);
             EXPECT_EQ(L"DASHED", t.m_layers[0].m_linetype);
             EXPECT_EQ(1u, t.m_ltypes.size());
         }},
        {"long_text.dxf", true,
         [](const Dxf& d) {
             ASSERT_EQ(1u, d.m_entities.m_texts.size());
             EXPECT_EQ(2000u, d.m_entities.m_texts[0].m_text.size()) << "read whole";
         }},
        {"cp932_layer.dxf", true,
         [](const Dxf& d) {
             ASSERT_EQ(1u, d.m_entities.m_lines.size());
             EXPECT_EQ(L"図面", d.m_entities.m_lines[0].m_layer);
         }},
        {"ac1021_utf8.dxf", true,
         [](const Dxf& d) {
             ASSERT_EQ(2u, d.m_entities.m_lines.size());
             EXPECT_EQ(L"図面", d.m_entities.m_lines[0].m_layer) << "UTF-8 from AC1021 on";
             // The byte that is not valid UTF-8 becomes one U+FFFD, and the characters on either
             // side of it survive.
             EXPECT_EQ(L"a\uFFFDb", d.m_entities.m_lines[1].m_layer);
         }},
    };
    for (const Case& c : cases) {
        Dxf doc;
        // A marker value set before the read. If a failing read had already stored part of a
        // header, the 42s would be gone.
        doc.m_header.SetExtMin({42, 42, 42});
        const int read = DxfIn().Read(Fixture(c.file).c_str(), doc);
        EXPECT_EQ(c.read ? 1 : 0, read) << c.file;
        if (!c.read)
            ExpectP3({42, 42, 42}, doc.m_header.GetExtMin(), std::string(c.file) + ": a failed read changes nothing");
        else if (read && c.check) {
            SCOPED_TRACE(c.file);
            // An ASSERT inside a check leaves only that lambda, so the remaining files are still
            // tested.
            c.check(doc);
        }
    }
}

// A header variable of two values ($VIEWCTR) no longer shifts the walk onto
// the values: the header's ENDSEC is seen, $EXTMIN after it is read, and the
// ENTITIES section is kept.
TEST(DxfReader, HeaderVariablesRunToTheNextName)
{
    const Dxf doc = ReadFixture("viewctr.dxf");
    ExpectP3({-1, -2, -3}, doc.m_header.GetExtMin(), "$EXTMIN after $VIEWCTR");
    EXPECT_EQ(1u, doc.m_entities.m_lines.size());
}

TEST(DxfReader, LinesUpTo64KiBAreReadWhole)
{
    ScratchFolder scratch;
    // One TEXT whose value line has exactly the given length, the line feed not counted. 65536 is
    // the longest accepted; one byte more fails the whole read and leaves the document without
    // texts.
    const auto file = [](size_t length) {
        return "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + std::string(length, 'x') + "\n0\nENDSEC\n0\nEOF\n";
    };
    Dxf doc;
    ASSERT_EQ(1, DxfIn().Read(Written(scratch, "max.dxf", file(65536)).c_str(), doc));
    ASSERT_EQ(1u, doc.m_entities.m_texts.size());
    EXPECT_EQ(65536u, doc.m_entities.m_texts[0].m_text.size());
    Dxf longer;
    EXPECT_EQ(0, DxfIn().Read(Written(scratch, "long.dxf", file(65537)).c_str(), longer));
    EXPECT_TRUE(longer.m_entities.m_texts.empty());
    // A line split across the reader's buffer is one line.
    std::string many = "0\nSECTION\n2\nENTITIES\n";
    // Each record takes 60010 bytes, so the 40 of them make about 2.4 million, and their lines
    // begin at ever different offsets from any 64 KiB boundary. The letter changes with each
    // record, so text that strays into a neighbour can be noticed.
    for (int i = 0; i < 40; ++i)
        many += "0\nTEXT\n1\n" + std::string(60000, char('a' + i % 26)) + "\n";
    many += "0\nENDSEC\n0\nEOF";
    Dxf split;
    ASSERT_EQ(1, DxfIn().Read(Written(scratch, "many.dxf", many).c_str(), split)) << "EOF without a line feed";
    ASSERT_EQ(40u, split.m_entities.m_texts.size());
    for (const DxfText& t : split.m_entities.m_texts)
        EXPECT_EQ(60000u, t.m_text.size());
    // Record 13 is made of 'a' + 13, which is 'n'.
    EXPECT_EQ(std::wstring(60000, L'n'), split.m_entities.m_texts[13].m_text);
}

TEST(DxfReader, MissingOrEmptyFileFails)
{
    ScratchFolder scratch;
    Dxf doc;
    EXPECT_EQ(0, DxfIn().Read(scratch.WidePath("/none.dxf").c_str(), doc));
    EXPECT_EQ(0, DxfIn().Read(Written(scratch, "empty.dxf", "").c_str(), doc));
    EXPECT_EQ(0, DxfIn().Read(scratch.WidePath().c_str(), doc)) << "a folder";
    // The shortest drawing that reads successfully is the EOF pair alone, here with blanks before
    // the code and CR LF line ends.
    EXPECT_EQ(1, DxfIn().Read(Written(scratch, "eof.dxf", "  0\r\nEOF\r\n").c_str(), doc));
}

// A path of more than 1023 characters opens the file it names.
TEST(DxfReader, LongPathIsOpenedWhole)
{
    ScratchFolder scratch;
    // Five names of 240 characters with their slashes make 1205. A single name has to stay below
    // the usual limit of 255, so the length must come from nesting.
    std::string folder;
    for (int i = 0; i < 5; ++i)
        folder += "/" + std::string(240, char('a' + i));
    ASSERT_EQ(0, RunSh("mkdir -p \"$0\"", {scratch.Path() + folder}));
    // substr(1) takes off the leading slash, because the name is given relative to the scratch
    // folder.
    const std::wstring path = Written(scratch, (folder.substr(1) + "/drawing.dxf").c_str(),
                                      "0\nSECTION\n2\nENTITIES\n0\nPOINT\n0\nENDSEC\n0\nEOF\n");
    // Makes sure that the path really is past the length in question, whatever the conversion to a
    // wide path does to it.
    ASSERT_GT(path.size(), 1200u);
    Dxf doc;
    EXPECT_EQ(1, DxfIn().Read(path.c_str(), doc));
    EXPECT_EQ(1u, doc.m_entities.m_points.size());
}

// ---- Conversion ----

TEST(DxfToParts, ConversionTable)
{
    struct Case {
        const char* file;
        std::function<void(PartsA&)> check;
    };
    const Case cases[] = {
        {"line_runs.dxf",
         [](PartsA& p) {
             // Consecutive LINEs on one layer share a part. When layer A comes back after B it
             // opens a new part and does not rejoin the first.
             ASSERT_EQ(3, p.GetCount()) << "runs A, B, A";
             EXPECT_EQ(CString(L"A"), p.At(0).GetName());
             EXPECT_EQ(3, p.At(0).GetLineCount());
             EXPECT_EQ(CString(L"B"), p.At(1).GetName());
             EXPECT_EQ(1, p.At(2).GetLineCount());
             EXPECT_EQ(AciToRGB(1), p.At(0).GetPenColor());
             EXPECT_EQ(0, p.At(0).m_draw[Parts::kDrawFaces]);
         }},
        {"circles.dxf",
         [](PartsA& p) {
             ASSERT_EQ(3, p.GetCount());
             // The ring is cut into steps of 10 degrees: 360 / 10 = 36 lines.
             EXPECT_EQ(36, p.At(0).GetLineCount());
             EXPECT_EQ(109, p.At(1).GetLineCount()) << "with thickness";
             // This extrusion negates x and keeps y, so a circle stored around x = 5 with radius 1
             // spans -6 to -4.
             const Box3 box = p.At(2).GetExtent();
             ExpectP3({-6, -1, 0}, box.min, "extrusion (0, 0, -1)");
             ExpectP3({-4, 1, 0}, box.max, "extrusion (0, 0, -1)");
         }},
        {"arcs.dxf",
         [](PartsA& p) {
             ASSERT_EQ(2, p.GetCount());
             ASSERT_EQ(35, p.At(0).GetLineCount());
             int zero = 0;
             for (int i = 0; i < 35; ++i)
                 zero += p.At(0).GetLine(i).m_vertex1 == p.At(0).GetLine(i).m_vertex2;
             // An arc has 35 lines whatever its angle. This one needs 9 steps of 10 degrees to
             // reach 90, and the other 35 - 9 = 26 join a vertex to itself.
             EXPECT_EQ(26, zero);
             ExpectP3({0, 10, 0}, p.At(0).GetVertex(p.At(0).GetLine(34).m_vertex2), "ends at 90");
             const Parts& wrap = p.At(1);
             ExpectP3({10 * std::cos(10 * M_PI / 180), 10 * std::sin(10 * M_PI / 180), 0},
                      wrap.GetVertex(wrap.GetLine(34).m_vertex2), "350 to 10 ends at 10");
             // The first step runs from 350 to 360 degrees, which is the point (10, 0), and the
             // second reaches 10. The end angle is the smaller number, yet the arc does not run
             // backwards.
             ExpectP3({10, 0, 0}, wrap.GetVertex(wrap.GetLine(0).m_vertex2), "passing 360");
         }},
        {"polylines.dxf",
         [](PartsA& p) {
             ASSERT_EQ(2, p.GetCount());
             EXPECT_EQ(4, p.At(0).GetLineCount()) << "open";
             // One line more than the open one: the closing line from the last vertex to the
             // first.
             EXPECT_EQ(5, p.At(1).GetLineCount()) << "closed";
         }},
        {"text_ab.dxf",
         [](PartsA& p) {
             ASSERT_EQ(1, p.GetCount());
             ASSERT_EQ(1, p.At(0).GetTextHCount());
             const TextH t = p.At(0).GetTextH(0);
             EXPECT_EQ(L"AB", t.m_text);
             ExpectP3({105, 205, 0}, p.At(0).GetVertex(t.m_vertex), "insertion + (5, 5)");
             EXPECT_EQ(0.0, t.m_width) << "x-scale 0 when code 41 is absent";
             EXPECT_EQ(10.0, t.m_height);
         }},
        {"colours.dxf",
         [](PartsA& p) {
             ASSERT_EQ(2, p.GetCount());
             EXPECT_EQ(COLORREF(0x666666), p.At(0).GetPenColor()) << "index 256";
             EXPECT_EQ(COLORREF(0xFFFFFF), p.At(1).GetPenColor()) << "index 0";
         }},
        // Meshes whose M x N passes their 4 vertices take only what exists.
        {"mesh_overrun.dxf",
         [](PartsA& p) {
             ASSERT_EQ(5, p.GetCount());
             EXPECT_EQ(4 + 4, p.At(0).GetLineCount()) << "3 x 3 of 4: rows 3+1, columns 2+1+1";
             EXPECT_EQ(0, p.At(1).GetLineCount()) << "M below 1";
             EXPECT_EQ(4 + 4, p.At(2).GetLineCount()) << "huge M and N";
             EXPECT_EQ(4, p.At(3).GetLineCount()) << "polyface of M 9";
             EXPECT_EQ(4 + 4, p.At(4).GetLineCount()) << "M beyond 32 bits";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PartsA parts = PartsOf(c.file);
        c.check(parts);
    }
}

TEST(DxfToParts, WhatIsNotConvertedIsLoggedOnce)
{
    ScratchFolder scratch;
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", scratch.Path() + "/docs");
    EnvOverride tz("TZ", "UTC");
    tzset();
    SetLogClock([]() -> int64_t { return 1710407107; }); // 2024-03-14 09:05:07 UTC
    const std::string log = scratch.Path() + "/docs/Temp/Temp/DbgDump/WC/0314_09.txt";
    // Returns an empty text while the log has fewer than two bytes, since there is then no byte
    // order mark to skip. It reads the file anew on each call, so it can be used before and after
    // a conversion.
    const auto logText = [&log] {
        const std::string bytes = ReadSysFile(log);
        return bytes.size() < 2 ? std::wstring() : Utf16ToWide(bytes.substr(2), ByteOrder::LittleEndian);
    };
    PartsA parts;
    ReadFixture("line_runs.dxf").GetPartsA(parts);
    EXPECT_EQ(L"", logText()) << "nothing left out";
    Dxf doc = ReadFixture("lwpolyline.dxf");
    DxfInsert insert;
    // The insert refers to a block that the document does not have. It is still counted among the
    // entities not converted, and adding it twice gives the "INSERT 2" expected below.
    insert.SetBlockName(L"Nowhere");
    doc.m_entities.AddInsert(insert);
    doc.m_entities.AddInsert(insert);
    doc.GetPartsA(parts);
    SetLogClock(nullptr);
    // parts still held the 3 parts of line_runs.dxf, so a count of 1 also shows that the
    // conversion replaces what was there. The two LINEs around the skipped LWPOLYLINE form this
    // one part.
    EXPECT_EQ(1, parts.GetCount()) << "an INSERT gives no part";
    const std::wstring text = logText();
    EXPECT_NE(std::wstring::npos, text.find(L"\tDxf::GetPartsA: not converted: INSERT 2, LWPOLYLINE 1\r\n"))
        << std::string(text.begin(), text.end());
}

TEST(DxfToParts, UsedUpDocumentGivesTheSamePartsAndEmptyLists)
{
    // Every kind that makes parts, and the runs that merge into one part.
    for (const char* name : {"line_runs.dxf", "circles.dxf", "arcs.dxf", "polylines.dxf", "text_ab.dxf",
                             "colours.dxf", "mesh_overrun.dxf", "lwpolyline.dxf"}) {
        SCOPED_TRACE(name);
        const PartsA kept = PartsOf(name);
        Dxf doc = ReadFixture(name);
        PartsA used;
        std::move(doc).GetPartsA(used);
        EXPECT_EQ(kept.ToText(), used.ToText());
        // The reference is read after the move on purpose: the document stays usable and must have
        // empty lists. As sizes are unsigned, a sum of 0 means that each list is empty.
        const DxfEntities& e = doc.m_entities;
        EXPECT_EQ(0u, e.m_lines.size() + e.m_points.size() + e.m_circles.size() + e.m_arcs.size() +
                          e.m_solids.size() + e.m_texts.size() + e.m_polylines.size() + e.m_3dfaces.size() +
                          e.m_inserts.size());
    }
}

TEST(DxfToParts, FinishedPartsStillFindTheirVertices)
{
    // Each part's search index is let go once the conversion leaves it; a
    // later search builds it again and finds the same vertices.
    PartsA parts = PartsOf("line_runs.dxf");
    ASSERT_EQ(3, parts.GetCount());
    for (int i = 0; i < parts.GetCount(); ++i) {
        Parts1& part = parts.At(i);
        // The size is taken before the loop, as a search that misses would append a vertex and
        // make the part grow. Adding a vertex the part already holds has to return its old index
        // and leave the size alone.
        const int vertices = part.m_vertices.GetSize();
        for (int v = 0; v < vertices; ++v)
            EXPECT_EQ(v, part.AddVertex(part.m_vertices.GetAt(v))) << "part " << i;
        EXPECT_EQ(vertices, part.m_vertices.GetSize());
    }
}

namespace {

// A drawing for the vertex numbering of the conversion: long LINE and
// 3DFACE runs (tables past 100 points, more than 1000 searches), layers
// coming back, faces whose corners another part holds, repeated corners,
// -0 beside 0, and parts of every other kind between.
std::string NumberingDrawing()
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    const auto pair = [&text](int code, const std::string& value) {
        text += std::to_string(code) + "\n" + value + "\n";
    };
    // DXF spreads a point over three codes that lie 10 apart: for 11 these are 11, 21 and 31. The
    // coordinates are passed as text so that "-0" and "nan" can be written as they are.
    const auto point = [&pair](int code, const std::string& x, const std::string& y, const std::string& z) {
        pair(code, x);
        pair(code + 10, y);
        pair(code + 20, z);
    };
    const auto num = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return std::string(buf);
    };
    const auto line = [&](const char* layer, const std::string& x0, const std::string& y0, const std::string& x1,
                          const std::string& y1, const char* thickness) {
        pair(0, "LINE");
        pair(8, layer);
        // A null thickness leaves code 39 out altogether, which is not the same file as one with a
        // 0.
        if (thickness)
            pair(39, thickness);
        point(10, x0, y0, "0");
        point(11, x1, y1, "0");
    };
    const auto face = [&](const char* layer, const std::array<std::string, 8>& xy) {
        pair(0, "3DFACE");
        pair(8, layer);
        for (int k = 0; k < 4; ++k)
            point(10 + k, xy[size_t(2 * k)], xy[size_t(2 * k + 1)], "1");
    };
    // LINEs: a chain of 1500 back and forth over itself, then short runs.
    for (int i = 0; i < 1500; ++i)
        line("A", num(i % 700), "0", num((i + 1) % 700), "0", nullptr);
    // By now the chain has stored 700 different points, since i % 700 starts over twice. This line
    // has equal ends, one of them written with -0, and must not add a vertex.
    line("A", "0", "0", "-0", "-0", nullptr);
    line("A", "nan", "1", "nan", "1", "2");
    line("B", "5", "5", "6", "6", nullptr);
    line("A", "-0", "0", "1", "0", nullptr);
    // Here -0 comes first in a new part, so it is the vertex that is stored, and the 0 after it
    // has to find it.
    line("C", "-0", "0", "0", "0", nullptr);
    pair(0, "CIRCLE");
    point(10, "1", "2", "0");
    pair(40, "3");
    pair(0, "TEXT");
    point(10, "1", "1", "0");
    pair(40, "2");
    pair(1, "T");
    pair(0, "CIRCLE");
    pair(39, "1");
    // With radius 0 all points of the circle fall together, the centre's x being -0.
    point(10, "-0", "0", "0");
    pair(40, "0");
    pair(0, "ARC");
    point(10, "0", "0", "0");
    pair(40, "1");
    pair(50, "0");
    pair(51, "45");
    pair(0, "POLYLINE");
    pair(70, "1");
    // The closed polyline repeats its corner at 1 and ends at 0, which equals the -0 it began
    // with.
    for (const char* x : {"-0", "1", "1", "0"}) {
        pair(0, "VERTEX");
        point(10, x, "0", "0");
    }
    pair(0, "SEQEND");
    // 3DFACEs: a 30 x 30 grid on F1, its last rows again on F2 (corners
    // another part holds), then F1 again, with degenerate faces between.
    const auto grid = [&](const char* layer, int rows) {
        // Takes the last rows of the same 30 x 30 grid, so grid("F2", 4) makes 120 faces whose
        // corners the F1 part also holds. Vertices are numbered per part, so F2 has to store them
        // again under its own numbers.
        for (int j = 30 - rows; j < 30; ++j)
            for (int i = 0; i < 30; ++i)
                face(layer, {num(i), num(j), num(i + 1), num(j), num(i + 1), num(j + 1), num(i), num(j + 1)});
    };
    grid("F1", 30);
    grid("F2", 4);
    face("F2", {"0", "0", "1", "0", "1", "1", "0", "0"});     // last = first: a triangle
    face("F2", {"0", "0", "1", "0", "1", "0", "0", "1"});     // two equal in the middle
    face("F2", {"2", "2", "2", "2", "2", "2", "2", "2"});     // one point: dropped
    face("F2", {"0", "0", "-0", "0", "1", "1", "1", "-0"});   // -0 equals 0: a triangle
    // The return to F1 opens a third part of faces, and its first corner is stored as -0.
    face("F1", {"-0", "-0", "1", "0", "1", "1", "0", "1"});
    grid("F1", 2);
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return text;
}

// Every field of the parts, compared by bits where they are numbers.
void ExpectSameParts(PartsA& expected, PartsA& got)
{
    // Differing counts end the comparison here, because the loops below use the expected sizes to
    // index both sides.
    ASSERT_EQ(expected.GetCount(), got.GetCount());
    EXPECT_EQ(expected.ToText(), got.ToText());
    for (int i = 0; i < expected.GetCount(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const Parts1& e = expected.At(i);
        const Parts1& g = got.At(i);
        EXPECT_EQ(e.GetName(), g.GetName());
        EXPECT_EQ(e.GetPenColor(), g.GetPenColor());
        ASSERT_EQ(e.m_vertices.GetSize(), g.m_vertices.GetSize());
        // Bytes are compared so that a NaN matches itself and -0 differs from 0; comparing values
        // would go wrong in both cases.
        EXPECT_EQ(0, std::memcmp(e.m_vertices.GetData(), g.m_vertices.GetData(),
                                 sizeof(P3) * size_t(e.m_vertices.GetSize())));
        ASSERT_EQ(e.m_vertexFlags.GetSize(), g.m_vertexFlags.GetSize());
        for (int v = 0; v < e.m_vertexFlags.GetSize(); ++v)
            EXPECT_EQ(e.m_vertexFlags[v], g.m_vertexFlags[v]);
        ASSERT_EQ(e.GetLineCount(), g.GetLineCount());
        for (int l = 0; l < e.GetLineCount(); ++l) {
            EXPECT_EQ(e.GetLine(l).m_vertex1, g.GetLine(l).m_vertex1);
            EXPECT_EQ(e.GetLine(l).m_vertex2, g.GetLine(l).m_vertex2);
        }
        ASSERT_EQ(e.GetFaceCount(), g.GetFaceCount());
        for (int f = 0; f < e.GetFaceCount(); ++f) {
            const Face a = e.GetFace(f), b = g.GetFace(f);
            EXPECT_EQ(a.m_attr, b.m_attr);
            ASSERT_EQ(a.m_vertices.GetSize(), b.m_vertices.GetSize());
            for (int k = 0; k < a.m_vertices.GetSize(); ++k) {
                EXPECT_EQ(a.m_vertices[k], b.m_vertices[k]);
                EXPECT_EQ(a.m_edges[k], b.m_edges[k]);
            }
        }
    }
}

} // namespace

TEST(DxfToParts, NumberedVerticesEqualTheSearchedOnes)
{
    // Without a search window the conversion numbers each part's vertices
    // through a hash; a window wider than any table gives the same answers
    // through the part's own search. Parts, bits and the thread's search
    // state must agree.
    ScratchFolder scratch;
    Dxf doc;
    ASSERT_EQ(1, DxfIn().Read(Written(scratch, "numbering.dxf", NumberingDrawing()).c_str(), doc));
    // NaN reads as 0 from a file; entities may hold it all the same. Each
    // NaN is a vertex of its own.
    const double nan = std::nan("");
    // A copy of the last LINE, so it keeps layer C and joins that run. The number of parts stays
    // the same, and only the two NaN ends are new.
    DxfLine nanLine = doc.m_entities.m_lines.back();
    nanLine.m_start = {nan, 1, 0};
    nanLine.m_end = {nan, 1, 0};
    doc.m_entities.m_lines.push_back(nanLine);
    Dxf3dface nanFace = doc.m_entities.m_3dfaces.back();
    // Start and end get the same NaN, yet they must not be merged as equal neighbouring corners
    // are, since NaN does not equal itself.
    nanFace.m_start = nanFace.m_end = {nan, 0, 1};
    doc.m_entities.m_3dfaces.push_back(nanFace);
    ResetSearchState();
    PartsA numbered;
    doc.GetPartsA(numbered);
    // A copy, taken before the second conversion changes the thread's state.
    const P3ASearchState after = CurrentP3ASearchState();
    PartsA searched;
    {
        SearchWindow wide(1 << 30);
        doc.GetPartsA(searched);
        // Compared inside the block, while the wide window is still in force and its destructor
        // has not run.
        EXPECT_EQ(after.direction, CurrentP3ASearchState().direction);
        EXPECT_EQ(after.count, CurrentP3ASearchState().count);
    }
    ASSERT_EQ(12, numbered.GetCount()) << "lines A, B, A, C; 2 circles, arc, text, polyline; faces F1, F2, F1";
    ExpectSameParts(searched, numbered);
    // The drawing does hold what the test is about.
    int nans = 0, negativeZeros = 0;
    for (int i = 0; i < numbered.GetCount(); ++i)
        for (const P3& p : numbered.At(i).m_vertices) {
            nans += std::isnan(p.x);
            negativeZeros += p.x == 0 && std::signbit(p.x);
        }
    // Two come from the ends of the added LINE and at least one from the added face.
    EXPECT_GE(nans, 3);
    EXPECT_GE(negativeZeros, 1);
    EXPECT_GT(numbered.At(0).m_vertices.GetSize(), 100);
    // The used-up document converts the same.
    ResetSearchState();
    PartsA used;
    // This conversion has to come last, as it empties the document that the two before it needed
    // whole.
    std::move(doc).GetPartsA(used);
    ExpectSameParts(searched, used);
}
