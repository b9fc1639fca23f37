/*
 * Turns two kinds of fixed-width header, 64 characters for a section and 128 for a file, into
 * records and back, guided by tables of field places and widths. Both Read methods go through
 * ReadHeader, which finds the record's form and hands a complete record to the class's
 * ParseRecord, where the setters trim and store the fields. Write, GetText and FormatRecord all
 * start from Units, so they agree on the layout. The padded flag chooses between blanks with line
 * ends and zeros; it is off in a new header, and reading does not change it.
 */
#include "draw2d/FileInf.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/CrtNumbers.h"
#include "platform/File.h"
#include "platform/MsvcFormat.h"
#include "platform/UtfBytes.h"
#include "system/Paths.h"

namespace {

// One field of a record: its first character, the characters written and
// the characters read.
struct Field {
    int start;
    // Width used by FormatUnits; longer text is cut there. Slice uses the read width instead.
    int write;
    int read;
};

// A record form: its size in characters and the line ends of the padded form.
struct Shape {
    int chars;
    const char* narrowMagic; // "CInf_" or "FInf_"
    // Index of each CR; the LF takes the next character, so 62 stands for characters 62 and 63.
    std::vector<int> lineEnds;
};

const Shape kClassShape{ClassInf::kChars, "CInf_", {62}};
const Shape kFileShape{FileInf::kChars, "FInf_", {14, 30, 62, 126}};

// The order must match the texts array in ClassInf::Units and the indexes in ParseRecord. The
// comment is written 22 wide, ending at 61, so the CR LF at 62 survives; it is read 24 wide, and
// SetComment trims the CR LF off again.
const Field kClassFields[] = {{0, 8, 8}, {8, 8, 8}, {16, 8, 8}, {24, 8, 8}, {32, 8, 8}, {40, 22, 24}};
// These widths run over the line ends: the version covers 24 to 31 and so includes the CR LF at
// 30. Six characters of version leave the line end intact, and eight replace it.
const Field kFileFields[] = {{0, 16, 16}, {16, 8, 8}, {24, 8, 8}, {32, 32, 32}, {64, 64, 64}};

// Null becomes an empty text. Blanks that pad a field, and a CR LF caught at its end, disappear
// here, so padded and zero-filled records give the same values.
CString TrimmedRight(const wchar_t* text)
{
    CString s(text ? text : L"");
    s.TrimRight();
    return s;
}

bool IsNarrowForm(const uint8_t* b, const Shape& s) { return std::memcmp(b, s.narrowMagic, 5) == 0; }
// Looks at five bytes, like the narrow test: the first letter, which tells the two headers apart,
// then 'I' and 'n' with the zero high bytes of UTF-16LE.
bool IsWideForm(const uint8_t* b, const Shape& s)
{
    return b[0] == uint8_t(s.narrowMagic[0]) && b[1] == 0 && b[2] == 'I' && b[3] == 0 && b[4] == 'n';
}

// The field's characters up to the first zero character.
CString Slice(const uint8_t* buffer, bool wide, const Field& f)
{
    if (wide) {
        int n = 0;
        // Field places count characters, so they double as byte offsets: the section name at 8
        // begins at byte 16.
        const uint8_t* p = buffer + 2 * f.start;
        while (n < f.read && (p[2 * n] | p[2 * n + 1]) != 0)
            ++n;
        return CString(Utf16ToWide(std::string_view(reinterpret_cast<const char*>(p), size_t(2 * n)),
                                   ByteOrder::LittleEndian));
    }
    const char* p = reinterpret_cast<const char*>(buffer + f.start);
    // A field that fills its whole width has no terminator, so the width bounds the search.
    const size_t n = strnlen(p, size_t(f.read));
    return CString(AnsiToWide(std::string_view(p, n)));
}

// The record as UTF-16 units: blanks with CR LF (padded) or zeros, then each
// field's units, at most its width, without terminator.
std::u16string FormatUnits(const Shape& shape, const Field* fields, const CString* texts, int count, bool padded)
{
    // The filling comes first, then the line ends, then the fields. A field that reaches a line
    // end therefore replaces it, while a shorter one leaves the filling behind it.
    std::u16string record(size_t(shape.chars), padded ? u' ' : u'\0');
    if (padded)
        for (int at : shape.lineEnds) {
            record[size_t(at)] = u'\r';
            record[size_t(at) + 1] = u'\n';
        }
    for (int i = 0; i < count; ++i) {
        const std::string bytes = WideToUtf16(texts[i].Std(), ByteOrder::LittleEndian);
        // The limit counts UTF-16 units, not code points, so a character made of two units can be
        // cut at the field's edge.
        const size_t units = std::min(bytes.size() / 2, size_t(fields[i].write));
        for (size_t k = 0; k < units; ++k)
            record[size_t(fields[i].start) + k] =
                char16_t(uint8_t(bytes[2 * k]) | (uint16_t(uint8_t(bytes[2 * k + 1])) << 8));
    }
    return record;
}

std::string UnitsToBytes(const std::u16string& units)
{
    std::string bytes(units.size() * 2, '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = char(units[i] & 0xFF);
        bytes[2 * i + 1] = char(units[i] >> 8);
    }
    return bytes;
}

CString UnitsToText(const std::u16string& units)
{
    return CString(Utf16ToWide(UnitsToBytes(units), ByteOrder::LittleEndian));
}

// Writes one element for each unit and no terminator; the caller's array must hold the whole
// record.
void UnitsToChars(const std::u16string& units, wchar_t* out)
{
    for (size_t i = 0; i < units.size(); ++i)
        out[i] = wchar_t(units[i]);
}

// Where a header read began and what its form tests found.
struct ReadState {
    // References to the header's own members, so the position and form flags remain set there even
    // when the read ends with 0.
    int32_t& position;
    int& narrow;
    int& wide;
};

// Moves the file back to where an operation began, when it still can.
void Restore(CFile& file, ULONGLONG at)
{
    try {
        file.Seek(LONGLONG(at), CFile::begin);
    } catch (const CFileException&) {
    }
}

// The common read of both headers; parse takes the zero-filled record.
template <typename Parse> int ReadHeader(CFile& file, const Shape& shape, ReadState st, Parse parse)
{
    // Taken before the try because the handler needs it; an error in this call goes to the caller.
    const ULONGLONG start = file.GetPosition();
    try {
        // Recorded before a mark is skipped. For a header behind FF FE at the start of the file
        // this is 0, not 2, and a new read from there skips the mark again.
        st.position = int32_t(start);
        const UINT narrowBytes = UINT(shape.chars);
        const UINT wideBytes = UINT(shape.chars * 2);
        // Compares the length of the whole file, not what remains after the position. A start too
        // near the end shows up later as a short read.
        if (file.GetLength() < narrowBytes)
            return 0;
        std::vector<uint8_t> buf(wideBytes, 0);
        // The single-byte size is enough for both form tests, as they need only five bytes. The
        // file then goes back, since the full size is not known yet.
        UINT got = file.Read(buf.data(), narrowBytes);
        file.Seek(-LONGLONG(got), CFile::current);
        st.narrow = got >= 5 && IsNarrowForm(buf.data(), shape);
        // A mark is looked for only at offset 0. Anything else found there is given back, so a
        // file without a mark is read from its first byte.
        if (start == 0) {
            uint8_t mark[2] = {0, 0};
            const UINT m = file.Read(mark, 2);
            if (!(m == 2 && mark[0] == 0xFF && mark[1] == 0xFE))
                file.Seek(-LONGLONG(m), CFile::current);
        }
        // Cleared so that nothing of the first read, which may have begun two bytes earlier, stays
        // behind a shorter second one.
        std::fill(buf.begin(), buf.end(), 0);
        got = file.Read(buf.data(), narrowBytes);
        file.Seek(-LONGLONG(got), CFile::current);
        st.wide = got >= 5 && IsWideForm(buf.data(), shape);
        if (!st.narrow && !st.wide) {
            file.Seek(LONGLONG(start), CFile::begin);
            return 0;
        }
        // For a section this is 128 or 64 bytes, for a file header 256 or 128.
        const UINT size = st.wide ? wideBytes : narrowBytes;
        std::fill(buf.begin(), buf.end(), 0);
        got = file.Read(buf.data(), size);
        // Steps back by what was read, not to start: after a skipped mark the file stays at offset
        // 2.
        if (got < size) {
            file.Seek(-LONGLONG(got), CFile::current);
            return 0;
        }
        // On success the file stays behind the record, ready for the data that follows; a rejected
        // record sends it back to start, before any mark.
        if (parse(buf.data()))
            return 1;
        file.Seek(LONGLONG(start), CFile::begin);
        return 0;
    } catch (const CFileException&) {
        Restore(file, start);
        return 0;
    }
}

// The form flags of a buffer and its signature; false when the form is
// unknown or the signature is not one of the two of the class.
bool ParseIdentity(const uint8_t* buffer, const Shape& shape, int& narrow, int& wide, CString& signature,
                   const wchar_t* wideSig, const wchar_t* narrowSig)
{
    narrow = IsNarrowForm(buffer, shape);
    wide = IsWideForm(buffer, shape);
    if (!narrow && !wide)
        return false;
    // The signature field is 8 characters wide in a section and 16 in a file header. The write
    // width is 0 because this field is only read.
    signature = TrimmedRight(Slice(buffer, wide != 0, Field{0, 0, shape.chars == ClassInf::kChars ? 8 : 16}));
    // Either signature is accepted in either form. A header read from a single-byte record keeps
    // its old signature, is written in UTF-16 with it, and can still be read back.
    return signature == wideSig || signature == narrowSig;
}

int WriteUnits(CFile& file, const std::u16string& units, bool markAtStart)
{
    const ULONGLONG start = file.GetPosition();
    try {
        // Only a header at offset 0 gets the mark, which makes a file header 258 bytes there and
        // 256 elsewhere. ReadHeader skips it under the same condition.
        if (markAtStart && start == 0) {
            static const uint8_t kMark[2] = {0xFF, 0xFE};
            file.Write(kMark, 2);
        }
        const std::string bytes = UnitsToBytes(units);
        file.Write(bytes.data(), UINT(bytes.size()));
        return 1;
    } catch (const CFileException&) {
        Restore(file, start);
        return 0;
    }
}

// Flushes the archive, then reads (loading) or writes the header on its file.
template <typename Header> int SerializeHeader(Header& header, CArchive& ar)
{
    try {
        // The header goes straight to the file, past the archive's buffer. Without the flush, data
        // still waiting in the buffer would be written after the header instead of before it.
        ar.Flush();
    } catch (const CFileException&) {
        return 0;
    }
    CFile* file = ar.GetFile();
    if (!file)
        return 0;
    return ar.IsLoading() ? header.Read(*file) : header.Write(*file);
}

template <typename Header> int FormatHeader(const Header& header, CString* text)
{
    // Both refusals come before the assignment, so the caller's text stays as it was.
    if (!header.IsPadded() || !text)
        return 0;
    *text = header.GetText();
    return 1;
}

CString CountText(LONG count)
{
    return CString(FormatText(L"%ld", count));
}

} // namespace

