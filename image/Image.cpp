/*
 * Moves raster pictures between files and the one pixel array that Image shares with its codecs
 * through ImageRoot. Load and Save try the platform's coder first, carrying pixels through
 * FromCImage and ToCImage, and pass the path to FileIO when that coder fails. SerializeByExt picks
 * a codec by extension; without a match it stores as text, or on loading lets a list of header
 * readers try the data in turn. LoadHeader asks only the extension's codec and never probes. The
 * extension tests at the end look at the name alone and open no file.
 */
#include "image/Image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "image/ImageLimits.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/Message.h"

namespace {

enum class Codec { None, BMP, TGA, PRW, JPG, PCX, PNM, TIF };

Codec CodecOf(const CString& ext)
{
    // CodecOf compares exactly, so callers must pass lower-case text without the dot, as LowerExt
    // returns it.
    static const std::pair<const wchar_t*, Codec> kTable[] = {
        {L"bmp", Codec::BMP},  {L"tga", Codec::TGA},  {L"prw", Codec::PRW}, {L"jpg", Codec::JPG},
        {L"jpe", Codec::JPG},  {L"jpeg", Codec::JPG}, {L"jif", Codec::JPG}, {L"jfi", Codec::JPG},
        {L"jfif", Codec::JPG}, {L"pcx", Codec::PCX},  {L"ppm", Codec::PNM}, {L"pgm", Codec::PNM},
        {L"pbm", Codec::PNM},  {L"tif", Codec::TIF},  {L"tiff", Codec::TIF}};
    for (const auto& [name, codec] : kTable)
        if (ext == name)
            return codec;
    return Codec::None;
}

// The lower-case text after the last "." of the file name; empty without
// one. A bare name counts as a file name.
CString LowerExt(const wchar_t* path)
{
    // A null path counts as an empty one and so gives an empty extension.
    const std::wstring p = path ? path : L"";
    // The folder part goes first so that a dot in a folder name is not taken for the extension:
    // "C:\a.b\photo" gives an empty text, "C:\a.b\Photo.JPG" gives "jpg".
    const size_t cut = p.find_last_of(L"\\/");
    const std::wstring name = cut == std::wstring::npos ? p : p.substr(cut + 1);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? CString() : CString(name.substr(dot + 1).c_str()).MakeLower();
}

bool ExtIn(const wchar_t* path, std::initializer_list<const wchar_t*> list)
{
    const CString ext = LowerExt(path);
    return std::any_of(list.begin(), list.end(), [&](const wchar_t* e) { return ext == e; });
}

// The coder's failure notice, unless nobody sees it or the own codec is the
// expected reader.
void NoticeCoderFailure(bool save, HRESULT hr, const wchar_t* path)
{
    if (!AfxGetMainWnd() || ExtIn(path, {L"tga", L"epx"}))
        return;
    ShowImageNotice(CoderFailureText(save, hr), 500);
}

// An empty file or a folder: nothing to load.
bool IsEmptyOrFolder(const wchar_t* path)
{
    // 0x10 is the directory bit of the Windows file attributes.
    return F_Stat(path).GetSize() == 0 || (GetFileAttrCS(path) & 0x10) != 0;
}

CString YesNo(bool yes)
{
    return yes ? L"Yes" : L"No";
}

} // namespace

CString CoderFailureText(bool save, HRESULT hr)
{
    // An HRESULT has at most 8 hex digits, so 16 characters hold it with the terminator. The cast
    // to unsigned prints a failure as its bit pattern, such as 80004005.
    wchar_t code[16];
    std::swprintf(code, 16, L"%x", unsigned(hr));
    return CString(save ? L"GDI+ Save image failed : " : L"GDI+ Load image failed : ") + code + L" - "
           + HResultText(hr).c_str();
}

// ImageRoot is a virtual base, so this constructor must name it itself; the copy made here is the
// one that all the codec parts then see.
Image::Image(const Image& other)
    : ImageRoot(other), ImageBMP(), ImageJPG(), ImageTGA(), ImagePCX(), ImagePNM(), ImageTIF(), ImagePRW(), ImageTXT()
{
}

Image::~Image()
{
    ImageRoot::FreeData();
}

