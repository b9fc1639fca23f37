/*
 * Searches a text given in pieces by carrying the last pattern length minus one characters in
 * m_tail from call to call.
 */
#include "system/StreamFind.h"

#include "platform/SzView.h"

size_t StreamFind::Find(std::wstring_view piece, size_t from)
{
    const size_t keep = m_pattern.size() - 1;
    piece = piece.substr(std::min(from, piece.size()));
    const size_t tail = m_tail.size();
    // A match across the join begins in the tail.
    std::wstring join = m_tail + std::wstring(piece.substr(0, keep));
    // With pattern "abc", tail "ab" and piece "cd", the join matches at 0 and the end in piece is
    // 0 + 3 - 2 = 1.
    const size_t across = tail ? join.find(m_pattern) : npos;
    const size_t inside = across == npos ? piece.find(m_pattern) : npos;
    if (across != npos || inside != npos) {
        m_tail.clear();
        const size_t end = across != npos ? across + m_pattern.size() - tail : inside + m_pattern.size();
        return from + end;
    }
    if (piece.size() >= keep)
        join.assign(piece.substr(piece.size() - keep));
    else
        join = m_tail + std::wstring(piece);
    m_tail = join.substr(join.size() > keep ? join.size() - keep : 0);
    return npos;
}
