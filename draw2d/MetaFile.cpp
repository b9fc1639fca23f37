/*
 * Records drawings into WMF or EMF files and plays such files back, scaled into a rectangle with
 * their proportions kept. For MetaFile the order is Create, drawing through GetDC, Close and then
 * Draw, which opens the file from disk again, asks PictureSize for the proportions and
 * FitMetaPicture for the target. Placeable WMF files go through GetMetaFile, which strips their
 * header into a temporary copy. MetaFileSE adds generated names to this, while EnhMetaF records on
 * its own and shares FitMetaPicture. Two process-wide counters keep generated names apart.
 */
#include "draw2d/MetaFile.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"

namespace {

// Counted over all objects, and atomic so that names made in the same second on different threads
// still differ.
std::atomic<int> g_seCounter{0};
std::atomic<int> g_enhCounter{0};

// The metafile code's deletion list, emptied at program exit.
DelFileE& ExitDeletions()
{
    static DelFileE list;
    return list;
}

CRect DefaultRect(CWnd* wnd)
{
    CRect rect(0, 0, 700, 700);
    if (wnd != nullptr)
        wnd->GetClientRect(&rect);
    return rect;
}

// A recording context's reference: the window's DC, else the screen's.
class RefDC {
public:
    explicit RefDC(CWnd* wnd) : m_hwnd(wnd ? wnd->GetSafeHwnd() : nullptr), m_dc(::GetDC(m_hwnd)) {}
    ~RefDC()
    {
        if (m_dc)
            ::ReleaseDC(m_hwnd, m_dc);
    }
    CDC* Get() const { return CDC::FromHandle(m_dc); }

private:
    // Declared before m_dc because members are initialised in declaration order and the GetDC call
    // reads it.
    HWND m_hwnd;
    HDC m_dc;
};

// 64-bit FNV-1a of the path's characters.
uint64_t PathHash(const CString& path)
{
    uint64_t h = 1469598103934665603ull;
    for (wchar_t c : path.Std()) {
        h ^= uint64_t(uint32_t(c));
        h *= 1099511628211ull;
    }
    return h;
}

void LogCannotOpen(const CString& path)
{
    LogMessage((CString(L"Can't open rb  ") + path).Std().c_str());
}

// Reads the 22-byte placeable header: false (logged) when the file cannot
// be opened; the header keeps the key only when it is the placeable key.
bool ReadPlaceableFile(const CString& path, PlaceableHeader& header, bool& complete)
{
    header = PlaceableHeader{};
    complete = false;
    FILE* f = OpenFileRetry(path.Std(), L"rb", 1);
    if (f == nullptr) {
        LogCannotOpen(path);
        return false;
    }
    uint8_t bytes[kPlaceableHeaderSize] = {};
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    // A file shorter than 22 bytes leaves the header cleared and complete false, yet the result is
    // true: it tells only that the file could be opened.
    complete = n == sizeof bytes && ReadPlaceableHeader(ByteView(bytes, n), header);
    return true;
}

// The header-less copy of a placeable WMF, named uniquely per source path;
// empty when the source cannot be read or written out.
CString MakeHeaderlessWmfCopy(const CString& path)
{
    const CString folder = CString(GetTempFolder().c_str()) + L"WMF.tmp";
    CString name;
    name.Format(L"%016llx_", static_cast<unsigned long long>(PathHash(path)));
    // The hash covers the whole path, so files of the same name in different folders get prefixes
    // of their own.
    const CString copy = folder + L"\\" + name + GetFileNameCS(path);
    CreateFoldersCS(folder);
    DelFF_E_DeleteShared(folder.Std());
    DelFF_E_DeleteShared(copy.Std());
    FILE* in = OpenFileRetry(path.Std(), L"rb", 1);
    if (in == nullptr) {
        LogCannotOpen(path);
        return CString();
    }
    std::vector<char> data;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    std::fclose(in);
    if (data.size() < kPlaceableHeaderSize)
        return CString();
    FILE* out = OpenFileRetry(copy.Std(), L"wb", 1);
    if (out == nullptr)
        return CString();
    // What follows the first 22 bytes is the plain metafile: a source of 1022 bytes gives a copy
    // of 1000.
    const size_t rest = data.size() - kPlaceableHeaderSize;
    const bool written = std::fwrite(data.data() + kPlaceableHeaderSize, 1, rest, out) == rest;
    // Closing flushes the buffer, so a full disk may show only here; the path is returned only
    // when write and close both succeeded.
    const bool closed = std::fclose(out) == 0;
    return written && closed ? copy : CString();
}

void DeleteIfExists(const CString& path)
{
    if (!path.IsEmpty() && FileExists(path))
        DeleteFileW(path);
}

// Keeps the ratio of W x H; halves cut to integers.
void FitHalves(int w, int h, int W, int H, int& halfW, int& halfH)
{
    double dw = w, dh = h;
    // The side with the smaller ratio fills the rectangle and the other follows. For a 400 x 300
    // rectangle and a 200 x 100 picture 2 <= 3 holds, so dh = 400 * 100 / 200 = 200 and the halves
    // are 200 and 100. W and H must not be zero; both Draw methods test this before they ask for a
    // fit.
    if (double(w) / W <= double(h) / H)
        dh = double(w) * H / W;
    else
        dw = double(h) * W / H;
    halfW = int(dw / 2);
    halfH = int(dh / 2);
}

} // namespace

