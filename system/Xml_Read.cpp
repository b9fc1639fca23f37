#include "system/Xml_Read.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include <omp.h>

#include "platform/CharClass.h"
#include "platform/MappedFile.h"
#include "platform/SzView.h"
#include "platform/Utf8.h"
#include "platform/ZipEngine.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/ReadFailure.h"
#include "system/TextFiles.h"
#include "system/Xml_EncodingScan.h"
#include "system/Xml_Walk.h"

namespace {

constexpr int kMaxDepth = 1000;
std::atomic<size_t> g_maxToken{Xml_Limits{}.maxToken};
// The progress position moves at most once per this many characters read.
constexpr size_t kProgressStride = 1u << 16;
// The attribute of an element that a walk handed out: its number.
constexpr const wchar_t* kHandOutAttribute = L"#handed";

enum class Kind { None, Element, Comment, Instruction };

struct Item {
    Xml_E e;
    Kind kind = Kind::None;
    // Index of the last child that is an element (not a comment or a
    // processing instruction), -1 when none.
    int lastElementChild = -1;
};

bool IsNameStart(uint32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80 || c == '_' || c == ':' || c == '!' ||
           c == '?' || c == '/';
}

bool IsTagNameEnd(uint32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

bool IsQuote(uint32_t c) { return c == '"' || c == '\''; }

// How the reader sees the units of its text: wide characters, or the bytes
// of UTF-8. Every markup character is ASCII and a UTF-8 byte below 0x80 is
// always that character, so markup is found unit by unit and only names,
// values and texts are decoded; white space beyond ASCII is decoded where
// it can stand.
template <class U>
struct Units;

template <>
struct Units<wchar_t> {
    using View = std::wstring_view;
    static uint32_t Code(wchar_t c) { return uint32_t(c); }
    static size_t SpaceAt(View s, size_t i) { return Xml_IsSpace(Code(s[i])) ? 1 : 0; }
    static size_t SpaceBefore(View s, size_t, size_t i) { return Xml_IsSpace(Code(s[i - 1])) ? 1 : 0; }
    static void Append(std::wstring& out, View run) { out.append(run); }
    static bool IsAscii(View) { return false; }
};

template <>
struct Units<char> {
    using View = std::string_view;
    static uint32_t Code(char c) { return static_cast<unsigned char>(c); }
    static size_t SpaceAt(View s, size_t i)
    {
        const uint32_t b = Code(s[i]);
        if (b < 0x80)
            return Xml_IsSpace(b) ? 1 : 0;
        char32_t cp = 0;
        const size_t len = Utf8DecodeOne(s, i, cp);
        return len != 0 && IsSpaceW(wchar_t(cp)) ? len : 0;
    }
    // The white-space character that ends at i and begins at or after from.
    static size_t SpaceBefore(View s, size_t from, size_t i)
    {
        const uint32_t b = Code(s[i - 1]);
        if (b < 0x80)
            return Xml_IsSpace(b) ? 1 : 0;
        size_t lead = i - 1;
        while (lead > from && i - lead < 4 && (Code(s[lead]) & 0xC0) == 0x80)
            --lead;
        char32_t cp = 0;
        const size_t len = Utf8DecodeOne(s, lead, cp);
        return len == i - lead && IsSpaceW(wchar_t(cp)) ? len : 0;
    }
    // As Utf8ToWide, without a string of its own.
    static void Append(std::wstring& out, View run)
    {
        size_t n = out.size();
        out.resize(n + run.size());
        for (size_t i = 0; i < run.size();) {
            char32_t cp = Code(run[i]);
            const size_t len = cp < 0x80 ? 1 : Utf8DecodeOne(run, i, cp);
            out[n++] = len == 0 ? L'\xFFFD' : wchar_t(cp);
            i += len == 0 ? 1 : len;
        }
        out.resize(n);
    }
    static bool IsAscii(View run)
    {
        return std::all_of(run.begin(), run.end(), [](char c) { return Code(c) < 0x80; });
    }
};

// ASCII without a reference: the text's characters are its bytes.
inline bool IsPlainAscii(std::string_view run)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(run.data());
    const size_t n = run.size();
    size_t i = 0;
    // Eight bytes at a time: no high bit and no "&" (0x26) among them.
    constexpr uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t amp = w ^ (kOnes * 0x26);
        if ((w & kHigh) != 0 || ((amp - kOnes) & ~amp & kHigh) != 0)
            return false;
    }
    for (; i < n; ++i)
        if (p[i] >= 0x80 || p[i] == '&')
            return false;
    return true;
}

// The character of a reference's body (between "&" and ";"), or 0.
template <class U>
wchar_t DecodeReference(std::basic_string_view<U> body)
{
    static const char* const names[] = {"lt", "gt", "amp", "quot", "apos"};
    static const wchar_t chars[] = {L'<', L'>', L'&', L'"', L'\''};
    for (size_t k = 0; k < 5; ++k) {
        const std::string_view name(names[k]);
        if (body.size() == name.size() && std::equal(body.begin(), body.end(), name.begin()))
            return chars[k];
    }
    if (body.size() < 2 || body[0] != U('#'))
        return 0;
    const bool hex = body[1] == U('x') || body[1] == U('X');
    const auto digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7)
        return 0;
    uint32_t v = 0;
    for (U unit : digits) {
        const uint32_t d = Units<U>::Code(unit);
        int x = -1;
        if (d >= '0' && d <= '9')
            x = int(d - '0');
        else if (hex && d >= 'a' && d <= 'f')
            x = int(d - 'a' + 10);
        else if (hex && d >= 'A' && d <= 'F')
            x = int(d - 'A' + 10);
        if (x < 0)
            return 0;
        v = v * (hex ? 16 : 10) + uint32_t(x);
    }
    const bool valid = v >= 1 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
    return valid ? wchar_t(v) : 0;
}

// Appends the text with its references decoded.
template <class U>
void AppendDecoded(std::wstring& out, std::basic_string_view<U> text)
{
    size_t done = 0;
    for (size_t amp = text.find(U('&')); amp != npos; amp = text.find(U('&'), amp + 1)) {
        // A reference body is at most "#x10FFFF" long: look no further for ";".
        const size_t semi = text.substr(amp + 1, 10).find(U(';'));
        const wchar_t c = semi == npos ? 0 : DecodeReference(text.substr(amp + 1, semi));
        if (c == 0)
            continue;
        Units<U>::Append(out, text.substr(done, amp - done));
        out += c;
        done = amp + semi + 2;
        amp = done - 1;
    }
    Units<U>::Append(out, text.substr(done));
}

