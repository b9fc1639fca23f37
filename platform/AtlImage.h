// The platform's image coder in the shape of ATL's CImage over GDI+: Qt's
// image reader and writer, limited to the formats GDI+ handles (BMP, GIF,
// JPEG, PNG, TIFF, ICO; TIFF through Qt's image-formats plugin). Pixels are
// held as a bottom-up DIB: GetBits points at the top row and GetPitch is
// negative. Other formats (TGA, PNM, PCX...) are refused so that the
// program's own codecs read them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/WinTypes.h"

using HRESULT = LONG;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);
constexpr HRESULT HRESULT_FILE_NOT_FOUND = HRESULT(0x80070002u);
constexpr HRESULT HRESULT_READ_FAULT = HRESULT(0x8007001Eu);
constexpr HRESULT HRESULT_WRITE_FAULT = HRESULT(0x8007001Du);

constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

// The system's text for a status code of the coder ("Unspecified error"
// for one it does not know).
std::wstring HResultText(HRESULT hr);

class CImage {
public:
    // CreateEx flag: 32-bit pixels carry alpha.
    static constexpr DWORD createAlphaChannel = 0x01;

    CImage();
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Reads the file (a program path) when its content is one of the
    // coder's formats. Pictures of more than maxPixels pixels (0: no bound)
    // are refused before they are decoded, and the decoder's allocation is
    // bounded alike. S_OK, or the failure's status code.
    HRESULT Load(const wchar_t* path, int64_t maxPixels = 0);
    // Writes the picture in the format of the path's extension through the
    // safe-replace writer. S_OK, or the failure's status code (E_FAIL for an
    // extension the coder has no encoder for). The pixels turn over and
    // back during the write: no other thread may read them meanwhile.
    HRESULT Save(const wchar_t* path) const;
    // An uncompressed bottom-up DIB of width x height at bpp 1, 8, 24 or 32
    // bits, all 0; false for other depths or sizes below 1.
    BOOL CreateEx(int width, int height, int bpp, DWORD compression, const DWORD* masks = nullptr, DWORD flags = 0);
    void Destroy();

    bool IsNull() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetBPP() const;
    // Bytes from one row to the one below: negative for bottom-up rows.
    int GetPitch() const;
    // The first byte of the top row.
    void* GetBits();
    const void* GetBits() const;
    bool IsDIBSection() const { return !IsNull(); }
    bool IsIndexed() const { return !IsNull() && GetBPP() <= 8; }
    bool HasAlphaChannel() const;
    // COLORREF (0x00BBGGRR) of a pixel, rows counted from the top; 0
    // outside the picture.
    COLORREF GetPixel(int x, int y) const;
    // Stores the colour (the nearest palette entry at 8 bits or fewer).
    void SetPixel(int x, int y, COLORREF color);

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};
