/*
 * Records drawing calls into a picture held in memory and plays stored pictures back into a
 * context. Starting a recording tries the file and sets the device figures, then attaches an EMF
 * or WMF recorder; closing takes the bytes from the recorder, detaches it and writes the file if
 * one was named. Loading keeps a file's bytes only if a reader accepts them, and playing opens the
 * bytes again and hands record after record to a MetaPlayer. The handle functions wrap the class,
 * with a heap context that lives until the close call frees it.
 */
#include "platform/MetaFileDC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/MetaPlayer.h"
#include "platform/MetaRecorder.h"
#include "platform/SafeReplace.h"
#include "platform/WmfRecords.h"

namespace {

// The description up to and with its first double zero.
std::wstring DescriptionText(const wchar_t* d)
{
    if (d == nullptr)
        return {};
    size_t n = 0;
    while (!(d[n] == 0 && d[n + 1] == 0))
        ++n;
    // n stops on the first of the two zeros, so n + 2 keeps both: A, 0, B, 0, 0 stops at n = 3 and
    // gives 5 characters. The text must end in such a pair, since nothing else stops the scan.
    return std::wstring(d, n + 2);
}

bool HasSize(const DeviceCaps& c) { return c.horzRes > 0 && c.vertRes > 0 && c.horzSize > 0 && c.vertSize > 0; }

DeviceCaps ScreenCaps()
{
    DeviceCaps caps;
    HDC screen = GetDC(nullptr);
    if (screen != nullptr) {
        caps = CDC::FromHandle(screen)->GetDeviceCapsRecord();
        ReleaseDC(nullptr, screen);
    }
    // Without a screen (batch runs) pictures still need a size per pixel.
    return HasSize(caps) ? caps : DeviceCapsOf(DT_RASDISPLAY, 1024, 768, 96, 96);
}

} // namespace

DeviceCaps MetaReferenceCaps(const CDC* dc)
{
    // One missing size rules out the whole reference, because these figures are the factors and
    // divisors of the frame arithmetic in CloseEnhanced.
    if (dc == nullptr || dc->GetDeviceCaps(HORZRES) <= 0 || dc->GetDeviceCaps(HORZSIZE) <= 0 ||
        dc->GetDeviceCaps(VERTRES) <= 0 || dc->GetDeviceCaps(VERTSIZE) <= 0)
        return ScreenCaps();
    DeviceCaps caps;
    caps.technology = dc->GetDeviceCaps(TECHNOLOGY);
    caps.logPixelsX = dc->GetDeviceCaps(LOGPIXELSX);
    caps.logPixelsY = dc->GetDeviceCaps(LOGPIXELSY);
    caps.numColors = dc->GetDeviceCaps(NUMCOLORS);
    caps.horzRes = dc->GetDeviceCaps(HORZRES);
    caps.vertRes = dc->GetDeviceCaps(VERTRES);
    caps.horzSize = dc->GetDeviceCaps(HORZSIZE);
    caps.vertSize = dc->GetDeviceCaps(VERTSIZE);
    return caps;
}

namespace {

// With 480 mm across 1920 pixels, pixel 200 lies at 200 * 100 * 480 / 1920 = 5000, which is 50 mm.
// A res of zero or less divides by 1 instead.
LONG Hundredths(LONG px, int mm, int res) { return LONG(std::lround(px * 100.0 * mm / (res > 0 ? res : 1))); }

// Pixels of the reference device per 0.01 mm.
double PixelsPer100th(LONG device, LONG mm)
{
    // Without usable sizes 96 pixels per inch are assumed, an inch being 2540 hundredths of a
    // millimetre.
    return device > 0 && mm > 0 ? double(device) / (mm * 100.0) : 96 / 2540.0;
}

std::vector<uint8_t> ReadAll(const wchar_t* path, bool& ok)
{
    ok = false;
    std::vector<uint8_t> bytes;
    if (path == nullptr)
        return bytes;
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
            return bytes;
        const ULONGLONG length = file.GetLength();
        // The cap is tested before the buffer is sized, so an oversized file costs no memory, and
        // it keeps the length within the UINT that Read takes.
        if (length > kMetaFileMaxBytes)
            return bytes;
        bytes.resize(size_t(length));
        // An empty file counts as read, a short read does not. Whether the content is a picture is
        // left to the reader's Open.
        ok = length == 0 || file.Read(bytes.data(), UINT(length)) == length;
    } catch (const CFileException&) {
        ok = false;
    }
    return bytes;
}

} // namespace