// --- Identity --------------------------------------------------------------------

template <typename Tag>
InfIdentity<Tag>::InfIdentity(const wchar_t* name, const wchar_t* version)
    : m_signature(Tag::kSignature), m_name(TrimmedRight(name)), m_version(TrimmedRight(version))
{
}

template <typename Tag> double InfIdentity<Tag>::VersionValue() const { return WinWcstod(m_version); }
template <typename Tag> int InfIdentity<Tag>::MajorVersion() const { return WinWtoi(m_version); }

// Reads the digits after the dot as a whole number: "2.10" gives 10 and "2.1" gives 1, although
// both have the same VersionValue.
template <typename Tag> int InfIdentity<Tag>::MinorVersion() const
{
    const int dot = m_version.Find(L'.');
    return dot < 0 ? 0 : WinWtoi(m_version.GetString() + dot + 1);
}

template <typename Tag> int InfIdentity<Tag>::SetName(const wchar_t* name)
{
    m_name = TrimmedRight(name);
    return 1;
}

template <typename Tag> int InfIdentity<Tag>::SetVersion(const wchar_t* version)
{
    m_version = TrimmedRight(version);
    return 1;
}

// "%f" gives six decimals, so 2.1 is stored as "2.100000" and MinorVersion then returns 100000. A
// record keeps eight characters: "10.000000" is written as "10.00000".
template <typename Tag> int InfIdentity<Tag>::SetVersionValue(double version)
{
    m_version = CString(FormatText(L"%f", version));
    return 1;
}

