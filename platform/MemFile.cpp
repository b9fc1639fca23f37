/*
 * Reads and writes share one position, which stays between 0 and the byte count.
 */
#include "platform/MemFile.h"

#include <algorithm>
#include <cstring>

UINT CMemFile::Read(void* buffer, UINT count)
{
    // The subtraction cannot wrap, as m_pos never passes the size.
    const size_t n = std::min<size_t>(count, m_bytes.size() - m_pos);
    if (n)
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (m_pos + count > m_bytes.size())
        m_bytes.resize(m_pos + count);
    if (count)
        std::memcpy(m_bytes.data() + m_pos, buffer, count);
    m_pos += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    const LONGLONG base = from == begin ? 0 : from == current ? LONGLONG(m_pos) : LONGLONG(m_bytes.size());
    // With 10 bytes, end plus 5 gives 10, start minus 5 gives 0.
    m_pos = size_t(std::clamp<LONGLONG>(base + offset, 0, LONGLONG(m_bytes.size())));
    return m_pos;
}
