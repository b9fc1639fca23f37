// The raster image extended to Windows metafiles: WMF and EMF files load as
// pixels by playing them onto white, the pixels save back as a metafile or
// through the coders, and a metafile-sourced image saved as a raster gets
// alpha where the metafile drew nothing (MFtoDIB). It remembers the metafile
// it came from, so that the vector source is used when it is saved again.
#pragma once

#include "image/Image.h"
#include "system/DelFiles.h"

class CDC;

class ImageDMF : public Image {
public:
    ImageDMF() = default;
    // The image and the metafile path; the deletion list starts empty.
    ImageDMF(const ImageDMF& other);
    ImageDMF& operator=(const ImageDMF&) = delete;
    ~ImageDMF() override;

    // A metafile is played centred onto white at its bounds' size (its
    // header bounds; a placeable WMF's box at 96 dots per inch); a metafile
    // the player cannot read, or one above the pixel bound, fails. Other
    // files load as Image::Load does. A success remembers the path. An
    // empty path loads the image's own path.
    int Load(const wchar_t* path) override;
    // To a raster file from a remembered metafile: MFtoDIB's image. Else
    // the pixels through the coder (its failure shown for every
    // extension), then the own codecs for a raster path, or recorded into
    // a new metafile for a metafile path.
    int Save(const wchar_t* path) override;
    int FreeData() override;

    virtual ImageDMF* CopyFrom(const ImageDMF& other);
    // The metafile path becomes the image's own path. 1.
    virtual int RememberMetaFilePath();
    virtual CString GetMetaFilePath() const { return m_metaPath; }
    // "WMF" or "EMF" (any case) of the path, or of the own path when empty.
    virtual bool IsMetaFile(const wchar_t* path) const;
    virtual bool IsEMF(const wchar_t* path) const;
    // A metafile-sourced image draws its pixels; otherwise memoryDC 0 goes
    // through a white memory picture, print 0 blends by alpha, else Print.
    virtual bool Draw(CDC* dc, const RECT& rect, int memoryDC, int print);
    using ImageRoot::Draw;
    virtual bool DrawViaMemoryDC(CDC* dc, const RECT& rect);
    // Through a temporary EMF (deleted with the image) played into the
    // rectangle; false without pixels.
    virtual bool Print(CDC* dc, const RECT& rect);

private:
    CString m_metaPath;
    DelFileE m_toDelete;
};

// The remembered metafile of the image played onto white and onto black at
// the image's size (500 x 500 without pixels; each side capped at
// "Debug"/"MFtoDIB_Size" when "Debug"/"MFtoDIB" is on, which also writes
// output + "1.dib", "2.dib" and "i.bmp"): a pixel the two agree on is that
// colour, opaque; any other is 0, fully transparent.
Image MFtoDIB(const ImageDMF& image, const wchar_t* output);

// The picture size of a metafile file: an EMF's header bounds, a placeable
// WMF's box at 96 dots per inch; (0, 0) when it cannot be read.
CSize MetaFilePictureSize(const wchar_t* path);