// Versions are compared as numbers, so "2.1" and "2.10" count as the same. The signature takes no
// part.
template <typename Tag> bool InfIdentity<Tag>::IsSame(const InfIdentity& other) const
{
    return m_name == other.m_name && VersionValue() == other.VersionValue();
}

template <typename Tag> int InfIdentity<Tag>::SetSignature(const wchar_t* signature)
{
    m_signature = TrimmedRight(signature);
    return 1;
}

// The member templates are defined in this source file, so other sources can link only to the
// instantiations made here; a further tag needs its own line.
template class InfIdentity<CInfTag>;
template class InfIdentity<FInfTag>;

// --- ClassInf --------------------------------------------------------------------

ClassInf::ClassInf(const wchar_t* name, const wchar_t* version, const wchar_t* comment)
    : CInf(name, version), m_comment(comment ? comment : L"")
{
}

ClassInf ClassInf::ClassInfWithCounts(const wchar_t* name, const wchar_t* version, int firstCount, int lineCount,
                                      const wchar_t* comment)
{
    ClassInf h(name, version, comment);
    h.SetFirstCount(firstCount);
    h.SetLineCount(lineCount);
    return h;
}

// Takes over signature, name and version only; counts, comment, path, position and flags keep
// their initial values.
ClassInf ClassInf::ClassInfFromCInf(const CInf& identity)
{
    ClassInf h;
    h.CopyIdentity(identity);
    return h;
}

