/*
 * Turns bitmaps, icons and caption texts into temporary EMF files, with the file name serving as
 * the cache key. A maker builds the name from what identifies the picture and returns it at once
 * if that file exists. Otherwise it gets a context from MetaFileSE::CreateTemp, draws, and calls
 * Close to finish the picture. CaptionMF leaves the recording to RecordTextPicture, which measures
 * the text on the main window before it draws.
 */
#include "draw2d/ResourceMF.h"

#include <algorithm>
#include <cmath>

#include "draw2d/MetaFile.h"
#include "platform/CDC.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/ShellIcons.h"
#include "platform/Wnd.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "system/TextConv.h"
#include "system/TimeText.h"

namespace {

// The program's base name and file time, "<name>_<%Y%m%d.%H%M%S>".
CString ProgramStamp()
{
    // The file time is part of the stamp so that a replaced program file does not pick up pictures
    // made from the earlier one's resources.
    const CString program = GetModulePath(nullptr);
    return GetBaseNameCS(program) + L"_" + FileTimeStamp(program);
}

CString IconFolder() { return GetMetaFileTempFolderCS() + L"IconMF\\"; }

// A temporary picture object named name (".emf" appended by the rule of
// metafile names).
void Name(MetaFileSE& picture, const CString& name) { picture.SetFileName(name); }

// The text's rectangle: 50 x max(10, sqrt(length) + 2) by 10.
CRect StartRect(const CString& text)
{
    // Up to 80 characters the width is 500; 100 characters give 10 + 2 = 12 units, so 600. With
    // DT_WORDBREAK this is the width at which lines wrap, while the height is only a start value
    // that DT_CALCRECT replaces.
    const int units = std::max(10, int(std::sqrt(double(text.GetLength())) + 2));
    return CRect(0, 0, 50 * units, 10);
}

void MeasureText(CDC& dc, CFont& font, const CString& text, UINT format, const COLORREF* color, CRect& rect)
{
    CFont* oldFont = dc.SelectObject(&font);
    const COLORREF oldColor = color ? dc.SetTextColor(*color) : 0;
    dc.DrawText(text, &rect, format | DT_CALCRECT);
    if (color)
        dc.SetTextColor(oldColor);
    dc.SelectObject(oldFont);
}

} // namespace

CString RopSuffix(DWORD rop)
{
    switch (rop) {
    case NOTSRCCOPY: return L".NotSrcCopy";
    case SRCINVERT: return L".SrcInvert_";
    case SRCAND: return L".Src__And__";
    case MERGEPAINT: return L".MergePaint";
    case MERGECOPY: return L".MergeCopy_";
    case SRCCOPY: return L".Src__Copy_";
    default: {
        CString s;
        s.Format(L".%010x", rop);
        return s;
    }
    }
}

void RecordTextPicture(MetaFileSE& picture, const CString& text, UINT format, const COLORREF* color)
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd())
        return;
    LOGFONTW lf;
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = 100;
    CFont font;
    font.CreateFontIndirect(&lf);
    CRect rect = StartRect(text);
    {
        // The inner block gives the window's context back before the picture is begun; only the
        // fitted rectangle is carried over.
        CClientDC client(main);
        MeasureText(client, font, text, format, color, rect);
    }
    CDC* dc = picture.CreateTemp(nullptr, &rect, true);
    if (!dc)
        return;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldColor = color ? dc->SetTextColor(*color) : 0;
    dc->DrawText(text, &rect, format | DT_NOCLIP);
    // The local font has to leave the context before it is destroyed at the end of this function.
    dc->SelectObject(oldFont);
    if (color)
        dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    picture.Close();
}

