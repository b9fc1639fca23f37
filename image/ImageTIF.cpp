/*
 * Reads TIFF data into the ImageRoot part, holding a copy of that part for each decoded page;
 * storing writes no pixels. ReadHeader and Serialize empty the state, then ReadFile and ReadBytes
 * parse the file header, walk the chain of IFDs and list all entries in the parallel arrays Tags,
 * Types, Counts and Values. ReadPage works on one IFD's slice of them and hands the page either to
 * TiffDecoder or to the strip and tile decoders here, which write pixels through Put. FileLength
 * and LittleEndian must be set before any U16 or U32 call, and m_storedPixels bounds all pages
 * together.
 */
#include "image/ImageTIF.h"

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_set>

#include "image/ImageLimits.h"
#include "platform/TiffDecode.h"
#include "system/Message.h"

namespace {

// TIFF field types: a SHORT takes 2 bytes and a LONG 4, which sets the step when an array of
// offsets or byte counts is read.
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr COLORREF kBarColor = 0x008000;

// One code with two wordings: dump goes into the entry list of m_detail, summary into the one-line
// m_summary.
struct Label {
    UINT value;
    const wchar_t* dump;
    const wchar_t* summary;
};

const Label kCompressionLabels[] = {
    {1, L"無圧縮     (1)", L" 無圧縮 (1)"},           {2, L"CCITT 1D      ", L" CCITT 1D  "},
    {3, L"CCITT Group 3 ", L" CCITT Group 3 "},       {4, L"CCITT Group 4 ", L" CCITT Group 4 "},
    {5, L"LZW           ", L" LZW "},                 {6, L"JPEG          ", L" JPEG "},
    {32771, L"無圧縮 (32771)", L" 無圧縮 (32771)"}, {32773, L"Packbits      ", L" Packbits "},
};
const Label kUnknownCompression = {0, L"?? 圧縮形式 ??", L" 圧縮形式 ??"};

const Label kPhotometricLabels[] = {
    {0, L"白が０     (V4,V5,V6) ", L" 白が０ (V4,V5,V6) "},
    {1, L"黒が０     (V4,V5,V6) ", L" 黒が０ (V4,V5,V6) "},
    {2, L"ＲＧＢ     (V4,V5,V6) ", L" ＲＧＢ (V4,V5,V6) "},
    {3, L"ＲＧＢパレット(V5,V6) ", L" ＲＧＢパレット(V5,V6) "},
    {4, L"透過             (V6) ", L" 透過       (V6) "},
    {5, L"ＣＭＹＫ         (V6) ", L" ＣＭＹＫ   (V6) "},
    {6, L"ＹＣｂＣｒ       (V6) ", L" ＹＣｂＣｒ (V6) "},
    {7, L"－－－－－？？？？？  ", L" －－－   ？？？ "},
    {8, L"ＣＩＥＬａｂ     (V6) ", L" ＣＩＥＬａｂ (V6) "},
};
const Label kUnknownPhotometric = {0, L"??? カラーモデル ???? ", L" カラーモデル ???? "};

// Linear search by code. An unlisted value yields the unknown label, so callers can use the result
// without a check; the value 0 inside that label is not compared.
template <size_t N> const Label& LabelOf(const Label (&labels)[N], UINT value, const Label& unknown)
{
    for (const Label& l : labels)
        if (l.value == value)
            return l;
    return unknown;
}

// Tag numbers are held as text and compared as text with the decimal form of the tag, so an entry
// must be written without leading zeros.
const wchar_t* const kTagNames[][2] = {
    {L"254", L"NewSubfileType"}, {L"255", L"SubfileType"}, {L"256", L"ImageWidth"}, {L"257", L"ImageLength"},
    {L"258", L"BitsPerSample"}, {L"259", L"Compression"}, {L"262", L"PhotometricInterpretation"},
    {L"263", L"Threshholding"}, {L"264", L"CellWidth"}, {L"265", L"CenLength"}, {L"266", L"FillOrder"},
    {L"269", L"DocumentName"}, {L"270", L"ImageDescription"}, {L"271", L"Make"}, {L"272", L"Model"},
    {L"273", L"StripOffsets"}, {L"274", L"Orientation"}, {L"277", L"SamplePerPixel"}, {L"278", L"RowsPerStrip"},
    {L"279", L"StripByteCounts"}, {L"280", L"MinSampleValue"}, {L"281", L"MaxSampleValue"},
    {L"282", L"XResolution"}, {L"283", L"YResolution"}, {L"284", L"PlanarConfiguration"}, {L"285", L"PageName"},
    {L"286", L"XPosition"}, {L"287", L"YPosition"}, {L"296", L"ResolutionUnit"}, {L"305", L"Software"},
    {L"306", L"DateTime"}, {L"315", L"Artist"}, {L"316", L"HostComputer"}, {L"317", L"Predictor"},
    {L"318", L"WhitePoint"}, {L"319", L"PrimaryChromaticities"}, {L"320", L"ColorMap"}, {L"322", L"TileWidth"},
    {L"323", L"TileLength"}, {L"324", L"TileOffsets"}, {L"325", L"TileByteCounts"},
};

// Takes the low 16 bits from the top nibble down, so the result has four digits: 259 gives "0103".
std::wstring Hex4(int tag)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring s;
    for (int shift = 12; shift >= 0; shift -= 4)
        s += kDigits[tag >> shift & 15];
    return s;
}

// Pads on the right and does not cut: a text already longer than width comes back whole.
std::wstring Padded(std::wstring s, size_t width)
{
    if (s.size() < width)
        s.resize(width, L' ');
    return s;
}

// "%2d": at least two characters, right-aligned.
std::wstring Width2(int64_t v)
{
    std::wstring s = std::to_wstring(v);
    return s.size() < 2 ? std::wstring(2 - s.size(), L' ') + s : s;
}

