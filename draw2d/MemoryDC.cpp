/*
 * Keeps one picture in memory as a DIB section selected into a memory context, and copies it to
 * another context or to the clipboard. Create stores the header, bitmap and pixel pointer only
 * after the DIB section exists, so a set m_header is the sign by which the size and copy methods
 * know that there is a picture. StretchTo and CopyClipboard read the pixels through m_bits, not
 * through the context. Delete undoes Create but keeps the context for the next one.
 */
#include "draw2d/MemoryDC.h"

#include <algorithm>
#include <cstring>

#include "platform/GuiApp.h"
#include "platform/LastError.h"
#include "system/Error.h"

namespace {

constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
constexpr int kMaxSide = 16384;
// 16384 x 16384 is exactly 2^28, so the largest square still passes; at four bytes a pixel that is
// 2^30 bytes, which fits biSizeImage.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

// The header of a picture: positive height, no compression, rows padded
// to four bytes; the colour table stays zero.
std::unique_ptr<BYTE[]> MakeHeader(int width, int height, int bitCount)
{
    std::unique_ptr<BYTE[]> block(new BYTE[kHeaderBytes]());
    auto& h = reinterpret_cast<BITMAPINFO*>(block.get())->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bitCount);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(DibRowBytes(width, bitCount)) * DWORD(height);
    return block;
}

} // namespace

MemoryDC::MemoryDC() = default;

MemoryDC::~MemoryDC() { Delete(); }

int MemoryDC::GetWidth() const { return m_header ? GetBitmapInfo()->bmiHeader.biWidth : 0; }
int MemoryDC::GetHeight() const { return m_header ? GetBitmapInfo()->bmiHeader.biHeight : 0; }

int MemoryDC::Create(int width, int height, int bitCount)
{
    Delete();
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels)
        return 0;
    // The context outlives Delete, so a second Create finds it and replaces only the bitmap.
    if (!m_dc.GetSafeHdc())
        m_dc.CreateCompatibleDC(nullptr);
    std::unique_ptr<BYTE[]> header = MakeHeader(width, height, bitCount);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(&m_dc, reinterpret_cast<BITMAPINFO*>(header.get()), DIB_RGB_COLORS, &bits,
                                   nullptr, 0);
    if (!dib)
        return 0;
    const auto& h = reinterpret_cast<BITMAPINFO*>(header.get())->bmiHeader;
    if (bitCount == 32) {
        auto* pixel = static_cast<uint32_t*>(bits);
        for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i)
            pixel[i] = 0xFF000000u;
    } else {
        std::memset(bits, 0, h.biSizeImage);
    }
    m_header = std::move(header);
    m_dib = dib;
    m_bits = bits;
    // The bitmap selected until now is kept because Delete has to put it back.
    m_previous = m_dc.SelectObject(m_dib);
    return 1;
}

int MemoryDC::Delete()
{
    if (!m_header)
        return 0;
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // in first.
    if (m_previous)
        m_dc.SelectObject(m_previous);
    DeleteObject(m_dib);
    m_dib = nullptr;
    m_previous = nullptr;
    m_bits = nullptr;
    m_header.reset();
    return 1;
}

int MemoryDC::StretchTo(CDC* target, int left, int top, int right, int bottom, DWORD rop)
{
    if (!m_header || !target)
        return int(GDI_ERROR);
    const int w = GetWidth(), h = GetHeight();
    CRect rect(left, top, right, bottom);
    if (rect.IsRectEmpty())
        rect = CRect(0, 0, w, h);
    const int dw = rect.Width(), dh = rect.Height();
    // The smaller of the two ratios, found by cross-multiplying, lets the picture fit both ways. A
    // 200 x 100 picture in a 100 x 100 rectangle gets 0.5 and is drawn 100 x 50 at y = 50 - 25 =
    // 25.
    const double scale = double(dh) * w < double(dw) * h ? double(dh) / h : double(dw) / w;
    const int drawnW = int(w * scale), drawnH = int(h * scale);
    const int x = rect.left + dw / 2 - drawnW / 2, y = rect.top + dh / 2 - drawnH / 2;
    target->SetStretchBltMode(COLORONCOLOR);
    return target->StretchDIBits(x, y, drawnW, drawnH, 0, 0, w, h, m_bits, GetBitmapInfo(), DIB_RGB_COLORS, rop);
}

int MemoryDC::Draw(CDC* target, int left, int top, int right, int bottom, DWORD rop)
{
    // Tested before StretchTo does the same, so that a missing picture returns 0 without an entry
    // in the error collector.
    if (!m_header || !target)
        return 0;
    if (StretchTo(target, left, top, right, bottom, rop) == int(GDI_ERROR)) {
        CString text;
        text.Format(L"MemoryDC::Draw StretchDIBits failed 0x%08x\n", GetLastError());
        TheError().Add(text);
        TheError().Add(L"デバイスへの出力に失敗しました\n");
        return 0;
    }
    return 1;
}

int MemoryDC::CopyClipboard(CDC* reference)
{
    if (!m_header)
        return 0;
    const int w = GetWidth(), h = GetHeight();
    CDC copyDC;
    CBitmap copy;
    if (!copyDC.CreateCompatibleDC(reference) || !copy.CreateCompatibleBitmap(reference, w, h))
        return 0;
    CBitmap* previous = copyDC.SelectObject(&copy);
    const int rows = copyDC.StretchDIBits(0, 0, w, h, 0, 0, w, h, m_bits, GetBitmapInfo(), DIB_RGB_COLORS, SRCCOPY);
    // The copy has to leave copyDC before it goes to the clipboard, which needs a bitmap that no
    // context holds.
    copyDC.SelectObject(previous);
    return rows != int(GDI_ERROR) && SetClipboardBitmap(copy) ? 1 : 0;
}

int MemoryDC::Save(const wchar_t*) { return 0; }
