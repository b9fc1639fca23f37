#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "parts/BuildStamp.h"
#include "parts/PartsA.h"
#include "platform/CodePage.h"
#include "platform/SysPath.h"
#include "system/Paths.h"
#include "system/TextArchive.h"
#include "tests/common/Scratch.h"
#include "tests/parts/PartsFileModels.h"
#include "tests/system/SettingsFixture.h"

namespace {

std::string Fixture(const std::string& name) { return ReadSysFile(std::string(QUELT_TEST_DATA) + "/efw/" + name); }

// Lines joined with CR LF after each.
std::wstring Lines(std::initializer_list<std::wstring> lines)
{
    std::wstring text;
    for (const auto& line : lines)
        text += line + L"\r\n";
    return text;
}

const std::wstring kHead = L";\tPartsA\t\t\tExporter  Ver.1.20 2023/09/25\t\"\\opt\\quelt\\bin\\quelt\"";
const std::wstring kEmptyPartLine =
    L"8355711 0 \"\" \"'0' '0.3' '8355711' '1.5' '1.5' \" \"'1' '16777215' '11' \" \"'0.2' '0' '2.5' \" ";
const std::wstring kEmptyHeaderLine = L"80 \"0 0 1 \" \"0 0 0 \" \"0 0 0 \" \"\" 0 0 ";

// n vertex lines.
std::wstring VertexLines(int n)
{
    std::wstring text;
    for (int i = 0; i < n; ++i)
        text += std::to_wstring(i) + L" 0 0 \r\n";
    return text;
}

// The fifteen lines of a part without elements, with present vertex lines
// in its vertex block, which announces announced vertices.
std::wstring EmptyPartText(int announced = 0, int present = 0)
{
    std::wstring text = Lines({kEmptyPartLine, kEmptyHeaderLine, std::to_wstring(announced) + L" 1 ;\tP3A_\t"});
    text += VertexLines(present);
    for (const wchar_t* name : {L"TextA", L"LineA", L"CircleA", L"FaceA", L"FaceA", L"FaceA", L"EdgeA", L"PointA",
                                L"TextA", L"TextHA", L"TextVA", L"PointA"})
        text += std::wstring(L"0 1 ;\t") + name + L"\t\r\n";
    return text;
}

class PartsFileTest : public testing::Test {
protected:
    void SetUp() override { SetPartsTextOrigin(kFixtureStamp, kFixtureProgram); }
    void TearDown() override { SetPartsTextOrigin(nullptr, nullptr); }