int ClassInf::Serialize(CArchive& ar)
{
    return SerializeHeader(*this, ar);
}

// Before any read the position is 0. File errors are not caught here and reach the caller, as they
// do from SeekBack.
int ClassInf::SeekStart(CFile& file)
{
    file.Seek(m_position, CFile::begin);
    return 1;
}

int ClassInf::SeekBack(CArchive& ar)
{
    ar.Flush();
    if (ar.GetFile())
        SeekStart(*ar.GetFile());
    return 1;
}

// The path is stored before the read, so it changes even when no header is found. The lambda calls
// the virtual ParseRecord, so a derived class can replace the parsing and keep the file handling.
int ClassInf::Read(CFile& file)
{
    m_path = file.GetFilePath();
    return ReadHeader(file, kClassShape, ReadState{m_position, m_narrow, m_wide},
                      [this](const uint8_t* b) { return ParseRecord(b); });
}

int ClassInf::ParseRecord(const uint8_t* buffer)
{
    CString signature;
    const bool accepted = ParseIdentity(buffer, kClassShape, m_narrow, m_wide, signature, L"CInf_U2", L"CInf_V1");
    if (!m_narrow && !m_wide)
        return 0;
    // Stored before the rejection, so GetSignature can tell what an unaccepted record carried; the
    // other fields keep their earlier values.
    SetSignature(signature);
    if (!accepted)
        return 0;
    const bool wide = m_wide != 0;
    SetName(Slice(buffer, wide, kClassFields[1]));
    SetVersion(Slice(buffer, wide, kClassFields[2]));
    // The count goes from text to number and back to text, so "007" is kept as "7".
    SetFirstCount(WinWtoi(Slice(buffer, wide, kClassFields[3])));
    SetLineCount(WinWtoi(Slice(buffer, wide, kClassFields[4])));
    SetComment(Slice(buffer, wide, kClassFields[5]));
    return 1;
}