// Calls token(from, to) for each token of text (see Xml_SplitTag): a token
// is one run of the text, quoted runs inside it included.
template <class U, class F>
void ForEachToken(std::basic_string_view<U> text, F&& token)
{
    size_t start = npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = Units<U>::Code(text[i]);
        const size_t space = IsQuote(c) ? 0 : Units<U>::SpaceAt(text, i);
        if (space != 0 || c == '/') {
            if (start != npos)
                token(start, i);
            start = npos;
            i += space == 0 ? 0 : space - 1;
            continue;
        }
        if (start == npos)
            start = i;
        if (IsQuote(c)) {
            const size_t close = text.find(text[i], i + 1);
            i = close == npos ? text.size() - 1 : close;
        }
    }
    if (start != npos)
        token(start, text.size());
}

// --- Runs of plain empty elements (see Xml_Walker::RunTaker) ---------------

bool IsPlainSpace(char c) { return static_cast<unsigned char>(c) < 0x80 && Xml_IsSpace(static_cast<unsigned char>(c)); }

bool IsPlainNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

bool IsPlainValueChar(char c)
{
    return c > ' ' && c < 0x7F && c != '"' && c != '\'' && c != '&' && c != '<' && c != '>' && c != '/' && c != '=';
}

// The end (after "/>") of the plain empty element of that name at p, its
// attributes in out; npos when what stands at p is anything else.
size_t PlainElementEnd(std::string_view text, size_t p, std::string_view name, std::vector<Xml_PlainAttribute>& out)
{
    out.clear();
    const size_t n = text.size();
    if (n - p < name.size() + 3 || text[p] != '<' || text.compare(p + 1, name.size(), name) != 0)
        return npos;
    size_t i = p + 1 + name.size();
    while (true) {
        const size_t spaced = i;
        while (i < n && IsPlainSpace(text[i]))
            ++i;
        if (i + 1 < n && text[i] == '/' && text[i + 1] == '>')
            return i + 2;
        const size_t nameFrom = i;
        while (i < n && IsPlainNameChar(text[i]))
            ++i;
        const std::string_view attribute = text.substr(nameFrom, i - nameFrom);
        const bool quoted = i + 1 < n && text[i] == '=' && (text[i + 1] == '"' || text[i + 1] == '\'');
        if (nameFrom == spaced || attribute.empty() || attribute.substr(0, 5) == "xmlns" || !quoted)
            return npos;
        const char quote = text[i + 1];
        const size_t valueFrom = i += 2;
        while (i < n && IsPlainValueChar(text[i]))
            ++i;
        if (i >= n || text[i] != quote)
            return npos;
        out.push_back({attribute, text.substr(valueFrom, i - valueFrom)});
        ++i;
    }
}

// Parses the plain elements that begin in [from, to) into the piece: where
// it stopped, to when at all of them.
size_t ParsePiece(std::string_view text, size_t from, size_t to, std::string_view name, size_t piece,
                  Xml_RunTaker& taker)
{
    std::vector<Xml_PlainAttribute> attributes;
    for (size_t p = from;;) {
        while (p < to && IsPlainSpace(text[p]))
            ++p;
        if (p >= to)
            return to;
        const size_t end = PlainElementEnd(text, p, name, attributes);
        if (end == npos || !taker.Parse(piece, attributes.data(), attributes.size()))
            return p;
        p = end;
    }
}

// One try at the run that follows pos: [pos, pos + span) cut into pieces
// at "<", parsed on the team and joined while each piece reached the next.
// The position after what was joined; complete when that is the span's end.
size_t TakeRunSpan(std::string_view text, size_t pos, size_t span, std::string_view name, Xml_RunTaker& taker,
                   bool& complete)
{
    constexpr size_t kPieceBytes = size_t(1) << 15;
    const size_t threads = size_t(std::max(1, omp_get_max_threads()));
    const size_t pieces = std::clamp<size_t>(span / kPieceBytes, 1, 16 * threads);
    std::vector<size_t> starts(pieces + 1), stops(pieces);
    starts[0] = pos;
    for (size_t k = 1; k <= pieces; ++k) {
        const size_t at = text.find('<', pos + span * k / pieces);
        starts[k] = std::max(starts[k - 1], at == npos ? text.size() : at);
    }
    taker.Begin(pieces);
#pragma omp parallel for schedule(dynamic, 1) if (pieces > 1)
    for (long long k = 0; k < (long long)pieces; ++k)
        stops[size_t(k)] = ParsePiece(text, starts[size_t(k)], starts[size_t(k) + 1], name, size_t(k), taker);
    size_t whole = 0;
    while (whole < pieces && stops[whole] == starts[whole + 1])
        ++whole;
    complete = whole == pieces;
    taker.Join(complete ? pieces : whole + 1);
    return complete ? starts[pieces] : stops[whole];
}

// The children of the elements being read, innermost last, in blocks of
// fixed size: pushing never moves what the stack holds, and the blocks above
// the top (but one) are freed, so gathering costs about one allocation per
// block and never twice the elements.
class ElementStack {
public:
    size_t Size() const { return m_size; }
    void Push(Xml_E&& e)
    {
        if (m_size == m_blocks.size() * kBlock)
            m_blocks.push_back(std::make_unique<Xml_E[]>(kBlock));
        At(m_size++) = std::move(e);
    }
    void Push(const Xml_E& e) { Push(Xml_E(e)); }
    // The elements from index first on, moved into a list of their own and
    // removed from the stack.
    std::vector<Xml_E> TakeFrom(size_t first)
    {
        std::vector<Xml_E> list;
        list.reserve(m_size - first);
        for (size_t i = first; i < m_size; ++i)
            list.push_back(std::move(At(i)));
        m_size = first;
        m_blocks.resize(std::min(m_blocks.size(), m_size / kBlock + 2));
        return list;
    }

private:
    static constexpr size_t kBlock = 1024;
    Xml_E& At(size_t i) { return m_blocks[i / kBlock][i % kBlock]; }
    std::vector<std::unique_ptr<Xml_E[]>> m_blocks;
    size_t m_size = 0;
};

UINT ProgressTotal(size_t length)
{
    return UINT(std::min<size_t>(length, 0xFFFFFFFFu));
}

// A text that grows while it is read (its bytes still arriving).
template <class U>
class GrowingText {
public:
    virtual ~GrowingText() = default;
    // The text so far: longer than the last answer, or the same once the
    // text has ended.
    virtual std::basic_string_view<U> Longer() = 0;
};

// One reading of a text: the position rules, the names of the elements
// being read, the children gathered so far and the reasons to stop. Equal
// names share one Xml_Name, and each element's lists are made to measure.
template <class U>
class Reader {
public:
    using View = std::basic_string_view<U>;

    Reader(View text, MessageBase* progress) : m_text(text), m_progress(progress) {}

