/*
 * Buffers binary reading or writing over a CFile, one direction per archive, and stores numbers,
 * counts and strings on top of it. When loading, the bytes from m_cur to m_max are read ahead but
 * not yet consumed; when storing, the first m_cur bytes wait to be written. Flush brings the file
 * in line with the archive in either direction, and Close does so before letting go of the file.
 * Counts and string lengths use short forms with escape values, so each reader must mirror its
 * writer exactly.
 */
#include "platform/Archive.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/UtfBytes.h"

// The buffer has at least 128 bytes, even for a zero or negative size. Without the load bit the
// archive stores.
CArchive::CArchive(CFile* file, UINT mode, int bufSize, void*)
    : m_file(file),
      m_loading((mode & load) != 0),
      m_flushOnDelete((mode & bNoFlushOnDelete) == 0),
      m_buf(static_cast<size_t>(std::max(bufSize, 128)))
{
    if (m_file)
        m_strFileName = m_file->GetFilePath();
}

CArchive::~CArchive()
{
    // An exception leaving a destructor would end the program, so it is swallowed here. A caller
    // that must learn of a failed write has to call Close itself.
    if (m_file && m_flushOnDelete) {
        try {
            Close();
        } catch (const CException&) {
        }
    }
}

void CArchive::ThrowEnd() const { throw CArchiveException(CArchiveException::endOfFile, m_strFileName.Std()); }

void CArchive::CheckLoading() const
{
    if (!m_loading)
        throw CArchiveException(CArchiveException::writeOnly, m_strFileName.Std());
}

void CArchive::CheckStoring() const
{
    if (m_loading)
        throw CArchiveException(CArchiveException::readOnly, m_strFileName.Std());
}

void CArchive::Flush()
{
    if (!m_file)
        return;
    if (m_loading) {
        // Moves the file back over what was read ahead, so its position matches what the caller
        // consumed: with 4096 bytes buffered and 100 used, by -3996. The cast comes before the
        // minus because the difference is unsigned.
        if (m_max > m_cur)
            m_file->Seek(-static_cast<LONGLONG>(m_max - m_cur), CFile::current);
        m_cur = m_max = 0;
    } else {
        if (m_cur)
            m_file->Write(m_buf.data(), static_cast<UINT>(m_cur));
        m_cur = 0;
    }
}

void CArchive::Close()
{
    // If this throws, m_file stays set and the archive remains open.
    Flush();
    m_file = nullptr;
}

// Drops the file without flushing, so bytes still waiting are not written and the destructor does
// nothing more.
void CArchive::Abort() { m_file = nullptr; }

// Makes count bytes available in one piece at m_cur, or throws endOfFile. The count must not
// exceed the buffer size.
void CArchive::Require(size_t count)
{
    CheckLoading();
    if (m_max - m_cur >= count)
        return;
    if (!m_file)
        ThrowEnd();
    // The unread rest moves to the front to make room: with 2 bytes left and 4 wanted, those 2 are
    // kept and at least 2 more are read behind them. The ranges may overlap, hence memmove.
    std::memmove(m_buf.data(), m_buf.data() + m_cur, m_max - m_cur);
    m_max -= m_cur;
    m_cur = 0;
    // A file read may deliver less than asked for, so it is repeated until the count is reached.
    while (m_max < count) {
        const UINT n = m_file->Read(m_buf.data() + m_max, static_cast<UINT>(m_buf.size() - m_max));
        if (n == 0)
            ThrowEnd();
        m_max += n;
    }
}

