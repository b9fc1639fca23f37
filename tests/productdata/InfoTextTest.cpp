// File information texts and icon names against small hand-made files: the
// exact texts with their three line ends, the readers' bounded reads, the
// version tables of the icon names and the unit record of exported models.
#include <gtest/gtest.h>

#include "platform/Icons.h"
#include "platform/ShellIcons.h"
#include "productdata/AccessItemND.h"
#include "productdata/DocI.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/TextEncoding.h"
#include "system/TimeText.h"
#include "tests/common/Scratch.h"

namespace {

// IL and IT differ only in the blank after U+3000, so an expected text has to pick the right one
// for each line; the third line end is a bare CR LF.
const std::wstring IL = L"\x3000 \r\n";
const std::wstring IT = L"\x3000\r\n";
// The same second as in the touch commands of Copy and Write; all three must change together, or
// the date line of Frame no longer matches.
constexpr int64_t kStamp = 1700000000;

// Type names as a fake shell gives them; icons record their size.
class FakeShell : public ShellIconSource {
public:
    // Makes a new 1 x 1 icon on each call and notes only whether the small one was wanted.
    HICON IconOf(const std::wstring&, bool small) override
    {
        asked.push_back(small);
        const DWORD pixel = 0xFF00FF00;
        return CreateIconFromPixels(1, 1, &pixel);
    }
    // One answer for every path, so Frame can hold the type line as a constant.
    std::wstring TypeNameOf(const std::wstring&) override { return L"型"; }
    // In order of the calls, true for a small icon.
    std::vector<bool> asked;
};

class InfoTextTest : public ::testing::Test {
protected:
    TempFolder m_dir;
    FakeShell m_shell;

    // The source is set by address, so TearDown has to clear it before m_shell goes away with the
    // fixture.
    void SetUp() override { SetShellIconSource(&m_shell); }
    void TearDown() override { SetShellIconSource(nullptr); }

    // The fixture copied into the scratch folder with a fixed time.
    std::wstring Copy(const char* name, const char* as = nullptr)
    {
        // With as, the copy gets another name or extension than the fixture, while its bytes stay
        // the same.
        const std::wstring target = m_dir / Utf8ToWide(as ? as : name);
        // The paths go in as the arguments $0 and $1 and are quoted there, so blanks in them do no
        // harm. touch has to come after cp, which gives the copy a time of its own.
        RunSh("cp \"$0\" \"$1\" && touch -d @1700000000 \"$1\"",
              {std::string(QUELT_TEST_DATA) + "/infotext/" + name, ToSysPath(target)});
        return target;
    }
    std::wstring Write(const std::wstring& name, const std::string& bytes)
    {
        const std::wstring target = m_dir / name;
        WriteSysFile(ToSysPath(target), bytes);
        // Set after the write, which would otherwise leave the current time on the file.
        RunSh("touch -d @1700000000 \"$0\"", {ToSysPath(target)});
        return target;
    }
    // The frame of a reader around its own lines.
    std::wstring Frame(const std::wstring& name, const std::wstring& size, const std::wstring& own) const
    {
        // The size comes in ready-made, with its number padded to six columns (three blanks before
        // 240), and own must bring its own line ends, since the place line follows it directly.
        return name + IL + L"種類： 型" + IL + L"更新日時： " + TimeToText(kStamp, L"%Y/%m/%d %H:%M:%S") + IL +
               L"サイズ： " + size + IL + own + L"場所： " + m_dir.Path() + IL;
    }
};

std::wstring S(const CString& text)
{
    return text.Std();
}

} // namespace

TEST_F(InfoTextTest, ItemFileShowsSiteSizeAreaAndNotes)
{
    const std::wstring path = Copy("site.tpg");
    // The lines mix both ends: name, size and date close with IL, author and notes with IT.
    EXPECT_EQ(Frame(L"site.tpg", L"   240  バイト",
                    L"外柵名称： 外柵Ａ" + IL + L"敷地サイズ： 3 x 2 x 1 Ｍ   6 ㎡" + IL + L"作成日： 2024/01/02" + IL +
                        L"作成者： 山田" + IT + L"注記： 角に注意" + IT),
              S(DocI_KAVO_TPG_GetInfoText(path.c_str())));
    // The document trims the last line end.
    const std::wstring full = S(DocIFile(path.c_str()).GetInfoText());
    // Only the tail is compared, from the last 場所 on. Frame puts an IL after the folder, and here
    // nothing may follow it.
    EXPECT_EQ(L"場所： " + m_dir.Path(), full.substr(full.rfind(L"場所")));
}