ImageRoot* Image::CopyFrom(const ImageRoot* other)
{
    FreeData();
    ImageRoot::CopyFrom(other);
    return this;
}

int Image::FreeData()
{
    return ImageRoot::FreeData();
}

int Image::FromCImage(const CImage& image)
{
    const int w = image.GetWidth(), h = image.GetHeight(), bpp = image.GetBPP(), pitch = image.GetPitch();
    // Records the source's depth, although the array holds 32 bits for each pixel whatever that
    // depth is.
    SetBitDepth(bpp);
    m_summary = (L"　　" + std::to_wstring(w) + L" Ｘ " + std::to_wstring(h) + L"　　" + std::to_wstring(bpp)
                 + L"　　Pitch　" + std::to_wstring(pitch) + L" Bytes" + L"　　DIB Section　")
                    .c_str()
                + YesNo(image.IsDIBSection()) + L"　　Indexed　" + YesNo(bpp <= 8);
    Message progress(L"");
    progress.SetTextRange(L"データ読み込み中．．．", h, 0x80FFFF);
    const auto* bits = static_cast<const BYTE*>(image.GetBits());
    // Rows are appended in the order of memory, so a bottom-up picture lands
    // turned over (its bottom row first) with one copy and no clearing.
    SetWidth(w);
    SetHeight(h);
    // Swapping with an empty vector gives back the old memory before the new block is reserved, so
    // the two pictures do not occupy memory together. The clamp to 0 keeps a negative side from
    // turning into a huge unsigned size.
    std::vector<uint32_t>& pixels = PixelArray();
    std::vector<uint32_t>().swap(pixels);
    pixels.reserve(size_t(std::max(w, 0)) * size_t(std::max(h, 0)));
    for (int k = 0; k < h; ++k) {
        // With a negative pitch the last picture row has the lowest address. For h = 3 the rows
        // are taken as d = 2, 1, 0, so the bottom row is appended first.
        const int d = pitch < 0 ? h - 1 - k : k;
        const BYTE* in = bits + int64_t(d) * pitch;
        // 32-bit rows are copied whole, alpha byte included; the other depths get alpha 0xFF.
        if (bpp == 32) {
            const auto* row = reinterpret_cast<const uint32_t*>(in);
            pixels.insert(pixels.end(), row, row + w);
        } else {
            const size_t at = pixels.size();
            // The pointer is taken after the resize because growing a vector may move its data.
            pixels.resize(at + size_t(w));
            uint32_t* out = pixels.data() + at;
            if (bpp == 24) {
                // The bytes lie in the order blue, green, red: 10 20 30 in hex becomes 0xFF302010.
                for (int x = 0; x < w; ++x, in += 3)
                    out[x] = 0xFF000000u | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
            } else {
                // Other depths, palettes among them, are resolved by GetPixel, which takes the
                // picture row d and not a memory address.
                for (int x = 0; x < w; ++x) {
                    const COLORREF c = image.GetPixel(x, d);
                    out[x] = 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
                }
            }
        }
        progress.Step();
    }
    m_loaded = 1;
    return 1;
}

int Image::ToCImage(CImage& image) const
{
    // Only the area that both pictures cover is written, so neither a smaller target nor a smaller
    // source is overrun.
    const int w = std::min(m_width, image.GetWidth()), h = std::min(m_height, image.GetHeight());
    const int bpp = image.GetBPP(), pitch = image.GetPitch();
    Message progress(L"");
    progress.SetTextRange(L"データ書き込み中．．．", h, 0xFF80FF);
    auto* bits = static_cast<BYTE*>(image.GetBits());
    const int64_t held = GetDataCount();
    for (int i = 0; i < h; ++i) {
        // Array row 0 goes to the target's last row, which undoes the bottom-first order that
        // FromCImage produces for a negative pitch.
        const int row = image.GetHeight() - 1 - i;
        BYTE* out = bits + int64_t(row) * pitch;
        const int64_t first = GetIndex(0, i);
        // Pixels the array does not hold are written as 0.
        const int whole = int(std::clamp<int64_t>(held - first, 0, w));
        // The start is capped at the end of the data. With 10 pixels held and w = 4, a row
        // starting at 8 copies two pixels and clears two; one starting at 12 copies none and
        // clears four.
        const uint32_t* in = Pixels().data() + std::min(first, held);
        if (bpp == 32) {
            std::memcpy(out, in, size_t(whole) * 4);
            std::memset(out + size_t(whole) * 4, 0, size_t(w - whole) * 4);
        } else if (bpp == 24) {
            for (int x = 0; x < w; ++x, out += 3) {
                const uint32_t p = x < whole ? in[x] : 0;
                out[0] = BYTE(p);
                out[1] = BYTE(p >> 8);
                out[2] = BYTE(p >> 16);
            }
        } else {
            // Save creates only 24-bit and 32-bit pictures, so this slower route serves callers
            // that pass another depth.
            for (int x = 0; x < w; ++x) {
                const uint32_t c = x < whole ? GetColor(first + x) : 0;
                image.SetPixel(x, row, m_bitDepth == 32 ? c : c & 0x00FFFFFF);
            }
        }
        progress.Step();
    }
    return 1;
}

