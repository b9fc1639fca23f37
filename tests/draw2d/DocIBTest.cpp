// Title metafiles of files and their thumbnail bitmaps: the type rules, the
// four-quarter item picture, text pictures, frame and background colours,
// icon sizes, and the bounded wait for the cross-process mutex.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw2d/Color16.h"
#include "draw2d/DocIB.h"
#include "draw2d/MetaFile.h"
#include "draw2d/PreviewCache.h"
#include "draw2d/TitleCache.h"
#include "draw2d/UseGdiPlus.h"
#include "platform/FileStamp.h"
#include "platform/FileTimes.h"
#include "platform/MetaFileDC.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"
#include "platform/ShellIcons.h"
#include "platform/SpecialFolders.h"
#include "platform/SysColors.h"
#include "platform/SysTime.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "system/ProfileCache.h"
#include "system/SettingsLocations.h"
#include "system/TextArchive.h"
#include "system/TextFiles.h"
#include "tests/common/MemoryPicture.h"
#include "tests/common/Scratch.h"
#include "tests/system/TempEnv.h"

namespace {

// Builds small source files in a temporary environment, asks DocIBFile for their title metafile or
// bitmap, and judges the result by path, file time, metafile records or single pixels. The title
// comes first: GetBitmap draws from the picture that MakeTitleMF finds or makes, and gives null
// without one. Settings, the icon source and the mutex wait are shared by the whole process, so
// the fixture sets the first two before each of its tests and resets the last two afterwards. One
// test starts this program again as a child to hold the bitmap mutex.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

void SetDocIB(const wchar_t* key, int value)
{
    Env(KAVO_ProfileName()).WriteInt(L"DocIB", key, value);
    // Without the reset, a value cached from an earlier read could hide the one just written.
    ResetProfileCache();
}

// Writes the switch to two profiles. Settings already read stay in force until
// ForgetGdiPlusSettings, so a caller must call that next.
void SetGdiPlus(int on)
{
    Env(KAVO_ProfileName()).WriteInt(L"GDIPlus", L"UseGDIPlus", on);
    Profile(L"").WriteInt(L"GDIPlus", L"UseGDIPlus", on);
}

// A 100 x 100 EMF filled red.
void WriteRedPicture(const std::wstring& path)
{
    MetaFile mf;
    const CRect rect(0, 0, 100, 100);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(mf.Create(nullptr, &rect, path.c_str()));
    CDC* dc = mf.GetDC();
    CBrush brush(kRed);
    // The pen has the brush's colour, so the rectangle has no border of another colour.
    CPen pen(PS_SOLID, 1, kRed);
    dc->SelectObject(&brush);
    dc->SelectObject(&pen);
    dc->Rectangle(0, 0, 100, 100);
    mf.Close();
}

// The records after the header record.
ByteVec RecordsOf(const std::wstring& path)
{
    const ByteVec bytes = ReadFileBytes(path);
    if (bytes.size() < 8)
        return {};
    // Bytes 4 to 7 of an EMF hold the length of its header record, low byte first. The top byte is
    // widened before the shift because shifting it as an int could overflow into the sign.
    const uint32_t headerSize = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (uint32_t(bytes[7]) << 24);
    // A length beyond the end of the file gives an empty result instead of reading past the
    // buffer.
    return headerSize <= bytes.size() ? ByteVec(bytes.begin() + headerSize, bytes.end()) : ByteVec{};
}

// Keeps the paths reported through AddComposed, so a test can tell a newly composed picture from
// one found in the cache: the count grows only for the former.
class CollectingList : public DocIBList {
public:
    void AddComposed(const CString& path) override { paths.push_back(path); }
    std::vector<CString> paths;
};

// A solid blue icon of the asked size.
class BlueIcons : public ShellIconSource {
public:
    HICON IconOf(const std::wstring&, bool small) override
    {
        const int side = small ? 16 : 32;
        // These pixels are 0xAARRGGBB, so this is opaque blue. As a COLORREF the same blue is
        // kBlue, with the bytes in the opposite order.
        std::vector<DWORD> pixels(size_t(side) * side, 0xFF0000FF);
        return CreateIconFromPixels(side, side, pixels.data());
    }
};

// An item with a real path but an empty title, to show that GetBitmap gives null for want of a
// title even when the file exists.
class NoTitle : public DocIB {
public:
    explicit NoTitle(const std::wstring& path) : m_path(path.c_str()) {}
    CString GetTitleMF() override { return CString(); }
    HICON GetIcon(int) override { return nullptr; }
    CString GetFilePath() const override { return m_path; }

private:
    CString m_path;
};

// Reads a 32-bit pixel, stored as blue, green, red and a fourth byte that is dropped, and returns
// it as a COLORREF that can be compared with RGB values.
COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    const BYTE* p = bitmap->Row(y) + 4 * x;
    return RGB(p[2], p[1], p[0]);
}

class DocIBTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The source is a member of the fixture and is registered by pointer, so TearDown must
        // take it out before the fixture is destroyed.
        SetShellIconSource(&m_icons);
        SetDocIB(L"DrawIconInImage", 0);
        SetDocIB(L"MakeTitleMF", 0);
    }
    void TearDown() override
    {
        SetShellIconSource(nullptr);
        // Puts the wait back for later tests, since one test shortens it to 300.
        DocIB::SetBitmapWait(30000);
    }
    TempEnv m_env;
    BlueIcons m_icons;
};

} // namespace

TEST(DocIBText, FontSizeTable)
{
    const auto lines = [](int n, const std::wstring& line) {
        std::wstring text;
        for (int i = 0; i < n; ++i)
            text += line + L"\r\n";
        return text;
    };
    // The divisions are of integers: for 30 characters, 1000 / 31 = 32, 32 x 8 / 10 = 25, times 10
    // = 250. For 300 characters the same steps give 20, which is raised to 120.
    const struct {
        std::wstring text;
        int size;
    } cases[] = {
        {lines(60, L"ab"), 300},              // many lines, few characters
        {lines(60, std::wstring(10, L'x')), 120}, // many lines, 500 characters or more
        {lines(8, std::wstring(11, L'x')), 400},  // (500 / 10 x 8 / 10) x 10
        {L"one line without a break", 500},   // limited to 500
        {lines(2, std::wstring(300, L'w')), 120}, // too wide: limited to 120
        {lines(3, std::wstring(30, L'w')), 250},  // (1000 / 31 x 8 / 10) x 10
    };
    for (const auto& k : cases)
        EXPECT_EQ(TextFileFontSize(k.text), k.size) << k.text.size();
    // Only the first 100 CRs count.
    EXPECT_EQ(TextFileFontSize(lines(150, L"a") + std::wstring(1000, L'z')), 120);
}

TEST(DocIBIcons, SizeTable)
{
    // Pairs of picture side and icon side. Up to 192 the icon grows in steps; the larger rows fit
    // a quarter of the side rounded down to a multiple of 4: 600 / 4 = 150 gives 148.
    const int cases[][2] = {{12, 4}, {16, 4}, {17, 8}, {32, 8}, {64, 16}, {100, 32}, {128, 32},
                            {150, 48}, {192, 48}, {193, 48}, {600, 148}};
    for (const auto& k : cases)
        EXPECT_EQ(DocIBIconSize(k[0]), k[1]) << k[0];
    EXPECT_EQ(EncodingFrameColor(8), 0x80E6E6u);
    EXPECT_EQ(EncodingFrameColor(74), 0x80C080u);
    EXPECT_EQ(EncodingFrameColor(99), 0u);
    // CLR_INVALID means no colour, unlike the 0 above, which is black.
    EXPECT_EQ(EncodingFrameColor(0), CLR_INVALID);
}

TEST_F(DocIBTest, EmfIsItsOwnTitle)
{
    // The file is never created: the extension alone decides, and the path comes back unchanged.
    const std::wstring emf = m_env.Wide("/pic.emf");
    DocIBFile item(emf.c_str());
    EXPECT_EQ(item.MakeTitleMF(), emf.c_str());
}