    // The next "<" at or after pos that can start a tag; npos when none.
    size_t NextTagStart(size_t pos);
    // Reads the tag starting at pos; pos then stands after what was consumed
    // (unchanged when the result has no kind).
    Item ReadItem(size_t& pos, int depth);
    // Xml_ParseTag of the characters [from, to).
    Xml_E ParseTag(size_t from, size_t to)
    {
        ParseTagInto(from, to);
        return m_tag;
    }
    size_t Size() const { return m_text.size(); }

    // Hands each outermost element of one of the names to take() as soon as
    // it is read, leaving in its place an empty element of its name with its
    // hand-out number; outside those elements only names are kept.
    void HandOut(const std::unordered_set<std::wstring>* names, std::function<void(Xml_E&&)> take)
    {
        m_handOutNames = names;
        m_take = std::move(take);
    }
    // Tells the walker of every element met outside elements read whole;
    // those it takes whole leave nothing in the document.
    void Walk(Xml_Walker* walker) { m_walker = walker; }
    // The text is known to hold no unit from 0x80 on: a run is plain when
    // it holds no reference.
    void KnownAscii() { m_knownAscii = true; }
    // The text given is the start of growing: wherever the reading would
    // meet its end, it first waits for more.
    void Grow(GrowingText<U>* growing) { m_growing = growing; }

    bool stopped = false;
    bool failed = false;

private:
    // Outside the elements handed out whole, a walk keeps names only.
    bool NamesOnly() const { return (m_handOutNames || m_walker) && m_keeping == 0; }
    bool IsHandedOut(const std::wstring& name) const
    {
        return m_handOutNames && m_keeping == 0 && m_handOutNames->count(name) != 0;
    }

    // The text grown by what has arrived; false when it has ended.
    bool More();
    // Grows the text to at least end units; false when it ends short.
    bool Need(size_t end);
    // The first c at or after from in the whole text.
    size_t FindUnit(U c, size_t from);
    bool StartsWith(size_t pos, std::string_view s);
    size_t Find(std::string_view s, size_t from);
    Item ReadComment(size_t& pos);
    Item ReadInstruction(size_t& pos);
    Item ReadElement(size_t& pos, int depth);
    // Reads the tag of the characters [from, to) into m_tag.
    void ParseTagInto(size_t from, size_t to);
    void ReadContent(Item& item, size_t& pos, int depth);
    bool AddPending(Xml_E&& child);
    bool ReadEndTag(size_t p, const std::wstring& name, size_t& pos);
    size_t FindTagEnd(size_t p);
    size_t FindQuote(U quote, size_t from);
    // The text of an element being read as bytes while it is all ASCII
    // without references (UTF-8 documents only); bytes is null once it is
    // held wide.
    struct NarrowText {
        std::string* bytes = nullptr;
        // The text while it is one run: where it stands, copied to bytes
        // only when a second run joins it.
        std::string_view only;
        void Flush()
        {
            if (!only.empty())
                bytes->assign(only);
            only = {};
        }
        std::string_view Bytes() const { return only.empty() ? std::string_view(*bytes) : only; }
    };
    void AppendRun(std::wstring& text, NarrowText& narrow, size_t from, size_t to) const;
    void Trim(size_t& from, size_t& to) const;
    const Xml_Name& Intern(View name);
    // Intern of the name at place k of a tag (0 the element's name, then its
    // attributes): tags of a run tend to repeat the names of the last one,
    // which are found without hashing.
    const Xml_Name& InternAt(size_t k, View name);
    Xml_Text MakeValue(View value);
    void ShowProgress(size_t pos);
    void Stop() { stopped = true; }
    // After the empty element at start was taken whole (pos after it): the
    // plain siblings of its name that follow, when the walker has a taker
    // for them and the run has gone on long enough; pos then after them.
    void FollowRun(size_t start, size_t& pos);
    // Grows the text over all that a try at the run's span [pos, pos + span)
    // looks at: the span, the "<" after it and a tag name beyond.
    void NeedRunSpan(size_t pos, size_t span, View name);

    View m_text;
    GrowingText<U>* m_growing = nullptr;
    MessageBase* m_progress;
    bool m_knownAscii = false;
    size_t m_shown = 0;
    std::unordered_map<std::wstring_view, int> m_open;
    std::unordered_map<View, Xml_Name> m_names;
    std::vector<std::pair<View, const Xml_Name*>> m_lastNames; // by place in the tag
    ElementStack m_pending;
    std::deque<std::wstring> m_texts;
    std::deque<std::string> m_narrowTexts;
    std::wstring m_scratch;
    // Positions from which no double quote / apostrophe follows (searches
    // that failed once are not repeated).
    size_t m_noQuoteFrom[2] = {npos, npos};
    const std::unordered_set<std::wstring>* m_handOutNames = nullptr;
    std::function<void(Xml_E&&)> m_take;
    int m_keeping = 0; // depth inside elements being read for a hand-out
    Xml_Walker* m_walker = nullptr;
    // The tag read last: one element refilled tag after tag, so that a walk
    // makes no element and no attribute list per tag it only looks at.
    Xml_E m_tag;
    Xml_Name m_tagName; // its name
    int m_handed = 0;
    std::unordered_map<std::wstring, Xml_Name> m_standNames;
    Xml_Name m_handOutName{kHandOutAttribute};
    // The run of empty elements taken whole: their name, where the first
    // stood, how many, and how many a try on the team waits for (more after
    // a try that took less than half of its span, so that failing tries cost
    // little).
    View m_runName;
    size_t m_runFrom = 0, m_runCount = 0, m_runWait = kRunFirstTry;
    static constexpr size_t kRunFirstTry = 64;

    const Xml_Name& StandName(const std::wstring& name)
    {
        return m_standNames.try_emplace(name, name).first->second;
    }
};

template <class U>
bool Reader<U>::More()
{
    if (!m_growing)
        return false;
    const View longer = m_growing->Longer();
    if (longer.size() <= m_text.size()) {
        m_growing = nullptr;
        return false;
    }
    m_text = longer;
    return true;
}

template <class U>
bool Reader<U>::Need(size_t end)
{
    while (m_text.size() < end) {
        if (!More())
            return false;
    }
    return true;
}

template <class U>
size_t Reader<U>::FindUnit(U c, size_t from)
{
    for (;;) {
        const size_t p = m_text.find(c, from);
        const size_t searched = m_text.size();
        if (p != npos || !More())
            return p;
        from = std::max(from, searched);
    }
}

template <class U>
bool Reader<U>::StartsWith(size_t pos, std::string_view s)
{
    Need(pos + s.size());
    if (pos > m_text.size() || m_text.size() - pos < s.size())
        return false;
    for (size_t k = 0; k < s.size(); ++k) {
        if (m_text[pos + k] != U(s[k]))
            return false;
    }
    return true;
}

template <class U>
size_t Reader<U>::Find(std::string_view s, size_t from)
{
    for (size_t p = FindUnit(U(s[0]), from); p != npos; p = FindUnit(U(s[0]), p + 1)) {
        if (StartsWith(p, s))
            return p;
    }
    return npos;
}

