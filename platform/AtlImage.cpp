/*
 * Decodes and encodes pictures through Qt and keeps the pixels upside down in one QImage, as a
 * bottom-up DIB has them. Load judges the format by the file's content, brings the decoded picture
 * to a DIB layout and turns it over. Save picks the encoder by the extension, encodes into memory
 * and only then replaces the file. The pixel calls count rows from the top and convert to the
 * stored order. Load and CreateEx empty the object first, so a failure leaves no picture.
 */
#include "platform/AtlImage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/PathResolve.h"
#include "platform/SafeReplace.h"

namespace {

// The formats GDI+ reads, as Qt names them after looking at the content.
bool IsCoderFormat(const QByteArray& format)
{
    static const char* const kFormats[] = {"bmp", "gif", "jpeg", "jpg", "png", "tif", "tiff", "ico"};
    const QByteArray lower = format.toLower();
    return std::any_of(std::begin(kFormats), std::end(kFormats), [&](const char* f) { return lower == f; });
}

// The encoder GDI+ picks by a file's extension; empty for none.
QByteArray EncoderFor(const wchar_t* path)
{
    // The folder part goes first, so that a dot in a folder name is not taken for an extension:
    // "C:\a.png\photo" has none.
    std::wstring name(path);
    const size_t cut = name.find_last_of(L"\\/");
    if (cut != std::wstring::npos)
        name.erase(0, cut + 1);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos)
        return {};
    const QByteArray ext = QString::fromStdWString(name.substr(dot + 1)).toLower().toLatin1();
    if (ext == "bmp" || ext == "dib" || ext == "rle")
        return "bmp";
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif")
        return "jpeg";
    if (ext == "tif" || ext == "tiff")
        return "tiff";
    if (ext == "png" || ext == "gif")
        return ext;
    return {};
}

QVector<QRgb> GreyTable()
{
    // Entry i is the grey of level i, so an 8-bit index doubles as its brightness.
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    return table;
}

// The DIB layout GDI+ gives a decoded picture: indexed stays indexed, alpha
// makes 32 bits, everything else 24. A picture already in its layout is
// taken as it is, without a copy.
QImage ToDibFormat(QImage in, const QByteArray& format)
{
    // GIF pictures hold at most 256 colours: GDI+ gives them indexed.
    if (format == "gif" && in.format() != QImage::Format_Indexed8)
        return std::move(in).convertToFormat(QImage::Format_Indexed8);
    switch (in.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono: return in;
    case QImage::Format_MonoLSB: return std::move(in).convertToFormat(QImage::Format_Mono);
    // With this table a grey level keeps its value as the palette index.
    case QImage::Format_Grayscale8: return in.convertToFormat(QImage::Format_Indexed8, GreyTable());
    default: break;
    }
    if (in.hasAlphaChannel())
        return std::move(in).convertToFormat(QImage::Format_ARGB32);
    return std::move(in).convertToFormat(QImage::Format_BGR888);
}

HRESULT ReaderStatus(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::FileNotFoundError: return HRESULT_FILE_NOT_FOUND;
    case QImageReader::DeviceError: return HRESULT_READ_FAULT;
    default: return E_FAIL;
    }
}

HRESULT WriterStatus(QImageWriter::ImageWriterError error)
{
    switch (error) {
    case QImageWriter::DeviceError: return HRESULT_WRITE_FAULT;
    case QImageWriter::InvalidImageError: return E_INVALIDARG;
    default: return E_FAIL;
    }
}