    TempFolder m_dir;
};

// Each fixture is written byte for byte by the converters' way (the text
// file writer) and by PartsA::SerializeBin into an archive of an .efw file,
// and reading it (both ways) and writing again gives the same bytes.
TEST_F(PartsFileTest, FixturesAreWrittenAndReadBackByteExact)
{
    struct Case {
        const char* file;
        PartsA model;
        bool shiftJis;
    };
    const Case cases[] = {
        {"empty_list.efw", PartsA(), true},
        {"empty_part.efw", ListOf({Parts1()}), true},
        {"rich_sjis.efw", ListOf({RichPart(L"外形 A")}), true},
        {"rich_utf16.efw", ListOf({RichPart(L"外形 é")}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.shiftJis && GetACP() != 932)
            continue; // Under code page 65001 every text is written as UTF-16LE.
        const std::string expected = Fixture(c.file);
        ASSERT_FALSE(expected.empty());

        const std::wstring path = m_dir / L"out.efw";
        ASSERT_TRUE(SaveTextFileCS(path.c_str(), CString(c.model.ToText()), false));
        EXPECT_EQ(ReadSysFile(ToSysPath(path)), expected);
        PartsA model = c.model;
        EXPECT_EQ(StoredBytes([&](CArchive& ar) { model.SerializeBin(ar); }, L"\\d\\x.EFW"), expected);

        WriteSysFile(ToSysPath(path), expected);
        CString text;
        ASSERT_TRUE(ReadTextFileCS(path.c_str(), text));
        PartsA read;
        EXPECT_TRUE(read.FromText(text.Std()));
        EXPECT_EQ(read.GetAutoGrow(), 1);
        EXPECT_EQ(read.ToText(), c.model.ToText());
        PartsA loaded;
        LoadBytes(expected, [&](CArchive& ar) { loaded.SerializeBin(ar); }, L"\\d\\in.efw");
        EXPECT_EQ(StoredBytes([&](CArchive& ar) { loaded.SerializeBin(ar); }, L"\\d\\again.efw"), expected);
    }
}

TEST_F(PartsFileTest, ReadingGivesTheFieldsBack)
{
    PartsA read;
    ASSERT_TRUE(read.FromText(ListOf({RichPart(L"外形 A")}).ToText()));
    ASSERT_EQ(read.GetSize(), 1);
    const Parts1& p = read.At(0);
    EXPECT_EQ(p.GetName(), L"外形 A");
    EXPECT_EQ(p.GetPenColor(), 255u);
    EXPECT_EQ(p.Pen().GetWidth(), 0.25);
    EXPECT_EQ(p.Brush().GetColor(), 0x00FF00u);
    EXPECT_EQ(p.Hatch().GetInterval(), -1.5);
    EXPECT_EQ(p.ViewEye().m_kind, '3');
    EXPECT_EQ(p.m_vertices.GetAt(5).x, 1.23456789012346e17);
    EXPECT_TRUE(std::signbit(p.m_vertices.GetAt(4).y));
    EXPECT_EQ(p.GetText(0).m_text, L"a\tb\"c,d\\e");
    EXPECT_EQ(p.GetTextH(0).m_faceName, L"ＭＳ ゴシック");
    EXPECT_EQ(p.GetTextHOutline(0).GetSize(), 3);
    EXPECT_EQ(p.GetFace1(0).m_extra, 5);
    EXPECT_EQ(p.GetEdge(0).m_kind, 'N');
    EXPECT_EQ(p.GetPoint2(0).m_edges.GetSize(), 2);
    EXPECT_EQ(p.m_displayMode, 1);
    EXPECT_EQ(p.m_levels, 2);
    // The extent is read into the stored extent.
    EXPECT_EQ(p.m_extent.min, P3(0, 0, -0.125));
    EXPECT_EQ(p.m_extent.max, P3(10, 5.5, 0));
}

TEST_F(PartsFileTest, PartHeaderLineDefaults)
{
    Parts p;
    p.m_vertexFlags.Add(7);
    p.m_displayMode = 4;
    EXPECT_TRUE(p.ParseHeader(L"50"));
    EXPECT_EQ(p.ViewEye().m_kind, '2');
    EXPECT_EQ(p.ViewEye().m_pos, P3(0, 0, 0));
    EXPECT_EQ(p.m_extent.max, P3(0, 0, 0));
    EXPECT_EQ(p.m_displayMode, -1);
    EXPECT_EQ(p.m_levels, -1);

    // A whole part from a header line alone: emptied, eye 'P' for an unknown
    // kind, and false, as its blocks are missing.
    EXPECT_FALSE(p.FromText(L"77 \"1 2 3 \""));
    EXPECT_EQ(p.ViewEye().m_kind, 'P');
    EXPECT_EQ(p.ViewEye().m_pos, P3(1, 2, 3));
    EXPECT_EQ(p.m_vertexFlags.GetSize(), 0);
}

// The list header's count is cut to what the lines can hold, a block or a
// part that runs past the text ends the read, and what was read stays.
TEST_F(PartsFileTest, ShortTextsEndTheReadWithWhatWasRead)
{
    const std::wstring one = L"1 1 " + kHead + L"\r\n";
    const std::wstring two = L"2 0 " + kHead + L"\r\n";
    struct Case {
        const char* what;
        std::wstring text;
        bool result;
        int parts;
        int vertices; // of the last part read
    };
    const Case cases[] = {
        {"empty text", L"", true, 0, 0},
        {"header only", L"5 1 " + kHead + L"\r\n", false, 0, 0},
        {"negative count", L"-3 1 " + kHead + L"\r\n" + EmptyPartText(), true, 0, 0},
        {"whole part", one + EmptyPartText(), true, 1, 0},
        {"huge count", L"2147483647 1 \r\n" + EmptyPartText(2, 2), false, 1, 2},
        {"second part under 15 lines", two + EmptyPartText() + Lines({kEmptyPartLine, kEmptyHeaderLine}), false, 1,
         0},
        {"second part missing", two + EmptyPartText(20, 20), false, 1, 20},
        {"block past the end",
         one + Lines({kEmptyPartLine, kEmptyHeaderLine, L"30 1 ;\tP3A_\t"}) + VertexLines(14), false, 1, 14},
    };
    for (const Case& c : cases) {
        PartsA list = ListOf({Parts1(), Parts1(), Parts1()});
        EXPECT_EQ(list.FromText(c.text), c.result) << c.what;
        ASSERT_EQ(list.GetSize(), c.parts) << c.what;
        if (c.parts > 0) {
            EXPECT_EQ(list.At(c.parts - 1).GetVertexCount(), c.vertices) << c.what;
        }
    }
    PartsA flagged;
    flagged.SetAutoGrow(0);
    EXPECT_TRUE(flagged.FromText(L"0 1 " + kHead));
    EXPECT_EQ(flagged.GetAutoGrow(), 1);
}

TEST_F(PartsFileTest, BuildVersionAndFileKind)
{
    EXPECT_EQ(BuildVersionText(), L"1.20 2023/09/25");
    EXPECT_DOUBLE_EQ(BuildDateValue(), 1.2020230925);
    SetPartsTextOrigin(nullptr, nullptr);
    const std::wstring own = BuildVersionText();
    EXPECT_TRUE(std::regex_match(own, std::wregex(L"1\\.20 20[0-9]{2}/[01][0-9]/[0-3][0-9]"))) << own;
    EXPECT_NE(PartsA().HeaderText().find(L"\"" + GetModulePath(nullptr).Std() + L"\""), std::wstring::npos);

    struct Case {
        const wchar_t* path;
        bool efw;
    };
    const Case cases[] = {{L"\\d\\a.efw", true},     {L"\\d\\B.EFW", true},   {L"\\d\\a.Efw", true},
                          {L"\\d\\a.efo", false},    {L"\\d\\a.efw.bak", false}, {L"\\x.efw\\a", false},
                          {L"\\d\\efw", false},      {L"\\d\\a.efwx", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPartsTextExt(c.path), c.efw) << c.path;
    CMemFile file;
    file.SetFilePath(L"\\d\\m.efw");
    EXPECT_TRUE(IsPartsTextFile(&file));
    EXPECT_FALSE(IsPartsTextFile(nullptr));
}

class PartsTextNames : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        SetPartsTextOrigin(kFixtureStamp, kFixtureProgram);
    }
    void TearDown() override
    {
        SetPartsTextOrigin(nullptr, nullptr);
        SettingsFixture::TearDown();
    }
    int LogCount()
    {
        const std::wstring log = ReadLog();
        int n = 0;
        for (size_t at = log.find(L"Parts text:"); at != std::wstring::npos; at = log.find(L"Parts text:", at + 1))
            ++n;
        return n;
    }
};

// A double quote, CR or LF in a part name or a font face name would shift
// every later token of its line: they are written as a single quote and
// blanks, so the pen, brush and hatch come back intact; one log line for
// the export.
TEST_F(PartsTextNames, NamesThatTheLineCannotCarryAreWrittenSafely)
{
    Parts1 part = RichPart(L"say \"hi\"\r\nnow");
    TextH h = part.GetTextH(0);
    h.m_faceName = L"F\"ace";
    part.SetTextH(0, h);
    const PartsA list = ListOf({part, part});
    const std::wstring text = list.ToText();
    EXPECT_NE(text.find(L"255 2 \"say 'hi'  now\" \"'2' "), std::wstring::npos);
    EXPECT_EQ(LogCount(), 1);

    PartsA read;
    ASSERT_TRUE(read.FromText(text));
    ASSERT_EQ(read.GetSize(), 2);
    const Parts1& p = read.At(1);
    EXPECT_EQ(p.GetName(), L"say 'hi'  now");
    EXPECT_EQ(p.GetTextH(0).m_faceName, L"F'ace");
    EXPECT_TRUE(p.MetricPBH::Equals(part));
    EXPECT_EQ(p.GetTextH(0).m_scaled, 1);
    EXPECT_EQ(p.GetTextHOutline(0).GetSize(), 3);

    // Names the line carries log nothing.
    ListOf({RichPart(L"plain")}).ToText();
    EXPECT_EQ(LogCount(), 1);
}

} // namespace

// Both texts of the build time come from the one stamp the build gives.
TEST(BuildStamp, TimeTextIsTheStampInNumbers)
{
    const std::wstring stamp = BuildStampText();
    const std::wstring time = BuildTimeText();
    ASSERT_TRUE(std::regex_match(time, std::wregex(L"\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}"))) << time;
    // "Mon Sep 25 14:34:24 2023" and "2023/09/25 14:34:24".
    EXPECT_EQ(stamp.substr(stamp.size() - 4), time.substr(0, 4));
    EXPECT_EQ(std::stoi(stamp.substr(8, 2)), std::stoi(time.substr(8, 2)));
    EXPECT_EQ(stamp.substr(11, 8), time.substr(11, 8));
    const std::wstring months = L"JanFebMarAprMayJunJulAugSepOctNovDec";
    EXPECT_EQ(int(months.find(stamp.substr(4, 3))) / 3 + 1, std::stoi(time.substr(5, 2)));
}
