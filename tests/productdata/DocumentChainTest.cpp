// The document chain: whole-file load and save through archives, the line
// operations, and drawing the lines as text into a DC and an EMF file.
#include <algorithm>
#include <string>

#include "platform/CDC.h"
#include "platform/Gdi.h"
#include "platform/MetaFileDC.h"
#include "productdata/AccessItemND.h"
#include "productdata/BaseDoc.h"
#include "productdata/iDocCSV.h"
#include "productdata/iDocText.h"
#include "tests/common/MemoryPicture.h"
#include "tests/productdata/DocFixture.h"

namespace {

class DocumentChainTest : public DocFixture {};
class DocumentChainChild : public DocFixture {};

// A document whose archive hooks fail.
class FailingDoc : public BDocText {
public:
    int SerializeLoad(CArchive& ar) override { return BDocText::SerializeLoad(ar) * 0; }
    int SerializeStore(CArchive&) override { return 0; }
};

// The box of the picture's pixels that are not black; empty when none.
CRect InkBox(const CDC& dc, int w, int h)
{
    CRect box(w, h, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dc.GetPixel(x, y) != 0) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

} // namespace

TEST_F(DocumentChainTest, LoadSplitsAtCrLfAndAppendsToTheLines)
{
    Put("three.txt", "a\r\n\r\nb");
    Put("one.txt", "a\r\n");
    BDocText doc;
    ASSERT_EQ(1, doc.Load(P("three.txt").c_str()));
    ASSERT_EQ(3, doc.GetLineCount());
    EXPECT_EQ(CString(L""), doc.GetLine(1));
    EXPECT_EQ(CString(L"b"), doc.GetLine(2));
    // Without Clear a second load appends.
    ASSERT_EQ(1, doc.Load(P("three.txt").c_str()));
    EXPECT_EQ(6, doc.GetLineCount());
    doc.Clear();
    ASSERT_EQ(1, doc.Load(P("one.txt").c_str()));
    EXPECT_EQ(1, doc.GetLineCount());

    Put("empty.txt", "");
    EXPECT_EQ(0, doc.Load(P("empty.txt").c_str()));
    EXPECT_EQ(0, doc.Load(P("missing.txt").c_str()));
    EXPECT_EQ(1, doc.GetLineCount());
}

// Load and Save answer what the archive hooks did; a store that fails
// leaves the file as it was.
TEST_F(DocumentChainTest, LoadAndSaveAnswerTheHooks)
{
    Put("a.txt", "x\r\n");
    FailingDoc failing;
    EXPECT_EQ(0, failing.Load(P("a.txt").c_str()));
    EXPECT_EQ(0, failing.Save(P("a.txt").c_str()));
    EXPECT_EQ("x\r\n", Get("a.txt"));
    BDoc_Serial bare;
    EXPECT_EQ(0, bare.Load(P("a.txt").c_str()));
    EXPECT_EQ(0, bare.Save(P("b.txt").c_str()));
    EXPECT_FALSE(SysFileExists(Sys("b.txt")));
}

TEST_F(DocumentChainTest, SaveWritesShiftJisLinesEndedOnce)
{
    BDocText doc;
    doc.SetLines(CsLines({L"\u3042", L"b\r\n", L""}));
    ASSERT_EQ(1, doc.Save(P("out.txt").c_str()));
    EXPECT_EQ("\x82\xA0\r\nb\r\n\r\n", Get("out.txt"));
    // A character without a Shift-JIS form makes the whole text UTF-16.
    doc.SetLines(CsLines({L"\u00E9"}));
    ASSERT_EQ(1, doc.Save(P("out.txt").c_str()));
    EXPECT_EQ(std::string("\xFF\xFE\xE9\x00\r\x00\n\x00", 8), Get("out.txt"));
    // A folder cannot be replaced.
    RunSh("mkdir \"$0\"", {Sys("dir.txt")});
    EXPECT_EQ(0, doc.Save(P("dir.txt").c_str()));
}

TEST_F(DocumentChainTest, SaveUnderAnotherAnsiCodePageWritesUtf16)
{
    EXPECT_EQ(0, RunDocChild("", "DocumentChainChild.SaveUnderAnotherAnsiCodePage",
                             std::string("QUELT_ACP=65001 ") + kDocChildVar + "=" + m_scratch.Path()));
    EXPECT_EQ(std::string("\xFF\xFE" "a\0\r\0\n\0", 8), Get("acp.txt"));
}

TEST_F(DocumentChainChild, SaveUnderAnotherAnsiCodePage)
{
    const std::string dir = DocChildDir();
    if (dir.empty())
        return;
    BDocText doc;
    doc.AddLine(L"a");
    EXPECT_EQ(1, doc.Save(FromSysPath(dir + "/acp.txt").c_str()));
}

// Every writer of the documents replaces its file whole: a write cut short
// (here by the file-size limit) fails and leaves the old file.
TEST_F(DocumentChainTest, CutWritesLeaveTheOldFiles)
{
    for (const char* name : {"chain.txt", "items.tpg", "text.txt", "table.csv", "log.txt"})
        Put(name, "old\r\n");
    EXPECT_EQ(0, RunDocChild("trap '' XFSZ; ulimit -f 8;", "DocumentChainChild.CutWrites",
                             std::string(kDocChildVar) + "=" + m_scratch.Path()));
    for (const char* name : {"chain.txt", "items.tpg", "text.txt", "table.csv", "log.txt"})
        EXPECT_EQ("old\r\n", Get(name)) << name;
}

TEST_F(DocumentChainChild, CutWrites)
{
    const std::string dir = DocChildDir();
    if (dir.empty())
        return;
    const auto path = [&](const char* name) { return FromSysPath(dir + "/" + name); };
    const std::wstring big(64 * 1024, L'x');
    BDocText chain;
    chain.AddLine(big.c_str());
    EXPECT_EQ(0, chain.Save(path("chain.txt").c_str()));
    AccessItemND items;
    items.Add___ItemData(L"IN_Big_________", big.c_str());
    EXPECT_EQ(0, items.SaveAsText(path("items.tpg").c_str()));
    iDocText text;
    text.SetText(big);
    EXPECT_FALSE(text.SaveUTF16(path("text.txt")));
    iDocCSV table;
    auto* row = new iDocCSV1;
    row->SetLines({big});
    table.SetHeaderRow(row);
    EXPECT_FALSE(table.SaveUTF16(path("table.csv")));
    EXPECT_FALSE(PrependTextUTF8(path("log.txt"), big));
}

TEST_F(DocumentChainTest, LineOperations)
{
    BDocText doc;
    EXPECT_EQ(1, doc.SetLine(5, L"f"));
    ASSERT_EQ(6, doc.GetLineCount());
    EXPECT_EQ(CString(L""), doc.GetLine(4));
    EXPECT_EQ(CString(L"f"), doc.GetLine(5));
    EXPECT_EQ(CString(L""), doc.GetLine(6));
    EXPECT_EQ(CString(L""), doc.GetLine(-1));
    EXPECT_EQ(0, doc.SetLine(-1, L"x"));
    EXPECT_EQ(6, doc.GetLineCount());

    BDocText other;
    other.AddLine(L"o");
    doc.Assign(other);
    ASSERT_EQ(1, doc.GetLineCount());
    EXPECT_EQ(CString(L"o"), doc.GetLine(0));
    doc.GetLines().Add(L"p");
    EXPECT_EQ(2, doc.GetLineCount());
}

TEST(SaveImage, SizeAndPathRules)
{
    const struct {
        int w, h, cx, cy;
    } sizes[] = {{0, 0, 500, 500}, {5, 3, 10, 10}, {200, 4, 200, 200}, {4, 50, 50, 50}, {30, 20, 30, 20}};
    for (const auto& s : sizes) {
        const SIZE size = SaveImageSize(s.w, s.h);
        EXPECT_EQ(s.cx, size.cx) << s.w << "x" << s.h;
        EXPECT_EQ(s.cy, size.cy) << s.w << "x" << s.h;
    }
    EXPECT_EQ(CString(L"\\d\\a.png.EMF"), SaveImagePath(L"\\d\\a.png"));
    EXPECT_EQ(CString(L"\\d\\a.EMF"), SaveImagePath(L"\\d\\a.EMF"));
    EXPECT_EQ(CString(L"\\d\\a.emf"), SaveImagePath(L"\\d\\a.emf"));
    EXPECT_EQ(CString(L"\\d\\a.EMF"), SaveImagePath(L"\\d\\a"));
}

TEST_F(DocumentChainTest, SaveImageRecordsTheLinesInAnEmf)
{
    BDoc_Draw doc;
    doc.AddLine(L"first line");
    doc.AddLine(L"\u58A8\u77F3");
    ASSERT_EQ(1, doc.SaveImage(P("pic.png").c_str(), 0, 0));
    EXPECT_FALSE(SysFileExists(Sys("pic.png")));
    HENHMETAFILE h = GetEnhMetaFileW(P("pic.png.EMF").c_str());
    ASSERT_NE(nullptr, h);
    ENHMETAHEADER header;
    ASSERT_EQ(sizeof header, GetEnhMetaFileHeader(h, sizeof header, &header));
    // Two lines of 12-point text inside the 500 x 500 picture.
    EXPECT_GE(header.rclBounds.left, 0);
    EXPECT_LT(header.rclBounds.right, 500);
    EXPECT_GT(header.rclBounds.bottom - header.rclBounds.top, 16);
    EXPECT_LT(header.rclBounds.bottom, 60);
    DeleteEnhMetaFile(h);
    ASSERT_EQ(1, doc.SaveImage(P("pic.emf").c_str(), 5, 3));
    EXPECT_TRUE(SysFileExists(Sys("pic.emf")));
}

// The text lands in the rectangle at 12 points for 96 DPI, a line per CR LF
// break, tabs not expanded into a wider line.
TEST(BDoc_Draw, DrawTextSizes)
{
    const auto ink = [](const CString& text, RECT rect) {
        MemoryPicture pic(300, 200);
        pic.dc.SetTextColor(RGB(255, 255, 255));
        pic.dc.SetBkMode(TRANSPARENT);
        BDoc_Draw doc;
        EXPECT_TRUE(doc.DrawText(&pic.dc, rect, text));
        return InkBox(pic.dc, 300, 200);
    };
    const CRect one = ink(L"Hg", RECT{20, 30, 120, 60});
    EXPECT_GE(one.left, 20);
    EXPECT_GE(one.top, 30);
    EXPECT_GE(one.Height(), 9);
    EXPECT_LE(one.Height(), 20);
    // Not clipped: the text runs out of a rectangle too small for it.
    const CRect two = ink(L"Hg\r\nHg", RECT{20, 30, 24, 34});
    EXPECT_GE(two.Height(), 2 * one.Height());
    EXPECT_GT(two.right, 24);

    BDoc_Draw doc;
    EXPECT_FALSE(doc.DrawText(nullptr, RECT{0, 0, 10, 10}, L"x"));
}
