// The program's metafiles: names and kinds, recording and playing EMF and
// WMF files, placeable WMF copies, temporary names and the light EMF class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw2d/MetaFile.h"
#include "platform/CDC.h"
#include "platform/FileApi.h"
#include "platform/SysPath.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/TempFolders.h"
#include "tests/common/MemoryPicture.h"
#include "tests/common/Scratch.h"

namespace {

std::string Words(std::initializer_list<uint16_t> words)
{
    std::string bytes;
    for (uint16_t w : words) {
        bytes.push_back(char(w & 0xFF));
        bytes.push_back(char(w >> 8));
    }
    return bytes;
}

// A WMF written by hand: window origin (0, 0) and extent 100 x 100, a blue
// pen, a line from (10, 10) to (90, 10) and a rectangle (20, 20, 80, 80).
const std::string kStandardWmf = Words({
    1, 9, 0x0300, 51, 0, 1, 8, 0, 0,     // header: 51 words, 1 object, largest record 8
    5, 0, 0x020B, 0, 0,                  // META_SETWINDOWORG y, x
    5, 0, 0x020C, 100, 100,              // META_SETWINDOWEXT y, x
    8, 0, 0x02FA, 0, 1, 0, 0x0000, 0x00FF, // META_CREATEPENINDIRECT solid, 1, blue
    4, 0, 0x012D, 0,                     // META_SELECTOBJECT 0
    5, 0, 0x0214, 10, 10,                // META_MOVETO y, x
    5, 0, 0x0213, 10, 90,                // META_LINETO y, x
    7, 0, 0x041B, 80, 80, 20, 20,        // META_RECTANGLE bottom, right, top, left
    3, 0, 0x0000,                        // META_EOF
});

// The same behind a placeable header: key, handle 0, box (0, 0, 100, 100),
// 1440 units per inch, reserved, checksum (XOR of the ten words before it).
const std::string kPlaceableWmf = Words({0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 1440, 0, 0, 0x52B1}) + kStandardWmf;

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

void SetDrawSetting(const wchar_t* key, int value) { Env(KAVO_ProfileName()).WriteInt(L"Draw", key, value); }

// A red filled square over the 100 x 100 picture.
void RecordRedSquare(CDC* dc)
{
    CBrush brush(kRed);
    CPen pen(PS_SOLID, 1, kRed);
    dc->SelectObject(&brush);
    dc->SelectObject(&pen);
    dc->Rectangle(0, 0, 100, 100);
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(WHITE_BRUSH);
}

} // namespace

TEST(MetaFileTest, SetFileNameChoosesTheKindByExtension)
{
    struct Case {
        int kind;
        const wchar_t* path;
        int result;
        const wchar_t* stored;
        int wmf;
    };
    const Case cases[] = {
        {0, L"\\d\\a.WMF", 1, L"\\d\\a.WMF", 1},
        {1, L"\\d\\a.Emf", 1, L"\\d\\a.Emf", 0},
        {0, L"\\d\\a.txt", 1, L"\\d\\a.txt.emf", 0},
        {1, L"\\d\\b", 1, L"\\d\\b.wmf", 1},
        {1, L"", 0, L"", 1},
    };
    for (const Case& c : cases) {
        MetaFile mf(c.kind);
        EXPECT_EQ(mf.SetFileName(c.path), c.result) << c.path;
        EXPECT_EQ(mf.IsWMF(), c.wmf) << c.path;
        EXPECT_EQ(mf.IsEMF(), 1 - c.wmf) << c.path;
        if (*c.stored) {
            EXPECT_EQ(mf.GetFileName().Std(), c.stored);
        }
    }
    EXPECT_EQ(MetaFile(L"\\d\\c.wmf").IsWMF(), 1);
    EXPECT_EQ(MetaFile(1).GetFileName(), GetTempFolderCS() + L"Error.Wmf");
    EXPECT_EQ(MetaFile(0).GetFileName(), GetTempFolderCS() + L"Error.Emf");
}

