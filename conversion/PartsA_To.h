// The parts list the converters draw and dump from: a whole model fitted
// into a window, an enhanced metafile or a dated debug dump with its title
// image.
#pragma once

#include "geometry/Eye.h"
#include "parts/PartsA.h"

struct Box2;

class PartsA_To : public PartsA {
public:
    PartsA_To() = default;
    PartsA_To(const PartsA_To&) = default;
    PartsA_To& operator=(const PartsA_To&) = default;
    ~PartsA_To() override = default;
    const char* GetClassName() const override { return "PartsA_To"; }

    // PartsA::DrawFit with the fitted eye of the default preset.
    bool DrawFit(CWnd* wnd) override;
    // Draws the model with the fitted eye into a 24-bit off-screen picture
    // of the fitted size (default 100) and deletes it: the path is not
    // used and nothing is kept. True.
    virtual bool RenderOffscreen(const wchar_t* path, const EyeM& eye, int width, int height);
    // Writes the model with the fitted eye into an enhanced metafile at the
    // path, of the fitted size (default 500), every pen 0.5 wide; read-only,
    // hidden and system bits of an existing file are cleared for the write
    // and restored. False when the metafile or its context cannot be made.
    virtual bool ExportEMF(const wchar_t* path, const EyeM& eye, int width, int height);
    virtual bool ReturnFalse(int, int) { return false; }
    // The parts text at the path (no byte-order mark), then its title image
    // in the title-image cache, 500 on the longer side, seen from 'r', 'f',
    // 'R' or 'n' by the flat axes, with the text file's modification time.
    // True.
    virtual bool SaveWithTitleImage(const wchar_t* path);
    // DumpEfw(1, tag).
    virtual bool DumpTagged(const wchar_t* tag);
    // SaveWithTitleImage of <work folder>\<YYYYMMDD>\<stem><NN>.efw: the
    // stem the tag padded with "_" and cut to 5 (empty: "%H%M_"), NN the
    // process-wide dump counter, raised first, modulo 100. With the flag, a
    // file at that path and its title image are handed to the deletion
    // at exit and the tool temporary folder is cleaned first.
    virtual bool DumpEfw(int flag, const wchar_t* tag);

    // The eye with its position times the diagonal of the extent, parallel
    // projection and the extent's centre as its centre.
    EyeM FittedEye(const EyeM& eye) const;
    // The preset of SaveWithTitleImage: X extent 0 'r', else Y extent 0
    // 'f', else Z extent not 0 'R', else 'n'.
    int TitleEyeCode() const;
    // The picture size for a projected extent: both 0 become the default;
    // a width below 10 takes the height (at least 10), else a height below
    // 10 the width; then fitted to the extent's aspect and each side held to
    // 10..10000. An extent without width or height keeps the size as it is.
    static void FitPictureSize(int& width, int& height, const Box2& extent, int defaultSize);
    // The dump path of DumpEfw for a counter value (folder not created).
    static std::wstring DumpFileName(const wchar_t* tag, int counter);

private:
    // The fitted eye, the picture size and the mapping onto (0, h, w, 0).
    struct Fit;
    Fit MakeFit(const EyeM& eye, int width, int height, int defaultSize) const;
};