template <class U>
size_t Reader<U>::NextTagStart(size_t pos)
{
    for (size_t p = FindUnit(U('<'), pos); p != npos; p = FindUnit(U('<'), p + 1)) {
        if (Need(p + 2) && IsNameStart(Units<U>::Code(m_text[p + 1])))
            return p;
    }
    return npos;
}

template <class U>
size_t Reader<U>::FindQuote(U quote, size_t from)
{
    size_t& none = m_noQuoteFrom[quote == U('"') ? 0 : 1];
    if (none != npos && from >= none)
        return npos;
    const size_t q = FindUnit(quote, from);
    if (q == npos)
        none = std::min(none, from);
    return q;
}

// The ">" that ends the tag at p. A quote that opens an attribute value
// (after "=") hides every ">" up to its closing quote; a quote that is never
// closed hides nothing.
template <class U>
size_t Reader<U>::FindTagEnd(size_t p)
{
    bool afterEquals = false;
    for (size_t i = p + 1; i < m_text.size() || More(); ++i) {
        const uint32_t c = Units<U>::Code(m_text[i]);
        if (c == '>')
            return i;
        if (c == '=') {
            afterEquals = true;
        } else if (IsQuote(c) && afterEquals) {
            const size_t q = FindQuote(m_text[i], i + 1);
            if (q != npos)
                i = q;
            afterEquals = false;
        } else if (afterEquals) {
            // A character beyond ASCII is decoded whole.
            if (c >= 0x80)
                Need(i + 4);
            const size_t space = Units<U>::SpaceAt(m_text, i);
            afterEquals = space != 0;
            i += space == 0 ? 0 : space - 1;
        }
    }
    return npos;
}

// Moves from and to past the white space at both ends of [from, to).
template <class U>
void Reader<U>::Trim(size_t& from, size_t& to) const
{
    while (from < to) {
        const size_t n = Units<U>::SpaceAt(m_text, from);
        if (n == 0 || from + n > to)
            break;
        from += n;
    }
    while (to > from) {
        const size_t n = Units<U>::SpaceBefore(m_text, from, to);
        if (n == 0)
            break;
        to -= n;
    }
}

// Appends the trimmed, decoded characters [from, to) to the element's text,
// after a blank when it already holds some.
template <class U>
void Reader<U>::AppendRun(std::wstring& text, NarrowText& narrow, size_t from, size_t to) const
{
    Trim(from, to);
    if (from == to)
        return;
    const View run = m_text.substr(from, to - from);
    if constexpr (std::is_same_v<U, char>) {
        if (narrow.bytes) {
            if (m_knownAscii ? run.find('&') == npos : IsPlainAscii(run)) {
                if (narrow.bytes->empty() && narrow.only.empty()) {
                    narrow.only = run;
                    return;
                }
                narrow.Flush();
                *narrow.bytes += ' ';
                narrow.bytes->append(run);
                return;
            }
            narrow.Flush();
            text.assign(narrow.bytes->begin(), narrow.bytes->end());
            narrow.bytes = nullptr;
        }
    }
    if (!text.empty())
        text += L' ';
    AppendDecoded(text, run);
}

template <class U>
const Xml_Name& Reader<U>::Intern(View name)
{
    auto it = m_names.find(name);
    if (it == m_names.end()) {
        m_scratch.clear();
        Units<U>::Append(m_scratch, name);
        it = m_names.emplace(name, Xml_Name(m_scratch)).first;
    }
    return it->second;
}

template <class U>
const Xml_Name& Reader<U>::InternAt(size_t k, View name)
{
    if (k < m_lastNames.size() && m_lastNames[k].first == name)
        return *m_lastNames[k].second;
    const Xml_Name& interned = Intern(name);
    if (k >= m_lastNames.size())
        m_lastNames.resize(k + 1);
    m_lastNames[k] = {name, &interned};
    return interned;
}

template <class U>
Xml_Text Reader<U>::MakeValue(View value)
{
    if (value.find(U('&')) == npos) {
        if constexpr (std::is_same_v<U, char>) {
            if (Units<U>::IsAscii(value))
                return Xml_Text::FromLatin1(value);
        } else {
            return Xml_Text(value);
        }
    }
    m_scratch.clear();
    AppendDecoded(m_scratch, value);
    return Xml_Text(m_scratch);
}