TEST(MetaFileTest, PicturesFitTheirRectangleWithAMargin)
{
    // 400 x 300 and a square: side 300 - 2 x 8, centred.
    const RECT square = FitMetaPicture(RECT{0, 0, 400, 300}, 50, 50, (400 + 300) / 100 + 1);
    EXPECT_EQ(square.left, 58);
    EXPECT_EQ(square.top, 8);
    EXPECT_EQ(square.right - square.left, 284);
    EXPECT_EQ(square.bottom - square.top, 284);
    // A wide picture keeps the full width; halves are cut to integers.
    const RECT wide = FitMetaPicture(RECT{10, 10, 111, 111}, 200, 50, 0);
    EXPECT_EQ(wide.left, 10);
    EXPECT_EQ(wide.right, 110);
    EXPECT_EQ(wide.top, 60 - 12);
    EXPECT_EQ(wide.bottom, 60 + 12);
}

TEST(MetaFileTest, RecordsAnEmfAndDrawsItKeepingItsAspect)
{
    TempFolder dir;
    MetaFile mf((dir / L"sub\\pic.emf").c_str());
    ASSERT_EQ(mf.Create(nullptr, nullptr, nullptr), 1);
    CDC* dc = mf.GetDC();
    ASSERT_NE(dc, nullptr);
    RecordRedSquare(dc);
    EXPECT_EQ(mf.Close(), 1);
    EXPECT_EQ(mf.Close(), 0);
    EXPECT_EQ(mf.GetDC(), nullptr);

    HENHMETAFILE h = GetEnhMetaFileW(mf.GetFileName());
    ASSERT_NE(h, nullptr);
    ENHMETAHEADER header;
    ASSERT_EQ(GetEnhMetaFileHeader(h, sizeof header, &header), sizeof header);
    EXPECT_EQ(header.rclBounds.left, 0);
    EXPECT_EQ(header.rclBounds.right, 99);
    // The description: the program's base name, the file's, two zeros.
    std::wstring desc(GetEnhMetaFileDescriptionW(h, 0, nullptr), L'?');
    GetEnhMetaFileDescriptionW(h, UINT(desc.size()), desc.data());
    EXPECT_EQ(desc.substr(desc.size() - 6), std::wstring(L"pic\0\0", 5).insert(0, 1, L'\0'));
    DeleteEnhMetaFile(h);

    MemoryPicture pic(400, 300);
    EXPECT_EQ(mf.Draw(&pic.dc, RECT{0, 0, 400, 300}), 1);
    EXPECT_EQ(pic.dc.GetPixel(200, 150), kRed);
    EXPECT_EQ(pic.dc.GetPixel(62, 150), kRed);
    EXPECT_NE(pic.dc.GetPixel(50, 150), kRed);
    EXPECT_NE(pic.dc.GetPixel(350, 150), kRed);
    EXPECT_NE(pic.dc.GetPixel(200, 4), kRed);
    EXPECT_EQ(mf.Draw(nullptr, RECT{0, 0, 400, 300}), 0);
}

TEST(MetaFileTest, FixedFrameUsesTheWholeHundredthsPerPixel)
{
    SetDrawSetting(L"MetaFile_Create_UseSmallest", 0);
    TempFolder dir;
    MetaFile mf((dir / L"frame.emf").c_str());
    ASSERT_EQ(mf.Create(nullptr, nullptr, nullptr), 1);
    mf.GetDC()->MoveTo(0, 0);
    mf.Close();
    SetDrawSetting(L"MetaFile_Create_UseSmallest", 1);
    // The screen's (in a batch run the stand-in display's) 0.01 mm per pixel.
    const DeviceCaps screen = MetaReferenceCaps(nullptr);
    ASSERT_GT(screen.horzRes, 0);
    const int fx = screen.horzSize * 100 / screen.horzRes;
    const int fy = screen.vertSize * 100 / screen.vertRes;
    ASSERT_GT(fx, 0);
    HENHMETAFILE h = GetEnhMetaFileW(mf.GetFileName());
    ENHMETAHEADER header;
    ASSERT_EQ(GetEnhMetaFileHeader(h, sizeof header, &header), sizeof header);
    EXPECT_EQ(header.rclFrame.right, 700 * fx);
    EXPECT_EQ(header.rclFrame.bottom, 700 * fy);
    DeleteEnhMetaFile(h);
}