TEST_F(DocIBTest, ItemWithOnlyD001ComposesTheLowerLeftQuarter)
{
    const std::wstring item = m_env.Wide("/item.tpg");
    ASSERT_TRUE(SaveTextUTF8(item, L"item", false));
    // Only the D001 picture exists, so the other three quarters must stay empty.
    WriteRedPicture(m_env.Wide("/itemD001.emf"));
    CollectingList list;
    DocIBFile doc(item.c_str(), &list);
    const CString title = doc.MakeTitleMF();
    ASSERT_TRUE(FileExists(title));
    EXPECT_EQ(title, TitleMFCacheName(item.c_str()));
    ASSERT_EQ(list.paths.size(), 1u);
    EXPECT_EQ(list.paths[0], title);
    // The composed picture takes the item's time, not the time it was made.
    EXPECT_EQ(FileModTime(title).GetTime(), FileModTime(item.c_str()).GetTime());

    // The records of that picture played into (0, 300, 300, 600) of a
    // 600 x 600 recording.
    const std::wstring expected = m_env.Wide("/expected.emf");
    {
        MetaFile mf;
        const CRect whole(0, 0, 600, 600);
        ASSERT_TRUE(mf.Create(nullptr, &whole, expected.c_str()));
        MetaFile(m_env.Wide("/itemD001.emf").c_str()).Draw(mf.GetDC(), CRect(0, 300, 300, 600));
        mf.Close();
    }
    // Headers are left out so that only the drawing itself is compared.
    EXPECT_EQ(RecordsOf(title.Std()), RecordsOf(expected));

    // What was drawn lies in the lower-left quarter of the 600 x 600 picture.
    HENHMETAFILE composed = GetEnhMetaFileW(title);
    ASSERT_NE(composed, nullptr);
    ENHMETAHEADER h;
    ASSERT_NE(GetEnhMetaFileHeader(composed, sizeof h, &h), 0u);
    EXPECT_GE(h.rclBounds.left, 0);
    EXPECT_GE(h.rclBounds.top, 300);
    EXPECT_LT(h.rclBounds.right, 300);
    EXPECT_LT(h.rclBounds.bottom, 600);
    // The bounds must also span most of the quarter; a tiny mark inside it would pass the four
    // checks above.
    EXPECT_GT(h.rclBounds.right - h.rclBounds.left, 200);
    DeleteEnhMetaFile(composed);

    // Found again without composing.
    EXPECT_EQ(doc.MakeTitleMF(), title);
    // A second report to the list would mean the picture had been composed again.
    EXPECT_EQ(list.paths.size(), 1u);
}

TEST_F(DocIBTest, TypeRulesFindPicturesBesideTheFile)
{
    // The picture's name is not simply the file's with another extension: viewprs1.txf leads to
    // viewH.emf, while pers.tvr below leads to pers.emf.
    const std::wstring txf = m_env.Wide("/viewprs1.txf");
    ASSERT_TRUE(SaveTextUTF8(txf, L"t", false));
    WriteRedPicture(m_env.Wide("/viewH.emf"));
    EXPECT_EQ(DocIBFile(txf.c_str()).MakeTitleMF(), m_env.Wide("/viewH.emf").c_str());

    const std::wstring tvr = m_env.Wide("/pers.tvr");
    ASSERT_TRUE(SaveTextUTF8(tvr, L"r", false));
    WriteRedPicture(m_env.Wide("/pers.emf"));
    EXPECT_EQ(DocIBFile(tvr.c_str()).MakeTitleMF(), m_env.Wide("/pers.emf").c_str());

    // A TVK pattern looks in the block-picture cache named after the last
    // five characters of its path.
    const std::wstring tvk = m_env.Wide("/1234.tvk");
    ASSERT_TRUE(SaveTextUTF8(tvk, L"k", false));
    // The folder is keyed by "4.tvk", the end of the path, and the file name starts with the full
    // stem "1234". The picture is found only under this exact name.
    const CString block = TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TGx", L"4.tvk") + L"1234" +
                          L"__240_32767_32767_0.000_回転____反転_000_CMG____.emf";
    WriteRedPicture(block.Std());
    EXPECT_EQ(DocIBFile(tvk.c_str()).MakeTitleMF(), block);
}

