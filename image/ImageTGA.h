// The own TGA reader (colour-mapped 8-bit with a 24-bit map, true colour at
// 16, 24 and 32 bits, raw and run-length encoded) and writer of 32-bit
// files with alpha, a codec part over ImageRoot.
#pragma once

#include <cstdint>
#include <vector>

#include "image/ImageBytes.h"
#include "image/ImageRoot.h"

// The 18-byte file header, fields in the order of the file.
struct TGAHEADER {
    BYTE idLength = 0;
    BYTE colorMapType = 0;
    BYTE imageType = 0;
    WORD mapFirst = 0;
    WORD mapLength = 0;
    BYTE mapEntryBits = 0;
    WORD xOrigin = 0;
    WORD yOrigin = 0;
    WORD width = 0;
    WORD height = 0;
    BYTE depth = 0;
    BYTE descriptor = 0;
};

class ImageTGA : public virtual ImageRoot {
public:
    ImageTGA() = default;

    // Codec convention: the other's ImageRoot and, from a TGA image, its
    // header.
    ImageRoot* CopyFrom(const ImageRoot* other) override;
    // The header: size, depth and the summary text; true for depth 8, 16,
    // 24 or 32 with image type 1, 2, 9 or 10. False on a storing archive.
    virtual BOOL ReadHeader(CArchive& ar);
    // Loading: FreeData and ReadImage. Storing: an uncompressed 32-bit file,
    // bottom row first, with 8 alpha bits declared (nothing for a side
    // above 65535).
    virtual void Serialize(CArchive& ar);
    // The full read; false for a header refused, a size refused or a pair of
    // depth and type no decoder handles.
    virtual BOOL ReadImage(CArchive& ar);
    // Decoders over the bytes after the image ID; each answers true and does
    // nothing when the header is not its type and depth. Decoding stops at
    // the end of the data, at a packet cut by it, or at a colour index
    // beyond the map; the pixels so far are kept.
    virtual BOOL DecodeRle24(const ImageByteArray& data, int64_t length);
    virtual BOOL DecodeRle32(const ImageByteArray& data, int64_t length);
    virtual BOOL DecodeRle16(const ImageByteArray& data, int64_t length);
    virtual BOOL Decode24(const ImageByteArray& data, int64_t length);
    virtual BOOL Decode32(const ImageByteArray& data, int64_t length);
    virtual BOOL Decode16(const ImageByteArray& data, int64_t length);
    virtual BOOL DecodeRle8(const ImageByteArray& data, int64_t length);
    virtual BOOL Decode8(const ImageByteArray& data, int64_t length);
    // The 24-bit colour map at the start of data into palette; false (with
    // its notice) for a first index other than 0, another entry size, or a
    // map longer than the data.
    virtual BOOL ReadColorMap(const ImageByteArray& data, std::vector<uint32_t>& palette);

    // Used on its own: also empties the header; "tga" files.
    int FreeData() override;
    int LoadHeader(const wchar_t* path) override;
    void SerializeByExt(CArchive& ar) override;

    const TGAHEADER& TgaHeader() const { return m_tga; }

protected:
    TGAHEADER m_tga;

private:
    bool IsPair(int depth, int type) const { return m_tga.depth == depth && m_tga.imageType == type; }
    // The true-colour decoders: bytes per pixel, raw or packets.
    BOOL DecodeTrueColor(const ImageByteArray& data, int64_t length, int bytesPerPixel, bool rle);
    // The colour-mapped decoders.
    BOOL DecodeMapped(const ImageByteArray& data, int64_t length, bool rle);
    bool PalettePositionOK() const;
    BOOL DecodeByPair(const ImageByteArray& data, int64_t length);
    void Write(CArchive& ar);
};
