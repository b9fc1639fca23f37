// The raster image in memory that every codec fills: size, the source's bit
// depth, a loaded flag, the path, two bitmap headers, one 0xAARRGGBB value
// per pixel (bottom row first, no gaps between rows) and two describing
// texts. Codec classes derive from it virtually, so the codec parts of one
// image share one ImageRoot.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/Archive.h"
#include "platform/CDC.h"
#include "platform/CString.h"
#include "platform/Gdi.h"

class CWnd;

class ImageRoot {
public:
    ImageRoot();
    ImageRoot(const ImageRoot& other);
    ImageRoot& operator=(const ImageRoot& other);
    virtual ~ImageRoot();

    // Empties this image and copies every field of other; this image.
    virtual ImageRoot* CopyFrom(const ImageRoot* other);
    // Size, depth and loaded flag 0, headers reset, pixels and texts
    // emptied; the path stays. 1.
    virtual int FreeData();
    // The loaded flag without a read when path is empty or this image's and
    // a size is known; else LoadHeader (path).
    virtual int LoadHeaderCached(const wchar_t* path);
    // Header read of a file: 0 here; codecs and Image fill it in.
    virtual int LoadHeader(const wchar_t* path);
    // Reads (store false) or writes the whole file through SerializeByExt.
    // A read answers the loaded flag the codec left (false when no path is
    // known or the file cannot be opened). A write replaces the file safely
    // only when the codec wrote bytes; false for a codec that refused
    // (nothing created, an old file kept) or a failed write.
    virtual BOOL FileIO(BOOL store, const wchar_t* path);
    // Nothing here; codecs and Image fill it in.
    virtual void SerializeByExt(CArchive& ar);

    virtual CString GetSummaryText() const { return m_summary; }
    virtual CString GetDetailText() const { return m_detail; }
    virtual int SetPath(const wchar_t* path);
    virtual CString GetPath() const { return m_path; }
    virtual int GetWidth() const { return m_width; }
    virtual int GetHeight() const { return m_height; }
    virtual int GetBitDepth() const { return m_bitDepth; }
    virtual int64_t GetPixelCount() const { return int64_t(m_width) * m_height; }
    virtual int64_t GetDataCount() const { return int64_t(m_pixels.size()); }
    virtual int64_t GetIndex(int x, int y) const { return int64_t(x) + int64_t(y) * m_width; }

    // 0 at or past the data count; a negative index throws
    // CInvalidArgException.
    virtual uint32_t GetPixelXY(int x, int y) const { return GetPixel(GetIndex(x, y)); }
    virtual uint32_t GetPixel(int64_t index) const;
    // The pixel as 0xAABBGGRR (red and blue exchanged).
    virtual uint32_t GetColor(int64_t index) const;
    // Channel bytes; an index outside the array throws CInvalidArgException.
    virtual int GetAlphaXY(int x, int y) const { return GetAlpha(GetIndex(x, y)); }
    virtual int GetAlpha(int64_t index) const;
    virtual int GetRedXY(int x, int y) const { return GetRed(GetIndex(x, y)); }
    virtual int GetRed(int64_t index) const;
    virtual int GetGreenXY(int x, int y) const { return GetGreen(GetIndex(x, y)); }
    virtual int GetGreen(int64_t index) const;
    virtual int GetBlueXY(int x, int y) const { return GetBlue(GetIndex(x, y)); }
    virtual int GetBlue(int64_t index) const;

    virtual int SetWidth(int w);
    virtual int SetHeight(int h);
    virtual int SetBitDepth(int bits);
    // The array sized to width x height, new entries 0. 1.
    virtual int AllocPixels();
    // Size w x h, the array sized to it. 1. Callers check sizes that come
    // from files first (CheckImageSize); a negative side counts as 0.
    virtual int Create(int w, int h);
    // Stores the value, growing the array past its end; a negative index
    // throws. 1.
    virtual int SetPixelXY(int x, int y, uint32_t value) { return SetPixel(GetIndex(x, y), value); }
    virtual int SetPixel(int64_t index, uint32_t value);
    // Stores 0xAABBGGRR as the pixel 0xAARRGGBB.
    virtual int SetColorXY(int x, int y, uint32_t color) { return SetColor(GetIndex(x, y), color); }
    virtual int SetColor(int64_t index, uint32_t color);
    // Replace one byte of the pixel (0 past the end, then grown).
    virtual int SetAlphaXY(int x, int y, int a) { return SetAlpha(GetIndex(x, y), a); }
    virtual int SetAlpha(int64_t index, int a);
    virtual int SetRedXY(int x, int y, int r) { return SetRed(GetIndex(x, y), r); }
    virtual int SetRed(int64_t index, int r);
    virtual int SetGreenXY(int x, int y, int g) { return SetGreen(GetIndex(x, y), g); }
    virtual int SetGreen(int64_t index, int g);
    virtual int SetBlueXY(int x, int y, int b) { return SetBlue(GetIndex(x, y), b); }
    virtual int SetBlue(int64_t index, int b);