template <class U>
void Reader<U>::ParseTagInto(size_t from, size_t to)
{
    Trim(from, to);
    const View t = m_text.substr(from, to - from);
    const auto code = [&](size_t i) { return Units<U>::Code(t[i]); };
    const bool instruction = t.size() >= 2 && code(0) == '?' && code(t.size() - 1) == '?';
    const bool comment = t.size() >= 5 && StartsWith(from, "!--") && StartsWith(to - 2, "--");
    if (t.empty() || instruction || comment) {
        m_tag.RefillTag(Xml_Name()).clear();
        return;
    }
    std::vector<Xml_Attribute>* list = nullptr;
    size_t count = 0;
    bool keep = true, tooLong = false;
    const size_t maxToken = g_maxToken.load();
    ForEachToken(t, [&](size_t b, size_t e) {
        tooLong = tooLong || e - b > maxToken;
        if (tooLong)
            return;
        const View token = t.substr(b, e - b);
        if (!list) {
            m_tagName = InternAt(0, token);
            list = &m_tag.RefillTag(m_tagName);
            keep = !NamesOnly() || IsHandedOut(m_tagName.Str()) || m_walker;
            return;
        }
        if (!keep)
            return;
        const size_t eq = token.find(U('='));
        if (eq == npos)
            return;
        View value = token.substr(eq + 1);
        if (value.size() >= 2 && IsQuote(Units<U>::Code(value.front())) && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // Slots already held are assigned over: no allocation, and no count
        // for a name that stands where it stood in the last tag.
        const Xml_Name& attribute = InternAt(count + 1, token.substr(0, eq));
        if (count < list->size())
            (*list)[count].Assign(attribute, MakeValue(value));
        else
            list->emplace_back(attribute, MakeValue(value));
        ++count;
    });
    if (tooLong) {
        ReportReadFailure(L"XML", L"タグの名前か属性が " + std::to_wstring(maxToken) + L" 文字より長くなっています",
                          list ? ElementAt(m_tagName.Str()) : std::wstring());
        failed = true;
        Stop();
        list = nullptr;
        count = 0;
    }
    if (!list) {
        m_tagName = Xml_Name();
        list = &m_tag.RefillTag(m_tagName);
    }
    list->resize(count);
}

template <class U>
Item Reader<U>::ReadItem(size_t& pos, int depth)
{
    if (StartsWith(pos, "<!--"))
        return ReadComment(pos);
    if (StartsWith(pos, "<?"))
        return ReadInstruction(pos);
    if (StartsWith(pos, "</")) {
        // An end tag that closes nothing being read is skipped.
        const size_t gt = FindUnit(U('>'), pos);
        if (gt == npos)
            Stop();
        else
            pos = gt + 1;
        return Item();
    }
    return ReadElement(pos, depth);
}

// The writer frames a comment's text by tabs: they are dropped here, so that
// a comment read and written again keeps its text.
template <class U>
Item Reader<U>::ReadComment(size_t& pos)
{
    const size_t end = Find("-->", pos + 4);
    if (end == npos) {
        Stop();
        return Item();
    }
    View inner = m_text.substr(pos + 4, end - pos - 4);
    if (inner.size() >= 2 && inner.front() == U('\t') && inner.back() == U('\t'))
        inner = inner.substr(1, inner.size() - 2);
    std::wstring text;
    if (!NamesOnly())
        Units<U>::Append(text, inner);
    Item item;
    item.e.SetComment(text);
    item.kind = Kind::Comment;
    pos = end + 3;
    return item;
}

template <class U>
Item Reader<U>::ReadInstruction(size_t& pos)
{
    const size_t end = Find("?>", pos + 2);
    if (end == npos) {
        Stop();
        return Item();
    }
    Item item;
    item.e = ParseTag(pos + 2, end);
    item.kind = Kind::Instruction;
    pos = end + 2;
    return item;
}

template <class U>
Item Reader<U>::ReadElement(size_t& pos, int depth)
{
    if (depth > kMaxDepth) {
        failed = true;
        Stop();
        return Item();
    }
    const size_t start = pos, end = FindTagEnd(pos);
    if (end == npos) {
        Stop();
        return Item();
    }
    ParseTagInto(pos + 1, end);
    if (failed)
        return Item();
    Item item;
    item.kind = Kind::Element;
    size_t from = pos + 1, to = end;
    Trim(from, to);
    pos = end + 1;
    const bool hasContent = from == to || m_text[to - 1] != U('/');
    bool handOut = IsHandedOut(m_tag.Name());
    const bool walked = m_walker && m_keeping == 0 && !handOut && !m_tag.Name().empty();
    if (walked) {
        handOut = m_walker->Start(m_tag);
        // An empty element taken whole is the tag itself: handed over as it
        // stands, without a copy.
        if (handOut && !hasContent) {
            m_walker->Take(std::move(m_tag));
            FollowRun(start, pos);
            return item;
        }
    }
    // The document keeps the names of the elements walked into.
    item.e = walked && !handOut ? Xml_E(m_tagName, {}) : Xml_E(m_tag);
    m_keeping += handOut ? 1 : 0;
    if (hasContent)
        ReadContent(item, pos, depth);
    if (walked && !handOut)
        m_walker->End();
    if (walked && handOut) {
        --m_keeping;
        m_walker->Take(std::exchange(item.e, Xml_E()));
    } else if (handOut) {
        --m_keeping;
        // Stands share their names: a document may hand out millions.
        Xml_E stand(StandName(item.e.Name()),
                    {Xml_Attribute(m_handOutName, Xml_Text(std::to_wstring(m_handed++)))});
        m_take(std::exchange(item.e, std::move(stand)));
    }
    return item;
}

template <class U>
void Reader<U>::NeedRunSpan(size_t pos, size_t span, View name)
{
    if (!Need(pos + span))
        return;
    const size_t next = FindUnit(U('<'), pos + span);
    if (next != npos)
        Need(next + name.size() + 4);
}

template <class U>
void Reader<U>::FollowRun(size_t start, size_t& pos)
{
    if constexpr (std::is_same_v<U, char>) {
        Xml_RunTaker* taker = m_walker->RunTaker();
        const View name = m_lastNames.empty() ? View() : m_lastNames[0].first;
        if (!taker || name.empty())
            return;
        if (name != m_runName) {
            m_runName = name;
            m_runFrom = start;
            m_runCount = 0;
        }
        if (++m_runCount < m_runWait)
            return;
        // Spans double while each is taken whole: a try never looks further
        // ahead than twice what the run has shown so far.
        for (size_t span = pos - m_runFrom; pos < m_text.size() || More(); span *= 2) {
            NeedRunSpan(pos, span, name);
            span = std::min(span, m_text.size() - pos);
            bool complete = false;
            const size_t next = TakeRunSpan(m_text, pos, span, name, *taker, complete);
            const bool most = 2 * (next - pos) >= span;
            pos = next;
            ShowProgress(pos);
            if (!complete) {
                m_runWait = most ? kRunFirstTry : 2 * m_runWait;
                break;
            }
        }
        m_runFrom = pos;
        m_runCount = 0;
    } else {
        (void)start;
        (void)pos;
    }
}

// At the end tag at p: true when it is the element's own (pos then after it).
template <class U>
bool Reader<U>::ReadEndTag(size_t p, const std::wstring& name, size_t& pos)
{
    size_t n = p + 2;
    while ((n < m_text.size() || More()) && !IsTagNameEnd(Units<U>::Code(m_text[n])))
        ++n;
    m_scratch.clear();
    Units<U>::Append(m_scratch, m_text.substr(p + 2, n - p - 2));
    const size_t gt = FindUnit(U('>'), n);
    if (m_scratch == name) {
        if (gt == npos)
            Stop();
        pos = gt == npos ? m_text.size() : gt + 1;
        return true;
    }
    if (m_open.count(m_scratch) != 0) {
        // An enclosing element's end: this one ends here.
        pos = p;
        return true;
    }
    if (gt == npos)
        Stop();
    pos = gt == npos ? m_text.size() : gt + 1;
    return stopped;
}

// Gathers the child as Xml_E::AddChild adds it; true when it added some.
template <class U>
bool Reader<U>::AddPending(Xml_E&& child)
{
    if (!child.Name().empty()) {
        m_pending.Push(std::move(child));
        return true;
    }
    const size_t before = m_pending.Size();
    for (const Xml_E& c : child.Children())
        m_pending.Push(c);
    return m_pending.Size() > before;
}

template <class U>
void Reader<U>::ShowProgress(size_t pos)
{
    if (m_progress && pos - m_shown >= kProgressStride) {
        m_shown = pos;
        m_progress->SetPos(ProgressTotal(pos));
    }
}

template <class U>
void Reader<U>::ReadContent(Item& item, size_t& pos, int depth)
{
    const std::wstring& name = item.e.Name();
    if (!name.empty())
        ++m_open[name];
    const size_t first = m_pending.Size();
    // One text buffer a depth, kept between elements: texts grow without
    // fresh allocations.
    if (m_texts.size() <= size_t(depth))
        m_texts.resize(size_t(depth) + 1);
    std::wstring& text = m_texts[size_t(depth)];
    text.clear();
    // UTF-8 texts of ASCII without references are gathered as bytes, and
    // become wide only when a run of another kind joins them.
    NarrowText narrow;
    if constexpr (std::is_same_v<U, char>) {
        if (m_narrowTexts.size() <= size_t(depth))
            m_narrowTexts.resize(size_t(depth) + 1);
        narrow.bytes = &m_narrowTexts[size_t(depth)];
        narrow.bytes->clear();
    }
    while (!stopped) {
        const size_t p = NextTagStart(pos);
        if (!NamesOnly())
            AppendRun(text, narrow, pos, p == npos ? m_text.size() : p);
        if (p == npos) {
            pos = m_text.size();
            break;
        }
        if (StartsWith(p, "</")) {
            if (ReadEndTag(p, name, pos))
                break;
            continue;
        }
        pos = p;
        Item child = ReadItem(pos, depth + 1);
        if (child.kind == Kind::None)
            continue;
        if (AddPending(std::move(child.e)) && child.kind == Kind::Element)
            item.lastElementChild = int(m_pending.Size() - first) - 1;
        ShowProgress(pos);
    }
    if (!name.empty()) {
        auto it = m_open.find(name);
        if (--it->second == 0)
            m_open.erase(it);
    }
    if (m_pending.Size() > first)
        item.e.SetChildren(m_pending.TakeFrom(first));
    if (narrow.bytes)
        item.e.SetText(Xml_Text::FromLatin1(narrow.Bytes()));
    else
        item.e.SetText(text);
}

// The result among the top-level items (see Xml_ParseDocument).
Xml_E PickDocument(std::vector<Xml_E>& top, const std::vector<Item>& items)
{
    const size_t n = top.size();
    if (n == 0)
        return Xml_E(L"root");
    size_t chosen = n - 1;
    for (size_t i = n; i-- > 0;) {
        if (items[i].kind == Kind::Element) {
            chosen = i;
            break;
        }
    }
    Xml_E result = std::move(top[chosen]);
    if (result.Name() != L"!DOCTYPE")
        return result;
    const int inner = items[chosen].lastElementChild;
    return result.TakeChild(inner >= 0 ? inner : result.GetChildCount() - 1);
}

// What a walk hands out (see Xml_WalkFile and Xml_WalkFileEvents); none for
// a whole reading.
struct HandOut {
    const std::unordered_set<std::wstring>* names = nullptr;
    std::function<void(Xml_E&&)> take;
    Xml_Walker* walker = nullptr;
};

// A text read while it grows: its start, where it grows and the length
// expected (for the progress).
template <class U>
struct Growing {
    GrowingText<U>* text = nullptr;
    size_t expected = 0;
};

template <class U>
Xml_E ParseDocument(std::basic_string_view<U> text, const HandOut& handOut = {}, bool knownAscii = false,
                    const Growing<U>& growing = {})
{
    MessageMFC progress(L"XML 読み込み中 ...", ProgressTotal(growing.text ? growing.expected : text.size()));
    Reader<U> reader(text, &progress);
    if (knownAscii)
        reader.KnownAscii();
    reader.Grow(growing.text);
    if (handOut.names)
        reader.HandOut(handOut.names, handOut.take);
    reader.Walk(handOut.walker);
    std::vector<Xml_E> top;
    std::vector<Item> items; // kinds of the top-level items, elements moved out
    size_t pos = 0;
    while (!reader.stopped) {
        const size_t p = reader.NextTagStart(pos);
        if (p == npos)
            break;
        pos = p;
        Item item = reader.ReadItem(pos, 1);
        if (item.kind == Kind::None)
            continue;
        Xml_E holder;
        holder.AddChild(std::move(item.e));
        for (int i = 0, n = holder.GetChildCount(); i < n; ++i) {
            top.push_back(holder.TakeChild(0));
            items.push_back(Item{Xml_E(), item.kind, item.lastElementChild});
        }
    }
    if (reader.failed)
        return Xml_E();
    return PickDocument(top, items);
}

// The encoding that the first four bytes of a document without a
// byte-order mark show ("<?" or "<" and zeros), 0 when they show none.
int EncodingOfFirstBytes(const BYTE* bytes, size_t size)
{
    static const struct {
        BYTE b[4];
        int code;
    } starts[] = {{{0x3C, 0, 0x3F, 0}, ENC_UTF16LE},
                  {{0x3C, 0, 0, 0}, ENC_UTF32LE},
                  {{0, 0x3C, 0, 0x3F}, ENC_UTF16BE},
                  {{0, 0, 0, 0x3C}, ENC_UTF32BE}};
    for (const auto& s : starts) {
        if (size >= 4 && std::equal(s.b, s.b + 4, bytes))
            return s.code;
    }
    return 0;
}

// Whether a byte from 0x80 on is among them (without one the guess is
// ASCII).
bool HasHighByte(const BYTE* bytes, size_t size)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        uint64_t w[4];
        std::memcpy(w, bytes + i, sizeof w);
        if (((w[0] | w[1] | w[2] | w[3]) & kHigh) != 0)
            return true;
    }
    for (; i < size; ++i)
        if (bytes[i] >= 0x80)
            return true;
    return false;
}

