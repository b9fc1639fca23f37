// The own reader of uncompressed Windows bitmaps (1, 4, 8, 16, 24 and 32
// bits per pixel) and writer of 32-bit ones, a codec part over ImageRoot.
#pragma once

#include <cstdint>
#include <vector>

#include "image/ImageBytes.h"
#include "image/ImageRoot.h"
#include "platform/GdiObjects.h"

// The 14-byte file header, fields as in the file (little-endian there).
struct BITMAPFILEHEADER {
    WORD bfType = 0;
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    DWORD bfOffBits = 0;
};

class ImageBMP : public virtual ImageRoot {
public:
    ImageBMP() = default;

    // Codec convention: the other's ImageRoot, nothing of the codec.
    ImageRoot* CopyFrom(const ImageRoot* other) override;
    // File and information headers, size, depth and the summary text; true
    // for an uncompressed bitmap. False on a storing archive.
    virtual BOOL ReadHeader(CArchive& ar);
    // Loading: FreeData and ReadBody. Storing: the 32-bit writer.
    virtual void Serialize(CArchive& ar);
    // The image from a DIB of 16, 24 or 32 bits in memory (size bytes of
    // rows); 0 for 8 bits or fewer, for a size that is refused or rows the
    // bytes do not hold.
    virtual int SetFromDIB(const BITMAPINFOHEADER* header, const BYTE* bytes, size_t size);
    // The full read; the decoder's answer (0 for a refusal).
    virtual int ReadBody(CArchive& ar);
    // Row decoders over the pixel bytes; 0 when the header's bit count is
    // not theirs.
    virtual int Decode1(const ImageByteArray& bytes);
    virtual int Decode4(const ImageByteArray& bytes);
    virtual int Decode8(const ImageByteArray& bytes);
    virtual int Decode16(const ImageByteArray& bytes);
    virtual int Decode24(const ImageByteArray& bytes);
    virtual int Decode32(const ImageByteArray& bytes);
    // The colour table of a bitmap of 8 bits or fewer: biClrUsed entries (2^
    // bits when 0), at most 2^bits and what the file holds. 0 above 8 bits.
    virtual int ReadColorTable(CArchive& ar);

    // Used on its own: also empties the file header; "bmp" files.
    int FreeData() override;
    int LoadHeader(const wchar_t* path) override;
    void SerializeByExt(CArchive& ar) override;

    const BITMAPFILEHEADER& FileHeader() const { return m_fileHeader; }
    const std::vector<uint32_t>& ColorTable() const { return m_colorTable; }

protected:
    BITMAPFILEHEADER m_fileHeader;
    std::vector<uint32_t> m_colorTable;

private:
    int DecodeByDepth(const ImageByteArray& bytes);
    // Rows of indexed pixels of bits per pixel through the colour table.
    int DecodeIndexed(const ImageByteArray& bytes, int bits);
    void Write(CArchive& ar);
};

// Writes the bitmap as an uncompressed BMP file through the safe-replace
// writer; false when the bitmap cannot be read or the file not written.
bool SaveBitmapFile(HBITMAP bitmap, const wchar_t* path);