// Unlike Require, this returns a smaller number at the end of the file instead of throwing, so
// callers must compare the result with count.
UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(buffer);
    const size_t fromBuffer = std::min<size_t>(count, m_max - m_cur);
    std::memcpy(out, m_buf.data() + m_cur, fromBuffer);
    m_cur += fromBuffer;
    UINT done = static_cast<UINT>(fromBuffer);
    if (done == count || !m_file)
        return done;
    // What is left goes straight from the file when it would fill the
    // buffer anyway; a short rest comes through the buffer.
    if (count - done >= m_buf.size())
        return done + m_file->Read(out + done, count - done);
    // The buffer is used up at this point and can be refilled from its start. For 1000 bytes with
    // 100 buffered, the other 900 come from the refill and m_cur becomes 900.
    m_cur = 0;
    m_max = m_file->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
    const size_t rest = std::min<size_t>(count - done, m_max);
    std::memcpy(out + done, m_buf.data(), rest);
    m_cur = rest;
    return done + static_cast<UINT>(rest);
}

void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    if (!m_file)
        throw CArchiveException(CArchiveException::genericException, m_strFileName.Std());
    const BYTE* in = static_cast<const BYTE*>(buffer);
    // Waiting bytes must reach the file before a large block is written past the buffer, or the
    // order would be lost. A block of exactly the buffer size skips this only when nothing is
    // waiting.
    if (m_cur + count > m_buf.size())
        Flush();
    if (count >= m_buf.size()) {
        m_file->Write(in, count);
        return;
    }
    std::memcpy(m_buf.data() + m_cur, in, count);
    m_cur += count;
}

ULONGLONG CArchive::BytesLeft() const
{
    if (!m_loading || !m_file)
        return m_max - m_cur;
    const ULONGLONG length = m_file->GetLength();
    const ULONGLONG pos = m_file->GetPosition();
    // The position already lies behind the bytes read ahead, so these are added. The comparison
    // keeps the unsigned difference from wrapping when the position is past the end.
    return (m_max - m_cur) + (length > pos ? length - pos : 0);
}

CArchive& CArchive::operator<<(float v)
{
    uint32_t bits;
    // Copies the bit pattern, so the value is stored unrounded and no pointer of another type is
    // needed.
    std::memcpy(&bits, &v, sizeof bits);
    return Put(bits);
}

CArchive& CArchive::operator<<(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return Put(bits);
}