    // Scaling by nearest source pixel: Fit keeps the aspect inside w x h,
    // Resize makes exactly w x h. 0 for an empty image or box.
    virtual int FitSquare(int n) { return Fit(n, n); }
    virtual int FitRect(int left, int top, int right, int bottom) { return Fit(right - left, bottom - top); }
    virtual int Fit(int w, int h);
    virtual int ResizeSquare(int n) { return Resize(n, n); }
    virtual int ResizeRect(int left, int top, int right, int bottom) { return Resize(right - left, bottom - top); }
    virtual int Resize(int w, int h);
    virtual int CropSquare(int n) { return CropSize(n, n); }
    // Keeps the pixels inside the rectangle (rows as stored); a rectangle of
    // the image's size leaves it unchanged wherever it lies.
    virtual int Crop(int left, int top, int right, int bottom);
    virtual int CropSize(int w, int h) { return Crop(0, 0, w, h); }
    // Crops a border of the corners' colour, keeping a margin of 10 or 11.
    virtual int AutoCrop();
    // Shifts cyclically: by half the size, or by the offsets when the first
    // is positive.
    virtual int Roll(CPoint offsets);
    // Turns the rows over; 0 when width and height are both 0.
    virtual int FlipVertical();
    // Grows the array to the size and writes the headers. 1.
    virtual int UpdateHeader();

    virtual int DrawMode(CDC* dc, int left, int top, int right, int bottom, BOOL alpha);
    // The image fitted and centred into the rectangle (an empty one: its own
    // size at the origin). Printers and metafiles get it through a white
    // memory picture copied with the raster-operation setting. 0 without
    // pixels.
    virtual int Draw(CDC* dc, int left, int top, int right, int bottom);
    // Draw into the window's client area; 0 without a window.
    virtual int DrawInWnd(CWnd* wnd);
    // As Draw, blended by the pixels' alpha (straight alpha) when the bit
    // depth is 32, else opaque.
    virtual int DrawAlpha(CDC* dc, int left, int top, int right, int bottom);

    // Drawing settings: "Draw"/"RasterOperation" of the application's
    // profile (default SRCCOPY), "Draw"/"StretchBltMode" of "KAVO"
    // (default COLORONCOLOR).
    static DWORD GetRasterOpSetting();
    static int SetRasterOpSetting(DWORD value);
    static int GetStretchModeSetting();
    static int SetStretchModeSetting(int value);

    // Read access for codecs and drawing.
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    const BITMAPINFOHEADER& ImageHeader() const { return m_header; }
    const BITMAPINFO& DrawHeader() const { return m_drawHeader; }
    int IsLoaded() const { return m_loaded; }
    // Size w x h holding the pixels given (w x h of them, bottom row
    // first) in one move. 1.
    int TakePixels(int w, int h, std::vector<uint32_t> pixels);

protected:
    // The rectangle the image takes when fitted and centred in the given
    // one (its own size at the origin for an empty one).
    CRect FittedRect(int left, int top, int right, int bottom) const;
    // A refusal: the reason as the summary text and in the log, loaded 0.
    void Refuse(const CString& reason);
    // The pixel array, for decoders that fill it in place.
    std::vector<uint32_t>& PixelArray() { return m_pixels; }
    void ResetHeader();

    // The frame of a codec used on its own, with its lower-case extensions
    // (the path's extension is compared in lower case).
    // LoadHeader: the header read of the file at path (this image's path when
    // empty); "このファイルはサポートしていません" for another extension.
    int LoadHeaderFrame(const wchar_t* path, std::initializer_list<const wchar_t*> extensions,
                        const std::function<BOOL(CArchive&)>& readHeader);
    // SerializeByExt: serialize for an own extension; else a probe with the
    // header reader, the file sought back, then serialize or "未サポート".
    void SerializeByExtFrame(CArchive& ar, std::initializer_list<const wchar_t*> extensions,
                             const std::function<BOOL(CArchive&)>& readHeader,
                             const std::function<void(CArchive&)>& serialize);
    // The text of the progress display: the summary text, or
    // "データ読み込み中．．．" while it is empty.
    CString ProgressText() const;
    // "　　" w " Ｘ " h " 　 " length " Byte" "　　" depth.
    static CString SizeSummary(int64_t width, int64_t height, int64_t fileLength, int64_t depth);
    // The length of the archive's file; 0 without one.
    static uint64_t ArchiveFileLength(CArchive& ar);
    // The whole file of a loading archive into out; false for a storing
    // archive or an empty file (files beyond 2 GB are read in part).
    static bool ReadWholeFile(CArchive& ar, std::vector<uint8_t>& out);
    // The first count pixels as little-endian bytes B, G, R, A (pixels the
    // array does not hold as 0).
    void WritePixelBytes(CArchive& ar, int64_t count) const;
    // The start of a header read: up to count bytes into out; the file's
    // length, 0 (nothing read) for a storing archive or an empty file.
    static uint64_t ReadFileHead(CArchive& ar, uint64_t count, std::vector<uint8_t>& out);
    // Up to count bytes from the archive into out (replaced); the number read.
    static uint64_t ReadArchiveBytes(CArchive& ar, uint64_t count, std::vector<uint8_t>& out);

    int m_width = 0;
    int m_height = 0;
    int m_bitDepth = 0;
    int m_loaded = 0;
    CString m_path;
    BITMAPINFO m_drawHeader{};
    BITMAPINFOHEADER m_header{};
    std::vector<uint32_t> m_pixels;
    CString m_summary;
    CString m_detail;

private:
    void Assign(const ImageRoot& other);
    int ReplaceByte(int64_t index, int shift, int value);
    void CheckChannelIndex(int64_t index) const;
    int ScaleFrom(int newWidth, int newHeight, double scaleX, double scaleY);
    // UpdateHeader, then whether the array holds every pixel of the size.
    bool HasDrawablePixels();
    int DrawThroughMemory(CDC* dc, int left, int top, int right, int bottom, bool alpha);
    bool FillAlphaSection(BYTE* bits) const;
};

// The technology a drawing goes by: TECHNOLOGY of the attribute context, or
// DT_RASPRINTER without one.
int ImageTechnology(CDC* dc);
// True for a context recording an enhanced metafile.
bool IsEnhMetaFileDC(CDC* dc);