// Digits are put in front from the lowest nibble up. The loop tests at its end so that 0 still
// gives "0"; 256 gives "100".
std::wstring LowerHex(uint32_t v)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring s;
    do {
        s.insert(s.begin(), kDigits[v & 15]);
        v >>= 4;
    } while (v != 0);
    return s;
}

} // namespace

// Tags from 254 to 335 give a column 25 characters wide, which keeps the entry list aligned;
// others give a shorter mark with the number.
CString TiffTagName(int tag)
{
    if (tag < 254 || tag > 335)
        return CString(L"?? " + std::to_wstring(tag) + L" ??");
    const std::wstring number = std::to_wstring(tag);
    for (const auto& entry : kTagNames)
        if (number == entry[0])
            return CString(Padded(entry[1], 25));
    // The pieces add up to the same 25 columns: 10 for the hex part, 10 blanks, 3 digits and 2
    // blanks.
    if (tag <= 319)
        return CString(L"? 0x" + Hex4(tag) + L" ?" + std::wstring(10, L' ') + number + L"  ");
    return CString(Padded(L"? 0x" + Hex4(tag) + L" ?", 25));
}

// Unpacks PackBits runs until the input ends or out holds maxOut bytes. A control byte n from 0 to
// 127 is followed by n + 1 literal bytes, one from -127 to -1 by a byte to repeat 1 - n times. The
// input 02 0A 0B 0C FE AA thus gives 0A 0B 0C AA AA AA. Cut input is no error: the bytes so far
// stay in out and the answer is still true.
bool PackBitsDecode(ImageByteArray& out, const uint8_t* in, int64_t inLength, int64_t maxOut)
{
    out.clear();
    int64_t i = 0;
    while (i < inLength && int64_t(out.size()) < maxOut) {
        const int n = int8_t(in[i++]);
        if (n >= 0) {
            // Bounded by the declared run, the input left and the room left, so neither buffer is
            // overrun. The step after it uses the full n + 1, which may carry i past the end and
            // so ends the loop.
            const int64_t count = std::min<int64_t>({n + 1, inLength - i, maxOut - int64_t(out.size())});
            out.insert(out.end(), in + i, in + i + count);
            // -128 falls through both branches: it is a filler byte that produces nothing and has
            // no data byte after it.
            i += n + 1;
        } else if (n != -128) {
            if (i >= inLength)
                break;
            const int64_t count = std::min<int64_t>(1 - n, maxOut - int64_t(out.size()));
            out.insert(out.end(), size_t(count), in[i++]);
        }
    }
    return true;
}

// Copies what lies inside the input and reports whether that was all. From 10 bytes, start 8 and
// count 5 give 2 bytes and false. A count of 0 or less gives an empty out and true; a start
// outside the input with a positive count gives an empty out and false.
bool CopyByteRange(ImageByteArray& out, const ImageByteArray& in, int64_t start, int64_t count)
{
    out.clear();
    if (start < 0 || count <= 0 || start >= int64_t(in.size()))
        return count <= 0;
    const int64_t n = std::min<int64_t>(count, int64_t(in.size()) - start);
    out.assign(in.begin() + start, in.begin() + start + n);
    return n == count;
}

ImageTIF::ImageTIF() = default;
ImageTIF::~ImageTIF() = default;

// Puts the parsed TIFF fields back to the state before a read. SelectedPage is -1 for no choice,
// which ReadBytes relies on to pick a page; m_storedPixels must return to 0 or the last file's
// pixels would count against the next one.
void ImageTIF::ResetTiffState()
{
    ByteOrder[0] = ByteOrder[1] = 0;
    FileLength = 0;
    ParsePosition = Compression = Photometric = 0;
    LittleEndian = 0;
    Version = 0;
    FirstIFD = 0;
    EntryTotal = 0;
    TileWidth = TileLength = 0;
    PageCount = 0;
    SelectedPage = -1;
    EntriesPerIFD.clear();
    Pages.clear();
    IFDOffsets.clear();
    NextPointers.clear();
    m_pageDetailLength.clear();
    m_storedPixels = 0;
}

int ImageTIF::FreeData()
{
    ResetTiffState();
    return ImageRoot::FreeData();
}

// FreeData comes first so that a source that is not a TIF leaves the TIFF fields empty. The entry
// arrays Tags, Types, Counts and Values are not carried over, as they are rebuilt by each read.
ImageRoot* ImageTIF::CopyFrom(const ImageRoot* other)
{
    FreeData();
    ImageRoot::CopyFrom(other);
    if (const auto* tif = dynamic_cast<const ImageTIF*>(other); tif && tif != this) {
        std::copy(std::begin(tif->ByteOrder), std::end(tif->ByteOrder), ByteOrder);
        FileLength = tif->FileLength;
        ParsePosition = tif->ParsePosition;
        Compression = tif->Compression;
        Photometric = tif->Photometric;
        LittleEndian = tif->LittleEndian;
        Version = tif->Version;
        FirstIFD = tif->FirstIFD;
        EntryTotal = tif->EntryTotal;
        TileWidth = tif->TileWidth;
        TileLength = tif->TileLength;
        SelectedPage = tif->SelectedPage;
        PageCount = tif->PageCount;
        EntriesPerIFD = tif->EntriesPerIFD;
        Pages = tif->Pages;
        IFDOffsets = tif->IFDOffsets;
        NextPointers = tif->NextPointers;
        m_pageDetailLength = tif->m_pageDetailLength;
    }
    return this;
}

int ImageTIF::LoadHeader(const wchar_t* path)
{
    FreeData();
    return LoadHeaderFrame(path, {L"tif", L"tiff"}, [this](CArchive& ar) { return ReadHeader(ar); });
}

