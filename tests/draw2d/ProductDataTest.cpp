// The product profile's folders with their read caches, and the colour
// records of the 32-colour palette.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "draw2d/Color32.h"
#include "draw2d/Color4M.h"
#include "platform/SysColors.h"
#include "platform/SysPath.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/SettingsLocations.h"
#include "tests/common/Scratch.h"

namespace {

void StoreFolder(const wchar_t* key, const wchar_t* value)
{
    // Written around the setters, so that the caches stay as they are.
    Env(KAVO_ProfileName()).WriteString(L"FilePath", key, value);
}

// The window background for the light or dark defaults.
struct WindowColour {
    explicit WindowColour(COLORREF c)
    {
        const int element = COLOR_WINDOW;
        SetSysColors(1, &element, &c);
    }
    // Puts the system colours back at the end of the block, so that the next background starts
    // from the defaults.
    ~WindowColour() { ResetSysColors(); }
};

} // namespace

TEST(EnvKAVO, FoldersEndInASeparatorAndAreNeverEmpty)
{
    SetKAVO_Master(L"");
    // An empty setting reads back as the current folder, so a file name can be appended to any
    // result.
    EXPECT_EQ(CString(L".\\"), GetKAVO_Master());
    EXPECT_EQ(CString(L".\\"), GetUser_PatMake());
    SetKAVO_PatData(L"C:\\Data");
    EXPECT_EQ(CString(L"C:\\Data\\"), GetKAVO_PatData());
    SetKAVO_System(L"C:/Data/");
    // A forward slash already counts as the closing separator: it is neither converted nor
    // doubled.
    EXPECT_EQ(CString(L"C:/Data/"), GetKAVO_System());
    EXPECT_EQ(7, EnvKAVO_GetInt(L"NoSection", L"NoKey", 7));
}

TEST(EnvKAVO, CacheReadsTheStoreOnEveryTenthCallOfARun)
{
    SetKAVO_Master(L"\\m1");
    const int before = FolderCacheReads();
    // Call 1 of the run: the setter has just emptied the cache, so this one reads the store.
    EXPECT_EQ(CString(L"\\m1\\"), GetKAVO_Master());
    StoreFolder(L"KAVO_Master", L"\\m2");
    for (int call = 2; call <= 10; ++call)
        EXPECT_EQ(CString(L"\\m1\\"), GetKAVO_Master()) << call;
    // Call 11 reads the store again and is the first to see the value written behind the cache's
    // back.
    EXPECT_EQ(CString(L"\\m2\\"), GetKAVO_Master());
    for (int call = 12; call <= 20; ++call)
        GetKAVO_Master();
    // Over 20 calls only the 1st and the 11th read the store.
    EXPECT_EQ(2, FolderCacheReads() - before);

    // Another key of the same cache reads at once; the user cache is apart.
    const int mixed = FolderCacheReads();
    GetKAVO_List();
    GetKAVO_Master();
    GetKAVO_List();
    // The cache holds one key at a time, so each change of key costs a read, even going back to
    // the list.
    EXPECT_EQ(3, FolderCacheReads() - mixed);
    const int apart = FolderCacheReads();
    for (int i = 0; i < 5; ++i) {
        GetKAVO_List();
        GetUser_Master();
    }
    // The list is still cached from the calls above, and its run stays below ten. Only the first
    // user call reads, since the two caches do not push each other out.
    EXPECT_EQ(1, FolderCacheReads() - apart);

    // Every setter invalidates both caches.
    SetKAVO_List(L"");
    const int after = FolderCacheReads();
    GetKAVO_List();
    GetUser_Master();
    EXPECT_EQ(2, FolderCacheReads() - after);
}

TEST(EnvKAVO, SetUserPathMakesTheFolderAndLeavesNoProbe)
{
    ScratchFolder scratch;
    const std::wstring folder = scratch.WidePath("/a/b");
    // Both missing levels, a and b, are made by the setter. It tries out writing with a probe
    // file, which must be gone afterwards.
    SetUser_Master(folder.c_str());
    EXPECT_TRUE(IsFolderW(folder));
    EXPECT_FALSE(FileExistsW(folder + L"\\User_Master.WriteTest.tmp"));
    EXPECT_EQ(CString(folder + L"\\"), GetUser_Master());
}

