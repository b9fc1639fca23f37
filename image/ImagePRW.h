// The own reader of PRW pictures: 80 x 80 pixels, run-length encoded 24-bit
// colour, top row first. A codec part over ImageRoot; it does not write
// PRW.
#pragma once

#include "image/ImageBytes.h"
#include "image/ImageRoot.h"

class ImagePRW : public virtual ImageRoot {
public:
    static constexpr int kSide = 80;

    ImagePRW() = default;

    // Codec convention: the other's ImageRoot.
    ImageRoot* CopyFrom(const ImageRoot* other) override;
    // The two leading bytes: false (with the warning) when both are 211 or
    // the file is shorter; true for any other pair. False on a storing
    // archive.
    virtual BOOL ReadHeader(CArchive& ar);
    // Loading: FreeData and the 80 x 80 picture from its packets (the
    // leading pair 211, 211 warned about, not refused); a packet past the
    // data or past the 6400 pixels stops the decoding. Depth 24, loaded
    // flag 1. Storing: writes nothing and shows the refusal.
    virtual void Serialize(CArchive& ar);

    // Used on its own: "prw" files; another extension is not probed.
    int LoadHeader(const wchar_t* path) override;
    void SerializeByExt(CArchive& ar) override;

private:
    void Decode(const ImageByteArray& data);
};
