// Settings of the OpenGL pictures: section "OpenGL" of the product profile
// (picture sizes, the parallel-projection margin, texture sizes, the
// pattern drawing's colouring switches), and the free readers of the
// application profile's OpenGL switches.
#pragma once

#include "platform/WinTypes.h"
#include "system/Profile.h"

class EnvOpenGL : public Env {
public:
    // Callers pass KAVO_ProfileName().
    explicit EnvOpenGL(const wchar_t* name) : Env(name) {}

    // Getters read section "OpenGL" with the default named; setters write
    // and return the store's result.
    virtual int ImageSizeFile();             // "ImageSizeFile", 1500
    virtual int ImageSizePrint();            // "ImageSizePrint", 2000
    virtual int ImageSquareFile();           // "ImageSquareFile", 1
    virtual int ImageSquarePrint();          // "ImageSquarePrint", 1
    virtual double OrthoExtentZoom();        // "OrthoExtentZoom", 1.3
    // OrthoExtentZoom x 100, truncated.
    virtual int OrthoExtentZoomPercent();
    virtual int Texture100mmToPixel();       // "Texture100mmToPixel", 600
    virtual int TextureSizeMax();            // "TextureSizeMax", 256
    // log2 of TextureSizeMax taken unsigned, truncated (8 for 256 and 300).
    virtual int TextureSizeMaxLog2();
    virtual int MakeThumbnail();             // "MakeThumbnail", 0
    virtual int SetImageSizeFile(int value);
    virtual int SetImageSizePrint(int value);
    virtual int SetImageSquareFile(int value);
    virtual int SetImageSquarePrint(int value);
    virtual int SetOrthoExtentZoom(double value);
    // The value taken unsigned / 100.
    virtual int SetOrthoExtentZoomPercent(int percent);
    virtual int SetTexture100mmToPixel(int value);
    virtual int SetTextureSizeMax(int value);
    // 1 shifted left by the value's low five bits.
    virtual int SetTextureSizeMaxLog2(int log2);
    virtual int SetMakeThumbnail(int value);
    virtual int DrawLineColor();             // "DrawLineColor", 0
    virtual int DrawFaceColor();             // "DrawFaceColor", 0
    virtual int IsDrawLineColor1() { return DrawLineColor() == 1; }
    virtual int IsDrawFaceColor1() { return DrawFaceColor() == 1; }
    virtual int IsDrawFaceColor2() { return DrawFaceColor() == 2; }
    virtual int SetDrawLineColor(int value);
    virtual int SetDrawFaceColor(int value);
    virtual int SetDrawLineColor1() { return SetDrawLineColor(1); }
    virtual int SetDrawFaceColor1() { return SetDrawFaceColor(1); }
    virtual int SetDrawFaceColor2() { return SetDrawFaceColor(2); }
};

// The product profile's OpenGL settings, made once.
EnvOpenGL& TheEnvOpenGL();

// Readers of the application profile, made on the spot.
int IsClearColorBlack();          // "Debug\OpenGL"/"ClearColorIsBlack", 0
COLORREF GetClearColorBlack();    // "Debug\OpenGL"/"ClearColorBlack", 0x201008
COLORREF GetClearColorWhite();    // "Debug\OpenGL"/"ClearColorWhite", 0xFFFFFF
int IsDefaultOpenGL();            // "Debug\OpenGL"/"DefaultIsOpenGL", 1
int IsSupportTexture9x();         // "Debug\OpenGL"/"SupportTexture9x", 0
int IsDoubleBuffer();             // "Debug\OpenGL"/"DoubleBuffer", 1
int IsStartDrawWire();            // "OpenGL"/"StartDrawWire", 1
int SetStartDrawWire(int value);  // the write's result