// Opposite edges lie the same half away from the centre. A 200 x 100 picture in (0, 0, 400, 300)
// with margin 8 has the centre (200, 150) and gives (8, 58, 392, 242). The margin comes off after
// the fit, so it shifts the ratio slightly.
RECT FitMetaPicture(const RECT& rect, int W, int H, int margin)
{
    const CRect r(rect);
    int halfW = 0, halfH = 0;
    FitHalves(r.Width(), r.Height(), W, H, halfW, halfH);
    const CPoint c = r.CenterPoint();
    return RECT{c.x - halfW + margin, c.y - halfH + margin, c.x + halfW - margin, c.y + halfH - margin};
}

// ---- MetaFile

MetaFile::MetaFile(int kind) : m_kind(kind) {}

MetaFile::MetaFile(const wchar_t* path) : m_kind(0) { SetFileName(path); }

MetaFile::~MetaFile()
{
    // A copy named through SetTempCopy does not belong to this object and stays on disk.
    if (m_ownCopy)
        DeleteIfExists(m_tempCopy);
    m_tempCopy.Empty();
}

int MetaFile::SetFileName(const wchar_t* path)
{
    if (path == nullptr || *path == 0)
        return 0;
    CString p(path);
    // Any other ending counts as part of the name: with kind 0, plan.v2 becomes plan.v2.emf and
    // the kind stays as it was.
    const CString ext = GetExtCS(p);
    if (ext.CompareNoCase(L"WMF") == 0)
        m_kind = 1;
    else if (ext.CompareNoCase(L"EMF") == 0)
        m_kind = 0;
    else
        p += m_kind == 1 ? L".wmf" : L".emf";
    m_path = p;
    return 1;
}

CString MetaFile::GetFileName() const
{
    if (!m_path.IsEmpty())
        return m_path;
    return GetTempFolderCS() + (m_kind == 1 ? L"Error.Wmf" : L"Error.Emf");
}

int MetaFile::CreateForWnd(CWnd* wnd, const wchar_t* path)
{
    if (path != nullptr && *path != 0)
        SetFileName(path);
    m_wnd = wnd;
    const CRect rect = DefaultRect(wnd);
    return Create(wnd, &rect, nullptr);
}

bool MetaFile::StartRecording(CDC* ref, const RECT& rect, bool withDescription)
{
    const CString path = GetFileName();
    // A WMF takes no reference, frame or description, so the rest serves EMF files only.
    if (m_kind == 1)
        return m_dc.Create(path) != FALSE;
    // The frame in 0.01 mm by the reference's whole 0.01 mm per pixel.
    const DeviceCaps caps = MetaReferenceCaps(ref);
    // Integer division cuts the pixel size: 508 mm over 1920 pixels is 50800 / 1920 = 26, so 700
    // pixels make a frame of 18200, which is 182 mm.
    const int fx = caps.horzSize * 100 / caps.horzRes;
    const int fy = caps.vertSize * 100 / caps.vertRes;
    const RECT frame{rect.left * fx, rect.top * fy, rect.right * fx, rect.bottom * fy};
    // With the setting on, as it is by default, no frame is passed and GDI works out the smallest
    // one around the drawing.
    const bool smallest = GetProductInt(L"Draw", L"MetaFile_Create_UseSmallest", 1) != 0;
    CString description;
    description = GetBaseNameCS(GetModulePath(nullptr)) + CString(L"\n") + GetBaseNameCS(path) + L"\n\n";
    std::wstring desc = description.Std();
    // CreateEnhMetaFile expects the program and picture names separated by a null and ended by
    // two, so each newline becomes a null.
    for (wchar_t& c : desc)
        if (c == L'\n')
            c = 0;
    return m_dc.CreateEnhanced(ref, path, smallest ? nullptr : &frame,
                               withDescription ? desc.c_str() : nullptr) != FALSE;
}