int Image::Load(const wchar_t* path)
{
    CString target = path ? path : L"";
    if (target.IsEmpty()) {
        if (m_path.IsEmpty())
            return 0;
        target = m_path;
    }
    // Checked before any decoding, so the current picture stays as it was when the path is
    // refused.
    if (IsEmptyOrFolder(target))
        return 0;
    CImage image;
    // The limit goes in with the path, so it is the coder that applies it during the load.
    const HRESULT hr = image.Load(target, ImagePixelLimit());
    if (SUCCEEDED(hr)) {
        FromCImage(image);
        SetPath(target);
        return 1;
    }
    // The notice comes before the own codecs are tried, so it can appear even when they then read
    // the file.
    NoticeCoderFailure(false, hr, target);
    return FileIO(FALSE, target);
}

int Image::Save(const wchar_t* path)
{
    CString target = path ? path : L"";
    if (target.IsEmpty()) {
        if (m_path.IsEmpty())
            return 0;
        target = m_path;
    }
    // Only a depth of 32 or more asks for an alpha channel; lower depths are all written as 24
    // bits.
    const bool alpha = m_bitDepth >= 32;
    CImage image;
    // Preset to a failure so that a picture that cannot be created takes the same way to FileIO as
    // a failed save.
    HRESULT hr = E_FAIL;
    if (image.CreateEx(m_width, m_height, alpha ? 32 : 24, BI_RGB, nullptr, alpha ? CImage::createAlphaChannel : 0)) {
        ToCImage(image);
        hr = image.Save(target);
    }
    if (SUCCEEDED(hr))
        return 1;
    NoticeCoderFailure(true, hr, target);
    return FileIO(TRUE, target);
}