int NearestIndex(const QVector<QRgb>& table, COLORREF color)
{
    // Squared distance over the three channels; the first of equally near entries wins, and an
    // empty table gives 0.
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const int dr = qRed(table[i]) - GetRValue(color), dg = qGreen(table[i]) - GetGValue(color),
                  db = qBlue(table[i]) - GetBValue(color);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

// The picture upside down: memory row 0 is the bottom row, as in a DIB.
struct CImage::Data {
    // Qt's own row order would show this picture upside down; outside callers see the right order
    // only through GetPitch, GetBits and the pixel calls.
    QImage image;
    int bpp = 0;
};

std::wstring HResultText(HRESULT hr)
{
    switch (hr) {
    case S_OK: return L"The operation completed successfully.";
    case E_INVALIDARG: return L"The parameter is incorrect.";
    case E_OUTOFMEMORY: return L"Not enough memory resources are available to complete this operation.";
    case E_ACCESSDENIED: return L"Access is denied.";
    case HRESULT_FILE_NOT_FOUND: return L"The system cannot find the file specified.";
    case HRESULT_READ_FAULT: return L"The system cannot read from the specified device.";
    case HRESULT_WRITE_FAULT: return L"The system cannot write to the specified device.";
    default: return L"Unspecified error";
    }
}

CImage::CImage() : m_data(std::make_unique<Data>()) {}

CImage::~CImage() = default;

HRESULT CImage::Load(const wchar_t* path, int64_t maxPixels)
{
    // Emptied before any check, so that an early return does not leave the former picture in
    // place.
    Destroy();
    std::string sysPath;
    if (!path || !ResolveExistingPath(path, sysPath))
        return HRESULT_FILE_NOT_FOUND;
    QFile file(QFile::decodeName(sysPath.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return file.error() == QFileDevice::PermissionsError ? E_ACCESSDENIED : HRESULT_READ_FAULT;
    const QByteArray format = QImageReader::imageFormat(&file);
    if (!IsCoderFormat(format))
        return E_FAIL;
    QImageReader reader(&file, format);
    const QSize size = reader.size();
    if (maxPixels > 0) {
        // A reader that cannot tell the size in advance passes here; the allocation limit below
        // then bounds the decoding. For 1,000,000 pixels that limit is 3 + 1 = 4 MB. The added 1
        // keeps small bounds from rounding to 0, which Qt takes as no limit.
        if (size.isValid() && int64_t(size.width()) * size.height() > maxPixels)
            return E_OUTOFMEMORY;
        // Four bytes a pixel, in megabytes, as the reader counts.
        reader.setAllocationLimit(int(std::min<int64_t>(maxPixels * 4 / (1 << 20) + 1, INT_MAX)));
    }
    QImage image;
    if (!reader.read(&image))
        return ReaderStatus(reader.error());
    // The picture is held by nobody else here, so it turns over in place.
    m_data->image = ToDibFormat(std::move(image), format.toLower()).mirrored(false, true);
    m_data->bpp = m_data->image.depth();
    return S_OK;
}

HRESULT CImage::Save(const wchar_t* path) const
{
    if (IsNull() || !path)
        return E_FAIL;
    const QByteArray format = EncoderFor(path);
    if (format.isEmpty())
        return E_FAIL;
    // Encoding goes to memory first, so a failed encoder never reaches the file at path.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.canWrite())
        return WriterStatus(writer.error());
    // The writer takes the top row first: the picture turns over in place
    // for the write and back after it, which costs less than a copy.
    QImage& image = m_data->image;
    image = std::move(image).mirrored(false, true);
    const bool written = writer.write(image);
    // Turned back before the result is looked at, so the stored order is restored on failure too.
    image = std::move(image).mirrored(false, true);
    if (!written)
        return WriterStatus(writer.error());
    const QByteArray& bytes = buffer.data();
    if (!SafeReplace(path, std::string_view(bytes.constData(), size_t(bytes.size()))))
        return E_ACCESSDENIED;
    return S_OK;
}

BOOL CImage::CreateEx(int width, int height, int bpp, DWORD, const DWORD*, DWORD flags)
{
    Destroy();
    if (width < 1 || height < 1)
        return FALSE;
    QImage::Format format;
    switch (bpp) {
    case 1: format = QImage::Format_Mono; break;
    case 8: format = QImage::Format_Indexed8; break;
    case 24: format = QImage::Format_BGR888; break;
    case 32: format = flags & createAlphaChannel ? QImage::Format_ARGB32 : QImage::Format_RGB32; break;
    default: return FALSE;
    }
    QImage image(width, height, format);
    if (image.isNull())
        return FALSE;
    if (bpp == 1)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    else if (bpp == 8)
        image.setColorTable(GreyTable());
    image.fill(0);
    m_data->image = std::move(image);
    m_data->bpp = bpp;
    return TRUE;
}

void CImage::Destroy()
{
    m_data->image = QImage();
    m_data->bpp = 0;
}

bool CImage::IsNull() const
{
    return m_data->image.isNull();
}

int CImage::GetWidth() const
{
    return m_data->image.width();
}

int CImage::GetHeight() const
{
    return m_data->image.height();
}

int CImage::GetBPP() const
{
    return m_data->bpp;
}

int CImage::GetPitch() const
{
    // Rows are padded to 4 bytes: a 24-bit picture 10 pixels wide has 30 bytes of pixels and a
    // pitch of -32. Row y starts at GetBits() + y * GetPitch().
    return -int(m_data->image.bytesPerLine());
}

void* CImage::GetBits()
{
    // The top row is the last in memory. This form detaches the image from any shared copy before
    // handing out a writable pointer; the const form below does not.
    return IsNull() ? nullptr : m_data->image.scanLine(GetHeight() - 1);
}

const void* CImage::GetBits() const
{
    return IsNull() ? nullptr : m_data->image.constScanLine(GetHeight() - 1);
}

bool CImage::HasAlphaChannel() const
{
    return m_data->image.format() == QImage::Format_ARGB32;
}

COLORREF CImage::GetPixel(int x, int y) const
{
    const QImage& image = m_data->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    // In a picture 100 rows high, y = 0 reads memory row 99.
    const QRgb c = image.pixel(x, image.height() - 1 - y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void CImage::SetPixel(int x, int y, COLORREF color)
{
    QImage& image = m_data->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    const int row = image.height() - 1 - y;
    // For indexed pictures setPixel takes a palette index, not a colour.
    if (image.depth() <= 8) {
        image.setPixel(x, row, uint(NearestIndex(image.colorTable(), color)));
        return;
    }
    // A COLORREF has no alpha, so the pixel keeps the one it had.
    const int alpha = qAlpha(image.pixel(x, row));
    image.setPixel(x, row, qRgba(GetRValue(color), GetGValue(color), GetBValue(color), alpha));
}