TEST_F(InfoTextTest, LayoutFilesShowVersionSiteAndEntries)
{
    const std::wstring tvr = Copy("block.tvr");
    // The item file of the same base name is in the folder before the text is asked for; fence.txf
    // below gets none and shows its version alone.
    Copy("block.tpg");
    EXPECT_EQ(Frame(L"block.tvr", L"   144  バイト", L"ファイルバージョン： 6.7" + IL + L"10 x 8   12切" + IL),
              S(DocI_KAVO_TVR_GetInfoText(tvr.c_str())));
    const std::wstring twn = Copy("plan.twn");
    Copy("plan.tpg");
    EXPECT_EQ(Frame(L"plan.twn", L"   144  バイト", L"ファイルバージョン： 1.2" + IL + L"洋型A" + IT + L"和型B" + IT),
              S(DocI_KAVO_TWN_GetInfoText(twn.c_str())));
    const std::wstring txf = Copy("fence.txf");
    EXPECT_EQ(Frame(L"fence.txf", L"   144  バイト", L"ファイルバージョン： 0.3" + IL),
              S(DocI_KAVO_TXF_GetInfoText(txf.c_str())));
    // A file without a header shows the negative code.
    const std::wstring bare = Write(L"bare.tje", std::string(200, 'a'));
    EXPECT_EQ(Frame(L"bare.tje", L"   200  バイト", L"ファイルバージョン： -1" + IL),
              S(DocI_KAVO_TJE_GetInfoText(bare.c_str())));
}

TEST_F(InfoTextTest, PatternFileHeadingsInShiftJisAndUtf16)
{
    // A value of several lines keeps bare CR LF between them and gets IT only after the last one.
    // Both encodings must give this same text.
    const std::wstring own = L"親柱" + IT + L"300 x 300 x 900" + IT + L"柱\r\n御影石" + IT + L"A=100\r\nB=200" + IT;
    const std::wstring sj = Copy("part.tvk");
    EXPECT_EQ(Frame(L"part.tvk", L"   131  バイト", L"ファイルバージョン： 20051520" + IT + own),
              S(DocI_KAVO_TVK_GetInfoText(sj.c_str())));
    // The size counts bytes on disk, so it grows from 131 to 198 although the values are the same;
    // the version line adds the mark for wide text.
    const std::wstring wide = Copy("part_w.tvk");
    EXPECT_EQ(Frame(L"part_w.tvk", L"   198  バイト", L"ファイルバージョン： 20051520 (WideChar)" + IT + own),
              S(DocI_KAVO_TVK_GetInfoText(wide.c_str())));
}

// The file is read part by part: a heading far into the file, and one cut
// by the edge of a part, give the texts that reading it whole gives.
TEST_F(InfoTextTest, PatternHeadingsBeyondAndAcrossTheFirstPart)
{
    // ";" at byte 262142: the heading straddles the part edge at 262144.
    std::string body(262140, 'x');
    body += "\r\n";
    // The ";" is byte 262142 and the two bytes of バ are 262143 and 262144, so the part edge cuts
    // the heading in the middle of a character.
    body += WideToCp932(L";バージョン\r\n20070000\r\n;部品名\r\n親柱\r\n;検索情報\r\n柱\r\n");
    const std::wstring path = Write(L"far.tvk", body);
    const std::wstring text = S(DocI_KAVO_TVK_GetInfoText(path.c_str()));
    EXPECT_NE(std::wstring::npos, text.find(L"サイズ： ")) << "framed";
    // The run starts with the end of the size line and closes with the place line, so nothing may
    // stand between or around the three values.
    EXPECT_NE(std::wstring::npos, text.find(IL + L"ファイルバージョン： 20070000" + IT + L"親柱" + IT + L"柱" + IT + L"場所"));
    // The 2007 row of the table in VersionTables has one name for both values of the major
    // setting, so this check does not hang on that setting.
    EXPECT_EQ(CString(L"ICON_TVK_2007_00"), DocI_KAVO_TVK_GetIconName(path.c_str()));
}