TEST(MetaFileTest, FailuresLeaveNoEmptyPictureAndDrawSaysSo)
{
    TempFolder dir;
    WriteSysFile(ToSysPath(dir / L"file"), "x");
    // The folder cannot be made below a file: nothing records, nothing stays.
    MetaFile blocked((dir / L"file\\pic.emf").c_str());
    EXPECT_EQ(blocked.Create(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(blocked.GetDC(), nullptr);
    EXPECT_FALSE(SysFileExists(ToSysPath(dir / L"file\\pic.emf")));
    // A file that exists but is no picture is not drawn: 0.
    for (const char* bytes : {"", "not a metafile at all, just some text bytes"}) {
        WriteSysFile(ToSysPath(dir / L"empty.emf"), bytes);
        WriteSysFile(ToSysPath(dir / L"empty.wmf"), bytes);
        MemoryPicture pic(50, 50);
        EXPECT_EQ(MetaFile((dir / L"empty.emf").c_str()).Draw(&pic.dc, RECT{0, 0, 50, 50}), 0);
        EXPECT_EQ(MetaFile((dir / L"empty.wmf").c_str()).Draw(&pic.dc, RECT{0, 0, 50, 50}), 0);
    }
    MemoryPicture pic(50, 50);
    EXPECT_EQ(MetaFile((dir / L"missing.emf").c_str()).Draw(&pic.dc, RECT{0, 0, 50, 50}), 0);
}

TEST(MetaFileTest, StandardWmfPlaysIsotropicallyIntoTheTarget)
{
    TempFolder dir;
    WriteSysFile(ToSysPath(dir / L"std.wmf"), kStandardWmf);
    MetaFile mf((dir / L"std.wmf").c_str());
    MemoryPicture pic(200, 200);
    ASSERT_EQ(mf.Draw(&pic.dc, RECT{0, 0, 200, 200}), 1);
    // Target (5, 5)-(195, 195): 1.9 pixels per unit of the 100-unit window.
    EXPECT_EQ(pic.dc.GetPixel(100, 24), kBlue);
    EXPECT_EQ(pic.dc.GetPixel(43, 100), kBlue);
    EXPECT_NE(pic.dc.GetPixel(100, 100), kBlue);
    EXPECT_TRUE(mf.GetTempCopy().IsEmpty());
    // The context's mapping is back to what it was.
    EXPECT_EQ(pic.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(pic.dc.GetViewportOrg(), CPoint(0, 0));
}

TEST(MetaFileTest, PlaceableWmfPlaysThroughItsOwnHeaderlessCopy)
{
    TempFolder dir;
    RunSh("mkdir -p \"$0/a\" \"$0/b\"", {ToSysPath(dir.Path())});
    WriteSysFile(ToSysPath(dir / L"a\\pic.wmf"), kPlaceableWmf);
    WriteSysFile(ToSysPath(dir / L"b\\pic.wmf"), kPlaceableWmf);
    CString copyA, copyB;
    {
        MetaFile a((dir / L"a\\pic.wmf").c_str());
        MemoryPicture pic(200, 200);
        ASSERT_EQ(a.Draw(&pic.dc, RECT{0, 0, 200, 200}), 1);
        EXPECT_EQ(pic.dc.GetPixel(100, 24), kBlue);
        EXPECT_EQ(a.GetPlaceableHeader().right, 100);
        copyA = a.GetTempCopy();
        EXPECT_EQ(ReadSysFile(ToSysPath(copyA.Std())), kStandardWmf);
        {
            MetaFile b((dir / L"b\\pic.wmf").c_str());
            HMETAFILE h = b.GetMetaFile(nullptr);
            EXPECT_NE(h, nullptr);
            DeleteMetaFile(h);
            copyB = b.GetTempCopy();
            EXPECT_NE(copyB, copyA);
            EXPECT_NE(copyB.Find(L"\\WMF.tmp\\"), -1);
            // An object that was only told of a copy leaves it.
            MetaFile borrower(1);
            borrower.SetTempCopy(copyA);
        }
        EXPECT_FALSE(SysFileExists(ToSysPath(copyB.Std())));
        EXPECT_TRUE(SysFileExists(ToSysPath(copyA.Std())));
    }
    EXPECT_FALSE(SysFileExists(ToSysPath(copyA.Std())));
}

TEST(MetaFileTest, ShortOrKeylessWmfGetsNoCopy)
{
    TempFolder dir;
    const std::string keyOnly = kPlaceableWmf.substr(0, 21);
    std::string keyless = kPlaceableWmf;
    keyless[0] = 0;
    for (const std::string& bytes : {keyOnly, keyless}) {
        WriteSysFile(ToSysPath(dir / L"odd.wmf"), bytes);
        MetaFile mf((dir / L"odd.wmf").c_str());
        EXPECT_EQ(mf.GetMetaFile(nullptr), nullptr);
        EXPECT_TRUE(mf.GetTempCopy().IsEmpty());
        MemoryPicture pic(50, 50);
        EXPECT_EQ(mf.Draw(&pic.dc, RECT{0, 0, 50, 50}), 0);
    }
}

TEST(MetaFileTest, RecordedWmfPlaysBack)
{
    TempFolder dir;
    MetaFile mf((dir / L"rec.wmf").c_str());
    ASSERT_EQ(mf.Create(nullptr, nullptr, nullptr), 1);
    CDC* dc = mf.GetDC();
    dc->SetWindowOrg(0, 0);
    dc->SetWindowExt(100, 100);
    RecordRedSquare(dc);
    mf.Close();
    MemoryPicture pic(200, 200);
    ASSERT_EQ(mf.Draw(&pic.dc, RECT{0, 0, 200, 200}), 1);
    EXPECT_EQ(pic.dc.GetPixel(100, 100), kRed);
    EXPECT_NE(pic.dc.GetPixel(2, 100), kRed);
}

TEST(MetaFileTest, TemporaryNamesCountUp)
{
    MetaFileSE first, second;
    first.MakeTempName(L"mfse");
    second.MakeTempName(L"");
    const CString a = first.GetFileName(), b = second.GetFileName();
    const CString folder = GetMetaFileTempFolderCS();
    ASSERT_EQ(a.Left(folder.GetLength()), folder);
    EXPECT_EQ(a.Mid(folder.GetLength(), 5), L"mfse\\");
    EXPECT_EQ(b.Mid(folder.GetLength(), 2), L"_\\");
    EXPECT_EQ(a.Right(4), L".emf");
    // ..._NNN.emf with consecutive numbers.
    const int na = std::stoi(a.Mid(a.GetLength() - 7, 3).Std()), nb = std::stoi(b.Mid(b.GetLength() - 7, 3).Std());
    EXPECT_EQ(nb, na + 1);
    EXPECT_EQ(first.IsEMF(), 1);
    // Without a window (and no main window here) nothing records, but the
    // name is made.
    MetaFileSE third;
    EXPECT_EQ(third.CreateTemp(nullptr, nullptr, true), nullptr);
    EXPECT_NE(third.GetFileName().Find(L"\\mfse\\"), -1);
}

TEST(MetaFileTest, EnhMetaFRecordsInTheDatedWorkFolderAndDraws)
{
    EnhMetaF emf;
    CDC* dc = emf.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(emf.GetDC(), dc);
    const std::wstring path = emf.GetFileName();
    EXPECT_EQ(path.rfind(GetDatedWorkFolder(), 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), L".emf");
    RecordRedSquare(dc);
    EXPECT_EQ(emf.Close(), 1);
    MemoryPicture pic(300, 100);
    EXPECT_NE(emf.Draw(&pic.dc, RECT{0, 0, 300, 100}), 0);
    // No margin: the square spans the full height, centred.
    EXPECT_EQ(pic.dc.GetPixel(150, 1), kRed);
    EXPECT_NE(pic.dc.GetPixel(20, 50), kRed);
    EXPECT_EQ(emf.Draw(nullptr, RECT{0, 0, 300, 100}), 0);
    EnhMetaF none;
    EXPECT_EQ(none.Draw(&pic.dc, RECT{0, 0, 300, 100}), 0);
    none.SetFileName((path + L".missing").c_str());
    EXPECT_EQ(none.Draw(&pic.dc, RECT{0, 0, 300, 100}), 0);
    DeleteFileW(path.c_str());
}

TEST(MetaFileTest, PlaceableWmfWithAnEmptyBoxDrawsNothing)
{
    TempFolder dir;
    std::string flat = kPlaceableWmf;
    flat[10] = 0; // right 0: the box has no width (the checksum is not read)
    WriteSysFile(ToSysPath(dir / L"flat.wmf"), flat);
    MetaFile mf((dir / L"flat.wmf").c_str());
    MemoryPicture pic(200, 200);
    EXPECT_EQ(mf.Draw(&pic.dc, RECT{0, 0, 200, 200}), 1);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(pic.dc.GetPixel(x, y), RGB(0, 0, 0)) << x << "," << y;
}
