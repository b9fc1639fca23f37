// The raster image the rest of the program loads, saves and draws: one
// ImageRoot with all eight own codecs attached. Files go through the
// platform's image coder first and the own codec of the extension second.
#pragma once

#include "image/ImageBMP.h"
#include "image/ImageJPG.h"
#include "image/ImagePCX.h"
#include "image/ImagePNM.h"
#include "image/ImagePRW.h"
#include "image/ImageTGA.h"
#include "image/ImageTIF.h"
#include "image/ImageTXT.h"
#include "platform/AtlImage.h"

class Image : public ImageBMP,
              public ImageJPG,
              public ImageTGA,
              public ImagePCX,
              public ImagePNM,
              public ImageTIF,
              public ImagePRW,
              public ImageTXT {
public:
    Image() = default;
    // Starts from a copy of the other's ImageRoot; the codec parts start
    // empty.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    ~Image() override;

    // FreeData, then a copy of the other's ImageRoot; this image.
    ImageRoot* CopyFrom(const ImageRoot* other) override;
    // The pixels of a loaded coder image (bottom row first), its depth and
    // the summary text of its layout; loaded flag 1. 1.
    virtual int FromCImage(const CImage& image);
    // The file through the platform's coder, else (after its failure
    // notice when there is a main window and the extension is neither
    // "tga" nor "epx") FileIO with the own codecs. 0 for no path, an empty
    // file or a folder; else the loaded flag.
    virtual int Load(const wchar_t* path);
    // The pixels into a created coder image, its top row the image's last.
    // 1.
    virtual int ToCImage(CImage& image) const;
    // Through the platform's coder by the extension (at least 24 bits, 32
    // with alpha), else FileIO with the own codecs. 1 when a file was
    // written; 0 for no path or a codec that refused (no file made, an old
    // one kept).
    virtual int Save(const wchar_t* path);

    // Empties the shared ImageRoot only; the codec parts keep their fields.
    int FreeData() override;
    // The header read of the extension's codec; 0 with "このファイルはサポート
    // していません" for another extension, a missing, empty or unreadable
    // file or a folder.
    int LoadHeader(const wchar_t* path) override;
    // The extension's codec; another extension is stored as a text image
    // and loaded by the first codec whose header read accepts it (BMP, TGA,
    // TIFF, JPEG, PCX, PNM), else as a text image when the file is text
    // whose lines form one.
    void SerializeByExt(CArchive& ar) override;

private:
    // Each codec's header read and full read, by the extension's codec.
    BOOL ReadHeaderByExt(const CString& ext, CArchive& ar, bool& known);
    bool SerializeKnownExt(const CString& ext, CArchive& ar);
    void LoadByProbing(CArchive& ar);
};

// "GDI+ Load image failed : %x - %s" and its save twin: the coder's failure
// as the notice shows it.
CString CoderFailureText(bool save, HRESULT hr);

// The extension is one of the raster image types the program knows.
bool IsImageExt(const wchar_t* path);
// IsImageExt, or "emf" or "wmf".
bool IsImageOrMetaExt(const wchar_t* path);
// The extension is one of the texture types ("tga", "bmp", "jpg", "jif",
// "tif", "png", "gif").
bool IsTextureImageExt(const wchar_t* path);
