// Previews of dropped files: EMF files played fitted into a window, the
// shell's thumbnail or icon of any other file drawn fitted and centred, and
// the placement rules they share.
#pragma once

#include <string>

#include "platform/CDC.h"
#include "platform/CString.h"
#include "platform/GdiObjects.h"
#include "platform/Icons.h"
#include "platform/WinTypes.h"

class Image;

class CWnd;
class i_DIB;

// The drawer of one file's shell thumbnail, else its icon, made at the
// first draw and kept until Reset.
class D_Image {
public:
    D_Image() = default;
    ~D_Image();
    D_Image(const D_Image&) = delete;
    D_Image& operator=(const D_Image&) = delete;

    // Frees the thumbnail and icon, width and height 512, no path; true.
    virtual bool Reset();
    virtual bool SetPath(const std::wstring& path);
    virtual std::wstring GetPath() const { return m_path; }
    // The draw below over the window's client rectangle through a window
    // DC; false without a path or window.
    virtual bool DrawInWindow(CWnd* window);
    // The thumbnail (else the icon) fitted and centred; false without a
    // path, for a missing file, or with neither.
    virtual bool Draw(CDC* dc, int left, int top, int right, int bottom);

    HBITMAP GetThumbnail() const { return m_thumbnail; }
    HICON GetIcon() const { return m_icon; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

protected:
    HBITMAP m_thumbnail = nullptr;
    HICON m_icon = nullptr;
    std::wstring m_path;
    int m_width = 512;
    int m_height = 512;
};

// A drawer that plays EMF files itself.
class D_I_E : public D_Image {
public:
    bool Draw(CDC* dc, int left, int top, int right, int bottom) override;
};

// The EMF played into FitEMFRect of the window's client rectangle (not
// cleared first); false only without a window.
bool PlayEMFInWindow(CWnd* window, const wchar_t* emf);
// The window's client area cleared to the window colour, then the EMF
// beside the file (same name, "emf"), else the file's picture in the
// preview cache, else the file's own thumbnail or icon, fitted. True.
bool DrawFilePreview(CWnd* window, const wchar_t* path);
// The rectangle the EMF's bounds take fitted into r keeping their aspect,
// centred; r for a zero side; r's own size when the header cannot be read.
CRect FitEMFRect(const wchar_t* emf, const RECT& r);
// The picture placed in the box (x1, y1)-(x2, y2): stretched over it when
// fit and stretch are set; at its own size centred when fit is not set and
// it fits; else scaled to fit, centred. False without a picture.
bool DrawBitmapFit(CDC* dc, int x1, int y1, int x2, int y2, HBITMAP bitmap, int fit, int stretch);
bool DrawIconFit(CDC* dc, int x1, int y1, int x2, int y2, HICON icon, int fit, int stretch);
// The bitmap stretched (HALFTONE) to width x height at (x, y); a 0 size
// means the bitmap's own. False without a bitmap.
bool StretchBlitBitmap(CDC* dc, int x, int y, HBITMAP bitmap, int width, int height);
// The client area filled with the colour (-1: the window colour); false
// without a window, true without drawing for a handle that is no window.
bool FillClientRect(CWnd* window, COLORREF color);
// The shell's thumbnail of the file at width x height (fitted, aspect kept):
// pictures the coder reads, and EMF and WMF files played onto white; null
// for other files. The caller deletes it.
HBITMAP ShellThumbnailBitmap(const wchar_t* path, int width, int height);
// The shell's large icon of the file, or null; the caller destroys it.
HICON ShellIcon(const wchar_t* path);

// The thumbnail image of any file at size x size (at least 10): the shell's
// thumbnail, else its icon picture; also as output + ".dib" when "Debug" /
// "dump_dib" of the product profile is on. Saved by the output's extension;
// a shell thumbnail's file gets the source's modification time. True when
// the output file exists afterwards.
bool MakeThumbImage(const wchar_t* source, const wchar_t* output, int size);

// Removes the thumbnail when its modification time and the source's (0 for
// a missing file) fall into different four-second steps: 12 and 15 keep it,
// 15 and 16 remove it. True.
bool DeleteIfTimeDiffers(const std::wstring& thumbnail, const std::wstring& source);
// The thumbnail at its path kept current: an outdated one is removed, a
// missing one made (MakeThumbImage). Whether it exists afterwards. A shell
// thumbnail carries the source's time and stays; an icon picture is made
// again at the next call. The web pages' form, which finds the path, is
// EnsureThumbImage.
bool EnsureThumbImageAt(const std::wstring& source, const std::wstring& thumbnail, int size);

// Writes the image as the source's preview EMF into the cache (its
// title-image cache name of the default size), read-only, hidden and system
// bits cleared for the write and put back, and gives it the source's
// modification time so that CheckCachedEMF keeps it. The cache path.
CString MakeImageCacheEMF(const wchar_t* source, const Image& image);
