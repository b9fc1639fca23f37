// The own PCX reader (run-length encoded, three 8-bit planes or one 8-bit
// plane with the 256-colour palette at the end of the file), a codec part
// over ImageRoot. It does not write PCX.
#pragma once

#include <cstdint>
#include <vector>

#include "image/ImageBytes.h"
#include "image/ImageRoot.h"

// The 128-byte file header, fields in the order of the file.
struct PCXHEADER {
    BYTE manufacturer = 0;
    BYTE version = 0;
    BYTE encoding = 0;
    BYTE bitsPerPixel = 0;
    WORD xMin = 0;
    WORD yMin = 0;
    WORD xMax = 0;
    WORD yMax = 0;
    WORD hRes = 0;
    WORD vRes = 0;
    BYTE palette16[48] = {};
    BYTE reserved = 0;
    BYTE planes = 0;
    WORD bytesPerLine = 0;
    BYTE rest[60] = {};
};

class ImagePCX : public virtual ImageRoot {
public:
    ImagePCX() = default;

    // Codec convention: the other's ImageRoot and, from a PCX image, its
    // header (not the palette).
    ImageRoot* CopyFrom(const ImageRoot* other) override;
    // The header: size, depth and the summary text; false on a storing
    // archive, an empty file, a first byte other than 10, or a maximum
    // below its minimum.
    virtual BOOL ReadHeader(CArchive& ar);
    // Loading: FreeData, ReadImage, loaded flag 1 when it succeeds. Storing:
    // writes nothing and shows the refusal.
    virtual void Serialize(CArchive& ar);
    // The full read; false (with "  未サポート" in the summary) for layouts
    // other than three 8-bit planes and one 8-bit plane, and (with
    // "　未サポート") for a palette the data does not hold.
    virtual BOOL ReadImage(CArchive& ar);
    // Three planes of red, green and blue per scan line; bytes past the
    // expanded data read as 255.
    virtual BOOL DecodePlanes(const ImageByteArray& data, int64_t length);
    // One plane of palette indexes; scan lines past the expanded data leave
    // their pixels 0.
    virtual BOOL DecodeIndexed8(const ImageByteArray& data, int64_t length);
    // The header's 16 colours, then for one 8-bit plane the 256 colours of
    // the data's last 768 bytes; false when the data is not longer.
    virtual BOOL ReadPalette(const ImageByteArray& data);

    // Used on its own: begins with FreeData; "pcx" files.
    int FreeData() override;
    int LoadHeader(const wchar_t* path) override;
    void SerializeByExt(CArchive& ar) override;

    const PCXHEADER& PcxHeader() const { return m_pcx; }
    const std::vector<uint32_t>& Palette() const { return m_palette; }

protected:
    PCXHEADER m_pcx;
    std::vector<uint32_t> m_palette;

private:
    bool IsPlanes24() const { return m_pcx.planes == 3 && m_pcx.bitsPerPixel == 8; }
    bool IsIndexed8() const { return m_pcx.planes == 1 && m_pcx.bitsPerPixel == 8; }
    // The run-length expansion of the whole data, at least pixels x planes
    // x 2 bytes (0 where nothing was expanded).
    ImageByteArray Expand(const ImageByteArray& data, int64_t length) const;
};
