/*
 * Writes and reads the record stream of a Windows metafile. The writer appends records to a sink
 * between Begin and End, tracks the largest record and the object slots in use, and puts the
 * header in front when finished. The reader checks that header and then steps from record to
 * record by their sizes, until META_EOF or a size that does not fit the data.
 */
#include "platform/WmfRecords.h"

#include <algorithm>

bool ReadPlaceableHeader(ByteView v, PlaceableHeader& h)
{
    if (v.size() < kPlaceableHeaderSize || v.U32(0) != kPlaceableKey)
        return false;
    h.key = kPlaceableKey;
    h.left = v.I16(6);
    h.top = v.I16(8);
    h.right = v.I16(10);
    h.bottom = v.I16(12);
    h.inch = v.U16(14);
    return true;
}

void WmfWriter::Words(WORD function, std::initializer_list<int> params)
{
    ByteSink& s = Begin(function);
    for (int p : params)
        s.I16(p);
    End();
}

ByteSink& WmfWriter::Begin(WORD function)
{
    m_recordStart = m_sink.Size();
    // A placeholder for the size, which End patches. There is one m_recordStart, so each record
    // must be ended before the next begins.
    m_sink.U32(0);
    m_sink.U16(function);
    return m_sink;
}

void WmfWriter::End()
{
    m_sink.Pad(2);
    // Sizes count 16-bit words and include the record's own header: three parameters make 4 + 2 +
    // 6 = 12 bytes, or 6 words.
    const DWORD words = DWORD((m_sink.Size() - m_recordStart) / 2);
    m_sink.PatchU32(m_recordStart, words);
    m_maxRecord = std::max(m_maxRecord, words);
}

WORD WmfWriter::NewObject()
{
    // Players give a new object the lowest free slot, so the same must happen here: with 0 to 2 in
    // use and 1 freed, the next is 1.
    const size_t free = size_t(std::find(m_used.begin(), m_used.end(), false) - m_used.begin());
    if (free == m_used.size())
        m_used.push_back(true);
    else
        m_used[free] = true;
    m_maxObjects = std::max(m_maxObjects, free + 1);
    return WORD(free);
}

void WmfWriter::FreeObject(WORD index)
{
    if (index < m_used.size())
        m_used[index] = false;
}

std::vector<uint8_t> WmfWriter::Finish()
{
    // Written first so that mtSize and mtMaxRecord include it. Each call appends another, so
    // finish once.
    Words(META_EOF, {});
    METAHEADER h;
    h.mtSize = DWORD((kWmfHeaderSize + m_sink.Size()) / 2);
    h.mtNoObjects = WORD(std::min<size_t>(m_maxObjects, 0xFFFF));
    h.mtMaxRecord = m_maxRecord;
    ByteSink out;
    out.U16(h.mtType);
    out.U16(h.mtHeaderSize);
    out.U16(h.mtVersion);
    out.U32(h.mtSize);
    out.U16(h.mtNoObjects);
    out.U32(h.mtMaxRecord);
    out.U16(h.mtNoParameters);
    out.Raw(m_sink.bytes.data(), m_sink.Size());
    return std::move(out.bytes);
}

bool WmfReader::Open(ByteView v)
{
    m_data = v;
    // Until the header has passed, Next returns false.
    m_done = true;
    if (v.size() < kWmfHeaderSize)
        return false;
    m_header.mtType = v.U16(0);
    m_header.mtHeaderSize = v.U16(2);
    m_header.mtVersion = v.U16(4);
    m_header.mtSize = v.U32(6);
    m_header.mtNoObjects = v.U16(10);
    m_header.mtMaxRecord = v.U32(12);
    m_header.mtNoParameters = v.U16(16);
    if ((m_header.mtType != 1 && m_header.mtType != 2) || m_header.mtHeaderSize != 9)
        return false;
    m_offset = kWmfHeaderSize;
    m_done = false;
    return true;
}

bool WmfReader::Next(WmfRecord& rec)
{
    if (m_done || !m_data.Has(m_offset, 6)) {
        m_done = true;
        return false;
    }
    const uint64_t bytes = uint64_t(m_data.U32(m_offset)) * 2;
    // A record is at least its 6-byte header, so the offset moves forward each time. The 64-bit
    // product keeps a large word count from wrapping to a small size.
    if (bytes < 6 || !m_data.Has(m_offset, bytes)) {
        m_done = true;
        return false;
    }
    rec.function = m_data.U16(m_offset + 4);
    rec.bytes = m_data.Sub(m_offset, size_t(bytes));
    m_offset += size_t(bytes);
    // The META_EOF record itself is still handed out; the call after it returns false.
    m_done = rec.function == META_EOF;
    return true;
}
