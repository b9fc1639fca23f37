// The PDF-writing raster printer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/PrinterDC.h"
#include "tests/common/Scratch.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(PdfPrinterDC, ReportsARasterPrinterAndWritesPages)
{
    CPdfPrinterDC dc(210, 297, 150);
    EXPECT_EQ(DT_RASPRINTER, dc.GetDeviceCaps(TECHNOLOGY));
    EXPECT_EQ(150, dc.GetDeviceCaps(LOGPIXELSX));
    // 210 mm at 150 dpi is 210 / 25.4 * 150 = 1240.2 and 297 mm gives 1753.9, so the pixel counts
    // are rounded to the nearest whole number, not cut.
    EXPECT_EQ(1240, dc.GetDeviceCaps(HORZRES));
    EXPECT_EQ(1754, dc.GetDeviceCaps(VERTRES));
    EXPECT_EQ(210, dc.GetDeviceCaps(HORZSIZE));
    EXPECT_EQ(297, dc.GetDeviceCaps(VERTSIZE));

    TempFolder folder;
    const std::wstring path = folder / L"out.pdf";
    // A page needs an open document, so this call before StartDoc has to fail.
    EXPECT_EQ(0, dc.StartPage());
    DOCINFOW info;
    info.lpszDocName = L"テスト";
    info.lpszOutput = path.c_str();
    ASSERT_GT(dc.StartDoc(&info), 0);
    EXPECT_EQ(0, dc.StartDoc(&info));
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(1, dc.StartPage());
        EXPECT_EQ(0, dc.StartPage());
        dc.SelectStockObject(BLACK_BRUSH);
        dc.Rectangle(100, 100, 600, 400);
        // The point lies well inside the rectangle, so this checks the brush fill and not the
        // outline.
        EXPECT_EQ(RGB(0, 0, 0), dc.GetPixel(300, 300));
        EXPECT_EQ(1, dc.EndPage());
        EXPECT_EQ(0, dc.EndPage());
        EXPECT_EQ(1240, dc.GetDeviceCaps(HORZRES));
    }
    EXPECT_EQ(1, dc.EndDoc());
    EXPECT_EQ(0, dc.EndDoc());
    const std::string pdf = ReadAll(ToSysPath(path));
    EXPECT_EQ(0u, pdf.find("%PDF-"));
    // The byte after "/Page" is part of each pattern, which keeps the page tree's "/Type /Pages"
    // out of the count.
    EXPECT_EQ(2u, Count(pdf, "/Type /Page\n") + Count(pdf, "/Type /Page\r") + Count(pdf, "/Type/Page\n")
                      + Count(pdf, "/Type /Page ") + Count(pdf, "/Type/Page "));

    const std::wstring dropped = folder / L"dropped.pdf";
    info.lpszOutput = dropped.c_str();
    ASSERT_GT(dc.StartDoc(&info), 0);
    dc.StartPage();
    EXPECT_EQ(1, dc.AbortDoc());
    // ReadAll gives an empty string for a missing file as well as for an empty one, so either
    // result of the abort passes.
    EXPECT_TRUE(ReadAll(ToSysPath(dropped)).empty());
}