CMetaFileDC::CMetaFileDC() = default;

CMetaFileDC::~CMetaFileDC()
{
    // A recording still under way is closed and its file written.
    DeleteEnhMetaFile(CloseEnhanced());
    // Each close returns null unless its own kind is recording, and deleting null does nothing, so
    // both calls can stand here without a test.
    DeleteMetaFile(Close());
}

// Does what both kinds of recording need before a recorder exists. The path, reference and device
// figures change only after the checks have passed, so a failed start leaves the earlier ones in
// place.
bool CMetaFileDC::Start(const CDC* ref, const wchar_t* fileName, int technology)
{
    if (IsRecording())
        return false;
    if (m_hDC == nullptr && !CreateCompatibleDC(nullptr))
        return false;
    // A recording context has no attribute context until one is given.
    ReleaseAttribDC();
    // As on Windows, a file that cannot be made fails the creation; an old
    // one keeps its bytes until the new ones replace it whole.
    if (fileName != nullptr && *fileName != 0) {
        try {
            CFile file;
            if (!file.Open(fileName, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeBinary))
                return false;
        } catch (const CFileException&) {
            return false;
        }
    }
    m_ref = MetaReferenceCaps(ref);
    DeviceCaps own = m_ref;
    // m_ref keeps the real reference for the frame arithmetic at the close; only the copy that
    // callers can query says DT_METAFILE. An EMF recording keeps the technology of its reference.
    if (technology == DT_METAFILE)
        own.technology = DT_METAFILE;
    SetDeviceCaps(own);
    m_path = fileName ? fileName : L"";
    return true;
}

BOOL CMetaFileDC::CreateEnhanced(CDC* pDCRef, const wchar_t* fileName, const RECT* frame, const wchar_t* description)
{
    if (!Start(pDCRef, fileName, DT_RASDISPLAY))
        return FALSE;
    m_hasFrame = frame != nullptr;
    m_frame = frame ? *frame : RECTL{};
    m_description = DescriptionText(description);
    m_emf = std::make_unique<EmfRecorder>(*this);
    SetRecorder(m_emf.get());
    return TRUE;
}

BOOL CMetaFileDC::Create(const wchar_t* fileName)
{
    if (!Start(nullptr, fileName, DT_METAFILE))
        return FALSE;
    m_wmf = std::make_unique<WmfRecorder>(*this);
    SetRecorder(m_wmf.get());
    return TRUE;
}