int GuessedEncoding(const BYTE* bytes, size_t size)
{
    EncodingGuess guess;
    guess.Feed(bytes, size);
    return guess.Result();
}

// How a file's bytes are decoded: as LoadText decodes them, and by the first
// bytes when there is no mark.
struct BytesReading {
    int code = 0;
    size_t mark = 0;
    // No byte from 0x80 on (found only without a mark).
    bool knownAscii = false;
};

// The mark and the encoding its first bytes show (0 for none: the guess
// then needs all bytes); the first four bytes or all when fewer.
BytesReading FirstBytesReading(const BYTE* data, size_t size)
{
    BytesReading r;
    r.code = ByteOrderMark(data, size, r.mark);
    if (r.mark == 0)
        r.code = EncodingOfFirstBytes(data, size);
    return r;
}

// The reading of all bytes; hasHigh() tells whether a byte from 0x80 on is
// among them, asked only without a mark and a code from the first bytes.
template <typename HasHigh>
BytesReading ReadingOf(const BYTE* data, size_t size, HasHigh hasHigh)
{
    BytesReading r = FirstBytesReading(data, size);
    if (r.mark == 0 && r.code == 0) {
        r.knownAscii = !hasHigh();
        r.code = r.knownAscii ? ENC_ASCII : GuessedEncoding(data, size);
    }
    return r;
}

// Whether the reading takes the bytes in place, as UTF-8: an ASCII guess
// may end on one high byte, which code page 932 decodes.
bool IsReadInPlace(const BytesReading& r, const BYTE* data, size_t size)
{
    const bool ascii = r.code == ENC_ASCII && (size == r.mark || data[size - 1] < 0x80);
    return r.code == ENC_UTF8 || ascii;
}