int MetaFile::Create(CWnd* wnd, const RECT* rect, const wchar_t* path)
{
    if (path != nullptr && *path != 0)
        SetFileName(path);
    m_wnd = wnd;
    CRect r = rect ? CRect(*rect) : CRect();
    if (r.IsRectEmpty())
        r = DefaultRect(wnd);
    // Lives to the end of the function because both recording attempts use this context.
    RefDC ref(wnd);
    const CString file = GetFileName();
    if (m_kind == 1 && FileExists(file))
        DeleteFileW(file);
    CreateFoldersCS(GetFolderCS(file));
    if (StartRecording(ref.Get(), r, true))
        m_recording = 1;
    // The quoted-path and short-path retries of Windows name other files
    // here: the only further step is the missing file made once more.
    bool madeEmpty = false;
    // The retry is for a missing file only; when a file exists, the failed start is the result.
    if (!m_recording && !FileExists(file)) {
        try {
            CFile empty;
            if (!empty.Open(file, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite))
                return 0;
            // Closed before the retry, which has to open the same file itself.
            empty.Close();
            madeEmpty = true;
        } catch (const CFileException&) {
            return 0;
        }
        if (StartRecording(ref.Get(), r, false))
            m_recording = 1;
    }
    // An empty file would pass for a finished picture.
    if (!m_recording && madeEmpty)
        DeleteIfExists(file);
    return m_recording;
}

CDC* MetaFile::GetDC()
{
    if (!m_recording)
        return nullptr;
    // The window's DC is taken on the first call and kept for the rest of the recording;
    // m_attribTaken notes that Close has to give it back.
    if (m_dc.m_hAttribDC == nullptr && m_wnd != nullptr) {
        HDC dc = ::GetDC(m_wnd->GetSafeHwnd());
        if (dc != nullptr) {
            m_dc.SetAttribDC(dc);
            m_attribTaken = 1;
        }
    }
    return &m_dc;
}

int MetaFile::Close()
{
    if (!m_recording)
        return 0;
    // The DC is released while m_hAttribDC still names it, and only then detached. The window
    // given to Create must therefore live until Close.
    if (m_attribTaken) {
        ::ReleaseDC(m_wnd ? m_wnd->GetSafeHwnd() : nullptr, m_dc.m_hAttribDC);
        m_dc.ReleaseAttribDC();
        m_attribTaken = 0;
    }
    // Deleting the returned handle frees the metafile in memory; the file on disk stays.
    if (m_kind == 1)
        DeleteMetaFile(m_dc.Close());
    else
        DeleteEnhMetaFile(m_dc.CloseEnhanced());
    m_recording = 0;
    return 1;
}

int MetaFile::PlayInWnd(CWnd* wnd, const wchar_t* path)
{
    if (path != nullptr && *path != 0)
        SetFileName(path);
    if (wnd == nullptr || !FileExists(GetFileName()))
        return 0;
    CClientDC dc(wnd);
    CRect rect;
    wnd->GetClientRect(&rect);
    return Draw(&dc, rect);
}