CArchive& CArchive::operator>>(float& v)
{
    const uint32_t bits = Get<uint32_t>();
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    const uint64_t bits = Get<uint64_t>();
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

// Reads UTF-16LE up to a line end, which is not part of the result. The end of the data also ends
// a line; FALSE comes only when not one unit could be read, so a blank line still gives TRUE.
BOOL CArchive::ReadString(CString& line)
{
    CheckLoading();
    std::string units;
    bool any = false;
    try {
        for (;;) {
            const WORD u = Get<WORD>();
            any = true;
            if (u == L'\r')
                Get<WORD>(); // the LF of a CR LF pair
            if (u == L'\n' || u == L'\r')
                break;
            // Low byte first, whatever the machine's own order, to suit the conversion below.
            units += static_cast<char>(u & 0xFF);
            units += static_cast<char>(u >> 8);
        }
    } catch (const CArchiveException& e) {
        if (e.m_cause != CArchiveException::endOfFile)
            throw;
    }
    line = CString(Utf16ToWide(units, ByteOrder::LittleEndian));
    return any ? TRUE : FALSE;
}

// Writes neither a length nor a line end; the caller supplies the line end that ReadString looks
// for.
void CArchive::WriteString(LPCTSTR text)
{
    const std::string bytes = WideToUtf16(text ? text : L"", ByteOrder::LittleEndian);
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// The largest value of each width says that a wider one follows. 70000 is stored as 0xFFFF and
// then 70000 in 32 bits.
ULONGLONG CArchive::ReadCount()
{
    const WORD w = Get<WORD>();
    if (w != 0xFFFF)
        return w;
    const uint32_t d = Get<uint32_t>();
    if (d != 0xFFFFFFFF)
        return d;
    return Get<uint64_t>();
}

void CArchive::WriteCount(ULONGLONG count)
{
    // The comparison is strict because 0xFFFF is the escape: a count of 65535 already takes the
    // 32-bit form.
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (count < 0xFFFFFFFF) {
        *this << static_cast<UINT>(count);
        return;
    }
    *this << static_cast<UINT>(0xFFFFFFFF) << count;
}

namespace {

// The length prefix of a string; unicode tells whether the mark came first.
ULONGLONG ReadStringLength(CArchive& ar, bool& unicode)
{
    unicode = false;
    BYTE b;
    WORD w;
    ar >> b;
    if (b < 0xFF)
        return b;
    ar >> w;
    if (w == 0xFFFE) {
        unicode = true;
        // After the mark the length starts again from its one-byte form.
        ar >> b;
        if (b < 0xFF)
            return b;
        ar >> w;
    }
    // 0xFFFE after the mark is no length either: a 32-bit length follows.
    if (w < 0xFFFE)
        return w;
    UINT d;
    ar >> d;
    if (d < 0xFFFFFFFF)
        return d;
    ULONGLONG q;
    ar >> q;
    return q;
}

void WriteStringLength(CArchive& ar, ULONGLONG length, bool unicode)
{
    // A wide string of 300 units begins with 0xFF, 0xFFFE, then 0xFF and 300 as a word; an empty
    // one with 0xFF, 0xFFFE and 0.
    if (unicode)
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
    if (length < 0xFF) {
        ar << static_cast<BYTE>(length);
        return;
    }
    ar << static_cast<BYTE>(0xFF);
    // 65534 must take the 32-bit form, since as a word it would read as the mark for wide text.
    if (length < 0xFFFE) {
        ar << static_cast<WORD>(length);
        return;
    }
    ar << static_cast<WORD>(0xFFFF);
    if (length < 0xFFFFFFFF) {
        ar << static_cast<UINT>(length);
        return;
    }
    ar << static_cast<UINT>(0xFFFFFFFF) << length;
}

// The bytes of a stored string, after its length was checked against what
// the archive still holds.
std::string ReadStringBytes(CArchive& ar, bool& unicode)
{
    const ULONGLONG length = ReadStringLength(ar, unicode);
    const ULONGLONG size = unicode ? length * 2 : length;
    // Tested before the allocation, so a damaged length cannot demand more memory than the archive
    // has bytes. The first limit also keeps the doubled size within the 32 bits that Read takes.
    if (length > 0x7FFFFFFFULL || size > ar.BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName.Std());
    std::string bytes(static_cast<size_t>(size), '\0');
    if (ar.Read(bytes.data(), static_cast<UINT>(size)) != size)
        throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName.Std());
    return bytes;
}

} // namespace

CArchive& operator<<(CArchive& ar, const CString& s)
{
    const std::string bytes = WideToUtf16(s.Std(), ByteOrder::LittleEndian);
    // The length counts UTF-16 units, not bytes or characters: a surrogate pair counts as 2.
    // ReadStringBytes doubles it again.
    WriteStringLength(ar, bytes.size() / 2, true);
    ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& s)
{
    bool unicode;
    const std::string bytes = ReadStringBytes(ar, unicode);
    // The mark in the data decides, so strings written from a CStringA can be read into a CString
    // as well.
    s = CString(unicode ? Utf16ToWide(bytes, ByteOrder::LittleEndian) : AnsiToWide(bytes));
    return ar;
}

CArchive& operator<<(CArchive& ar, const CStringA& s)
{
    WriteStringLength(ar, static_cast<ULONGLONG>(s.GetLength()), false);
    ar.Write(s.GetString(), static_cast<UINT>(s.GetLength()));
    return ar;
}

CArchive& operator>>(CArchive& ar, CStringA& s)
{
    bool unicode;
    const std::string bytes = ReadStringBytes(ar, unicode);
    s = CStringA(unicode ? WideToAnsi(Utf16ToWide(bytes, ByteOrder::LittleEndian)) : bytes);
    return ar;
}