void ImageTIF::SerializeByExt(CArchive& ar)
{
    SerializeByExtFrame(
        ar, {L"tif", L"tiff"}, [this](CArchive& a) { return ReadHeader(a); }, [this](CArchive& a) { Serialize(a); });
}

// Reads the first page's fields and texts but no pixels. The state is emptied here because
// ReadBytes appends to Pages and m_pageDetailLength and does not clear them.
BOOL ImageTIF::ReadHeader(CArchive& ar)
{
    if (ar.IsStoring())
        return FALSE;
    FreeData();
    return ReadFile(ar, FALSE) ? TRUE : FALSE;
}

// Storing shows a notice and returns before anything is written to the archive.
void ImageTIF::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ShowImageNotice(L"ＴＩＦ形式の出力はサポートしていません　ファイルサイズは０になります", 500);
        return;
    }
    FreeData();
    // The shown page tells: a page that could not be decoded is not loaded.
    if (ReadFile(ar, TRUE) && (Pages.empty() || m_loaded))
        m_loaded = 1;
}

// Replaces the whole ImageRoot part with the stored page. The stored pages have an empty detail
// text, so the shared one is taken aside first and put back cut to the length noted for that page;
// the min keeps the cut within the text now held. An index out of range changes nothing.
BOOL ImageTIF::SelectPage(int n)
{
    if (n < 0 || UINT(n) >= PageCount || size_t(n) >= Pages.size())
        return FALSE;
    const CString detail = m_detail;
    static_cast<ImageRoot&>(*this) = Pages[size_t(n)];
    m_detail = detail.Left(int(std::min<size_t>(m_pageDetailLength[size_t(n)], size_t(detail.GetLength()))));
    return TRUE;
}

BOOL ImageTIF::ReadFile(CArchive& ar, BOOL decode)
{
    ImageByteArray data;
    if (!ReadWholeFile(ar, data))
        return FALSE;
    return ReadBytes(std::move(data), decode);
}

// Runs the whole read over the file's bytes. The size limit exists because FileLength is an int. A
// failure on the first page fails the read, while a later page that fails is still stored, with
// m_loaded 0. A valid header without any IFD answers TRUE with Pages empty.
BOOL ImageTIF::ReadBytes(ImageByteArray data, BOOL decode)
{
    if (data.empty() || data.size() > size_t(INT_MAX))
        return FALSE;
    FileLength = int(data.size());
    if (!ParseHeader(data))
        return FALSE;
    PageCount = WalkIFDs(data);
    ReadEntries(data);
    m_library.reset();
    // Index of the page's first entry in the flat arrays, moved on by the entry count of each IFD;
    // it matches because ReadEntries appends in the same IFD order.
    UINT first = 0;
    BOOL answer = TRUE;
    for (UINT i = 0; i < PageCount; ++i) {
        m_pageIndex = i;
        const BOOL ok = ReadPage(data, first, EntriesPerIFD[i], decode);
        first += EntriesPerIFD[i];
        if (i == 0 && !ok) {
            answer = FALSE;
            break;
        }
        // A header read stops after the first page; PageCount still tells how many there are.
        if (!decode)
            break;
        m_loaded = ok ? 1 : 0;
        // The pages share the one detail text: each keeps its length only.
        CString detail;
        // The text is swapped out around the copy, so the stored page does not repeat it, and
        // swapped back without copying.
        std::swap(detail, m_detail);
        Pages.push_back(static_cast<const ImageRoot&>(*this));
        std::swap(detail, m_detail);
        m_pageDetailLength.push_back(size_t(m_detail.GetLength()));
        m_storedPixels += int64_t(m_pixels.size());
        // The first page in a compression read here is the one shown. With none, SelectedPage
        // stays -1, SelectPage refuses it, and page 0 is taken instead.
        if ((Compression == 1 || Compression == 32771 || Compression == 32773) && SelectedPage < 0)
            SelectedPage = int(i);
    }
    // The decoder was given a pointer to data, which lives only as long as this call, so it is
    // dropped before the return. The break on a failed first page also passes here.
    m_library.reset();
    if (answer && !Pages.empty()) {
        // SelectPage overwrites the whole ImageRoot part, so the path is kept aside and set again
        // afterwards.
        const CString path = m_path;
        if (!SelectPage(SelectedPage) && !SelectPage(0))
            return FALSE;
        SetPath(path);
    }
    return answer;
}

uint32_t ImageTIF::U16(const ImageByteArray& data, int64_t pos) const
{
    return LittleEndian ? GetUInt16LE(data, pos, FileLength) : GetUInt16BE(data, pos, FileLength);
}

uint32_t ImageTIF::U32(const ImageByteArray& data, int64_t pos) const
{
    return LittleEndian ? GetUInt32LE(data, pos, FileLength) : GetUInt32BE(data, pos, FileLength);
}

// Sets LittleEndian from the mark II or MM before the first U16 call, since that call depends on
// it. Missing bytes count as 255, so data of under two bytes matches neither mark and is refused.
BOOL ImageTIF::ParseHeader(const ImageByteArray& data)
{
    ParsePosition = 0;
    ByteOrder[0] = char(data.size() > 0 ? data[0] : 255);
    ByteOrder[1] = char(data.size() > 1 ? data[1] : 255);
    if (ByteOrder[0] == 'I' && ByteOrder[1] == 'I')
        LittleEndian = 1;
    else if (ByteOrder[0] == 'M' && ByteOrder[1] == 'M')
        LittleEndian = 0;
    else
        return FALSE;
    ParsePosition = 2;
    Version = uint16_t(U16(data, 2));
    ParsePosition = 4;
    FirstIFD = int(U32(data, 4));
    return TRUE;
}

