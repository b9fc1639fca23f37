#include <algorithm>

#include "platform/SzView.h"
#include "system/StrTools.h"

int FindNoCase(const std::wstring& text, const std::wstring& pattern, int start)
{
    const size_t from = start < 0 ? 0 : size_t(start);
    size_t at = text.find(pattern, from);
    if (at == std::wstring::npos)
        at = ToLower(text).find(ToLower(pattern), from);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return a == b || ToLower(a) == ToLower(b);
}

namespace {

// ReplaceAll without rebuilding the text at every hit. The text is seen as
// done + pending + source[si..]: done lies before the search position, pending
// holds the part of the last replacement (and what followed it) still to be
// searched, and the untouched source follows. The first exact and the first
// case-folded hit in the source are cached, as the source never changes.
class Replacer {
public:
    Replacer(std::wstring source, std::wstring pattern, std::wstring replacement)
        : m_src(std::move(source)), m_pat(std::move(pattern)), m_rep(std::move(replacement))
    {
    }

    std::wstring Run()
    {
        m_done.reserve(m_src.size());
        while (Remaining() > 0) {
            const size_t hit = FindHit();
            if (hit == std::wstring::npos)
                break;
            ReplaceAt(hit);
        }
        Take(Remaining(), true);
        return m_done;
    }

private:
    struct NextHit {
        size_t at = 0;
        bool known = false;
    };

    size_t Remaining() const { return m_pend.size() + (m_src.size() - m_si); }

    // Offset of the next hit from the search position, exact matches first.
    size_t FindHit()
    {
        const std::wstring window = m_pend + m_src.substr(m_si, m_pat.empty() ? 0 : m_pat.size() - 1);
        size_t hit = InPending(window.find(m_pat));
        if (hit == npos)
            hit = InSource(m_nextExact, m_src, m_pat);
        if (hit != npos)
            return hit;
        const std::wstring lowerPat = ToLower(m_pat);
        hit = InPending(ToLower(window).find(lowerPat));
        if (hit == npos) {
            if (!m_haveLowerSrc) {
                m_lowerSrc = ToLower(m_src);
                m_haveLowerSrc = true;
            }
            hit = InSource(m_nextLower, m_lowerSrc, lowerPat);
        }
        return hit;
    }

    size_t InPending(size_t at) const { return at < m_pend.size() ? at : npos; }

    // A cached hit at or after the source position stays the first one there.
    size_t InSource(NextHit& next, const std::wstring& src, const std::wstring& pat)
    {
        if (!next.known || (next.at != npos && next.at < m_si)) {
            next.at = src.find(pat, m_si);
            next.known = true;
        }
        return next.at == npos ? npos : m_pend.size() + (next.at - m_si);
    }

    void ReplaceAt(size_t hit)
    {
        Take(hit, true);
        Take(m_pat.size(), false);
        m_pend.insert(0, m_rep);
        const size_t skip = m_rep.size() < m_pat.size() ? 0 : m_rep.size() - m_pat.size() + 1;
        Take(std::min(skip, Remaining()), true);
    }

    // Moves n characters from the front of pending and source to done (keep)
    // or drops them.
    void Take(size_t n, bool keep)
    {
        const size_t fromPend = std::min(n, m_pend.size());
        if (keep)
            m_done.append(m_pend, 0, fromPend);
        m_pend.erase(0, fromPend);
        const size_t fromSrc = n - fromPend;
        if (keep)
            m_done.append(m_src, m_si, fromSrc);
        m_si += fromSrc;
    }

    const std::wstring m_src;
    const std::wstring m_pat;
    const std::wstring m_rep;
    std::wstring m_lowerSrc;
    std::wstring m_done;
    std::wstring m_pend;
    size_t m_si = 0;
    NextHit m_nextExact;
    NextHit m_nextLower;
    bool m_haveLowerSrc = false;
};

} // namespace

std::wstring ReplaceAll(const wchar_t* text, const wchar_t* pattern, const wchar_t* replacement)
{
    return Replacer(text ? text : L"", pattern ? pattern : L"", replacement ? replacement : L"").Run();
}

std::wstring ReplaceCrLf(const std::wstring& text, const std::wstring& replacement)
{
    const std::wstring forCr = replacement.substr(0, 1);
    const std::wstring forLf = replacement.empty() ? std::wstring() : replacement.substr(1);
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\r')
            out += forCr;
        else if (c == L'\n')
            out += forLf;
        else
            out += c;
    }
    return out;
}
