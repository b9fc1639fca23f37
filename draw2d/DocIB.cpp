/*
 * Finds or makes a metafile picture for a file and paints it into a bitmap. MakeTitleMF tries the
 * rules of the file's extension, then the cache, a picture of the text and the cached pictures of
 * neighbouring images; files left without one are noted for an outside maker. GetBitmap runs under
 * a mutex from fetching the title picture to the last drawing step, and layers background,
 * encoding frame, picture and icon. Cached text pictures are kept current by giving them the
 * modification time of their source, so that time must be set after the picture is closed.
 */
#include "draw2d/DocIB.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "draw2d/Color16.h"
#include "draw2d/FileKinds.h"
#include "draw2d/MetaFile.h"
#include "draw2d/PreviewCache.h"
#include "draw2d/ResourceMF.h"
#include "draw2d/TitleCache.h"
#include "draw2d/UseGdiPlus.h"
#include "platform/CDC.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/ShellIcons.h"
#include "platform/SysColors.h"
#include "system/DelFiles.h"
#include "system/FileContents.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/MutexS.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/TempFolders.h"
#include "system/TextConv.h"
#include "system/TextEncoding.h"

namespace {

constexpr size_t kTextPictureChars = 1024 * 1024;
constexpr int kMaxBitmapSide = 4096;
constexpr int kComposedSide = 600;
constexpr int kTextPictureSide = 500;
const wchar_t* const kBlockTail = L"__240_32767_32767_0.000_回転____反転_000_CMG____.emf";

// Atomic because SetBitmapWait may change it while another thread is in GetBitmap.
std::atomic<DWORD> g_bitmapWait{30000};

// Releases a mutex taken by Lock when the scope ends.
struct MutexHold {
    // Make the holder only after Lock has succeeded, and after the mutex itself, so that it
    // unlocks before the mutex is destroyed.
    _MutexS_& mutex;
    ~MutexHold() { mutex.Unlock(); }
};

bool Exists(const CString& path) { return !path.IsEmpty() && FileExists(path); }

// The first existing name, else empty.
CString FirstExisting(std::initializer_list<CString> names)
{
    for (const CString& name : names)
        if (Exists(name))
            return name;
    return CString();
}

CString Cache(const CString& path) { return TitleMFCacheName(path); }

bool ExtIn(const CString& x, std::initializer_list<const wchar_t*> exts)
{
    return std::any_of(exts.begin(), exts.end(), [&](const wchar_t* e) { return x == e; });
}

// The parts of a file path the rules name.
struct FileNames {
    CString P, F, B, x;
    // For C:\a\Part.TVR this gives F "C:\a\", B "Part" and x "tvr": the extension has no dot and
    // is in lower case, as the rules compare it.
    explicit FileNames(const CString& path)
        : P(path), F(GetFolderCS(path) + L"\\"), B(GetBaseNameCS(path)), x(GetExtLowerCS(path))
    {
    }
    CString Beside(const wchar_t* tail) const { return F + B + tail; }
};

// The block-picture cache name of a TVK or TVQ pattern; empty for another
// length of the base name.
CString BlockPictureName(const FileNames& n)
{
    static DelFileE folders;
    // The last character of the base name plus the extension: C:\x\ABCD.tvk gives "d.tvk". This
    // picks the cache folder for names of 4 or 5 characters, of which the last four are kept. A
    // name of 8 uses only the first character, so ABCDEFG1.tvk goes under "__m1" with its whole
    // base name.
    const CString s = n.P.Right(5).MakeLower();
    const int m = n.B.GetLength();
    CString folder, base;
    if (m == 4 || m == 5) {
        folder = TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TGx", s);
        base = m == 4 ? n.B : n.B.Right(4);
    } else if (m == 8) {
        folder = TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TGx", CString(L"__m") + s.Left(1));
        base = n.B;
    } else {
        return CString();
    }
    folders.Add(folder.Left(folder.GetLength() - 1));
    return folder + base + kBlockTail;
}

// Rule 9's and step 12's note of the picture beside the file.
void NoteBesidePicture(const FileNames& n)
{
    if (Exists(n.Beside(L".bmp")))
        NoteOtherFile(n.Beside(L".bmp"));
    else if (Exists(n.Beside(L".png")))
        NoteOtherFile(n.Beside(L".png"));
}

// Rules 2 to 10 by extension; empty when none found a picture.
CString TypeRules(const FileNames& n)
{
    const CString& x = n.x;
    // A picture beside the file wins over the cached one for these types.
    if (ExtIn(x, {L"tvr", L"twn", L"tyo"}))
        return Exists(n.Beside(L".emf")) ? n.Beside(L".emf") : FirstExisting({Cache(n.P)});
    if (x == L"tfh")
        return Exists(n.Beside(L"P.emf")) ? n.Beside(L"P.emf") : FirstExisting({Cache(n.P)});
    if (x == L"txf") {
        CString title;
        // ABPRS1.txf loses the four characters "PRS1" and looks for ABH.emf, before its own cached
        // picture.
        if (n.P.Right(8).MakeLower() == L"prs1.txf")
            title = n.F + n.B.Left(std::max(n.B.GetLength() - 4, 0)) + L"H.emf";
        return FirstExisting({title, Cache(n.P)});
    }
    if (x == L"tje")
        return FirstExisting({Cache(n.P), n.Beside(L"D001.emf"), Cache(n.P)});
    if (ExtIn(x, {L"tvk", L"tvq"})) {
        const CString block = BlockPictureName(n);
        return FirstExisting({block.IsEmpty() ? Cache(n.P) : block, Cache(n.P)});
    }
    if (ExtIn(x, {L"tga", L"ajp"}))
        return FirstExisting({Cache(n.P)});
    // These have no picture of their own here; they borrow the cached one of the .ajp file of the
    // same name.
    if (ExtIn(x, {L"qew", L"qel"}))
        return Exists(n.Beside(L".ajp")) ? FirstExisting({Cache(n.Beside(L".ajp"))}) : CString();
    if (ExtIn(x, {L"dqv", L"rcb", L"tqz", L"tqo", L"tqu"})) {
        CString found = FirstExisting({Cache(n.P)});
        if (found.IsEmpty()) {
            // The first neighbour that exists decides: with a .bmp present the .png is not asked,
            // even when the .bmp has no cached picture.
            if (Exists(n.Beside(L".bmp")))
                found = FirstExisting({Cache(n.Beside(L".bmp"))});
            else if (Exists(n.Beside(L".png")))
                found = FirstExisting({Cache(n.Beside(L".png"))});
        }
        if (found.IsEmpty())
            NoteBesidePicture(n);
        return found;
    }
    if (ExtIn(x, {L"yqa", L"yqb", L"yqc", L"yqd"})) {
        // An existing .yqp ends the rule, with or without a cached picture; the .bmp counts only
        // when there is no .yqp.
        if (Exists(n.Beside(L".yqp")))
            return FirstExisting({Cache(n.Beside(L".yqp"))});
        if (Exists(n.Beside(L".bmp")))
            return FirstExisting({Cache(n.Beside(L".bmp"))});
    }
    // Empty is not a final answer: MakeTitleMF goes on with its general steps.
    return CString();
}

// Step 12: the files an outside maker should picture.
void NoteUnpictured(const FileNames& n)
{
    NoteBesidePicture(n);
    const CString& x = n.x;
    if (ExtIn(x, {L"tvr", L"tvk", L"tvq", L"tfd", L"txf", L"ajp", L"tga", L"pcx", L"pbm", L"pgm", L"ppm", L"pnm",
                  L"tif", L"epx", L"epp", L"prw", L"yqp", L"itx", L"stl", L"dxf", L"wrl", L"3ds", L"efw"}))
        NoteOtherFile(n.P);
    else if (ExtIn(x, {L"qew", L"qel"}) && Exists(n.Beside(L".ajp")))
        NoteOtherFile(n.Beside(L".ajp"));
    else if (ExtIn(x, {L"yqa", L"yqb", L"yqc", L"yqd"})) {
        if (Exists(n.Beside(L".yqp")))
            NoteOtherFile(n.Beside(L".yqp"));
        else if (Exists(n.Beside(L".bmp")))
            NoteOtherFile(n.Beside(L".bmp"));
    }
}

// An integer of section "DocIB" of the product profile. The profile object is
// made at each read: its store follows the settings folders as they are now.
int DocIBSetting(const wchar_t* key, int def) { return Env(KAVO_ProfileName()).GetInt(L"DocIB", key, def); }

// 1 when the program's path holds "explorer.exe" after its start.
int DefaultDrawIcon()
{
    CString path = GetModulePath(nullptr);
    if (path.Find(L"explorer.exe") > 0)
        return 1;
    return path.MakeLower().Find(L"explorer.exe") > 0 ? 1 : 0;
}

// A point font of size tenths of a point for the context.
void CreatePointFont(CFont& font, int tenths, const wchar_t* face, CDC* dc)
{
    LOGFONTW lf;
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // Twelve points (120 tenths) at 96 dpi give 96 * 120 / 720 = 16, passed as -16: a negative
    // height asks GDI for the character height, without the internal leading.
    lf.lfHeight = -std::abs(dpi * tenths / 720);
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    font.CreateFontIndirect(&lf);
}

COLORREF BackgroundOf(const wchar_t* path)
{
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Without a turn the window colour is used as it is and does not pass through the HSV
    // conversion.
    const int turn = KindHueTurn(path);
    return turn == 0 ? window : ColorHSV(window).RotateHue(turn).GetRGB();
}

void DrawEncodingFrame(CDC& dc, const wchar_t* path, int width, int height)
{
    // The encoding found by the XML check has priority; the general detection runs only when that
    // gives 0.
    int code = GetXmlFileEncoding(path);
    if (code == 0)
        code = DetectFileEncodingParts(path);
    const COLORREF color = EncodingFrameColor(code);
    if (color == CLR_INVALID)
        return;
    CPen pen(PS_SOLID, DocIBSetting(L"DrawEncodeFrameWidth", 1), color);
    CPen* oldPen = dc.SelectObject(&pen);
    // Rectangle also fills its inside with the current brush; the null brush keeps the background
    // and gradient already painted.
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(0, 0, width, height);
    // Both old objects go back before the pen is destroyed, since GDI must not delete a pen that
    // is still selected.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

} // namespace

// Builds a 600 by 600 sheet of four quarters: H.emf or else .emf top left, P.emf top right,
// D001.emf bottom left, and the cached picture of the .tga or else .ajp bottom right. A missing
// source leaves its quarter blank.
void DocIB::ComposeItemMF(const CString& cacheName)
{
    const FileNames n(GetFilePath());
    const CString h = FirstExisting({n.Beside(L"H.emf"), n.Beside(L".emf")});
    const CString r = FirstExisting({n.Beside(L"P.emf")});
    const CString d = FirstExisting({n.Beside(L"D001.emf")});
    const CString t = FirstExisting({Cache(n.Beside(L".tga")), Cache(n.Beside(L".ajp"))});
    // With no source at all no file is created, and MakeTitleMF sees that by testing the cache
    // name again.
    if (h.IsEmpty() && r.IsEmpty() && d.IsEmpty() && t.IsEmpty())
        return;
    MetaFile picture;
    const CRect whole(0, 0, kComposedSide, kComposedSide);
    if (!picture.Create(nullptr, &whole, cacheName))
        return;
    CDC* dc = picture.GetDC();
    const int half = kComposedSide / 2;
    const struct {
        // A reference to one of the strings above, which must outlive the loop.
        const CString& source;
        CRect quarter;
    } quarters[] = {{h, CRect(0, 0, half, half)},
                    {r, CRect(half, 0, kComposedSide, half)},
                    {d, CRect(0, half, half, kComposedSide)},
                    {t, CRect(half, half, kComposedSide, kComposedSide)}};
    for (const auto& q : quarters)
        if (!q.source.IsEmpty() && dc)
            MetaFile(q.source).Draw(dc, q.quarter);
    picture.Close();
    if (m_list)
        m_list->AddComposed(picture.GetFileName());
    // Only after Close, because finishing the file would set a new time again.
    CopyModTimeIfExist(picture.GetFileName(), n.P);
}

// The order of the steps is the priority of the pictures. Each candidate is tested for existence
// before it is returned, so a result is either an existing file, the name from FileNameMF, or
// empty.
CString DocIB::MakeTitleMF()
{
    const FileNames n(GetFilePath());
    if (n.x == L"emf")
        return n.P;
    if (n.x == L"tpg") {
        if (Exists(Cache(n.P)))
            return Cache(n.P);
        // When nothing could be composed, a tpg file falls through to the general steps below.
        ComposeItemMF(Cache(n.P));
        if (const CString c = Cache(n.P); Exists(c))
            return c;
    }
    if (const CString found = TypeRules(n); !found.IsEmpty())
        return found;
    CString found = FirstExisting({Cache(n.P)});
    if (found.IsEmpty())
        found = FirstExisting({TitleMFCacheNameImage(n.P, 1000)});
    // This step may write a new picture. FirstExisting drops a returned name whose file was not
    // made.
    if (found.IsEmpty())
        found = FirstExisting({MakeTextTitleMF()});
    if (found.IsEmpty()) {
        if (Exists(n.Beside(L".bmp")))
            found = FirstExisting({Cache(n.Beside(L".bmp"))});
        else if (Exists(n.Beside(L".png")))
            found = FirstExisting({Cache(n.Beside(L".png"))});
    }
    if (!found.IsEmpty())
        return found;
    // Reached only when every step failed. The file is noted, and only a tvr gets a picture of its
    // name in the meantime.
    NoteUnpictured(n);
    return n.x == L"tvr" ? FileNameMF(n.P) : CString();
}

// The variable s starts as the file's own path, and as long as it does not end in .emf nothing has
// been found. Tried in order are the cached image, the full name plus .emf (a.txt.emf), a newly
// drawn text picture, and last the name with .emf in place of the extension (a.emf).
CString DocIB::MakeTextTitleMF()
{
    const CString p = GetFilePath();
    CString s = p;
    if (GetExtLowerCS(p) != L"emf") {
        CString name = TitleMFCacheNameImage(p, 0);
        if (!Exists(name) && Exists(p + L".emf"))
            name = p + L".emf";
        if (Exists(name)) {
            s = name;
        } else if (IsCsvExt(p) || IsTextExt(p)) {
            // With the text file's time, so that the picture outlives the
            // next freshness check.
            TextFileMF(p, name, true);
            s = name;
        }
        // The result of TextFileMF is not looked at; a picture that failed to appear is caught by
        // this existence test.
        if (GetExtLowerCS(s) != L"emf" || !Exists(s)) {
            if (Exists(p + L".emf"))
                s = p + L".emf";
            else if (Exists(PathWithoutExt(p) + L".emf"))
                s = PathWithoutExt(p) + L".emf";
        }
    }
    // Only the extension is tested here. An .emf name whose file does not exist is passed on, so
    // callers have to check it, as MakeTitleMF does.
    if (GetExtLowerCS(s) != L"emf") {
        s.Empty();
        if (DocIBSetting(L"MakeTitleMF", 0) != 0)
            s = FileNameMF(p);
    }
    return s;
}

// The caller owns the returned bitmap and must delete it. Null comes back for a missing file, a
// side outside 0 to 4096, a lock not obtained in time, no title picture, or a failed bitmap
// creation.
HBITMAP DocIB::GetBitmap(int width, int height)
{
    const CString path = GetFilePath();
    if (!FileExistsW(path.Std()) || width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return nullptr;
    _MutexS_ mutex(L"DocIB::GetBitmap");
    if (!mutex.Lock(g_bitmapWait)) {
        LogMessage((L"DocIB::GetBitmap  wait for the lock timed out\t" + path.Std()).c_str());
        return nullptr;
    }
    // Covers every return below, so that the lock is not kept after a failure.
    const MutexHold hold{mutex};
    const CString title = GetTitleMF();
    if (!Exists(title))
        return nullptr;
    // Both sides 0 ask for the default size, 600 by 600.
    if (width == 0 && height == 0)
        width = height = kComposedSide;
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
    if (!bitmap)
        return nullptr;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(bitmap);
    const CRect whole(0, 0, width, height);
    const COLORREF background = BackgroundOf(path);
    // The layers go from back to front; a later one covers what it overlaps, so the order must
    // stay.
    dc.FillSolidRect(&whole, background);
    DrawGradientRect(&dc, 0, 0, width, height, background, 5, 1, 1, 1, 1, false);
    DrawEncodingFrame(dc, path, width, height);
    MetaFile(title).Draw(&dc, whole);
    if (DocIBSetting(L"DrawIconInImage", DefaultDrawIcon()) != 0) {
        // The icon follows the shorter side: a 300 by 100 bitmap gets one of 32 pixels.
        const int s = DocIBIconSize(std::min(width, height));
        if (HICON icon = GetIcon(s)) {
            DrawIconEx(dc.GetSafeHdc(), 1, 1, icon, s, s, 0, nullptr, DI_NORMAL);
            // GetIcon hands over ownership, so the icon is destroyed once drawn.
            DestroyIcon(icon);
        }
    }
    // A bitmap can be selected into only one device context at a time, so it must be out of this
    // one before the caller uses it.
    dc.SelectObject(old);
    LogMessage((GetModulePath(nullptr) + L"\t" + path).Std().c_str());
    return bitmap;
}

void DocIB::SetBitmapWait(DWORD milliseconds) { g_bitmapWait = milliseconds; }

DocIBFile::DocIBFile(const wchar_t* path, DocIBList* list) : m_path(path ? path : L"")
{
    // Assigned in the body because m_list is a member of the base class, which an initializer list
    // here cannot name.
    m_list = list;
    m_label = GetFileNameCS(m_path);
}

HICON DocIBFile::GetIcon(int size)
{
    SHFILEINFOW info;
    // Sizes up to 16 ask for the small shell icon, larger ones for the large icon. The shell gives
    // the handle to the caller, who must destroy it.
    SHGetFileInfoW(m_path, 0, &info, sizeof info, SHGFI_ICON | (size <= 16 ? SHGFI_SMALLICON : 0));
    return info.hIcon;
}

// Returns tenths of a point, chosen so that the lines fit the picture. Ten lines give 500 / 12 =
// 41, times 8 / 10 = 32, so 320. If the widest has 50 characters, 50 * 320 / 10 = 1600 exceeds
// 1000, and the size becomes 1000 / 50 = 20, times 8 / 10 = 16, so 160.
int TextFileFontSize(const std::wstring& text)
{
    int lines = 0, widest = 0;
    size_t start = 0;
    // Only lines ended by a carriage return are counted, and counting stops at 100 because from 50
    // on the number no longer matters.
    for (size_t cr = text.find(L'\r'); cr != std::wstring::npos && lines < 100; cr = text.find(L'\r', cr + 1)) {
        ++lines;
        widest = std::max(widest, int(cr - start));
        start = cr + 1;
    }
    if (lines >= 50)
        return text.size() < 500 ? 300 : 120;
    // Adding 2 keeps the divisor above zero; a text without line ends gives 2000 and is cut to 500
    // at the end.
    int s = ((500 / (lines + 2)) * 8 / 10) * 10;
    if (widest > 0 && widest * s / 10 > 1000)
        s = ((1000 / widest) * 8 / 10) * 10;
    return std::clamp(s, 120, 500);
}

bool TextFileMF(const wchar_t* textPath, const wchar_t* emfPath, bool copyTime)
{
    // A picture whose time differs from the text's is removed first, so one that is still there
    // counts as current and is not drawn again. Without copyTime the next call would normally
    // redraw it.
    RemoveUnlessSameTime(emfPath, textPath);
    if (FileExists(emfPath))
        return true;
    const std::wstring text = LoadTextHead(textPath, kTextPictureChars);
    if (text.empty())
        return false;
    MetaFile picture;
    const CRect rect(0, 0, kTextPictureSide, kTextPictureSide);
    if (!picture.Create(AfxGetMainWnd(), &rect, emfPath))
        return false;
    CDC* dc = picture.GetDC();
    if (dc) {
        CFont font;
        CreatePointFont(font, TextFileFontSize(text), L"MS UI Gothic", dc);
        CFont* old = dc->SelectObject(&font);
        CRect box = rect;
        // Without DT_NOPREFIX each & in the text would be taken as an underline mark and vanish.
        dc->DrawText(text.c_str(), int(text.size()), &box, DT_NOPREFIX);
        dc->SelectObject(old);
    }
    picture.Close();
    if (copyTime)
        CopyModTime(picture.GetFileName(), textPath);
    return true;
}

CString FileNameMF(const wchar_t* path)
{
    MetaFileSE picture;
    picture.SetFileName(GetMetaFileTempFolderCS() + L"FT_MF\\FT_" + MakeFileNameSafe(ShortenPath(path)));
    // The picture shows only the base name, which does not change with the file's contents, so an
    // existing one is reused without comparing times.
    if (!FileExists(picture.GetFileName()))
        RecordTextPicture(picture, GetBaseNameCS(path), DT_WORDBREAK, nullptr);
    return picture.GetFileName();
}

int DocIBIconSize(int m)
{
    if (m <= 16)
        return 4;
    if (m <= 32)
        return 8;
    if (m <= 64)
        return 16;
    if (m <= 128)
        return 32;
    if (m <= 192)
        return 48;
    // Continues the steps without a jump: 193 gives 12 * 4 = 48 and 600 gives 37 * 4 = 148.
    return (m / 16) * 4;
}

// Values are 0x00BBGGRR, so 0x80E6E6 is a light yellow. CLR_INVALID means no frame, while a code
// not listed gets a black one.
COLORREF EncodingFrameColor(int code)
{
    switch (code) {
    case ENC_UNKNOWN: return CLR_INVALID;
    case ENC_UTF8: return 0x80E6E6;
    case ENC_UTF16LE: return 0xFF80FF;
    case ENC_UTF16BE: return 0xE6E680;
    case ENC_UTF32LE: return 0x8040FF;
    case ENC_UTF32BE: return 0x808040;
    case ENC_ASCII: return 0xE6E6E6;
    case ENC_SJIS: return 0x80C080;
    default: return 0;
    }
}

// Degrees for RotateHue. The tests run in this order, so a path that meets several gets the turn
// of the first.
int KindHueTurn(const wchar_t* path)
{
    if (IsCsvExt(path))
        return 270;
    if (IsTextExt(path))
        return 180;
    if (IsShellExt(path))
        return 90;
    return 0;
}