TEST(Color4M, CompareResetAndSet)
{
    Color4M a(1, 2, 3, 4), b(1, 2, 3, 5);
    EXPECT_FALSE(a.IsSame(b));
    EXPECT_TRUE(a.IsDifferent(b));
    // The leading 99 does not make b differ from a; the four values after it decide the
    // comparison.
    EXPECT_TRUE(b.Set(99, 1, 2, 3, 4));
    EXPECT_TRUE(a.IsSame(b));
    EXPECT_TRUE(a.Reset());
    // A reset record holds -1, as does one made without arguments.
    EXPECT_EQ(-1, a.Get2());
    EXPECT_EQ(-1, Color4M().Get4());
}

TEST(Color32, NamesDefaultsAndCadColours)
{
    // Names are padded to eight characters, and the blanks count. Indices 17, 24 and 30 have the
    // CAD colours 1, 8 and 6; indices outside the palette are named Other and get 6.
    const struct {
        int index;
        const wchar_t* name;
        int cad;
    } cases[] = {
        {0, L"Black   ", 7}, {17, L"Maroon A", 1}, {24, L"Gray   B", 8}, {30, L"FuchsiaB", 6},
        {242, L"Col_Err ", 6}, {300, L"Other", 6}, {-1, L"Other", 6}, {15, L"White   ", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CString(c.name), Color32(int16_t(c.index)).GetName()) << c.index;
        EXPECT_EQ(CString(c.name), Color32(int16_t(c.index)).GetNameText()) << c.index;
        EXPECT_EQ(c.cad, Color32(int16_t(c.index)).GetCadColor()) << c.index;
    }
    {
        // This and the light background below differ by one step in red and green, so they lie
        // close on either side of the limit. The expected values are COLORREFs, with red in the
        // lowest byte: index 1 is full red on dark and half red on light.
        WindowColour dark(RGB(64, 64, 65));
        EXPECT_EQ(0x0000FFu, Color32(1).GetRGB());
        EXPECT_EQ(0x00FF40u, Color32(19).GetRGB());
        EXPECT_EQ(0x7F20BFu, Color32(255).GetRGB());
    }
    {
        WindowColour light(RGB(65, 65, 65));
        EXPECT_EQ(0x00007Fu, Color32(1).GetRGB());
        EXPECT_EQ(0x7F1F7Fu, Color32(255).GetRGB());
    }
    // An unknown index takes the system's highlight: Windows' default
    // without an application object, the palette's once one exists.
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), Color32(300).GetRGB());
    if (!QCoreApplication::instance()) {
        EXPECT_EQ(0xD77800u, Color32(300).GetRGB());
    }
    // The trailing blank belongs to the key. An unknown index takes its colour from this entry,
    // although its name is Other; a value stored under Other changes nothing.
    EnvKAVO(KAVO_ProfileName()).WriteInt(L"Color", L"Col_Sel ", 0x010203);
    EXPECT_EQ(0x010203u, Color32(300).GetRGB());
    EnvKAVO(KAVO_ProfileName()).WriteInt(L"Color", L"Other", 0x040506);
    EXPECT_EQ(0x010203u, Color32(300).GetRGB());
}

TEST(Color32, TexturesAndShadesUseThe32ColourName)
{
    EnvKAVO(KAVO_ProfileName()).WriteString(L"Color", L"Black   _Tex", L"stone.png");
    EXPECT_EQ(CString(L"stone.png"), Color32(0).GetTextureName());
    // The texture stored under the 32-colour name is not seen by the 16-colour class, even for the
    // same index.
    EXPECT_EQ(CString(L""), Color16(0).GetTextureName());
    EXPECT_EQ(1, Color32(2).WriteColor4M(Color4M(5, 6, 7, 8)));
    // Each of the four values has its own key, the padded name with an underscore and a number: _2
    // holds the second one, 6.
    EXPECT_EQ(6, EnvKAVO(KAVO_ProfileName()).GetInt(L"Color", L"Olive   _2", 0));
    EXPECT_TRUE(Color32(2).GetColor4M().IsSame(Color4M(5, 6, 7, 8)));
}
