/*
 * Reads and writes the settings of OpenGL pictures, with a default named at each lookup. The
 * methods of EnvOpenGL go through the readers and writers of its base Env, while the free
 * functions at the end go through Profile(). The percent and log2 forms store nothing of their
 * own: they convert and call the plain getter or setter, which is virtual, so an override of the
 * plain one changes both.
 */
#include "gl/EnvOpenGL.h"

#include <cmath>

#include "system/SettingsLocations.h"

namespace {

constexpr const wchar_t* kSection = L"OpenGL";
constexpr const wchar_t* kDebug = L"Debug\\OpenGL";

int AppInt(const wchar_t* section, const wchar_t* key, int def)
{
    return Profile().GetInt(section, key, def);
}

} // namespace

int EnvOpenGL::ImageSizeFile() { return GetInt(kSection, L"ImageSizeFile", 1500); }
int EnvOpenGL::ImageSizePrint() { return GetInt(kSection, L"ImageSizePrint", 2000); }
int EnvOpenGL::ImageSquareFile() { return GetInt(kSection, L"ImageSquareFile", 1); }
int EnvOpenGL::ImageSquarePrint() { return GetInt(kSection, L"ImageSquarePrint", 1); }
double EnvOpenGL::OrthoExtentZoom() { return GetDouble(kSection, L"OrthoExtentZoom", 1.3); }
int EnvOpenGL::OrthoExtentZoomPercent() { return int(OrthoExtentZoom() * 100); }
int EnvOpenGL::Texture100mmToPixel() { return GetInt(kSection, L"Texture100mmToPixel", 600); }
int EnvOpenGL::TextureSizeMax() { return GetInt(kSection, L"TextureSizeMax", 256); }

int EnvOpenGL::TextureSizeMaxLog2()
{
    // Unsigned, so the 0x80000000 that SetTextureSizeMaxLog2(31) stores, negative as an int, still
    // reads back as 31. A size of 1000 gives 9.97 and so 9.
    return int(std::log(double(unsigned(TextureSizeMax()))) / std::log(2.0));
}

int EnvOpenGL::MakeThumbnail() { return GetInt(kSection, L"MakeThumbnail", 0); }
int EnvOpenGL::SetImageSizeFile(int value) { return WriteInt(kSection, L"ImageSizeFile", value); }
int EnvOpenGL::SetImageSizePrint(int value) { return WriteInt(kSection, L"ImageSizePrint", value); }
int EnvOpenGL::SetImageSquareFile(int value) { return WriteInt(kSection, L"ImageSquareFile", value); }
int EnvOpenGL::SetImageSquarePrint(int value) { return WriteInt(kSection, L"ImageSquarePrint", value); }
int EnvOpenGL::SetOrthoExtentZoom(double value) { return WriteDouble(kSection, L"OrthoExtentZoom", value); }

int EnvOpenGL::SetOrthoExtentZoomPercent(int percent)
{
    // 130 is stored as 1.3, the factor by which OpGL::Projection multiplies its zoom.
    return SetOrthoExtentZoom(unsigned(percent) / 100.0);
}

int EnvOpenGL::SetTexture100mmToPixel(int value) { return WriteInt(kSection, L"Texture100mmToPixel", value); }
int EnvOpenGL::SetTextureSizeMax(int value) { return WriteInt(kSection, L"TextureSizeMax", value); }
// The mask keeps the shift below 32, from where on shifting a 32-bit value is undefined: 8 stores
// 256, 33 becomes 1 and stores 2.
int EnvOpenGL::SetTextureSizeMaxLog2(int log2) { return SetTextureSizeMax(int(1u << (unsigned(log2) & 0x1F))); }
int EnvOpenGL::SetMakeThumbnail(int value) { return WriteInt(kSection, L"MakeThumbnail", value); }
int EnvOpenGL::DrawLineColor() { return GetInt(kSection, L"DrawLineColor", 0); }
int EnvOpenGL::DrawFaceColor() { return GetInt(kSection, L"DrawFaceColor", 0); }
int EnvOpenGL::SetDrawLineColor(int value) { return WriteInt(kSection, L"DrawLineColor", value); }
int EnvOpenGL::SetDrawFaceColor(int value) { return WriteInt(kSection, L"DrawFaceColor", value); }

EnvOpenGL& TheEnvOpenGL()
{
    // The profile name is asked for once, at the first call; a later change of it does not reach
    // this object.
    static EnvOpenGL env(KAVO_ProfileName());
    return env;
}

int IsClearColorBlack() { return AppInt(kDebug, L"ClearColorIsBlack", 0); }
// A COLORREF holds blue, green and red from high to low byte, so the default is red 8, green 16,
// blue 32.
COLORREF GetClearColorBlack() { return COLORREF(AppInt(kDebug, L"ClearColorBlack", 0x201008)); }
COLORREF GetClearColorWhite() { return COLORREF(AppInt(kDebug, L"ClearColorWhite", 0xFFFFFF)); }
int IsDefaultOpenGL() { return AppInt(kDebug, L"DefaultIsOpenGL", 1); }
int IsSupportTexture9x() { return AppInt(kDebug, L"SupportTexture9x", 0); }
int IsDoubleBuffer() { return AppInt(kDebug, L"DoubleBuffer", 1); }
int IsStartDrawWire() { return AppInt(L"OpenGL", L"StartDrawWire", 1); }
int SetStartDrawWire(int value) { return Profile().WriteInt(L"OpenGL", L"StartDrawWire", value); }
