// Images as text: the lines ";Width", w, ";Height", h, ";Data", then one
// pixel 0xAARRGGBB per line as a signed decimal in ten characters, in the
// image's own order. Read and written through the program's text encodings;
// the last resort of Image for files no other codec claims.
#pragma once

#include <cstdint>

#include "image/ImageRoot.h"
#include "platform/Collections.h"

class ImageTXT : public virtual ImageRoot {
public:
    ImageTXT() = default;

    // Codec convention: the other's ImageRoot.
    ImageRoot* CopyFrom(const ImageRoot* other) override;
    // ParseLines over the file's first ten lines (in its detected encoding)
    // and the summary text; its answer (false for an empty file). False on
    // a storing archive.
    virtual BOOL ReadHeader(CArchive& ar);
    // Loading: FreeData, the whole text in its detected encoding split at
    // CR LF, loaded flag 1 when ParseLines succeeds. Storing: BuildLines
    // through the program's text encoding.
    virtual void Serialize(CArchive& ar);
    // The writer's lines, each ending in CR LF. True.
    virtual BOOL BuildLines(CStringArray& lines);
    // The reader: keyword lines choose the section (";Data" also drops the
    // pixels so far), numbers set the width, the height or add a pixel
    // (decimal, else hexadecimal with or without "0x"). Only pixels and no
    // size: one row. The pixels are filled up to width x height with 0.
    // False for no lines, or (the reason in the summary text) a size beyond
    // the pixel bound or the text's bytes (a pixel line takes two).
    virtual BOOL ParseLines(const CStringArray& lines);

    // Used on its own: "txt" files; for another extension the header read
    // runs and the file is read whatever it answers.
    int LoadHeader(const wchar_t* path) override;
    void SerializeByExt(CArchive& ar) override;

protected:
    // FreeData, the rest of the archive as text in its detected encoding,
    // then ParseLines (with textImageOnly, only when the lines form a text
    // image); loaded flag 1 when it succeeds. The loaded flag.
    int LoadText(CArchive& ar, bool textImageOnly);

    // The bytes of the text being parsed; 0 to count the lines' characters.
    uint64_t m_textBytes = 0;
};

// Whether the lines form a text image: a keyword line (";Width", ";Height"
// or ";Data"), or numbers only.
bool IsTextImageLines(const CStringArray& lines);
