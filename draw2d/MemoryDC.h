// An off-screen drawing surface: a memory device context with a DIB section
// of a chosen size and bit depth selected into it. Drawn into through
// GetCDC, then stretched onto another context keeping its aspect ratio, or
// put on the clipboard.
#pragma once

#include <memory>

#include "platform/CDC.h"

class MemoryDC {
public:
    MemoryDC();
    // Frees what Delete frees, then the context.
    virtual ~MemoryDC();
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    // A picture of width x height (each at least 1) and the bit count (24
    // or 32; the header keeps a positive height). 32-bit pixels start as
    // 0xFF000000 (opaque black), others as 0. A picture held already is
    // deleted first. 0, with no picture and nothing written, for more than
    // 16,384 pixels on a side or 2^28 pixels, or a surface that cannot be
    // made; else 1.
    virtual int Create(int width, int height, int bitCount);
    // 0 without a picture; else selects the replaced bitmap back, frees the
    // DIB section and the header: 1. The context stays.
    virtual int Delete();
    virtual CDC* GetCDC() { return &m_dc; }
    // The picture fitted into the rectangle (an empty one: the picture's own
    // size at the origin), centred, aspect kept, by COLORONCOLOR stretching
    // with the raster operation. 0 without a picture or target, or when the
    // copy fails (then "MemoryDC::Draw StretchDIBits failed 0x%08x\n" with
    // the last error and "デバイスへの出力に失敗しました\n" go to the error
    // collector); else 1.
    virtual int Draw(CDC* target, int left, int top, int right, int bottom, DWORD rop);
    // The copy of Draw without its report: StretchDIBits' result, GDI_ERROR
    // without a picture or target.
    int StretchTo(CDC* target, int left, int top, int right, int bottom, DWORD rop);
    // A copy of the picture on the clipboard; 0 without a picture or when
    // the clipboard cannot take it, else 1.
    virtual int CopyClipboard(CDC* reference);
    // A memory DC does not save itself: 0.
    virtual int Save(const wchar_t* path);
    virtual int NotSupported(int) { return 0; }

    // The header (1064 bytes: BITMAPINFOHEADER and 256 colour entries) and
    // the pixels, stored top-down (rows through GetRow); null without a
    // picture.
    const BITMAPINFO* GetBitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(m_header.get()); }
    void* GetBits() const { return m_bits; }
    // Row y from the top; null outside the picture.
    BYTE* GetRow(int y) const { return GetDIBSectionRow(m_dib, y); }
    int GetWidth() const;
    int GetHeight() const;

private:
    CDC m_dc;
    HBITMAP m_dib = nullptr;
    CBitmap* m_previous = nullptr;
    std::unique_ptr<BYTE[]> m_header;
    void* m_bits = nullptr;
};