// The document of a file's bytes, decoded as ReadingOf says. UTF-8 and ASCII
// are read in place; a decoded copy lets the bytes go first (release, when
// given).
Xml_E ParseFileBytes(const BYTE* data, size_t size, const HandOut& handOut, const std::function<void()>& release)
{
    const BytesReading r = ReadingOf(data, size, [&] { return HasHighByte(data, size); });
    const int code = r.code;
    const size_t mark = r.mark;
    const std::string_view body(reinterpret_cast<const char*>(data) + mark, size - mark);
    if (IsReadInPlace(r, data, size))
        return ParseDocument(body.substr(0, body.find('\0')), handOut, r.knownAscii);
    TextDecoder decoder(code);
    std::wstring text = decoder.Decode(reinterpret_cast<const BYTE*>(body.data()), body.size());
    const std::wstring last = decoder.Finish();
    if (release)
        release();
    // The text ends at its first NUL: the last characters count only
    // without one before them, and only up to theirs (as a rule they are
    // the terminator's NUL alone), so the text is not copied to grow.
    if (const size_t nul = text.find(L'\0'); nul != npos)
        text.resize(nul);
    else
        text.append(last, 0, last.find(L'\0'));
    return ParseDocument(std::wstring_view(text), handOut);
}

// Files from this size up to kHeldTo are read into one buffer filled in
// huge pages: touching a fresh mapping page by page costs more than the copy.
constexpr uint64_t kHeldFrom = kXmlFileHeldFrom, kHeldTo = uint64_t(1) << 30;
constexpr size_t kHeldPart = size_t(1) << 16;