bool CMetaFileDC::WriteFile(const std::vector<uint8_t>& bytes) const
{
    if (m_path.empty())
        return true;
    const bool written = SafeReplace(m_path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // No empty file made at the start stays to pass for a picture; an old
    // picture stays as it was.
    CFileStatus status;
    if (!written && CFile::GetStatus(m_path.c_str(), status) && status.m_size == 0)
        DeleteFileW(m_path.c_str());
    return written;
}

void CMetaFileDC::Stop()
{
    // The context must let go of the recorder before the recorder is destroyed, or it would be
    // left with a pointer to freed memory.
    SetRecorder(nullptr);
    m_emf.reset();
    m_wmf.reset();
}

HENHMETAFILE CMetaFileDC::CloseEnhanced()
{
    if (!m_emf)
        return nullptr;
    // Without a frame from the caller the drawn box becomes the frame, and the + 1 takes in the
    // width of the last pixel. With 1920 pixels on 480 mm, bounds from 0 to 199 give a frame from
    // 0 to 5000. If nothing was drawn either, the frame stays all zero.
    RECTL frame = m_frame;
    if (!m_hasFrame && m_emf->HasBounds()) {
        const RECT& b = m_emf->Bounds();
        frame = RECTL{Hundredths(b.left, m_ref.horzSize, m_ref.horzRes),
                      Hundredths(b.top, m_ref.vertSize, m_ref.vertRes),
                      Hundredths(b.right + 1, m_ref.horzSize, m_ref.horzRes),
                      Hundredths(b.bottom + 1, m_ref.vertSize, m_ref.vertRes)};
    }
    auto data = std::make_unique<EnhMetaFileData>();
    data->bytes = m_emf->Finish(frame, SIZEL{m_ref.horzRes, m_ref.vertRes}, SIZEL{m_ref.horzSize, m_ref.vertSize},
                                m_description);
    // Finish has to run before this, since Stop destroys the recorder.
    Stop();
    // When the file cannot be written the picture is freed and the caller gets null, yet the
    // recording has ended all the same.
    return WriteFile(data->bytes) ? data.release() : nullptr;
}

HMETAFILE CMetaFileDC::Close()
{
    if (!m_wmf)
        return nullptr;
    auto data = std::make_unique<MetaFileData>();
    data->bytes = m_wmf->Finish();
    Stop();
    return WriteFile(data->bytes) ? data.release() : nullptr;
}

HDC CreateEnhMetaFileW(HDC ref, const wchar_t* fileName, const RECT* frame, const wchar_t* description)
{
    auto dc = std::make_unique<CMetaFileDC>();
    if (!dc->CreateEnhanced(CDC::FromHandle(ref), fileName, frame, description))
        return nullptr;
    // From here on the handle is the context's only owner.
    return dc.release()->GetSafeHdc();
}

HENHMETAFILE CloseEnhMetaFile(HDC dc)
{
    // A handle to another class of context casts to null and is left alone. A WMF recording passed
    // here gives null but is still freed, and its destructor then writes its file.
    std::unique_ptr<CMetaFileDC> owned(dynamic_cast<CMetaFileDC*>(CDC::FromHandle(dc)));
    return owned ? owned->CloseEnhanced() : nullptr;
}

HDC CreateMetaFileW(const wchar_t* fileName)
{
    auto dc = std::make_unique<CMetaFileDC>();
    if (!dc->Create(fileName))
        return nullptr;
    return dc.release()->GetSafeHdc();
}

HMETAFILE CloseMetaFile(HDC dc)
{
    std::unique_ptr<CMetaFileDC> owned(dynamic_cast<CMetaFileDC*>(CDC::FromHandle(dc)));
    return owned ? owned->Close() : nullptr;
}

namespace {

// The file's bytes when the reader opens them; null otherwise.
template <class Data, class Reader> Data* Load(const wchar_t* path)
{
    bool ok = false;
    auto data = std::make_unique<Data>();
    data->bytes = ReadAll(path, ok);
    Reader reader;
    // The reader looks at the bytes and is dropped; the picture keeps them and is parsed again at
    // each use.
    if (!ok || !reader.Open(ByteView(data->bytes.data(), data->bytes.size())))
        return nullptr;
    return data.release();
}

} // namespace

HENHMETAFILE GetEnhMetaFileW(const wchar_t* path) { return Load<EnhMetaFileData, EmfReader>(path); }
HMETAFILE GetMetaFileW(const wchar_t* path) { return Load<MetaFileData, WmfReader>(path); }

BOOL DeleteEnhMetaFile(HENHMETAFILE mf)
{
    delete mf;
    return mf != nullptr;
}

BOOL DeleteMetaFile(HMETAFILE mf)
{
    delete mf;
    return mf != nullptr;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE mf, UINT size, ENHMETAHEADER* out)
{
    if (mf == nullptr)
        return 0;
    if (out == nullptr)
        return UINT(kEmfHeaderSize);
    ENHMETAHEADER h;
    if (!ReadEmfHeader(ByteView(mf->bytes.data(), mf->bytes.size()), h))
        return 0;
    // A smaller size gets only the leading bytes of the header, a larger one no more than the
    // structure holds.
    const UINT n = std::min<UINT>(size, UINT(sizeof(ENHMETAHEADER)));
    std::memcpy(out, &h, n);
    return n;
}

UINT GetEnhMetaFileDescriptionW(HENHMETAFILE mf, UINT cch, wchar_t* out)
{
    EmfReader reader;
    if (mf == nullptr || !reader.Open(ByteView(mf->bytes.data(), mf->bytes.size())))
        return 0;
    const std::wstring text = reader.Description();
    if (out == nullptr)
        return UINT(text.size());
    // A short buffer cuts the text, and no zero is added behind it.
    const UINT n = std::min<UINT>(cch, UINT(text.size()));
    std::copy_n(text.begin(), n, out);
    return n;
}

BOOL PlayEnhMetaFileBytes(CDC& dc, ByteView bytes, const RECT& rect)
{
    EmfReader reader;
    if (bytes.size() > kMetaFileMaxBytes || !reader.Open(bytes))
        return FALSE;
    const ENHMETAHEADER& h = reader.Header();
    const double px = PixelsPer100th(h.szlDevice.cx, h.szlMillimeters.cx);
    const double py = PixelsPer100th(h.szlDevice.cy, h.szlMillimeters.cy);
    const double left = h.rclFrame.left * px, top = h.rclFrame.top * py;
    const double width = double(h.rclFrame.right) * px - left, height = double(h.rclFrame.bottom) * py - top;
    if (width == 0 || height == 0)
        return FALSE;
    // The frame is first turned into reference pixels, then fitted to rect. With 0.04 pixels per
    // 0.01 mm, a frame from 1000 to 6000 spans 40 to 240, so a rect from 10 to 410 gives sx = 400
    // / 200 = 2 and dx = 10 - 40 * 2 = -70; 40 then lands on 10 and 240 on 410.
    MetaTransform t;
    t.sx = (rect.right - rect.left) / width;
    t.sy = (rect.bottom - rect.top) / height;
    t.dx = rect.left - left * t.sx;
    t.dy = rect.top - top * t.sy;
    MetaPlayer player(dc, t, h.nHandles, true);
    EmfRecord rec;
    while (reader.Next(rec))
        player.PlayEmf(rec);
    // TRUE says that the bytes opened and the frame had a size, not that each record drew
    // something.
    return TRUE;
}

BOOL PlayMetaFileBytes(CDC& dc, ByteView bytes)
{
    WmfReader reader;
    if (bytes.size() > kMetaFileMaxBytes || !reader.Open(bytes))
        return FALSE;
    // With the last argument false the player does not use the transform, so a default one will
    // do.
    MetaPlayer player(dc, MetaTransform{}, reader.Header().mtNoObjects, false);
    WmfRecord rec;
    while (reader.Next(rec))
        player.PlayWmf(rec);
    return TRUE;
}

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE mf, const RECT* rect)
{
    CDC* target = CDC::FromHandle(dc);
    if (target == nullptr || mf == nullptr || rect == nullptr)
        return FALSE;
    return PlayEnhMetaFileBytes(*target, ByteView(mf->bytes.data(), mf->bytes.size()), *rect);
}

BOOL PlayMetaFile(HDC dc, HMETAFILE mf)
{
    CDC* target = CDC::FromHandle(dc);
    if (target == nullptr || mf == nullptr)
        return FALSE;
    return PlayMetaFileBytes(*target, ByteView(mf->bytes.data(), mf->bytes.size()));
}

DWORD GetObjectType(HDC dc)
{
    CDC* context = CDC::FromHandle(dc);
    if (!context)
        return 0;
    // A metafile context that is not recording falls through and is classed like any other.
    if (const auto* meta = dynamic_cast<const CMetaFileDC*>(context); meta && meta->IsRecording())
        return meta->IsRecordingEnhanced() ? OBJ_ENHMETADC : OBJ_METADC;
    return context->GetCurrentBitmap() ? OBJ_MEMDC : OBJ_DC;
}