// Starts from 1024 x 768 or the attribute device's resolution and replaces that when the file
// tells more. wmf works both ways: a placeable WMF, which GetMetaFileW does not open, comes back
// as the handle of its header-less copy, for Draw to free.
CSize MetaFile::PictureSize(CDC* dc, HMETAFILE& wmf, HENHMETAFILE emf)
{
    CSize size(1024, 768);
    if (dc->m_hAttribDC != nullptr) {
        const CDC* attrib = CDC::FromHandle(dc->m_hAttribDC);
        size = CSize(attrib->GetDeviceCaps(HORZRES), attrib->GetDeviceCaps(VERTRES));
    }
    if (m_kind == 1) {
        // A WMF that opened directly has no placeable header to give its size, so it is fitted by
        // the proportions found above.
        if (wmf == nullptr) {
            wmf = GetMetaFile(nullptr);
            size = CSize(m_placeable.right - m_placeable.left, m_placeable.bottom - m_placeable.top);
        }
        return size;
    }
    ENHMETAHEADER h;
    if (GetEnhMetaFileHeader(emf, sizeof h, &h) == 0)
        return size;
    if (GetProductInt(L"Draw", L"MetaFile_Draw_UseBounds", 1) != 0)
        return CSize(h.rclBounds.right - h.rclBounds.left, h.rclBounds.bottom - h.rclBounds.top);
    // Pixels per 0.01 mm, the unit of rclFrame. For 1920 pixels on 480 mm this is 1920 / 48000 =
    // 0.04, so a frame 10000 wide becomes 400 pixels. The max keeps a device that reports no size
    // from causing a division by zero.
    const double px = double(dc->GetDeviceCaps(HORZRES)) / std::max(1, dc->GetDeviceCaps(HORZSIZE) * 100);
    const double py = double(dc->GetDeviceCaps(VERTRES)) / std::max(1, dc->GetDeviceCaps(VERTSIZE) * 100);
    return CSize(int(h.rclFrame.right * px) - int(h.rclFrame.left * px),
                 int(h.rclFrame.bottom * py) - int(h.rclFrame.top * py));
}

int MetaFile::Draw(CDC* dc, const RECT& rect)
{
    const CString file = GetFileName();
    if (dc == nullptr || !FileExists(file))
        return 0;
    HMETAFILE wmf = m_kind == 1 ? GetMetaFileW(file) : nullptr;
    HENHMETAFILE emf = m_kind == 1 ? nullptr : GetEnhMetaFileW(file);
    const CSize size = PictureSize(dc, wmf, emf);
    int played = wmf != nullptr || emf != nullptr;
    if (played && size.cx != 0 && size.cy != 0) {
        const CRect r(rect);
        // A hundredth of width plus height, and one more: 400 x 300 gives 700 / 100 + 1 = 8.
        const int margin = (r.Width() + r.Height()) / 100 + 1;
        const CRect target(FitMetaPicture(rect, size.cx, size.cy, margin));
        if (wmf != nullptr) {
            // MM_ISOTROPIC needs the window extent before the viewport extent, because GDI then
            // adjusts the viewport to keep both axes at one scale. The old values are kept so that
            // the caller's mapping can be put back after playing.
            const int mode = dc->SetMapMode(MM_ISOTROPIC);
            const CSize windowExt = dc->SetWindowExt(600, 600);
            const CPoint viewportOrg = dc->SetViewportOrg(target.left, target.top);
            const CSize viewportExt = dc->SetViewportExt(target.Width(), target.Height());
            played = PlayMetaFile(dc->GetSafeHdc(), wmf);
            dc->SetMapMode(mode);
            dc->SetWindowExt(windowExt.cx, windowExt.cy);
            dc->SetViewportOrg(viewportOrg.x, viewportOrg.y);
            dc->SetViewportExt(viewportExt.cx, viewportExt.cy);
        } else {
            // PlayEnhMetaFile scales to the target by itself, so the mapping stays untouched.
            played = PlayEnhMetaFile(dc->GetSafeHdc(), emf, &target);
        }
    }
    // wmf may have been opened here or by PictureSize; it is freed in this place either way.
    DeleteMetaFile(wmf);
    DeleteEnhMetaFile(emf);
    return played ? 1 : 0;
}

HMETAFILE MetaFile::GetMetaFile(const wchar_t* path)
{
    if (path != nullptr && *path != 0)
        SetFileName(path);
    const CString file = GetFileName();
    if (!FileExists(file))
        return nullptr;
    bool complete = false;
    // Once m_tempCopy holds a path, later calls reopen that copy without reading the source again.
    // The returned handle is the caller's to delete.
    if (m_tempCopy.IsEmpty() && ReadPlaceableFile(file, m_placeable, complete) && complete) {
        m_tempCopy = MakeHeaderlessWmfCopy(file);
        m_ownCopy = !m_tempCopy.IsEmpty();
    }
    return m_tempCopy.IsEmpty() ? nullptr : GetMetaFileW(m_tempCopy);
}

int MetaFile::SetTempCopy(const wchar_t* path)
{
    // The given file takes the place of the copy GetMetaFile would make; with null or an empty
    // path the next call makes its own.
    m_tempCopy = path ? path : L"";
    m_ownCopy = false;
    return 1;
}

