/*
 * Writes and reads the bytes of an enhanced metafile. The writer appends records to one sink while
 * it tracks their count, the drawn bounds and the object indices in use. Finish comes last,
 * because only then are the totals known that the header, placed before the records, must hold.
 * The reader checks the header in Open and then steps from record to record by their size fields.
 */
#include "platform/EmfRecords.h"

#include <algorithm>

namespace {

void PutRect(ByteSink& s, const RECTL& r)
{
    s.I32(r.left);
    s.I32(r.top);
    s.I32(r.right);
    s.I32(r.bottom);
}

void PutSize(ByteSink& s, SIZEL z)
{
    s.I32(z.cx);
    s.I32(z.cy);
}

RECTL GetRect(const ByteView& v, size_t at)
{
    return RECTL{v.I32(at), v.I32(at + 4), v.I32(at + 8), v.I32(at + 12)};
}

SIZEL GetSize(const ByteView& v, size_t at) { return SIZEL{v.I32(at), v.I32(at + 4)}; }

void WriteHeader(ByteSink& s, const ENHMETAHEADER& h)
{
    s.U32(h.iType);
    s.U32(h.nSize);
    PutRect(s, h.rclBounds);
    PutRect(s, h.rclFrame);
    s.U32(h.dSignature);
    s.U32(h.nVersion);
    s.U32(h.nBytes);
    s.U32(h.nRecords);
    s.U16(h.nHandles);
    s.U16(h.sReserved);
    s.U32(h.nDescription);
    s.U32(h.offDescription);
    s.U32(h.nPalEntries);
    PutSize(s, h.szlDevice);
    PutSize(s, h.szlMillimeters);
    s.U32(h.cbPixelFormat);
    s.U32(h.offPixelFormat);
    s.U32(h.bOpenGL);
    PutSize(s, h.szlMicrometers);
}

} // namespace

void EmfWriter::Words(DWORD type, std::initializer_list<int32_t> fields)
{
    ByteSink& s = Begin(type);
    for (int32_t f : fields)
        s.I32(f);
    End();
}

ByteSink& EmfWriter::Begin(DWORD type)
{
    m_recordStart = m_sink.Size();
    m_sink.U32(type);
    // Holds the place of the size until End patches it. Only one record start is remembered, so
    // records cannot nest.
    m_sink.U32(0);
    return m_sink;
}

void EmfWriter::End()
{
    // Padding comes before the patch so that the size counts it: a 13-byte record becomes 16 bytes
    // and stores 16.
    m_sink.Pad(4);
    m_sink.PatchU32(m_recordStart + 4, uint32_t(m_sink.Size() - m_recordStart));
    ++m_records;
}

void EmfWriter::AddBounds(const RECT& box)
{
    // The first box replaces the empty bounds; merging a box at (50, 50) with them would pull the
    // left and top edges to 0.
    if (!m_hasBounds) {
        m_bounds = box;
        m_hasBounds = true;
        return;
    }
    m_bounds.left = std::min(m_bounds.left, box.left);
    m_bounds.top = std::min(m_bounds.top, box.top);
    m_bounds.right = std::max(m_bounds.right, box.right);
    m_bounds.bottom = std::max(m_bounds.bottom, box.bottom);
}

DWORD EmfWriter::NewHandle()
{
    // Index 0 is never handed out. With 1 to 3 in use and 2 freed, the next handle is 2 and
    // m_maxHandles stays 4.
    const size_t free = size_t(std::find(m_used.begin() + 1, m_used.end(), false) - m_used.begin());
    if (free == m_used.size())
        m_used.push_back(true);
    else
        m_used[free] = true;
    m_maxHandles = std::max(m_maxHandles, free + 1);
    return DWORD(free);
}

void EmfWriter::FreeHandle(DWORD index)
{
    if (index > 0 && index < m_used.size())
        m_used[index] = false;
}