TEST_F(InfoTextTest, PatternIconFollowsTheMajorSetting)
{
    const std::wstring path = Copy("part.tvk");
    Env env(KAVO_ProfileName());
    // The setting changes between two calls on the same file, so the name has to follow the
    // current value: 20051520 gives 2005_20 with 0 and 2005_12 with 1.
    env.WriteInt(L"MaPat", L"IconTVK_is_Major", 0);
    EXPECT_EQ(CString(L"ICON_TVK_2005_20"), DocI_KAVO_TVK_GetIconName(path.c_str()));
    env.WriteInt(L"MaPat", L"IconTVK_is_Major", 1);
    EXPECT_EQ(CString(L"ICON_TVK_2005_12"), DocI_KAVO_TVK_GetIconName(path.c_str()));
    // No version heading: no name.
    const std::wstring none = Write(L"none.tvk", ";部品名\r\nA\r\n");
    EXPECT_EQ(CString(), DocI_KAVO_TVK_GetIconName(none.c_str()));
}

// Width and height as stored, whatever the origins (a 100-wide picture with
// x origin 10 is 100 wide).
TEST_F(InfoTextTest, TgaShowsStoredSizeDepthAndType)
{
    const std::wstring path = Copy("photo.tga");
    EXPECT_EQ(Frame(L"photo.tga", L"    26  バイト", L"大きさ： 100 x 50" + IL + L"32 ビット色\x3000 RLE 圧縮 RGB " + IL),
              S(DocI_TGA_GetInfoText(path.c_str())));
    // Missing bytes read as 0.
    const std::wstring cut = Write(L"cut.tga", std::string("\0\0\x02", 3));
    EXPECT_EQ(Frame(L"cut.tga", L"     3  バイト", L"大きさ： 0 x 0" + IL + L"0 ビット色\x3000 RGB " + IL),
              S(DocI_TGA_GetInfoText(cut.c_str())));
}

TEST_F(InfoTextTest, StlNeedsEightyBytes)
{
    const std::wstring ascii = Copy("ascii.stl");
    // The reader's own line ends in two plain blanks and CR LF, neither IL nor IT.
    EXPECT_EQ(Frame(L"ascii.stl", L"    90  バイト", L"STL ASCII  \r\n"), S(DocI_STL_GetInfoText(ascii.c_str())));
    const std::wstring shortFile = Copy("short.stl");
    // At 79 bytes the file is one short of the limit, and the reader gives an empty text without
    // even the frame.
    EXPECT_EQ(CString(), DocI_STL_GetInfoText(shortFile.c_str()));
    // The plain description takes over.
    const std::wstring plain = S(DocIFile(shortFile.c_str()).GetGenericInfoText());
    // touch does not set the creation time, so the comparison stops just before its value and the
    // later lines are searched for one by one.
    const std::wstring start = L"short.stl" + IL + L"種類： 型" + IL + L"作成日時： ";
    EXPECT_EQ(start, plain.substr(0, start.size()));
    EXPECT_NE(std::wstring::npos, plain.find(IL + L"アクセス日時： "));
    EXPECT_NE(std::wstring::npos, plain.find(L"サイズ： " + std::wstring(L"    79  バイト") + IL + L"場所： "));
}

TEST_F(InfoTextTest, UptVersionOnlyWithinTheFirstTenCharacters)
{
    const std::wstring path = Copy("model.upt");
    EXPECT_EQ(Frame(L"model.upt", L"    18  バイト", L"ファイルバージョン： 060208a" + IT),
              S(DocI_UPT_GetInfoText(path.c_str())));
    // The digits 060208 give year and month, 2006_02; the day and the letter do not enter the
    // name.
    EXPECT_EQ(CString(L"ICON_UPT_2006_02"), DocI_UPT_GetIconName(path.c_str()));
    const std::wstring late = Copy("late.upt");
    // A version found too late still leaves the whole frame, only with no line of its own, and
    // there is no icon name.
    EXPECT_EQ(Frame(L"late.upt", L"    25  バイト", L""), S(DocI_UPT_GetInfoText(late.c_str())));
    EXPECT_EQ(CString(), DocI_UPT_GetIconName(late.c_str()));
}