std::u16string ClassInf::Units(bool padded) const
{
    // Must follow the order of kClassFields, since FormatUnits pairs texts and fields by index.
    const CString texts[] = {m_signature, m_name, m_version, m_firstCount, m_lineCount, m_comment};
    return FormatUnits(kClassShape, kClassFields, texts, 6, padded);
}

// Writes no mark even at offset 0, unlike FileInf::Write.
int ClassInf::Write(CFile& file)
{
    m_path = file.GetFilePath();
    return WriteUnits(file, Units(m_padded != 0), false);
}

int ClassInf::FormatRecord(wchar_t* record) const
{
    UnitsToChars(Units(m_padded != 0), record);
    return 1;
}

CString ClassInf::GetText() const
{
    return m_padded ? UnitsToText(Units(true)) : CString();
}

int ClassInf::Format(CString* text) const
{
    return FormatHeader(*this, text);
}

LONG ClassInf::GetFirstCount() const { return WinWcstol(m_firstCount, nullptr, 10); }
LONG ClassInf::GetLineCount() const { return WinWcstol(m_lineCount, nullptr, 10); }

int ClassInf::SetFirstCount(int count)
{
    m_firstCount = CountText(count);
    return 1;
}

int ClassInf::SetLineCount(int count)
{
    m_lineCount = CountText(count);
    return 1;
}

int ClassInf::SetComment(const wchar_t* comment)
{
    m_comment = TrimmedRight(comment);
    return 1;
}

// --- FileInf ---------------------------------------------------------------------

FileInf::FileInf(const wchar_t* type, const wchar_t* version, const wchar_t* remark, const wchar_t* comment)
    : FInf(type, version), m_remark(remark ? remark : L""), m_comment(comment ? comment : L"")
{
}

FileInf FileInf::FileInfFromFInf(const FInf& identity)
{
    FileInf h;
    h.CopyIdentity(identity);
    return h;
}

int FileInf::Serialize(CArchive& ar)
{
    return SerializeHeader(*this, ar);
}

int FileInf::Read(CFile& file)
{
    m_path = file.GetFilePath();
    return ReadHeader(file, kFileShape, ReadState{m_position, m_narrow, m_wide},
                      [this](const uint8_t* b) { return ParseRecord(b); });
}

// Works like the section's parser, with the flags and signature set before a rejection and the
// rest after it. Remark and comment lose a line end that falls inside their width.
int FileInf::ParseRecord(const uint8_t* buffer)
{
    CString signature;
    const bool accepted = ParseIdentity(buffer, kFileShape, m_narrow, m_wide, signature, L"FInf_U2", L"FInf_V1");
    if (!m_narrow && !m_wide)
        return 0;
    SetSignature(signature);
    if (!accepted)
        return 0;
    const bool wide = m_wide != 0;
    SetName(Slice(buffer, wide, kFileFields[1]));
    SetVersion(Slice(buffer, wide, kFileFields[2]));
    SetRemark(Slice(buffer, wide, kFileFields[3]));
    SetComment(Slice(buffer, wide, kFileFields[4]));
    return 1;
}