TEST_F(DocIBTest, UnknownKindsGiveNothingAndNoteTheirTypes)
{
    const std::wstring stl = m_env.Wide("/part.stl"), xyz = m_env.Wide("/thing.xyz");
    ASSERT_TRUE(SaveTextUTF8(stl, L"solid", false));
    ASSERT_TRUE(SaveTextUTF8(xyz, L"?", false));
    EXPECT_EQ(DocIBFile(xyz.c_str()).MakeTitleMF(), L"");
    EXPECT_EQ(DocIBFile(stl.c_str()).MakeTitleMF(), L"");
    CStringArray lines;
    LoadLinesFileCS(MakeCMF_OthFilesPath(), lines);
    // Both kinds give an empty title, but only the .stl path is noted; the .xyz file, asked for
    // first, leaves no line.
    ASSERT_EQ(lines.GetSize(), 1);
    EXPECT_EQ(lines[0], stl.c_str());
}

TEST_F(DocIBTest, TextPictureKeepsTheTextFilesTime)
{
    const std::wstring text = m_env.Wide("/note.txt"), emf = m_env.Wide("/note.emf");
    ASSERT_TRUE(SaveTextUTF8(text, L"hello\r\nworld\r\n", false));
    // The text is made 100 seconds older, so a picture that merely kept its own creation time
    // would not match.
    F_Time(text).SetMTime(FileModTime(text.c_str()).GetTime() - 100);
    ASSERT_TRUE(TextFileMF(text.c_str(), emf.c_str(), true));
    const FileStamp first = GetFileStamp(emf);
    EXPECT_EQ(FileModTime(emf.c_str()).GetTime(), FileModTime(text.c_str()).GetTime());
    ASSERT_TRUE(TextFileMF(text.c_str(), emf.c_str(), true));
    EXPECT_EQ(GetFileStamp(emf), first); // kept, not drawn again
    const std::wstring empty = m_env.Wide("/empty.txt");
    ASSERT_TRUE(SaveTextUTF8(empty, L"", false));
    // An empty text gives no picture and reports failure.
    EXPECT_FALSE(TextFileMF(empty.c_str(), m_env.Wide("/empty.emf").c_str(), true));
}

TEST_F(DocIBTest, SecondBitmapOfATextFileDrawsNoNewPicture)
{
    const std::wstring text = m_env.Wide("/memo.txt");
    ASSERT_TRUE(SaveTextUTF8(text, L"memo\r\n", true));
    F_Time(text).SetMTime(FileModTime(text.c_str()).GetTime() - 100);
    DocIBFile doc(text.c_str());
    HBITMAP first = doc.GetBitmap(64, 64);
    ASSERT_NE(first, nullptr);
    const CString title = doc.MakeTitleMF();
    ASSERT_TRUE(FileExists(title));
    // Taken once the picture exists, so that the second GetBitmap can be shown to leave the file
    // untouched.
    const FileStamp stamp = GetFileStamp(title.Std());
    // The picture keeps its source's time (a fresh time would make the
    // cache check drop it).
    EXPECT_EQ(FileModTime(title).GetTime(), FileModTime(text.c_str()).GetTime());
    HBITMAP second = doc.GetBitmap(64, 64);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetFileStamp(title.Std()), stamp);
    DeleteObject(first);
    DeleteObject(second);
}

TEST_F(DocIBTest, BitmapSizesAndIcons)
{
    const std::wstring emf = m_env.Wide("/pic.emf");
    WriteRedPicture(emf);
    DocIBFile doc(emf.c_str());
    // A size of 0 x 0 asks for the default, 600 x 600.
    HBITMAP big = doc.GetBitmap(0, 0);
    ASSERT_NE(big, nullptr);
    BITMAP bm;
    big->GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 600);
    EXPECT_EQ(bm.bmHeight, 600);
    EXPECT_NE(PixelOf(big, 3, 3), kBlue); // no icon by default
    DeleteObject(big);

    SetDocIB(L"DrawIconInImage", 1);
    big = doc.GetBitmap(0, 0);
    ASSERT_NE(big, nullptr);
    // At 600 the icon side is 148, and the blue reaches from pixel 1 to pixel 148. The bitmap of
    // side 100 has an icon of 32, so there blue ends just after pixel 32.
    EXPECT_EQ(PixelOf(big, 1, 1), kBlue);
    EXPECT_EQ(PixelOf(big, 148, 148), kBlue);
    EXPECT_NE(PixelOf(big, 150, 150), kBlue);
    DeleteObject(big);
    HBITMAP small = doc.GetBitmap(100, 100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(PixelOf(small, 32, 32), kBlue);
    EXPECT_NE(PixelOf(small, 34, 34), kBlue);
    DeleteObject(small);

    // An oversized request is refused with null, as are the missing file and the empty title
    // below.
    EXPECT_EQ(doc.GetBitmap(4097, 10), nullptr);
    EXPECT_EQ(DocIBFile(m_env.Wide("/missing.emf").c_str()).GetBitmap(10, 10), nullptr);
    EXPECT_EQ(NoTitle(emf).GetBitmap(10, 10), nullptr);
}