CString BitmapMF(UINT id, DWORD rop)
{
    // Set once, at the first call, so later calls in the same run form the same name and find the
    // file, whatever the time is by then.
    static const CString runSuffix = NowToText(L".%H%M%S").c_str();
    CString name;
    // The id is cut to its low 16 bits for the name, and the cast hands the variadic Format a
    // plain character pointer.
    name.Format(L"%s_BITMAP_%05d", static_cast<const wchar_t*>(ProgramStamp()), int(id & 0xFFFF));
    MetaFileSE picture;
    Name(picture, IconFolder() + name + runSuffix + RopSuffix(rop));
    if (FileExists(picture.GetFileName()))
        return picture.GetFileName();
    HBITMAP bitmap = LoadBitmapW(nullptr, id);
    if (!bitmap)
        return picture.GetFileName();
    BITMAP bm;
    bitmap->GetBitmap(&bm);
    const CRect rect(0, 0, bm.bmWidth, bm.bmHeight);
    if (CDC* dc = picture.CreateTemp(AfxGetMainWnd(), &rect, true)) {
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* old = memory.SelectObject(bitmap);
        dc->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, rop);
        // A bitmap still selected into a context cannot be deleted, so the old one goes back
        // before DeleteObject below, which also runs when CreateTemp gave no context.
        memory.SelectObject(old);
        picture.Close();
    }
    DeleteObject(bitmap);
    return picture.GetFileName();
}

CString IconMF(UINT id)
{
    static const CString runSuffix = NowToText(L".%H%M%S").c_str();
    CString name;
    name.Format(L"%s_ICON___%05d", static_cast<const wchar_t*>(ProgramStamp()), int(id & 0xFFFF));
    MetaFileSE picture;
    Name(picture, IconFolder() + name + runSuffix);
    if (FileExists(picture.GetFileName()))
        return picture.GetFileName();
    HICON icon = LoadIconW(nullptr, id);
    if (!icon)
        return picture.GetFileName();
    const CRect rect(0, 0, 32, 32);
    if (CDC* dc = picture.CreateTemp(AfxGetMainWnd(), &rect, true)) {
        DrawIcon(dc->GetSafeHdc(), 0, 0, icon);
        picture.Close();
    }
    DestroyIcon(icon);
    return picture.GetFileName();
}

CString FileIconMF(const wchar_t* path, bool small)
{
    const CString file(path ? path : L"");
    MetaFileSE picture;
    // With the file's time in the name, a changed file gets a new picture; the last part keeps the
    // small and large icons of one file apart.
    Name(picture, IconFolder() + MakeFileNameSafe(file) + L"." + FileTimeStamp(file) + (small ? L".s" : L"._"));
    if (FileExists(picture.GetFileName()) || !FileExists(file))
        return picture.GetFileName();
    SHFILEINFOW info;
    SHGetFileInfoW(file, 0, &info, sizeof info, SHGFI_ICON | (small ? SHGFI_SMALLICON : 0));
    const int side = small ? 16 : 32;
    const CRect rect(0, 0, side, side);
    if (info.hIcon) {
        if (CDC* dc = picture.CreateTemp(AfxGetMainWnd(), &rect, true)) {
            DrawIcon(dc->GetSafeHdc(), 0, 0, info.hIcon);
            picture.Close();
        }
        // An icon obtained with SHGFI_ICON belongs to the caller, so it is destroyed whether or
        // not a picture could be begun.
        DestroyIcon(info.hIcon);
    }
    return picture.GetFileName();
}

CString CaptionMF(const wchar_t* text, COLORREF color, bool singleLine)
{
    const CString caption(text ? text : L"");
    MetaFileSE picture;
    // Colour and text both go into the name, so one caption in two colours makes two files.
    Name(picture, GetMetaFileTempFolderCS() + L"FT_MF\\CAPTION_" +
                      MakeFileNameSafe(IntToCStrR(int(color), 16) + L"." + caption));
    if (!FileExists(picture.GetFileName()))
        RecordTextPicture(picture, caption, singleLine ? DT_SINGLELINE : DT_WORDBREAK, &color);
    return picture.GetFileName();
}

CSize GetBitmapResourceSize(UINT id)
{
    HBITMAP bitmap = LoadBitmapW(nullptr, id);
    if (!bitmap)
        return CSize(0, 0);
    BITMAP bm;
    bitmap->GetBitmap(&bm);
    // The size has been copied into bm by now, so it outlives the bitmap.
    DeleteObject(bitmap);
    return CSize(bm.bmWidth, bm.bmHeight);
}