int Image::LoadHeader(const wchar_t* path)
{
    // Cleared first so that an early return does not leave the size and depth of the previous
    // picture.
    SetWidth(0);
    SetHeight(0);
    SetBitDepth(0);
    CString target = path ? path : L"";
    if (target.IsEmpty()) {
        if (m_path.IsEmpty())
            return 0;
        target = m_path;
    }
    if (!FileExists(target) || IsEmptyOrFolder(target))
        return 0;
    CFile file;
    if (!file.Open(target, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    CArchive ar(&file, CArchive::load, 4096);
    bool known = false;
    // A codec that reads past the end of a short file makes the archive throw; that counts as a
    // refused header and does not leave this method.
    try {
        m_loaded = ReadHeaderByExt(LowerExt(target), ar, known) ? 1 : 0;
    } catch (const CException&) {
        m_loaded = 0;
    }
    if (!known) {
        m_summary = L"このファイルはサポートしていません";
        m_loaded = 0;
    }
    // The archive is closed before the file it reads from.
    ar.Close();
    file.Close();
    // The path is set even when the header was refused.
    SetPath(target);
    return m_loaded;
}

BOOL Image::ReadHeaderByExt(const CString& ext, CArchive& ar, bool& known)
{
    // Set before the read, so a codec that throws still counts as known and LoadHeader does not
    // report the file type as unsupported.
    known = true;
    switch (CodecOf(ext)) {
    case Codec::BMP: return ImageBMP::ReadHeader(ar);
    case Codec::TGA: return ImageTGA::ReadHeader(ar);
    case Codec::PRW: return ImagePRW::ReadHeader(ar);
    case Codec::JPG: return ImageJPG::ReadHeader(ar);
    case Codec::PCX: return ImagePCX::ReadHeader(ar);
    case Codec::PNM: return ImagePNM::ReadHeader(ar);
    case Codec::TIF: return ImageTIF::ReadHeader(ar);
    case Codec::None: break;
    }
    known = false;
    return FALSE;
}

// The result says that a codec was chosen, not that it succeeded. The class-qualified calls pick
// one codec's Serialize, a name that the bases share.
bool Image::SerializeKnownExt(const CString& ext, CArchive& ar)
{
    switch (CodecOf(ext)) {
    case Codec::BMP: ImageBMP::Serialize(ar); return true;
    case Codec::TGA: ImageTGA::Serialize(ar); return true;
    case Codec::PRW: ImagePRW::Serialize(ar); return true;
    case Codec::JPG: ImageJPG::Serialize(ar); return true;
    case Codec::PCX: ImagePCX::Serialize(ar); return true;
    case Codec::PNM: ImagePNM::Serialize(ar); return true;
    case Codec::TIF: ImageTIF::Serialize(ar); return true;
    case Codec::None: break;
    }
    return false;
}

void Image::SerializeByExt(CArchive& ar)
{
    CFile* file = ar.GetFile();
    // An archive without a file has no extension: storing then goes to the text codec, and loading
    // ends at once in LoadByProbing.
    const CString path = file ? file->GetFilePath() : CString();
    const CString ext = LowerExt(path);
    if (SerializeKnownExt(ext, ar))
        return;
    if (ar.IsStoring()) {
        ImageTXT::Serialize(ar);
        return;
    }
    LoadByProbing(ar);
}

void Image::LoadByProbing(CArchive& ar)
{
    CFile* file = ar.GetFile();
    if (!file)
        return;
    // One extension of each codec, in the order they are tried.
    static const wchar_t* const kProbeOrder[] = {L"bmp", L"tga", L"tif", L"jpg", L"pcx", L"ppm"};
    // Every attempt must start at the same place, which need not be the start of the file.
    const ULONGLONG position = file->GetPosition();
    for (const wchar_t* ext : kProbeOrder) {
        bool known = false;
        BOOL accepted = FALSE;
        try {
            accepted = ReadHeaderByExt(ext, ar, known);
        } catch (const CException&) {
            accepted = FALSE;
        }
        // Flush drops what the archive has buffered and may itself move the file position, so the
        // absolute seek has to come after it. Otherwise the next reader would start in the middle
        // of the data.
        ar.Flush();
        file->Seek(LONGLONG(position), CFile::begin);
        if (accepted) {
            // The full read starts again from the saved position, header included.
            SerializeKnownExt(ext, ar);
            return;
        }
    }
    // Only text that forms a text image reaches the text codec; a file on
    // disk must also be a text file.
    const CString path = file->GetFilePath();
    // Data whose path does not exist on disk skips the text test and goes straight to LoadText.
    if (FileExists(path) && !IsTextFile(path)) {
        FreeData();
        m_summary = L"このファイルはサポートしていません";
        return;
    }
    LoadText(ar, true);
}

// This list is kept apart from CodecOf's table and is wider: "png", "gif", "epx" and "ajp" have no
// codec there. A new codec extension has to be added in both places.
bool IsImageExt(const wchar_t* path)
{
    return ExtIn(path, {L"bmp", L"tga", L"prw", L"jpg", L"jpe", L"jpeg", L"jif", L"jfi", L"jfif", L"pcx", L"ppm",
                        L"pgm", L"pbm", L"epx", L"tif", L"tiff", L"png", L"gif", L"ajp"});
}

bool IsImageOrMetaExt(const wchar_t* path)
{
    return IsImageExt(path) || ExtIn(path, {L"emf", L"wmf"});
}

// Narrower than IsImageExt: "jpeg" and "tiff" are refused although "jpg" and "tif" pass.
bool IsTextureImageExt(const wchar_t* path)
{
    return ExtIn(path, {L"tga", L"bmp", L"jpg", L"jif", L"tif", L"png", L"gif"});
}