std::u16string FileInf::Units(bool padded) const
{
    const CString texts[] = {m_signature, m_name, m_version, m_remark, m_comment};
    return FormatUnits(kFileShape, kFileFields, texts, 5, padded);
}

int FileInf::Write(CFile& file)
{
    m_path = file.GetFilePath();
    return WriteUnits(file, Units(m_padded != 0), true);
}

int FileInf::FormatRecord(wchar_t* record) const
{
    UnitsToChars(Units(m_padded != 0), record);
    return 1;
}

CString FileInf::GetText() const
{
    return m_padded ? UnitsToText(Units(true)) : CString();
}

int FileInf::Format(CString* text) const
{
    return FormatHeader(*this, text);
}

int FileInf::SeekBack(CFile& file)
{
    file.Seek(-128, CFile::current);
    return 1;
}

CString FileInf::GetFileName() const
{
    return GetFileNameCS(m_path);
}

int FileInf::SetRemark(const wchar_t* remark)
{
    m_remark = TrimmedRight(remark);
    return 1;
}

int FileInf::SetComment(const wchar_t* comment)
{
    m_comment = TrimmedRight(comment);
    return 1;
}

// Leaves the file where it was but overwrites m_position, so GetPosition then reports the place of
// this test and no longer that of the last header read.
int FileInf::TestMagic(CFile& file, const uint8_t* magic, int length)
{
    const ULONGLONG start = file.GetPosition();
    m_position = int32_t(start);
    try {
        // A file under 128 bytes gives 0 even when it begins with the right bytes.
        if (file.GetLength() < 128)
            return 0;
        uint8_t buf[128] = {};
        const UINT got = file.Read(buf, 128);
        file.Seek(-LONGLONG(got), CFile::current);
        return got >= UINT(length) && std::memcmp(buf, magic, size_t(length)) == 0 ? 1 : 0;
    } catch (const CFileException&) {
        Restore(file, start);
        return 0;
    }
}

int FileInf::IsCompoundFile(CFile& file)
{
    static const uint8_t kOle[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return TestMagic(file, kOle, 8);
}

int FileInf::IsExeFile(CFile& file)
{
    static const uint8_t kMz[2] = {'M', 'Z'};
    return TestMagic(file, kMz, 2);
}

// Tries start, start + step and so on up to start + 127 * step; with a step of 128 the last try is
// 16,256 bytes on. After a hit, m_position holds the place where the header was found.
int FileInf::Search(CFile& file, int step)
{
    m_path = file.GetFilePath();
    const ULONGLONG start = file.GetPosition();
    try {
        const ULONGLONG length = file.GetLength();
        if (length < 128)
            return 0;
        for (int i = 0; i < 128; ++i) {
            // Computed in signed 64 bits, so a negative step can search backwards and a place
            // before the file shows as below 0.
            const long long at = (long long)start + (long long)i * step;
            // Skips the place instead of ending the loop, because with a negative step later
            // places can fall inside the file again. The 128 bytes are the smaller form; Read
            // itself turns down a UTF-16 record cut short.
            if (at < 0 || ULONGLONG(at) + 128 > length)
                continue;
            // An absolute seek, so it does not matter where a failed Read left the file.
            file.Seek(at, CFile::begin);
            if (Read(file))
                return 1;
        }
        file.Seek(LONGLONG(start), CFile::begin);
        return 0;
    } catch (const CFileException&) {
        Restore(file, start);
        return 0;
    }
}

// The checks run from the outside in, so an empty file gives -3 without being opened. Results from
// 0 up are versions, and a header whose version has no number gives 0.
double GetFileInfVersion(const wchar_t* path)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return -4;
    if (status.m_size == 0)
        return -3;
    CFile file;
    // Others may go on reading the file meanwhile; one that is already open for writing elsewhere
    // cannot be opened this way and gives -2.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return -2;
    FileInf header;
    const int ok = header.Read(file);
    file.Close();
    return ok ? header.VersionValue() : -1;
}