// Cuts the declared count to the 12-byte entries that fit behind the 2-byte count field. With 100
// bytes and an IFD at 60, (100 - 60 - 2) / 12 leaves 3 entries even if 10 are declared, so later
// loops stay bounded by the file.
UINT ImageTIF::EntryCountAt(const ImageByteArray& data, uint32_t offset) const
{
    const uint64_t count = U16(data, offset);
    const uint64_t room = uint64_t(FileLength) > uint64_t(offset) + 2 ? (uint64_t(FileLength) - offset - 2) / 12 : 0;
    return UINT(std::min(count, room));
}

// Follows the chain of IFDs and answers their number. It ends at a zero offset, an offset outside
// the file, kMaxIFDs, or an offset seen before; without that last test a chain pointing back to
// itself would list the same pages again until the cap.
UINT ImageTIF::WalkIFDs(const ImageByteArray& data)
{
    IFDOffsets.clear();
    EntriesPerIFD.clear();
    NextPointers.clear();
    std::unordered_set<uint32_t> visited;
    uint32_t offset = uint32_t(FirstIFD);
    while (offset != 0 && offset < uint32_t(FileLength) && IFDOffsets.size() < size_t(kMaxIFDs)
           && visited.insert(offset).second) {
        IFDOffsets.push_back(offset);
        EntriesPerIFD.push_back(EntryCountAt(data, offset));
        // The next pointer lies behind all entries the IFD declares.
        const uint64_t next = uint64_t(offset) + 2 + 12 * uint64_t(U16(data, offset));
        NextPointers.push_back(uint32_t(std::min<uint64_t>(next, UINT32_MAX)));
        // An IFD whose next pointer does not fit in the file is still kept as the last one.
        if (next + 4 > uint64_t(FileLength))
            break;
        offset = U32(data, int64_t(next));
    }
    return UINT(IFDOffsets.size());
}

// Flattens the entries of all IFDs into the four arrays, 12 bytes each: tag at 0, type at 2, count
// at 4, value or offset at 8. The listing is added to m_detail before any page is read, so it
// covers the entries of every page.
BOOL ImageTIF::ReadEntries(const ImageByteArray& data)
{
    Tags.clear();
    Types.clear();
    Counts.clear();
    Values.clear();
    EntryTotal = 0;
    for (size_t ifd = 0; ifd < IFDOffsets.size(); ++ifd) {
        for (UINT e = 0; e < EntriesPerIFD[ifd]; ++e) {
            const int64_t at = int64_t(IFDOffsets[ifd]) + 2 + 12 * int64_t(e);
            const uint16_t type = uint16_t(U16(data, at + 2));
            const uint32_t count = U32(data, at + 4);
            Tags.push_back(uint16_t(U16(data, at)));
            Types.push_back(type);
            Counts.push_back(count);
            // A big-endian SHORT held in the entry sits in its first two bytes.
            Values.push_back(!LittleEndian && type == kShort && count == 1 ? U16(data, at + 8) : U32(data, at + 8));
        }
        EntryTotal += EntriesPerIFD[ifd];
    }
    std::wstring dump;
    for (size_t i = 0; i < Tags.size(); ++i) {
        dump += Hex4(Tags[i]) + L" " + TiffTagName(Tags[i]).Std() + L" " + Width2(Types[i]) + L" "
                + Width2(int32_t(Counts[i])) + L" " + LowerHex(Values[i]) + L" ";
        if (Tags[i] == 259)
            dump += LabelOf(kCompressionLabels, Values[i], kUnknownCompression).dump;
        else if (Tags[i] == 262)
            dump += LabelOf(kPhotometricLabels, Values[i], kUnknownPhotometric).dump;
        dump += L"\r\n";
    }
    m_detail += CString(dump);
    return TRUE;
}

// Rebuilds m_summary from scratch, so it has to run before a decoder appends its note on an
// unsupported depth. The tile size is added only when both sides are set.
void ImageTIF::PageSummary()
{
    m_summary = SizeSummary(m_width, m_height, FileLength, m_bitDepth) + L"    " + CString(wchar_t(uint8_t(ByteOrder[0])))
                + CString(wchar_t(uint8_t(ByteOrder[1]))) + CString(L"    " + std::to_wstring(Version) + L"    "
                                                                    + std::to_wstring(FirstIFD) + L"    "
                                                                    + std::to_wstring(PageCount) + L"    "
                                                                    + std::to_wstring(EntryTotal))
                + LabelOf(kCompressionLabels, Compression, kUnknownCompression).summary
                + LabelOf(kPhotometricLabels, Photometric, kUnknownPhotometric).summary;
    if (TileWidth != 0 && TileLength != 0)
        m_summary += CString(L"　Tile " + std::to_wstring(TileWidth) + L" Ｘ " + std::to_wstring(TileLength));
}