TEST_F(InfoTextTest, QewTextAndBinaryHeaders)
{
    const std::wstring text = Copy("text.qew");
    EXPECT_EQ(CString(L"ASCII\r\nversion\r\n1.30\r\nmachine\r\nKV-200\r\nclient\r\nQuarryGen2008 1.30.TFWQ\r\n"),
              DocI_QEW_ReadHeader(text.c_str()));
    // The literal is split after \x3000 because a hex escape takes every hex digit that follows,
    // so the 1 of 1.30 would become part of the character.
    EXPECT_EQ(Frame(L"text.qew", L"    86  バイト",
                    L"ASCII\x3000" L"1.30\x3000" L"KV-200" + IT + L"QuarryGen2008 1.30.TFWQ\r\n"),
              S(DocI_QEW_GetInfoText(text.c_str())));
    EXPECT_EQ(CString(L"ICON_QEW_130_VR"), DocI_QEW_GetIconName(text.c_str()));

    // Control bytes and bytes from 0x80 up break lines: no Japanese survives.
    const std::wstring binary = Copy("binary.qew");
    EXPECT_EQ(L"0303bin\r\nversion\r\n1.10\r\nclient\r\nQuarryGen20081.53\r\n{\r\n",
              S(DocI_QEW_ReadHeader(binary.c_str())));
    // This header has no machine line, and its place in the joined line is left out without an
    // extra blank.
    EXPECT_EQ(Frame(L"binary.qew", L"    72  バイト", L"0303bin\x3000" L"1.10\x3000" L"QuarryGen20081.53\r\n"),
              S(DocI_QEW_GetInfoText(binary.c_str())));
    // The year after the product word is dropped: client 1.53.
    EXPECT_EQ(CString(L"ICON_QEW_153_07"), DocI_QEW_GetIconName(binary.c_str()));
}

TEST_F(InfoTextTest, QewMarkFarIntoTheFileAndKeywordOnTheLastLine)
{
    // The form mark beyond the header's 500 characters still decides.
    const std::wstring far = Write(L"far.qew", "\"version\"\r\n\"2.5\"\r\n" + std::string(2000, ' ') + "0303txt\r\n");
    // The quotes are gone from the lines, and the run of blanks adds no line.
    EXPECT_EQ(CString(L"version\r\n2.5\r\n"), DocI_QEW_ReadHeader(far.c_str()));
    EXPECT_EQ(CString(L"ICON_QEW_200_07"), DocI_QEW_GetIconName(far.c_str()));
    // The keyword has no line after it to take a value from, so looking for one has to stop at the
    // end of the text.
    const std::wstring last = Write(L"last.qew", "\"ASCII\"\r\n\"version\"\r\n");
    // Without a client the joined line gets no line end, and the place line follows straight after
    // the U+3000.
    EXPECT_EQ(Frame(L"last.qew", L"    20  バイト", L"ASCII\x3000"), S(DocI_QEW_GetInfoText(last.c_str())));
    // A missing version counts as 0 in the name.
    EXPECT_EQ(CString(L"ICON_QEW_0_0_00"), DocI_QEW_GetIconName(last.c_str()));
}

TEST_F(InfoTextTest, TextPreviewOfSeventeenLines)
{
    const std::wstring path = Copy("notes.tfd");
    std::wstring lines;
    for (int i = 1; i <= 15; ++i)
        lines += (i == 3 ? std::wstring(80, L'x') + L"..." : L"line " + std::to_wstring(i) + L" end") + L"\r\n";
    lines += L"...\r\n";
    // For a text file the size line also tells the byte order mark and the encoding.
    EXPECT_EQ(Frame(L"notes.tfd", L"   286  バイト  BOM  ( UTF-8 )", lines), S(DocI_KAVO_GetInfoText(path.c_str())));
}

TEST_F(InfoTextTest, TextPreviewStopsAtTenMebibytes)
{
    std::string text = "first\r\n";
    // 10485760 is 10 x 1024 x 1024, the largest size that still gets a preview; after the first
    // line all of it is one long line.
    text.resize(10485760, 'a');
    const std::wstring at = Write(L"at.txt", text);
    EXPECT_NE(std::wstring::npos, S(DocIFile(at.c_str()).GetGenericInfoText()).find(L"\r\nfirst\r\n"));
    // One byte past the limit drops the preview.
    text += 'a';
    const std::wstring over = Write(L"over.txt", text);
    const std::wstring plain = S(DocIFile(over.c_str()).GetGenericInfoText());
    EXPECT_EQ(std::wstring::npos, plain.find(L"first"));
    // Shows that the description itself was still made, so the missing preview is not just an
    // empty text.
    EXPECT_NE(std::wstring::npos, plain.find(L"作成日時： "));
}