// Room for size bytes in held; false when there is none.
bool ReserveHeld(ZipBytes& held, uint64_t size)
{
    try {
        held.reserve(size_t(size));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The bytes ReadFileView gives, appended to held; false when the file cannot
// be opened.
bool ReadHeld(const std::wstring& path, ZipBytes& held)
{
    return ReadFileParts(path, kHeldPart, [&held](const BYTE* part, size_t n) {
        // Grown without clearing, then filled.
        const size_t at = held.size();
        held.resize(at + n);
        std::memcpy(held.data() + at, part, n);
        return true;
    });
}

Xml_E ReadFileDocument(const std::wstring& path, const HandOut& handOut)
{
    if (!FileExistsW(path))
        return Xml_ParseDocument(std::wstring());
    const uint64_t size = F_Stat(path).GetSize();
    // Without room for a copy the file is mapped.
    if (ZipBytes held; size >= kHeldFrom && size <= kHeldTo && ReserveHeld(held, size)) {
        if (!ReadHeld(path, held))
            return Xml_ParseDocument(std::wstring());
        return ParseFileBytes(held.data(), held.size(), handOut, [&held] { ZipBytes().swap(held); });
    }
    FileBytesView bytes;
    if (!ReadFileView(path, bytes))
        return Xml_ParseDocument(std::wstring());
    return ParseFileBytes(bytes.Data(), bytes.Size(), handOut, [&bytes] { bytes.Close(); });
}

// The text of bytes being filled, read in place: after the mark, up to the
// first NUL as ParseFileBytes cuts it. Whether a byte from 0x80 on came is
// noted piece by piece, while the bytes are fresh.
class FillingText : public GrowingText<char> {
public:
    FillingText(FillingBytes& bytes, const BYTE* data, size_t mark) : m_bytes(bytes), m_data(data), m_mark(mark) {}
    std::string_view Longer() override
    {
        if (m_cut == npos)
            Take(m_bytes.WaitBeyond(m_filled));
        return Text();
    }
    // Waits for the last of the bytes; their count.
    size_t ToEnd()
    {
        for (size_t filled = m_bytes.WaitBeyond(m_filled); filled > m_filled; filled = m_bytes.WaitBeyond(m_filled))
            Take(filled);
        return m_filled;
    }
    bool HasHigh() const { return m_high; }

private:
    void Take(size_t filled)
    {
        if (filled <= m_filled)
            return;
        const size_t from = m_filled, start = std::max(from, m_mark);
        m_high = m_high || HasHighByte(m_data + from, filled - from);
        const void* nul = m_cut == npos && filled > start ? std::memchr(m_data + start, 0, filled - start) : nullptr;
        if (nul)
            m_cut = size_t(static_cast<const BYTE*>(nul) - m_data);
        m_filled = filled;
    }
    std::string_view Text() const
    {
        const size_t end = std::max(m_mark, std::min(m_cut, m_filled));
        return std::string_view(reinterpret_cast<const char*>(m_data) + m_mark, end - m_mark);
    }

    FillingBytes& m_bytes;
    const BYTE* m_data;
    size_t m_mark;
    size_t m_filled = 0;
    size_t m_cut = npos;
    bool m_high = false;
};

// The first four bytes (all when fewer come); their count.
size_t WaitFirstBytes(FillingBytes& bytes)
{
    size_t filled = 0;
    while (filled < 4) {
        const size_t more = bytes.WaitBeyond(filled);
        if (more == filled)
            break;
        filled = more;
    }
    return filled;
}

// ParseFileBytes of the filling's bytes, read in place while they arrive
// when their first bytes allow it; whole when they came whole and
// ParseFileBytes would have read them so.
Xml_E ParseFillingBytes(FillingBytes& bytes, const HandOut& handOut, bool& whole)
{
    whole = false;
    const BYTE* data = bytes.WaitBegin();
    if (!data)
        return Xml_E();
    const BytesReading first = FirstBytesReading(data, WaitFirstBytes(bytes));
    if (first.code != (first.mark == 0 ? 0 : ENC_UTF8))
        return Xml_E();
    FillingText text(bytes, data, first.mark);
    // Bytes from 0x80 on are looked for run by run: the reading begins
    // before the last bytes are there.
    Xml_E document = ParseDocument(text.Longer(), handOut, false, Growing<char>{&text, bytes.Expected()});
    const size_t size = text.ToEnd();
    whole = bytes.Whole() && IsReadInPlace(ReadingOf(data, size, [&] { return text.HasHigh(); }), data, size);
    return document;
}

// --- Sniffers -----------------------------------------------------------------

// The first line in which the attribute follows the key decides (see
// DeclarationScan).
int DeclarationPass(const std::wstring* lines, size_t count, const wchar_t* key, const wchar_t* attribute)
{
    for (size_t i = 0; i < count; ++i) {
        DeclarationScan scan(key, attribute);
        scan.Feed(lines[i]);
        if (scan.Matched())
            return scan.Code();
    }
    return 0;
}

int DeclaredEncoding(const std::wstring* lines, size_t count)
{
    count = std::min<size_t>(count, 10);
    if (const int code = DeclarationPass(lines, count, L"xml", L"encoding"))
        return code;
    if (const int code = DeclarationPass(lines, count, L"html", L"charset"))
        return code;
    for (size_t i = 0; i < count; ++i) {
        if (lines[i].find(L"VRML") != npos || lines[i].find(L"X3D") != npos)
            return lines[i].find(L"utf8") != npos ? 8 : 0;
    }
    return 0;
}

} // namespace

// --- Reader entry points ----------------------------------------------------------

Xml_Limits Xml_GetLimits() { return {g_maxToken.load()}; }

void Xml_SetLimits(const Xml_Limits& limits) { g_maxToken = limits.maxToken; }

Xml_E Xml_ParseDocument(const std::wstring& text)
{
    return ParseDocument(std::wstring_view(text));
}

Xml_E Xml_ReadFile(const std::wstring& path)
{
    return ReadFileDocument(path, HandOut());
}

Xml_E Xml_WalkFile(const std::wstring& path, const std::vector<std::wstring>& names,
                   const std::function<void(Xml_E&&)>& take)
{
    const std::unordered_set<std::wstring> set(names.begin(), names.end());
    return ReadFileDocument(path, HandOut{&set, take});
}

Xml_E Xml_ReadBytes(const unsigned char* data, size_t size)
{
    return ParseFileBytes(data, size, HandOut(), {});
}

Xml_E Xml_WalkBytes(const unsigned char* data, size_t size, const std::vector<std::wstring>& names,
                    const std::function<void(Xml_E&&)>& take)
{
    const std::unordered_set<std::wstring> set(names.begin(), names.end());
    return ParseFileBytes(data, size, HandOut{&set, take}, {});
}

Xml_E Xml_WalkFilling(FillingBytes& bytes, const std::vector<std::wstring>& names,
                      const std::function<void(Xml_E&&)>& take, bool& whole)
{
    const std::unordered_set<std::wstring> set(names.begin(), names.end());
    return ParseFillingBytes(bytes, HandOut{&set, take}, whole);
}

Xml_E Xml_WalkFileEvents(const std::wstring& path, Xml_Walker& walker)
{
    return ReadFileDocument(path, HandOut{nullptr, {}, &walker});
}

int Xml_HandedOutIndex(const Xml_E& stand)
{
    const std::wstring number = stand.GetAttributeValue(kHandOutAttribute);
    if (number.empty() || number.size() > 9 || number.find_first_not_of(L"0123456789") != std::wstring::npos)
        return -1;
    return std::stoi(number);
}

Xml_E Xml_ParseElement(const std::wstring& text, size_t& pos, MessageBase* progress)
{
    Reader<wchar_t> reader(text, progress);
    size_t p = pos < text.size() ? reader.NextTagStart(pos) : npos;
    if (p == npos)
        return Xml_E();
    const size_t start = p;
    Item item = reader.ReadItem(p, 1);
    if (reader.failed)
        return Xml_E();
    pos = p == start ? start : p - 1;
    return std::move(item.e);
}

Xml_E Xml_ParseWithProgress(const std::wstring& text, size_t& pos)
{
    MessageMFC progress(L"XML 読み込み中 ...", ProgressTotal(text.size()));
    return Xml_ParseElement(text, pos, &progress);
}

Xml_E Xml_ParseTag(const std::wstring& tagText)
{
    Reader<wchar_t> reader(tagText, nullptr);
    return reader.ParseTag(0, tagText.size());
}

std::vector<std::wstring> Xml_SplitTag(const std::wstring& text)
{
    std::vector<std::wstring> tokens;
    ForEachToken(std::wstring_view(text), [&](size_t b, size_t e) { tokens.push_back(text.substr(b, e - b)); });
    return tokens;
}

std::wstring Xml_ReadQuoted(const std::wstring& text, wchar_t quote, size_t& pos)
{
    if (pos >= text.size() || text[pos] != quote)
        return {};
    const size_t close = text.find(quote, pos + 1);
    const size_t last = close == npos ? text.size() - 1 : close;
    std::wstring run = text.substr(pos, last - pos + 1);
    pos = last;
    return run;
}

std::wstring Xml_NextTagName(const std::wstring& text, size_t pos)
{
    const size_t lt = text.find(L'<', pos);
    if (lt == npos)
        return {};
    size_t end = lt + 1;
    while (end < text.size() && !IsTagNameEnd(uint32_t(text[end])))
        ++end;
    return text.substr(lt + 1, end - lt - 1);
}

bool Xml_SkipToChar(const std::wstring& text, size_t& pos, wchar_t c)
{
    if (pos < text.size() && text[pos] == c)
        return true;
    const size_t next = text.find(c, pos);
    if (next == npos)
        return false;
    pos = next;
    return true;
}

bool Xml_IsCommentTag(const std::wstring& text)
{
    return text.size() >= 5 && text.compare(0, 3, L"!--") == 0 && text.compare(text.size() - 2, 2, L"--") == 0;
}

std::wstring Xml_DecodeEntities(const std::wstring& text)
{
    std::wstring out;
    AppendDecoded(out, std::wstring_view(text));
    return out;
}

// --- Sniffers -------------------------------------------------------------------

int Xml_DeclaredEncodingOfLines(const std::vector<std::wstring>& lines)
{
    return DeclaredEncoding(lines.data(), lines.size());
}

int Xml_DeclaredEncoding(const std::wstring& text)
{
    Xml_EncodingScan scan;
    scan.Feed(text);
    return scan.Result();
}

int Xml_DeclaredEncodingCS(const CString& text)
{
    const std::wstring& all = text.Std();
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (lines.size() < 10 && start <= all.size()) {
        const size_t end = all.find(L"\r\n", start);
        lines.push_back(all.substr(start, end == npos ? npos : end - start));
        if (end == npos)
            break;
        start = end + 2;
    }
    return DeclarationPass(lines.data(), lines.size(), L"xml", L"encoding");
}

std::wstring Xml_RootName(const std::wstring& text)
{
    const size_t decl = text.find(L"<?xml");
    if (decl == npos)
        return {};
    static const wchar_t* const steps[] = {L"?>", L"<!D", L">", L"<", L">"};
    size_t found[5] = {};
    size_t from = decl + 5;
    bool all = true;
    for (int i = 0; i < 5 && all; ++i) {
        found[i] = text.find(steps[i], from);
        all = found[i] != npos;
        from = found[i] + std::wcslen(steps[i]);
    }
    size_t lt = found[3];
    size_t gt = found[4];
    if (!all) {
        const size_t end = text.find(L"?>", decl);
        lt = end == npos ? npos : text.find(L'<', end + 2);
        gt = lt == npos ? npos : text.find(L'>', lt);
        if (gt == npos)
            return {};
    }
    const std::wstring tag = text.substr(lt + 1, gt - lt - 1);
    return tag.substr(0, tag.find_first_of(L" \t\r\n>"));
}