std::vector<uint8_t> EmfWriter::Finish(const RECTL& frame, SIZEL device, SIZEL millimeters,
                                       const std::wstring& description)
{
    // No palette entries, their offset, and the record's own size again: 8 bytes of type and size
    // plus three fields make 20.
    Words(EMR_EOF, {0, 16, 20});
    ByteSink desc;
    desc.Utf16(description);
    ENHMETAHEADER h;
    h.rclBounds = m_bounds;
    h.rclFrame = frame;
    // End has counted the records including EMR_EOF; the one added is the header.
    h.nRecords = m_records + 1;
    h.nHandles = WORD(std::min<size_t>(m_maxHandles, 0xFFFF));
    // Taken before the padding, so 6 bytes of text give 3 characters although they take 8 bytes
    // and make nSize 116.
    h.nDescription = DWORD(desc.Size() / 2);
    h.offDescription = description.empty() ? 0 : DWORD(kEmfHeaderSize);
    h.szlDevice = device;
    h.szlMillimeters = millimeters;
    h.szlMicrometers = SIZEL{millimeters.cx * 1000, millimeters.cy * 1000};
    desc.Pad(4);
    h.nSize = DWORD(kEmfHeaderSize + desc.Size());
    h.nBytes = DWORD(h.nSize + m_sink.Size());
    ByteSink out;
    WriteHeader(out, h);
    out.Raw(desc.bytes.data(), desc.Size());
    out.Raw(m_sink.bytes.data(), m_sink.Size());
    return std::move(out.bytes);
}

bool ReadEmfHeader(ByteView v, ENHMETAHEADER& h)
{
    if (v.size() < kEmfHeaderSize)
        return false;
    h.iType = v.U32(0);
    h.nSize = v.U32(4);
    h.rclBounds = GetRect(v, 8);
    h.rclFrame = GetRect(v, 24);
    h.dSignature = v.U32(40);
    h.nVersion = v.U32(44);
    h.nBytes = v.U32(48);
    h.nRecords = v.U32(52);
    h.nHandles = v.U16(56);
    h.sReserved = v.U16(58);
    h.nDescription = v.U32(60);
    h.offDescription = v.U32(64);
    h.nPalEntries = v.U32(68);
    h.szlDevice = GetSize(v, 72);
    h.szlMillimeters = GetSize(v, 80);
    h.cbPixelFormat = v.U32(88);
    h.offPixelFormat = v.U32(92);
    h.bOpenGL = v.U32(96);
    h.szlMicrometers = GetSize(v, 100);
    return h.iType == EMR_HEADER && h.dSignature == ENHMETA_SIGNATURE;
}

bool EmfReader::Open(ByteView data)
{
    m_data = data;
    // Stays set when a check below fails, so Next then returns false.
    m_done = true;
    if (!ReadEmfHeader(data, m_header))
        return false;
    if (m_header.nSize < kEmfHeaderSize || m_header.nSize % 4 != 0 || m_header.nSize > data.size())
        return false;
    m_offset = m_header.nSize;
    m_done = false;
    return true;
}

std::wstring EmfReader::Description() const
{
    if (m_header.offDescription == 0)
        return {};
    return m_data.Utf16(m_header.offDescription, m_header.nDescription);
}

bool EmfReader::Next(EmfRecord& rec)
{
    if (m_done || !m_data.Has(m_offset, 8)) {
        m_done = true;
        return false;
    }
    const uint32_t type = m_data.U32(m_offset);
    const uint32_t size = m_data.U32(m_offset + 4);
    // A size below 8 would not even cover the two fields just read, and 0 would keep the walk at
    // the same offset forever.
    if (size < 8 || size % 4 != 0 || !m_data.Has(m_offset, size)) {
        m_done = true;
        return false;
    }
    rec.type = type;
    rec.bytes = m_data.Sub(m_offset, size);
    m_offset += size;
    // The EMR_EOF record is still handed out; the call after it returns false.
    m_done = type == EMR_EOF;
    return true;
}