TEST_F(InfoTextTest, MissingFilesAndForeignExtensions)
{
    const std::wstring missing = m_dir / L"gone.tvr";
    EXPECT_EQ(CString(L"ファイルが存在しません"), DocIFile(missing.c_str()).GetInfoText());
    // The readers of one kind add the kind to the message; the text reader says TXT even for an
    // .mtl file.
    EXPECT_EQ(CString(L"ファイルが存在しません．TVR"), DocI_KAVO_TVR_GetInfoText(missing.c_str()));
    // A missing file gives the message here too, not an empty name, so a caller cannot take every
    // non-empty result for an icon name.
    EXPECT_EQ(CString(L"ファイルが存在しません．TVR"), DocI_KAVO_TVR_GetIconName(missing.c_str()));
    EXPECT_EQ(CString(L"ファイルが存在しません．TXT"), DocI_KAVO_GetInfoText((m_dir / L"gone.mtl").c_str()));
    // A missing file gets no icon at all, not even the shell's.
    EXPECT_EQ(nullptr, DocIFile(missing.c_str()).GetIcon(32));
    // The bytes are those of a valid layout and only the extension differs: the readers go by the
    // extension and answer with an empty text.
    const std::wstring tvr = Copy("block.tvr", "block.dat");
    EXPECT_EQ(CString(), DocI_KAVO_TVR_GetInfoText(tvr.c_str()));
    EXPECT_EQ(CString(), DocI_KAVO_TVR_GetIconName(tvr.c_str()));
    EXPECT_EQ(CString(), DocI_KAVO_GetInfoText(tvr.c_str()));
}

TEST_F(InfoTextTest, IconsFallBackToTheShellsOfTheAskedSize)
{
    const std::wstring tvr = Copy("block.tvr");
    EXPECT_EQ(CString(L"ICON_TVR_V67"), DocI_KAVO_GetIconName(tvr.c_str()));
    const std::wstring txf = Copy("fence.txf");
    // Version 0.3 is below the numbered names for .txf, hence the one with underscores.
    EXPECT_EQ(CString(L"ICON_TXF_V__"), DocI_KAVO_GetIconName(txf.c_str()));
    // No icon resources ship: the shell's icon, small at 16 pixels.
    for (int size : {16, 32}) {
        HICON icon = DocIFile(tvr.c_str()).GetIcon(size);
        ASSERT_NE(nullptr, icon);
        // The icon belongs to the caller of GetIcon.
        DestroyIcon(icon);
    }
    // The two entries are the calls for 16 and 32, in that order; the name lookups above did not
    // ask the shell.
    EXPECT_EQ((std::vector<bool>{true, false}), m_shell.asked);
    // FF FE is the byte order mark of little-endian UTF-16. The length 4 keeps the closing zero
    // byte, which the literal alone would lose.
    const std::wstring utf16 = Write(L"wide.tpg", std::string("\xff\xfe\x61\x00", 4));
    EXPECT_EQ(CString(L"ICON_TPG_WIDE"), DocI_KAVO_GetIconName(utf16.c_str()));
    EXPECT_EQ(CString(), DocI_KAVO_GetIconName(Copy("site.tpg").c_str()));
}