TEST_F(DocIBTest, FrameAndBackgroundTellEncodingAndKind)
{
    // The exact pixel colours are checked with GDI+ off; the end of the test switches it on again
    // for those that follow.
    SetGdiPlus(0);
    ForgetGdiPlusSettings();
    const std::wstring utf8 = m_env.Wide("/a.txt"), sjis = m_env.Wide("/b.csv");
    ASSERT_TRUE(SaveTextUTF8(utf8, L"a", true));
    // Written as raw Shift-JIS bytes, since the frame colour depends on the encoding found in the
    // file.
    WriteSysFile(m_env.Sys() + "/b.csv", "\x82\xa0,\x82\xa2\r\n");
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const struct {
        std::wstring path;
        COLORREF frame;
        int turn;
    } cases[] = {{utf8, 0x80E6E6, 180}, {sjis, 0x80C080, 270}};
    for (const auto& k : cases) {
        HBITMAP bitmap = DocIBFile(k.path.c_str()).GetBitmap(200, 200);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(PixelOf(bitmap, 0, 100), k.frame);
        EXPECT_EQ(PixelOf(bitmap, 199, 100), k.frame);
        // The background is the window colour with its hue turned by an angle for the kind of
        // file. The mask drops the high byte, which ColorHSV keeps and PixelOf never returns.
        EXPECT_EQ(PixelOf(bitmap, 10, 190), ColorHSV(window).RotateHue(k.turn).GetRGB() & 0xFFFFFF);
        DeleteObject(bitmap);
    }
    SetGdiPlus(1);
    ForgetGdiPlusSettings();
}

// Child side of the test below: holds "DocIB::GetBitmap" until killed when
// QUELT_DOCIB_READY names the file to write once it holds it.
TEST(DocIBChild, HoldsTheBitmapMutex)
{
    const char* ready = std::getenv("QUELT_DOCIB_READY");
    // In an ordinary run the variable is not set and the test passes at once; otherwise it would
    // never end.
    if (!ready)
        return;
    CMutex mutex(L"DocIB::GetBitmap");
    ASSERT_TRUE(mutex.Lock());
    // Written only after the lock is held, so the parent can take the file's existence as proof.
    WriteSysFile(ready, "locked");
    for (;;)
        Sleep(1000);
}

TEST_F(DocIBTest, BitmapGivesUpWhenAnotherProcessHoldsTheMutex)
{
    const std::wstring emf = m_env.Wide("/pic.emf");
    WriteRedPicture(emf);
    const std::string ready = m_env.Sys() + "/ready";
    ChildProcess child;
    ASSERT_TRUE(child.Start(GetModuleFileNameW(), {L"--gtest_filter=DocIBChild.HoldsTheBitmapMutex"},
                            {L"QUELT_DOCIB_READY=" + std::wstring(ready.begin(), ready.end())}));
    // Waits up to 600 x 50 ms = 30 seconds for the child, and fails early if the child has ended.
    for (int i = 0; i < 600 && !SysFileExists(ready); ++i) {
        ASSERT_FALSE(child.Wait(0)) << "the child ended early";
        Sleep(50);
    }
    ASSERT_TRUE(SysFileExists(ready));
    DocIB::SetBitmapWait(300);
    DocIBFile doc(emf.c_str());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(doc.GetBitmap(32, 32), nullptr);
    // The limit is generous for a 300 ms wait, yet well below the usual 30000, so it shows that
    // the shortened wait was used.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    child.Kill();
    child.Wait(10000);
    // The child died without unlocking; its mutex must still become available to this process.
    HBITMAP bitmap = doc.GetBitmap(32, 32);
    EXPECT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
}