// Reads one IFD in up to three passes over its entries. The first collects size, depth and the
// choice of decoder, the second loads byte counts and the colour map, the third decodes. They are
// apart because entries normally stand in ascending tag order, where strip offsets (273) come
// before their byte counts (279) and the colour map (320).
BOOL ImageTIF::ReadPage(const ImageByteArray& data, UINT firstEntry, UINT entryCount, BOOL decode)
{
    TileWidth = TileLength = 0;
    // Tags, refusal and palette belong to one page; left standing, a colour map from the page
    // before would colour this one.
    m_tags = PageTags();
    m_pageRefused = false;
    Palette.clear();
    bool ran = false;
    BOOL last = FALSE;
    const UINT end = std::min<UINT>(firstEntry + entryCount, UINT(Tags.size()));
    for (UINT e = firstEntry; e < end; ++e) {
        switch (Tags[e]) {
        case 256: SetWidth(int(Values[e])); break;
        case 257: SetHeight(int(Values[e])); break;
        case 258: last = ReadBitsPerSample(data, e); ran = true; break;
        case 259: Compression = Values[e]; m_tags.hasCompression = true; m_tags.compression = Values[e]; break;
        case 262: Photometric = Values[e]; m_tags.hasPhotometric = true; m_tags.photometric = Values[e]; break;
        case 277: m_tags.samples = Values[e]; break;
        case 284: m_tags.planar = Values[e]; break;
        case 320: m_tags.hasColorMap = true; break;
        case 322: TileWidth = Values[e]; break;
        case 323: TileLength = Values[e]; break;
        default: break;
        }
    }
    // Comes before the refusal test, so a refused page has its summary too.
    PageSummary();
    if (m_pageRefused)
        return FALSE;
    if (!decode)
        return TRUE;
    // A page's pixels are its own: none are left from the page before.
    std::vector<uint32_t>().swap(m_pixels);
    // Library pages return here and take their pixels as delivered, without the flip at the end of
    // this method.
    if (NeedsLibrary(m_tags))
        return DecodeWithLibrary(data);
    // ReadColorMap sizes the palette from m_bitDepth, which the first pass has set by now.
    for (UINT e = firstEntry; e < end && !m_pageRefused; ++e) {
        if (Tags[e] == 279)
            last = ReadStripByteCounts(data, e);
        else if (Tags[e] == 320)
            last = ReadColorMap(data, e);
        else if (Tags[e] == 325)
            last = ReadTileByteCounts(data, e);
        else
            continue;
        ran = true;
    }
    bool placed = false;
    for (UINT e = firstEntry; e < end && !m_pageRefused; ++e) {
        if (Tags[e] == 273)
            last = DecodeStrips(data, e);
        else if (Tags[e] == 324)
            last = DecodeTiles(data, e);
        else
            continue;
        ran = placed = true;
    }
    // Without strip or tile offsets the page has no pixels of its size.
    if (m_pageRefused || !ran || !last || !placed)
        return FALSE;
    // The decoders place the file's first row at index 0; the order of rows is turned once here,
    // after all strips or tiles are in.
    FlipVertical();
    return TRUE;
}

// True when the page is outside what the strip and tile decoders handle: a compression other than
// none or PackBits, a photometric other than 1, 2 or 3, samples in separate planes, or 16-bit
// grey. White-is-zero pages (photometric 0) therefore go to the library too.
bool ImageTIF::NeedsLibrary(const PageTags& tags) const
{
    const UINT c = tags.compression;
    if (c != 1 && c != 32771 && c != 32773)
        return true;
    if (tags.hasPhotometric && tags.photometric != 1 && tags.photometric != 2 && tags.photometric != 3)
        return true;
    if (tags.planar == 2)
        return true;
    // 16-bit grey: the own decoder reads 16 bits as 1-5-5-5 colour.
    const bool grey = tags.hasPhotometric ? tags.photometric <= 1 : tags.samples <= 1 && !tags.hasColorMap;
    return m_bitDepth == 16 && grey;
}

// The decoder is made on first need and kept for the following pages of the same file. It is told
// the room left under the limit: with a limit of 100 and 70 pixels stored, this page may take 30.
// Size and pixels are replaced together, so they agree with each other.
BOOL ImageTIF::DecodeWithLibrary(const ImageByteArray& data)
{
    if (!m_library)
        m_library = std::make_shared<TiffDecoder>(data.data(), data.size());
    TiffPagePixels page;
    const int64_t room = std::max<int64_t>(0, ImagePixelLimit() - m_storedPixels);
    if (!m_library->DecodePage(int(m_pageIndex), room, page)) {
        m_pixels.clear();
        return FALSE;
    }
    SetWidth(page.width);
    SetHeight(page.height);
    m_pixels = std::move(page.pixels);
    return TRUE;
}

// The depth is the sum over the samples: three samples of 8 bits give 24. A single value sits in
// the entry itself; more than 8 samples refuse the page, which also bounds the loop.
BOOL ImageTIF::ReadBitsPerSample(const ImageByteArray& data, UINT entry)
{
    if (Tags[entry] != 258)
        return FALSE;
    const uint32_t count = Counts[entry];
    if (count == 1) {
        SetBitDepth(int(Values[entry]));
        return TRUE;
    }
    if (count > 8) {
        m_pageRefused = true;
        return FALSE;
    }
    int depth = 0;
    for (uint32_t i = 0; i < count; ++i)
        depth += int(U16(data, int64_t(Values[entry]) + 2 * int64_t(i)));
    SetBitDepth(depth);
    return TRUE;
}

// Cuts a declared count to the elements that fit between the array's offset and the file's end. A
// count of 1000 at offset 900 of a 1000-byte file gives 25 for 4-byte elements; an offset past the
// end gives 0.
uint64_t ImageTIF::ElementsInFile(UINT entry, int elementBytes) const
{
    const uint64_t start = Values[entry];
    const uint64_t room = uint64_t(FileLength) > start ? (uint64_t(FileLength) - start) / uint64_t(elementBytes) : 0;
    return std::min<uint64_t>(Counts[entry], room);
}

// Takes Values[entry] as the file offset of an array. ReadCounts and ChunkAt handle a count of 1
// before calling it, since the value then is the element itself.
uint32_t ImageTIF::ElementAt(const ImageByteArray& data, UINT entry, uint64_t i) const
{
    return Types[entry] == kShort ? U16(data, int64_t(Values[entry]) + 2 * int64_t(i))
                                  : U32(data, int64_t(Values[entry]) + 4 * int64_t(i));
}

