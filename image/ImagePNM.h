// The own reader of the portable bitmap, greymap and pixmap formats (P1 to
// P6, as text and raw bytes), a codec part over ImageRoot. It does not write
// them.
#pragma once

#include <cstdint>

#include "image/ImageBytes.h"
#include "image/ImageRoot.h"

class ImagePNM : public virtual ImageRoot {
public:
    ImagePNM() = default;

    // Codec convention: the other's ImageRoot.
    ImageRoot* CopyFrom(const ImageRoot* other) override;
    // FreeData and the header read (ReadFile without decoding); false on a
    // storing archive.
    virtual BOOL ReadHeader(CArchive& ar);
    // Loading: FreeData, ReadFile with decoding, loaded flag 1 when it
    // succeeds. Storing: writes nothing and shows the refusal.
    virtual void Serialize(CArchive& ar);
    // The magic, comments, size and max value (header tokens separated by any
    // white space, comments from "#" to the line's end gathered into the
    // summary text), then with decode the pixels, top row first in the file
    // and bottom row first in the image. False for an empty file, another
    // magic, a missing size, a max value below 1, or a size refused.
    virtual BOOL ReadFile(CArchive& ar, BOOL decode);
    // The decoders from the data position: text pieces (P1 to P3) or raw
    // samples (P4 to P6, two bytes big-endian above a max value of 255),
    // each scaled to 0..255 by the max value. They stop at the end of the
    // data (a raw pixel cut by it is not stored) or at the pixel count.
    virtual BOOL DecodeTextRgb(const ImageByteArray& data, int maxValue);
    virtual BOOL DecodeRawRgb(const ImageByteArray& data, int maxValue);
    virtual BOOL DecodeTextGrey(const ImageByteArray& data, int maxValue);
    virtual BOOL DecodeRawGrey(const ImageByteArray& data, int maxValue);
    virtual BOOL DecodeTextBits(const ImageByteArray& data, int maxValue);
    virtual BOOL DecodeRawBits(const ImageByteArray& data, int maxValue);

    // Used on its own: LoadHeader begins with FreeData and takes "ppm",
    // "pgm" and "pnm"; SerializeByExt takes "ppm", "pgm" and "pbm".
    int LoadHeader(const wchar_t* path) override;
    void SerializeByExt(CArchive& ar) override;

protected:
    int64_t m_dataLength = 0;
    int64_t m_position = 0;

private:
    // The header tokens from the data; false for a header refused.
    BOOL ParseHeader(const ImageByteArray& data, int& magic, int& maxValue);
    BOOL DecodeByMagic(const ImageByteArray& data, int magic, int maxValue);
    // Walks channels pieces per pixel from the data position; set stores
    // pixel index i from the pieces' values.
    template <typename Set> void WalkText(const ImageByteArray& data, int channels, Set set);
    // Walks raw pixels of channels samples; set stores pixel index i.
    template <typename Set> void WalkRaw(const ImageByteArray& data, int channels, int maxValue, Set set);
};