// ---- MetaFileSE

MetaFileSE::MetaFileSE() : MetaFile(0) {}

int MetaFileSE::MakeTempName(const wchar_t* prefix)
{
    // The first name ends in _001. The text has no extension, so SetFileName adds one.
    const int n = ++g_seCounter;
    CString path;
    path.Format(L"%s%s\\%s_%03d", static_cast<const wchar_t*>(GetMetaFileTempFolderCS()),
                prefix && *prefix ? prefix : L"_", NowToText(L"%H%M%S").c_str(), n);
    m_path.Empty();
    SetFileName(path);
    return 1;
}

CDC* MetaFileSE::CreateTemp(CWnd* wnd, const RECT* rect, bool deleteAtExit)
{
    // A path set earlier is kept, so a second call records to the same file.
    if (m_path.IsEmpty())
        MakeTempName(L"mfse");
    if (wnd == nullptr)
        wnd = AfxGetMainWnd();
    if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr)
        return nullptr;
    // Create stands first in the test so that it runs in either case and only a started recording
    // is registered for deletion.
    if (Create(wnd, rect, nullptr) && deleteAtExit)
        ExitDeletions().Add(m_path);
    // GetDC returns null when nothing is recording, so a failed Create needs no branch of its own.
    return GetDC();
}

// ---- EnhMetaF

EnhMetaF::~EnhMetaF() { Close(); }

int EnhMetaF::Create(const wchar_t* path)
{
    if (path != nullptr && *path != 0)
        m_path = path;
    if (m_path.empty()) {
        const int n = ++g_enhCounter;
        m_path = GetDatedWorkFolder() + NowToText(L"%H%M%S_") + std::to_wstring(n) + L".emf";
    }
    // A recording under way goes on and counts as success; no second file is started.
    if (m_dc.IsRecording())
        return 1;
    return m_dc.CreateEnhanced(nullptr, m_path.c_str(), nullptr, nullptr) ? 1 : 0;
}

int EnhMetaF::Close()
{
    if (!m_dc.IsRecording())
        return 1;
    const HENHMETAFILE picture = m_dc.CloseEnhanced();
    DeleteEnhMetaFile(picture);
    return picture ? 1 : 0;
}

CDC* EnhMetaF::GetDC()
{
    // Unlike MetaFile::GetDC this starts a recording when there is none; with one running, Create
    // changes nothing.
    Create(nullptr);
    return m_dc.IsRecording() ? &m_dc : nullptr;
}

CDC* EnhMetaF::CreateGetDC(const wchar_t* path)
{
    return Create(path) ? &m_dc : nullptr;
}

int EnhMetaF::SetFileName(const wchar_t* path)
{
    // The path is taken as it stands, with no extension added; an empty one makes Create generate
    // a name.
    m_path = path ? path : L"";
    return 1;
}

int EnhMetaF::Draw(CDC* dc, const RECT& rect)
{
    if (dc == nullptr || m_path.empty() || !FileExists(m_path.c_str()))
        return 0;
    HENHMETAFILE emf = GetEnhMetaFileW(m_path.c_str());
    if (emf == nullptr)
        return 0;
    const CRect r(rect);
    // If the header cannot be read, the rectangle's own size stands in and the picture is
    // stretched over it.
    CSize size = r.Size();
    ENHMETAHEADER h;
    if (GetEnhMetaFileHeader(emf, sizeof h, &h) != 0)
        size = CSize(h.rclBounds.right - h.rclBounds.left, h.rclBounds.bottom - h.rclBounds.top);
    int result = 0;
    // A zero side would mean a division by zero in the fitting, so nothing is played and the
    // result stays 0.
    if (size.cx != 0 && size.cy != 0) {
        const RECT target = FitMetaPicture(rect, size.cx, size.cy, 0);
        result = PlayEnhMetaFile(dc->GetSafeHdc(), emf, &target);
    }
    DeleteEnhMetaFile(emf);
    return result;
}

int EnhMetaF::DrawInWnd(CWnd* wnd, const wchar_t* path)
{
    if (path != nullptr && *path != 0)
        m_path = path;
    if (wnd == nullptr)
        return 0;
    CClientDC dc(wnd);
    CRect rect;
    wnd->GetClientRect(&rect);
    return Draw(&dc, rect);
}