BOOL ImageTIF::ReadCounts(const ImageByteArray& data, UINT entry, uint16_t tag, std::vector<uint32_t>& out)
{
    if (Tags[entry] != tag)
        return FALSE;
    out.clear();
    if (Counts[entry] == 1) {
        out.push_back(Values[entry]);
        return TRUE;
    }
    if (Types[entry] != kShort && Types[entry] != kLong)
        return FALSE;
    // Sized by what the file can hold, so a huge declared count does not cause a huge allocation.
    out.resize(size_t(ElementsInFile(entry, Types[entry] == kShort ? 2 : 4)));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = ElementAt(data, entry, i);
    return TRUE;
}

BOOL ImageTIF::ReadStripByteCounts(const ImageByteArray& data, UINT entry)
{
    return ReadCounts(data, entry, 279, StripByteCounts);
}

BOOL ImageTIF::ReadTileByteCounts(const ImageByteArray& data, UINT entry)
{
    return ReadCounts(data, entry, 325, TileByteCounts);
}

// The map holds all reds, then all greens, then all blues, as 16-bit values of which the high byte
// is kept. At 8 bits n is 256, so entry k has its red at base + 2k, its green at base + 512 + 2k
// and its blue at base + 1024 + 2k.
BOOL ImageTIF::ReadColorMap(const ImageByteArray& data, UINT entry)
{
    if (Tags[entry] != 320)
        return FALSE;
    // A colour map has no use beyond 16 bits per pixel: the page is refused.
    if (m_bitDepth > 16 || m_bitDepth < 0) {
        m_pageRefused = true;
        return FALSE;
    }
    const int64_t n = int64_t(1) << m_bitDepth, base = Values[entry];
    Palette.resize(size_t(n));
    for (int64_t k = 0; k < n; ++k) {
        const uint32_t r = U16(data, base + 2 * k) >> 8, g = U16(data, base + 2 * (n + k)) >> 8,
                       b = U16(data, base + 2 * (2 * n + k)) >> 8;
        Palette[size_t(k)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    return TRUE;
}

// Checks the page's size against the bytes at hand and against the pixel limit before Create
// allocates. On a refusal the pixels are emptied and m_pageRefused is set, which ends the passes
// in ReadPage.
bool ImageTIF::MakePage(uint64_t availableBytes)
{
    // The bytes the pixels need, in 64 bits; PackBits may expand 64-fold.
    const uint64_t rowBytes = (uint64_t(std::max(m_width, 0)) * uint64_t(std::max(m_bitDepth, 0)) + 7) / 8;
    const uint64_t needed = rowBytes * uint64_t(std::max(m_height, 0));
    // Two packed bytes give at most 128, hence the factor 64.
    const uint64_t available = Compression == 32773 ? availableBytes * 64 : availableBytes;
    CString refusal = CheckImageData(m_width, m_height, needed, available);
    // All pages together stay within the bound of one image.
    const int64_t total = m_storedPixels + int64_t(m_width) * m_height;
    if (refusal.IsEmpty() && total > ImagePixelLimit())
        refusal = CString(L"画像サイズが大きすぎます　" + std::to_wstring(total));
    if (!refusal.IsEmpty()) {
        m_pixels.clear();
        Refuse(refusal);
        m_pageRefused = true;
        return false;
    }
    Create(m_width, m_height);
    return true;
}

// The most bytes worth unpacking from pixel index to the image's end, plus one. With that extra
// byte DecodeWhole can notice a later strip running past the image. At 1 bit, width 10 and 25
// pixels left, 3 rows of 2 bytes give 7.
int64_t ImageTIF::ExpectedBytes(int64_t index) const
{
    const int64_t pixels = std::max<int64_t>(0, GetPixelCount() - index);
    if (m_bitDepth >= 8)
        return pixels * (m_bitDepth / 8) + 1;
    // 1- and 4-bit rows start on a byte.
    const int64_t rows = m_width > 0 ? (pixels + m_width - 1) / m_width : 0;
    return rows * ((int64_t(m_width) * std::max(m_bitDepth, 1) + 7) / 8) + 1;
}

// Fetches one strip or tile as unpacked bytes, at most maxOut. A count reaching past the file's
// end is cut, and the short chunk is decoded as far as it goes.
void ImageTIF::LoadChunk(const ImageByteArray& data, int64_t start, int64_t count, int64_t maxOut, ImageByteArray& out)
{
    ParsePosition = UINT(start);
    if (Compression != 32773) {
        CopyByteRange(out, data, start, std::min(count, maxOut));
        return;
    }
    // Unpacked straight from the file, no more than the image can take.
    const int64_t from = std::min<int64_t>(start, int64_t(data.size()));
    const int64_t length = std::min<int64_t>(count, int64_t(data.size()) - from);
    PackBitsDecode(out, data.data() + from, length, maxOut);
}

// Must list the same depths as the switch in DecodeByDepth: both chunk decoders ask here before
// they decode.
bool ImageTIF::SupportedDepth() const
{
    switch (m_bitDepth) {
    case 1: case 4: case 8: case 16: case 24: case 32: case 48: case 64: return true;
    default: return false;
    }
}

// Added while the page is being read, so the note falls within the detail length that ReadBytes
// records for this page.
void ImageTIF::NoteUnsupportedDepth()
{
    m_summary += L"　この色数は未サポート\r\n";
    m_detail += L"　この色数は未サポート\r\n";
}

// Decodes one run of bytes from pixel index on and leaves index behind the last pixel handled,
// which is how consecutive strips join up.
BOOL ImageTIF::DecodeByDepth(const uint8_t* bytes, int64_t length, int64_t& index)
{
    switch (m_bitDepth) {
    case 1: return Decode1(bytes, length, index);
    case 4: return Decode4(bytes, length, index);
    case 8: return Decode8(bytes, length, index);
    case 16: return Decode16(bytes, length, index);
    case 24: return Decode24(bytes, length, index);
    case 32: return Decode32(bytes, length, index);
    case 48: return Decode48(bytes, length, index);
    case 64: return Decode64(bytes, length, index);
    default: NoteUnsupportedDepth(); return FALSE;
    }
}

uint64_t ImageTIF::ChunkCount(UINT entry)
{
    ParsePosition = Values[entry];
    return Counts[entry] == 1 ? 1 : ElementsInFile(entry, Types[entry] == kShort ? 2 : 4);
}

// Gives the place and size of chunk i. With several chunks each needs a byte count, so a list that
// is too short ends the caller's loop. A single chunk needs none, because LoadChunk cuts it at the
// file's end and at the bytes the image can take.
bool ImageTIF::ChunkAt(const ImageByteArray& data, UINT entry, uint64_t i, const std::vector<uint32_t>& byteCounts,
                       int64_t& start, int64_t& count) const
{
    if (Counts[entry] == 1) {
        // A single strip or tile runs to the end of the file.
        start = Values[entry];
        count = FileLength;
        return true;
    }
    if (i >= byteCounts.size())
        return false;
    start = ElementAt(data, entry, i);
    count = byteCounts[size_t(i)];
    return true;
}

// Strips are laid end to end: index runs on from one to the next, and the rows per strip are not
// consulted. A strip that fails makes the answer FALSE, but the following ones are still decoded.
BOOL ImageTIF::DecodeStrips(const ImageByteArray& data, UINT entry)
{
    if (Tags[entry] != 273)
        return FALSE;
    if (!MakePage(uint64_t(FileLength)))
        return FALSE;
    Message progress(L"");
    progress.SetTextRange(ProgressText(), int(std::min<int64_t>(GetPixelCount(), INT_MAX)), kBarColor);
    const uint64_t strips = ChunkCount(entry);
    int64_t index = 0;
    BOOL answer = TRUE;
    ImageByteArray chunk;
    for (uint64_t i = 0; i < strips; ++i) {
        int64_t start = 0, count = 0;
        if (!ChunkAt(data, entry, i, StripByteCounts, start, count))
            break;
        LoadChunk(data, start, count, ExpectedBytes(index), chunk);
        // The call with length 0 reaches the default case, which notes the depth and answers
        // FALSE.
        if (!SupportedDepth())
            return DecodeByDepth(chunk.data(), 0, index);
        if (!DecodeByDepth(chunk.data(), int64_t(chunk.size()), index))
            answer = FALSE;
        progress.SetPos(int(std::min<int64_t>(index, INT_MAX)));
    }
    return answer;
}

// Places tiles left to right, then downwards, and copies each row by itself because neighbouring
// rows of a tile are not adjacent in the image.
BOOL ImageTIF::DecodeTiles(const ImageByteArray& data, UINT entry)
{
    if (Tags[entry] != 324)
        return FALSE;
    // A tile of no width or length cannot be placed: the page is refused.
    if (TileWidth == 0 || TileLength == 0) {
        m_pageRefused = true;
        return FALSE;
    }
    if (!MakePage(uint64_t(FileLength)))
        return FALSE;
    Message progress(L"");
    progress.SetTextRange(ProgressText(), int(std::min<int64_t>(GetPixelCount(), INT_MAX)), kBarColor);
    const uint64_t tiles = ChunkCount(entry);
    // Tiles per row, rounded up: a width of 100 with tiles 32 wide gives 4. Tile 5 then lies in
    // column 1 of the second tile row, with x0 = 32 and y0 = TileLength.
    const int64_t across = (int64_t(m_width) + TileWidth - 1) / TileWidth;
    const int64_t tileRowBytes = (int64_t(TileWidth) * std::max(m_bitDepth, 1) + 7) / 8;
    if (!SupportedDepth()) {
        // The page stays, its pixels 0.
        NoteUnsupportedDepth();
        return TRUE;
    }
    ImageByteArray chunk, row;
    for (uint64_t i = 0; i < tiles; ++i) {
        int64_t start = 0, count = 0;
        if (!ChunkAt(data, entry, i, TileByteCounts, start, count))
            break;
        const int64_t x0 = int64_t(TileWidth) * int64_t(i % uint64_t(across));
        const int64_t y0 = int64_t(TileLength) * int64_t(i / uint64_t(across));
        if (y0 >= m_height)
            continue; // nothing of it lies inside the image
        LoadChunk(data, start, count, tileRowBytes * TileLength + 1, chunk);
        const int64_t tileBytes = int64_t(chunk.size());
        const int64_t rowLength = tileBytes / TileLength;
        // The bottom tiles may reach below the image; their surplus rows are left out.
        const int64_t rows = std::min<int64_t>(TileLength, m_height - y0);
        for (int64_t j = 0; j < rows; ++j) {
            // In the last column the row is cut at the image's right edge, because Put checks the
            // image's end but not the row's: surplus pixels would land at the start of the next
            // row. At 8 bits, width 100 and tiles of 32 by 32, x0 is 96 and 4 * 1024 / 1024 leaves
            // 4 bytes.
            const int64_t length = x0 + int64_t(TileWidth) >= m_width
                                       ? (m_width - x0) * tileBytes / (int64_t(TileWidth) * TileLength)
                                       : rowLength;
            CopyByteRange(row, chunk, j * rowLength, length);
            int64_t index = x0 + (y0 + j) * m_width;
            DecodeByDepth(row.data(), int64_t(row.size()), index);
            progress.SetPos(int(std::min<int64_t>(index, INT_MAX)));
        }
    }
    return TRUE;
}

// Drops a pixel outside the image but advances index all the same, so the decoders' row tests keep
// step with the data.
void ImageTIF::Put(int64_t& index, uint32_t value)
{
    if (index >= 0 && index < GetPixelCount() && index < GetDataCount())
        m_pixels[size_t(index)] = value;
    ++index;
}

// Builds a grey ramp when the page has no colour map. Step 17 spreads 16 entries over 0 to 255, so
// entry 5 is 85, or 0x555555; the factor 0x010101 copies the level into red, green and blue. Later
// chunks of the page find the ramp in Palette and keep it.
void ImageTIF::FillDefaultPalette(size_t entries, uint32_t step)
{
    if (!Palette.empty())
        return;
    Palette.resize(entries);
    for (size_t k = 0; k < entries; ++k)
        Palette[k] = 0xFF000000u | uint32_t(k * step) * 0x010101u;
}

// Reads bits from the highest down. Without a colour map 0 is black and 1 white.
BOOL ImageTIF::Decode1(const uint8_t* bytes, int64_t length, int64_t& index)
{
    if (Palette.empty()) {
        Palette = {0xFF000000u, 0xFFFFFFFFu};
    }
    const int64_t bits = length * 8, most = GetPixelCount();
    int64_t pos = 0;
    for (int64_t n = 0; pos < bits && n < most; ++n) {
        const uint32_t bit = bytes[pos >> 3] >> (7 - (pos & 7)) & 1;
        ++pos;
        Put(index, bit < Palette.size() ? Palette[bit] : 0);
        // Rows start on a whole byte. At width 10 the first row ends at bit 10, and pos moves on
        // to 16.
        if (m_width > 0 && index % m_width == 0 && (pos & 7) != 0)
            pos = (pos + 7) & ~int64_t(7);
    }
    return TRUE;
}

// The high nibble is the left pixel. At width 3 a row takes 2 bytes: two pixels from the first and
// one from the second.
BOOL ImageTIF::Decode4(const uint8_t* bytes, int64_t length, int64_t& index)
{
    FillDefaultPalette(16, 17);
    const int64_t most = GetPixelCount();
    for (int64_t i = 0; i < length && i < most; ++i) {
        const uint32_t hi = bytes[i] >> 4, lo = bytes[i] & 15;
        Put(index, hi < Palette.size() ? Palette[hi] : 0);
        // An odd row ends inside the byte: its low nibble is skipped.
        if (m_width > 0 && index % m_width == 0)
            continue;
        Put(index, lo < Palette.size() ? Palette[lo] : 0);
    }
    return TRUE;
}

// One byte per pixel, used as a palette index; an index beyond the palette gives 0.
BOOL ImageTIF::Decode8(const uint8_t* bytes, int64_t length, int64_t& index)
{
    FillDefaultPalette(256, 1);
    const int64_t count = std::min(length, GetPixelCount());
    for (int64_t i = 0; i < count; ++i)
        Put(index, bytes[i] < Palette.size() ? Palette[bytes[i]] : 0);
    return TRUE;
}

// Whole pixels of Bytes bytes each (absent bytes read 255) until the bytes
// or the image end; false when the image is full while bytes remain.
template <int Bytes, typename Make>
BOOL ImageTIF::DecodeWhole(const uint8_t* bytes, int64_t length, int64_t& index, Make make)
{
    const int64_t most = GetPixelCount();
    for (int64_t n = 0, i = 0; i < length && n < most; ++n, i += Bytes) {
        // n counts the pixels of this call and index those of the whole image. A later strip
        // starts with index above 0, so it meets this test before n runs out.
        if (index >= most)
            return FALSE;
        uint8_t p[Bytes];
        for (int k = 0; k < Bytes; ++k)
            p[k] = i + k < length ? bytes[i + k] : 255;
        Put(index, make(p));
    }
    return TRUE;
}

BOOL ImageTIF::Decode16(const uint8_t* bytes, int64_t length, int64_t& index)
{
    return DecodeWhole<2>(bytes, length, index, [this](const uint8_t* p) {
        const uint32_t entry = uint32_t(p[0]) * 256 + p[1];
        if (Palette.size() > entry)
            return Palette[entry];
        const uint32_t w = uint32_t(p[1]) * 256 + p[0];
        // Bit 15 becomes full or zero alpha, and each 5-bit part is shifted up by 3, so its
        // highest level is 248. A word of 0x7C00 gives 0x00F80000.
        return (w & 0x8000 ? 0xFF000000u : 0u) | (w >> 10 & 31) << 19 | (w >> 5 & 31) << 11 | (w & 31) << 3;
    });
}

// Bytes come as red, green, blue and are packed below a full alpha: 12 34 56 gives 0xFF123456.
BOOL ImageTIF::Decode24(const uint8_t* bytes, int64_t length, int64_t& index)
{
    return DecodeWhole<3>(bytes, length, index, [](const uint8_t* p) {
        return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    });
}

// Like Decode24, with the fourth byte taken as alpha.
BOOL ImageTIF::Decode32(const uint8_t* bytes, int64_t length, int64_t& index)
{
    return DecodeWhole<4>(bytes, length, index, [](const uint8_t* p) {
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    });
}

// 16-bit samples: their high byte, which comes second in a little-endian file.
BOOL ImageTIF::Decode48(const uint8_t* bytes, int64_t length, int64_t& index)
{
    const int h = LittleEndian ? 1 : 0;
    return DecodeWhole<6>(bytes, length, index, [h](const uint8_t* p) {
        return 0xFF000000u | uint32_t(p[h]) << 16 | uint32_t(p[2 + h]) << 8 | p[4 + h];
    });
}

// Four 16-bit samples, reduced as in Decode48, with the fourth as alpha.
BOOL ImageTIF::Decode64(const uint8_t* bytes, int64_t length, int64_t& index)
{
    const int h = LittleEndian ? 1 : 0;
    return DecodeWhole<8>(bytes, length, index, [h](const uint8_t* p) {
        return uint32_t(p[6 + h]) << 24 | uint32_t(p[h]) << 16 | uint32_t(p[2 + h]) << 8 | p[4 + h];
    });
}