TEST(IconNames, VersionTables)
{
    // A version between two steps mostly takes the lower one, as 2.65 gives V26 and 1.9 gives V15,
    // but there are gaps with no name, such as 3.5 and 2.8, and nothing above 6.7. -1 is the code
    // of a file without a header and has no name in either table.
    const struct {
        double v;
        const wchar_t* tvr;
        const wchar_t* txf;
    } cases[] = {
        {9.9, L"", L""},           {6.8, L"", L""},           {6.7, L"ICON_TVR_V67", L""},
        {3.5, L"", L""},           {3.1, L"ICON_TVR_V31", L""}, {3.0, L"ICON_TVR_V30", L""},
        {2.8, L"", L""},           {2.65, L"ICON_TVR_V26", L""}, {2.0, L"ICON_TVR_V20", L""},
        {1.9, L"ICON_TVR_V15", L""}, {1.1, L"ICON_TVR_V11", L"ICON_TXF_V11"},
        {1.0, L"ICON_TVR_V10", L"ICON_TXF_V10"}, {0.9, L"ICON_TVR_V06", L""},
        {0.7, L"ICON_TVR_V06", L"ICON_TXF_V07"}, {0.45, L"ICON_TVR_V04", L"ICON_TXF_V04"},
        {0.3, L"ICON_TVR_V03", L"ICON_TXF_V__"}, {0.1, L"", L"ICON_TXF_V__"}, {-1, L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CString(c.tvr), TvrIconNameOf(c.v)) << c.v;
        EXPECT_EQ(CString(c.txf), TxfIconNameOf(c.v)) << c.v;
    }
    // With major, finer steps fall together: 20051511, 20051513, 20051520 and 20051550 all give
    // 2005_12, and 20051603 gives 61 where the fine name has 63.
    const struct {
        int g;
        const wchar_t* fine;
        const wchar_t* major;
    } tvk[] = {
        {20070001, L"ICON_TVK_2007_00", L"ICON_TVK_2007_00"}, {20060000, L"ICON_TVK_2006_00", L"ICON_TVK_2006_00"},
        {20051700, L"ICON_TVK_2005_65", L"ICON_TVK_2005_65"}, {20051603, L"ICON_TVK_2005_63", L"ICON_TVK_2005_61"},
        {20051600, L"ICON_TVK_2005_60", L"ICON_TVK_2005_60"}, {20051550, L"ICON_TVK_2005_33", L"ICON_TVK_2005_12"},
        {20051520, L"ICON_TVK_2005_20", L"ICON_TVK_2005_12"}, {20051513, L"ICON_TVK_2005_13", L"ICON_TVK_2005_12"},
        {20051511, L"ICON_TVK_2005_12", L"ICON_TVK_2005_12"}, {20051509, L"ICON_TVK_2005_11", L"ICON_TVK_2005_11"},
        {19990000, L"ICON_TVK_1997_09", L"ICON_TVK_1997_09"},
    };
    for (const auto& c : tvk) {
        EXPECT_EQ(CString(c.fine), TvkIconNameOf(c.g, false)) << c.g;
        EXPECT_EQ(CString(c.major), TvkIconNameOf(c.g, true)) << c.g;
    }
    // The number is the version's digits without a leading zero, so 81117 gives 2008_11. 20813 is
    // the first to get 2002_08; one less falls back to 2000_00. 90000 gets the name with
    // underscores.
    EXPECT_EQ(CString(L"ICON_UPT_20_____"), UptIconNameOf(90000));
    EXPECT_EQ(CString(L"ICON_UPT_2008_11"), UptIconNameOf(81117));
    EXPECT_EQ(CString(L"ICON_UPT_2002_08"), UptIconNameOf(20813));
    EXPECT_EQ(CString(L"ICON_UPT_2000_00"), UptIconNameOf(20812));
}

TEST_F(InfoTextTest, UnitRecordWrittenIntoTheItemFileBesideAModel)
{
    const std::wstring model = Write(L"model.t8q", "x");
    // There is no model.tpg yet, and the call fails rather than making one.
    EXPECT_FALSE(WriteUnitItem(model.c_str(), 2));
    Copy("site.tpg", "model.tpg");
    const std::string before = ReadSysFile(ToSysPath(m_dir / L"model.tpg"));
    // For an .obj the call succeeds but leaves the item file as it was, byte for byte, so true
    // does not mean that a record was written.
    EXPECT_TRUE(WriteUnitItem((m_dir / L"model.obj").c_str(), 2));
    EXPECT_EQ(before, ReadSysFile(ToSysPath(m_dir / L"model.tpg")));
    // Counted through a temporary, which is gone before the file is written.
    const int items = AccessTPG(model.c_str()).GetItemCount();
    EXPECT_TRUE(WriteUnitItem(model.c_str(), 2));
    // Opened anew after the write, so the items come from the file as it now stands.
    AccessTPG tpg(model.c_str());
    // The leading 2 is the number passed in, and the list behind it pairs 2 with mm.
    EXPECT_EQ(CString(L"2     0 M   1 尺    2 mm    3 cm     4  寸      5 分"), tpg.GetItemData(L"IN_G3toM_P_unit"));
    // The items that were there before must survive the write.
    EXPECT_EQ(CString(L"外柵Ａ"), tpg.GetItemData(L"FN_Name________"));
    // The unit record and a history item.
    EXPECT_EQ(items + 2, tpg.GetItemCount());
}
