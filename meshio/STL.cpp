#include "meshio/STL.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "geometry/PointList.h"
#include "geometry/WindowedMerge.h"
#include "meshio/RangeNumbers.h"
#include "meshio/ReadBuffer.h"
#include "meshio/ReadThreads.h"
#include "meshio/STLRecords.h"
#include "platform/MappedFile.h"
#include "productdata/iDocText.h"
#include "system/ExactDecimal.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/ReadFailure.h"
#include "system/StrTools.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

constexpr size_t kHeader = 80;
constexpr size_t kRecord = 50;
constexpr size_t kFirstRecord = 84;
constexpr int kSearchLimit = 10000;

template <typename Ch> using WordsOf = std::vector<std::basic_string_view<Ch>>;
using Words = WordsOf<wchar_t>;

// The run of digits from p on (up to end), taken onto m, and counted in
// digits; returns where the run stops. Past 19 digits m wraps.
const char* ScanDigits(const char* p, const char* end, uint64_t& m, int& digits)
{
    for (unsigned d; p < end && (d = unsigned(*p) - unsigned('0')) <= 9; ++p) {
        m = m * 10 + d;
        ++digits;
    }
    return p;
}

// Reads the plain decimal that starts at p (a minus or not, then digits
// with at most one point) up to the first other byte or end, where it
// stops and which it returns. exact when it has one to 19 digits that make
// at most 2^53, with at most 22 after the point: two exact doubles divided
// and rounded once give v, the value from_chars gives.
const char* ScanDecimal(const char* p, const char* end, double& v, bool& exact)
{
    const bool minus = p < end && *p == '-';
    p += minus;
    uint64_t m = 0;
    int digits = 0;
    p = ScanDigits(p, end, m, digits);
    long after = 0;
    if (p < end && *p == '.') {
        const char* const point = p;
        p = ScanDigits(p + 1, end, m, digits);
        after = long(p - point - 1);
    }
    exact = digits > 0 && digits <= 19 && after <= kExactDecimalFractionMax && m <= kExactDecimalDigitsMax;
    if (exact) {
        const double x = ExactDecimal(m, int(after));
        v = minus ? -x : x;
    }
    return p;
}

// A word ScanDecimal reads whole and exactly: v is its value. False for
// any other word.
bool ShortDecimal(std::string_view word, double& v)
{
    const char* const end = word.data() + word.size();
    bool exact = false;
    return ScanDecimal(word.data(), end, v, exact) == end && exact;
}

// WordToDouble of a word.
double NumberOf(std::string_view word)
{
    double v;
    return ShortDecimal(word, v) ? v : WordToDouble(word);
}

double NumberOf(std::wstring_view word) { return WordToDouble(word); }

// The word is the keyword (ASCII).
template <typename Ch> bool Is(std::basic_string_view<Ch> word, std::string_view key)
{
    return word.size() == key.size() && std::equal(key.begin(), key.end(), word.begin(), [](char k, Ch c) { return Ch(k) == c; });
}

// The words of a line as SplitTokens gives them, as views: of the line
// itself, or (with quotes) of the tokens kept in store.
const Words& LineWords(const std::wstring& line, Words& words, WStrVec& store)
{
    if (PlainTokens(std::wstring_view(line), " \t\r\n", words))
        return words;
    store = SplitTokens(line, L" \t\r\n");
    words.assign(store.begin(), store.end());
    return words;
}

// Where the readers hand their facets, in file order.
class FacetSink {
public:
    virtual ~FacetSink() = default;
    // The stored count, bounded by what the file's bytes can hold.
    virtual void Expect(size_t) {}
    // The binary header's text.
    virtual void Name(const std::wstring&) {}
    virtual void Add(const STL_face& face) = 0;
};

// Facets kept as a solid.
class SolidSink : public FacetSink {
public:
    explicit SolidSink(STL_solid& solid) : m_solid(solid) {}
    void Expect(size_t n) override { m_solid.reserve(n); }
    void Name(const std::wstring& name) override { m_solid.SetName(name); }
    void Add(const STL_face& face) override { m_solid.push_back(face); }

private:
    STL_solid& m_solid;
};

// What a line of ASCII STL says to the facet reader, with the three
// numbers a "facet normal" or "vertex" line carries.
struct AsciiLine {
    enum Kind : uint8_t { Other, Solid, Facet, FacetNormal, EndSolid, OuterLoop, Vertex, EndLoop, EndFacet };
    Kind kind = Other;
    Vector3<double> value{};
};

// What a line says by its words, which words.Word(word) hands out one by
// one (false after the last); words.Number(v) takes a word as NumberOf
// reads it.
template <typename Ch, typename Words> AsciiLine ClassifyWords(Words& words)
{
    AsciiLine l;
    std::basic_string_view<Ch> key, a;
    if (!words.Word(key))
        return l;
    const auto three = [&] {
        double x, y, z;
        if (!words.Number(x) || !words.Number(y) || !words.Number(z))
            return false;
        l.value = {x, y, z};
        return true;
    };
    if (Is(key, "solid")) {
        l.kind = AsciiLine::Solid;
    } else if (Is(key, "facet")) {
        l.kind = words.Word(a) && Is(a, "normal") && three() ? AsciiLine::FacetNormal : AsciiLine::Facet;
    } else if (Is(key, "endsolid")) {
        l.kind = AsciiLine::EndSolid;
    } else if (Is(key, "outer") && words.Word(a) && Is(a, "loop")) {
        l.kind = AsciiLine::OuterLoop;
    } else if (Is(key, "vertex") && three()) {
        l.kind = AsciiLine::Vertex;
    } else if (Is(key, "endloop")) {
        l.kind = AsciiLine::EndLoop;
    } else if (Is(key, "endfacet")) {
        l.kind = AsciiLine::EndFacet;
    }
    return l;
}

// The words of a line split before, one by one.
template <typename Ch> class ListedWords {
public:
    explicit ListedWords(const WordsOf<Ch>& words) : m_words(words) {}

    bool Word(std::basic_string_view<Ch>& word)
    {
        if (m_at == m_words.size())
            return false;
        word = m_words[m_at++];
        return true;
    }
    bool Number(double& v)
    {
        std::basic_string_view<Ch> word;
        if (!Word(word))
            return false;
        v = NumberOf(word);
        return true;
    }

private:
    const WordsOf<Ch>& m_words;
    size_t m_at = 0;
};

template <typename Ch> AsciiLine Classify(const WordsOf<Ch>& w)
{
    ListedWords<Ch> words(w);
    return ClassifyWords<Ch>(words);
}

// The lines of a quote-free text of bytes, each classified by its words
// where they stand, in one pass: a number is read as its word is found.
// Words end at blanks, tabs, CRs and LFs (as AsciiWords splits them); a
// line ends at every CR and every LF with anyBreak, else at each CR LF.
class QuoteFreeLines {
public:
    QuoteFreeLines(const char* from, const char* to, bool anyBreak) : m_at(from), m_end(to), m_anyBreak(anyBreak) {}

    bool Done() const { return m_at == m_end; }
    const char* Position() const { return m_at; }

    // What the next line says; on to the line after it.
    AsciiLine Next()
    {
        const AsciiLine l = ClassifyWords<char>(*this);
        const char* p = m_at;
        while (p < m_end && !LineEndAt(p))
            ++p;
        if (p < m_end)
            p += m_anyBreak ? 1 : 2;
        m_at = p;
        return l;
    }

    // The next word of the line; false at its end.
    bool Word(std::string_view& word)
    {
        if (!AtWord())
            return false;
        const char* const start = m_at;
        m_at = WordEnd(start);
        word = std::string_view(start, size_t(m_at - start));
        return true;
    }

    // The next word's number, read where it stands; false at the line's end.
    bool Number(double& v)
    {
        if (!AtWord())
            return false;
        const char* const start = m_at;
        bool exact = false;
        const char* p = ScanDecimal(start, m_end, v, exact);
        if (p < m_end && !ascii_words::IsBreak(*p)) {
            p = WordEnd(p);
            exact = false;
        }
        if (!exact)
            v = WordToDouble(std::string_view(start, size_t(p - start)));
        m_at = p;
        return true;
    }

private:
    bool LineEndAt(const char* p) const
    {
        return m_anyBreak ? *p == '\r' || *p == '\n' : *p == '\r' && p + 1 < m_end && p[1] == '\n';
    }

    // On to the next word's first byte; false (at the line's end, or the
    // text's) when the line has no more words.
    bool AtWord()
    {
        const char* p = m_at;
        for (; p < m_end && ascii_words::IsBreak(*p); ++p)
            if (LineEndAt(p)) {
                m_at = p;
                return false;
            }
        m_at = p;
        return p < m_end;
    }

    const char* WordEnd(const char* p) const
    {
        while (p < m_end && !ascii_words::IsBreak(*p))
            ++p;
        return p;
    }

    const char* m_at;
    const char* const m_end;
    const bool m_anyBreak;
};

AsciiLine Classify(const std::wstring& line)
{
    thread_local Words words;
    thread_local WStrVec store;
    return Classify(LineWords(line, words, store));
}

// A line of ASCII bytes; one with a quote goes the decoded way, whose split
// joins quoted words.
AsciiLine Classify(std::string_view line)
{
    thread_local WordsOf<char> words;
    if (AsciiWords(line, words, true))
        return Classify(words);
    return Classify(std::wstring(line.begin(), line.end()));
}

// The normal and corners of a facet as read.
struct AsciiFacet {
    Vector3<double> normal;
    Vector3<double> corner[3];
};
static_assert(sizeof(AsciiFacet) == 12 * sizeof(double), "compared byte for byte");

// Where the line-by-line reading of ASCII STL stands between two lines.
struct AsciiState {
    AsciiFacet face{};
    bool inSolid = false;
    bool inFacet = false;
    int vertex = 0;

    // Bit for bit: -0.0 and NaN count as what they are.
    bool Same(const AsciiState& o) const
    {
        return inSolid == o.inSolid && inFacet == o.inFacet && vertex == o.vertex &&
               std::memcmp(&face, &o.face, sizeof face) == 0;
    }
};

// Takes one line; emit(face) at each "endloop" of a facet.
template <typename Emit> void TakeLine(AsciiState& s, const AsciiLine& l, Emit&& emit)
{
    if (!s.inSolid) {
        s.inSolid = l.kind == AsciiLine::Solid;
        return;
    }
    switch (l.kind) {
    case AsciiLine::FacetNormal:
        s.face.normal = l.value;
        s.inFacet = true;
        break;
    case AsciiLine::Facet:
        s.inFacet = true;
        break;
    case AsciiLine::EndSolid:
        s.inSolid = s.inFacet = false;
        break;
    case AsciiLine::OuterLoop:
        if (s.inFacet)
            s.vertex = 0;
        break;
    case AsciiLine::Vertex:
        if (s.inFacet && s.vertex < 3)
            s.face.corner[s.vertex++] = l.value;
        break;
    case AsciiLine::EndLoop:
        if (s.inFacet) {
            emit(s.face);
            s.face = AsciiFacet{};
        }
        break;
    case AsciiLine::EndFacet:
        s.inFacet = false;
        break;
    default:
        break;
    }
}

STL_face FaceOf(const AsciiFacet& f)
{
    STL_face face;
    face.SetNormal(f.normal);
    for (int c = 0; c < 3; ++c)
        face.SetVertex(c, f.corner[c]);
    face.SetAttribute(kStlAsciiAttribute);
    return face;
}

// The line-by-line reading of ASCII STL, facets handed to a sink.
class AsciiReader {
public:
    explicit AsciiReader(FacetSink& sink) : m_sink(sink) {}

    void Take(const AsciiLine& l)
    {
        TakeLine(m_state, l, [this](const AsciiFacet& f) { m_sink.Add(FaceOf(f)); });
    }

private:
    FacetSink& m_sink;
    AsciiState m_state;
};

uint32_t U32At(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

double FloatAt(const BYTE* p)
{
    const uint32_t bits = U32At(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

Vector3<double> Float3At(const BYTE* p) { return {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8)}; }

STL_face RecordAt(const BYTE* p)
{
    STL_face f;
    f.SetNormal(Float3At(p));
    f.SetVertex0(Float3At(p + 12));
    f.SetVertex1(Float3At(p + 24));
    f.SetVertex2(Float3At(p + 36));
    f.SetAttribute(uint16_t(p[48] | p[49] << 8));
    return f;
}

std::wstring HeaderName(const BYTE* header)
{
    ByteVec bytes(kHeader + 4, 0);
    std::copy(header, header + kHeader, bytes.begin());
    const std::wstring text = BytesToWStr(bytes);
    return text.substr(0, text.find(L'\0'));
}

// Header, count and whole records taken from the parts as they arrive.
class BinaryReader {
public:
    BinaryReader(FacetSink& sink, uint64_t size) : m_sink(sink), m_size(size) {}

    bool Part(const BYTE* bytes, size_t n)
    {
        m_read += n;
        m_carry.insert(m_carry.end(), bytes, bytes + n);
        size_t at = 0;
        if (!m_headerDone) {
            if (m_carry.size() < kFirstRecord)
                return true;
            TakeHeader();
            at = kFirstRecord;
        }
        for (; m_carry.size() - at >= kRecord && m_records < m_count; at += kRecord, ++m_records)
            m_sink.Add(RecordAt(m_carry.data() + at));
        m_progress.SetPos(UINT(m_records));
        m_carry.erase(m_carry.begin(), m_carry.begin() + ptrdiff_t(at));
        return m_records < m_count;
    }

    // Whether the file gave as many bytes as its size (or the reading ended
    // early because every counted record was read).
    bool Complete() const { return m_read >= m_size || (m_headerDone && m_records >= m_count); }

private:
    void TakeHeader()
    {
        m_headerDone = true;
        m_sink.Name(HeaderName(m_carry.data()));
        m_count = U32At(m_carry.data() + kHeader);
        // The count never sizes more than the remaining bytes hold.
        m_sink.Expect(size_t(std::min<uint64_t>(m_count, (m_size - kFirstRecord) / kRecord)));
        m_progress.SetTextTotal(L"STL 読み込み中 ...", m_count);
    }

    FacetSink& m_sink;
    uint64_t m_size;
    uint64_t m_read = 0;
    bool m_headerDone = false;
    uint32_t m_count = 0;
    uint32_t m_records = 0;
    ByteVec m_carry;
    MessageMFC m_progress;
};

// A part of the model: the lists of one run of equal attributes.
void AddPart(GonsA& result, Vector3List points, Vector3List normals, GonsFaceList faces, uint16_t attribute)
{
    Gons g;
    g.SetPoints(std::move(points));
    g.SetNormals(std::move(normals));
    g.SetFaces(std::move(faces));
    result.push_back(Gons1::Gons1_Set(std::move(g), STL_AttributeColor(attribute), L"", L""));
}

// A model of one black part shows in 0xC08040.
void ColorLonePart(GonsA& result)
{
    if (result.size() == 1 && result[0].GetColor() == 0)
        result[0].SetColor(0xC08040);
}

// The lists of the part being built.
struct PartLists {
    Vector3List points;
    Vector3List normals;
    GonsFaceList faces;
    EndsIndex<Vector3<double>> pointIndex;
    EndsIndex<Vector3<double>> normalIndex;

    int AddPoint(const Vector3<double>& p) { return AddUniqueVector3(points, p, kSearchLimit, pointIndex); }
    int AddNormal(const Vector3<double>& n) { return AddUniqueVector3(normals, n, kSearchLimit, normalIndex); }

    void CloseInto(GonsA& result, uint16_t attribute)
    {
        AddPart(result, std::move(points), std::move(normals), std::move(faces), attribute);
        *this = PartLists();
    }
};

// One Gons1 per run of equal attributes, facets taken one at a time.
class PartSink : public FacetSink {
public:
    PartSink() : m_progress(L"STL 変換中 ...") {}
    explicit PartSink(size_t count) : m_progress(L"STL 変換中 ...", UINT(count)) {}

    void Add(const STL_face& f) override
    {
        if (f.GetAttribute() != m_current) {
            if (!m_part.points.empty())
                m_part.CloseInto(m_result, m_current);
            m_current = f.GetAttribute();
        }
        const int n = m_part.AddNormal(f.GetNormal());
        const int v0 = m_part.AddPoint(f.GetVertex0()), v1 = m_part.AddPoint(f.GetVertex1()),
                  v2 = m_part.AddPoint(f.GetVertex2());
        m_part.faces.push_back({GonsCorner{v0, n, -1}, GonsCorner{v1, n, -1}, GonsCorner{v2, n, -1}});
        m_progress.Step();
    }

    GonsA Finish()
    {
        if (!m_part.points.empty())
            m_part.CloseInto(m_result, m_current);
        ColorLonePart(m_result);
        return std::move(m_result);
    }

private:
    GonsA m_result;
    PartLists m_part;
    uint16_t m_current = 0;
    MessageMFC m_progress;
};

// Where the line that holds byte at (or the break before it) ends: after
// the next CR or LF with anyBreak, else after the next CR LF; size when none.
size_t LineEndFrom(const char* text, size_t size, size_t at, bool anyBreak)
{
    if (anyBreak) {
        for (; at < size; ++at)
            if (text[at] == '\r' || text[at] == '\n')
                return at + 1;
        return size;
    }
    for (at = at ? at - 1 : 0; at + 1 < size; ++at)
        if (text[at] == '\r' && text[at + 1] == '\n')
            return at + 2;
    return size;
}

// The facets of a file in the pieces that read them, with the attribute
// every ASCII facet carries.
class AsciiFacets {
public:
    using Key = windowed_merge::DoubleKey;

    // Facets after those added before.
    void Add(std::vector<AsciiFacet>&& facets)
    {
        if (facets.empty())
            return;
        m_pieces.push_back(std::move(facets));
        m_starts.push_back(m_count += m_pieces.back().size());
        while ((m_blockPiece.size() << kBlockBits) < m_count)
            m_blockPiece.push_back(uint32_t(m_pieces.size() - 1));
    }

    size_t Count() const { return m_count; }
    uint16_t Attribute(size_t) const { return kStlAsciiAttribute; }
    Vector3<double> Normal(size_t i) const { return At(i).normal; }
    Vector3<double> Corner(size_t i, size_t c) const { return At(i).corner[c]; }
    STL_face Face(size_t i) const { return FaceOf(At(i)); }
    bool NormalKey(size_t i, Key& key) const { return windowed_merge::DoubleKeyOf(At(i).normal, key); }
    bool CornerKey(size_t i, size_t c, Key& key) const { return windowed_merge::DoubleKeyOf(At(i).corner[c], key); }

private:
    static constexpr int kBlockBits = 10;

    // From the piece that holds the block's first facet, on to the piece
    // that holds facet i (no piece is empty).
    const AsciiFacet& At(size_t i) const
    {
        size_t k = m_blockPiece[i >> kBlockBits];
        while (m_starts[k + 1] <= i)
            ++k;
        return m_pieces[k][i - m_starts[k]];
    }

    std::vector<std::vector<AsciiFacet>> m_pieces;
    std::vector<size_t> m_starts{0}; // the first facet of each piece, then the count
    std::vector<uint32_t> m_blockPiece; // the piece of facet b << kBlockBits
    size_t m_count = 0;
};

// About the bytes of ASCII text that one piece reads on several threads,
// and on one, whose pieces pass in turn through one buffer that stays small.
constexpr size_t kAsciiPiece = size_t(1) << 20;
constexpr size_t kAsciiPieceAlone = size_t(1) << 16;

// A piece of the text, its facets and the state after its last line.
struct AsciiPiece {
    size_t begin = 0, end = 0;
    std::vector<AsciiFacet> facets;
    AsciiLine first; // what the first line says
    AsciiState afterFirst;
    AsciiState last;
    AsciiBytes bytes; // what the piece's bytes hold
};

// The state before a facet's first line in a well-formed file: in a solid,
// out of the facet before, which had its three corners.
AsciiState BeforeFacet()
{
    AsciiState s;
    s.inSolid = true;
    s.vertex = 3;
    return s;
}

// Takes the lines of n bytes from state on, each facet added to facets;
// afterFirst(line, state) once the first line is taken.
template <typename AfterFirst>
void TakeLines(const char* bytes, size_t n, bool anyBreak, AsciiState& state, std::vector<AsciiFacet>& facets,
               AfterFirst&& afterFirst)
{
    const auto emit = [&facets](const AsciiFacet& f) { facets.push_back(f); };
    for (QuoteFreeLines lines(bytes, bytes + n, anyBreak); !lines.Done();) {
        const bool first = lines.Position() == bytes;
        const AsciiLine l = lines.Next();
        TakeLine(state, l, emit);
        if (first)
            afterFirst(l, state);
    }
}

// Reads the piece's bytes, which begin at bytes, from the state before it.
void ReadPiece(const char* bytes, bool anyBreak, AsciiState state, AsciiPiece& piece)
{
    piece.facets.clear();
    TakeLines(bytes, piece.end - piece.begin, anyBreak, state, piece.facets, [&piece](const AsciiLine& l, const AsciiState& s) {
        piece.first = l;
        piece.afterFirst = s;
    });
    piece.last = state;
}

// Whether taking line l from state s leads to state to.
bool SameAfter(AsciiState s, const AsciiLine& l, const AsciiState& to)
{
    TakeLine(s, l, [](const AsciiFacet&) {});
    return s.Same(to);
}

// The bytes of an open file for the reading in pieces, each piece read into
// the reading thread's buffer.
class TextBytes {
public:
    explicit TextBytes(const FileAt& file) : m_file(file), m_onThreads(omp_get_max_threads() > 1) {}

    size_t Size() const { return size_t(m_file.Size()); }
    // Whether the pieces are read on several threads.
    bool OnThreads() const { return m_onThreads; }
    // About the bytes of a piece.
    size_t PieceBytes() const { return m_onThreads ? kAsciiPiece : kAsciiPieceAlone; }

    // Exactly n bytes from offset on, read into buffer; none when the file
    // gives fewer (it shrank).
    const char* At(size_t offset, size_t n, ReadBuffer& buffer) const
    {
        const std::optional<std::string_view> bytes = buffer.Read(m_file, offset, n);
        return bytes ? bytes->data() : nullptr;
    }

    // The piece's bytes, or none.
    const char* Piece(const AsciiPiece& piece, ReadBuffer& buffer) const
    {
        return At(piece.begin, piece.end - piece.begin, buffer);
    }

private:
    const FileAt& m_file;
    bool m_onThreads;
};

// After the last line end of the text (as LineEndFrom ends lines); 0 when
// it has none.
size_t LastLineEnd(const char* text, size_t size, bool anyBreak)
{
    for (size_t at = size; at > 0; --at) {
        const bool end = anyBreak ? text[at - 1] == '\r' || text[at - 1] == '\n'
                                  : at > 1 && text[at - 2] == '\r' && text[at - 1] == '\n';
        if (end)
            return at;
    }
    return 0;
}

// The bytes read at first: of the head, and where a piece may start (twice
// as many each time no line that opens a facet ends inside them).
constexpr size_t kFirstWindow = size_t(1) << 12;

// Where the piece after byte from starts: at the first line that opens a
// facet after the line that holds byte from (or the break before it);
// size when none is left (or the file shrank).
size_t FacetLineAfter(const TextBytes& text, size_t from, bool anyBreak, ReadBuffer& window)
{
    const size_t size = text.Size();
    if (from >= size)
        return size;
    // LineEndFrom looks at the byte before from.
    const size_t start = from - 1;
    for (size_t want = kFirstWindow;; want *= 2) {
        const size_t n = std::min(want, size - start);
        const char* const w = text.At(start, n, window);
        if (!w)
            return size;
        const bool whole = start + n == size;
        // Only lines that end inside the window are looked at.
        const size_t cut = whole ? n : LastLineEnd(w, n, anyBreak);
        size_t at = LineEndFrom(w, cut, 1, anyBreak);
        for (QuoteFreeLines lines(w + at, w + cut, anyBreak); !lines.Done();) {
            const AsciiLine::Kind kind = lines.Next().kind;
            if (kind == AsciiLine::Facet || kind == AsciiLine::FacetNormal)
                return start + at;
            at = size_t(lines.Position() - w);
        }
        if (whole)
            return size;
    }
}

// Pieces of about text.PieceBytes() bytes; each but the first starts at a
// line that opens a facet (the last piece takes the rest when none is left).
std::vector<AsciiPiece> FacetPieces(const TextBytes& text, bool anyBreak)
{
    std::vector<AsciiPiece> pieces;
    ReadBuffer window;
    for (size_t begin = 0; begin < text.Size();) {
        const size_t at = FacetLineAfter(text, begin + text.PieceBytes(), anyBreak, window);
        pieces.push_back({begin, at, {}, {}, {}, {}, {}});
        // Room for about a facet in 100 bytes, taken here on one thread
        // from the heap that keeps freed memory; a piece stretched by lines
        // that open no facet grows as it reads.
        pieces.back().facets.reserve(std::min(at - begin, 2 * text.PieceBytes()) / 100);
        begin = at;
    }
    return pieces;
}

// How a reading of the text in pieces ended: with its facets, or at a byte
// that is zero, above 0x7F or a quote (or a piece the file no longer holds
// whole), or at a CR where none was looked for.
enum class PiecesRead { Done, NotPlain, Cr };

// The facets of a quote-free ASCII text as the line-by-line reading gives
// them, the pieces read on several threads, each into memory of its
// thread's own and from the state before a facet, each after a look at its
// bytes (a piece stops the others from reading when its bytes end the whole
// reading). In order, a piece is read again from the state its predecessor
// ends in unless its first line (a facet's, which adds no facet) brings
// that state where it brought the guess. crSeen: the text is known to hold
// a CR, else it is read as one without.
PiecesRead ReadFacetsOnThreads(const TextBytes& text, bool anyBreak, bool crSeen, AsciiFacets& all)
{
    std::vector<AsciiPiece> pieces = FacetPieces(text, anyBreak);
    const int count = int(pieces.size());
    const AsciiState guess = BeforeFacet();
    const auto ends = [crSeen](const AsciiBytes& b) { return !b.plain || (b.cr && !crSeen); };
    std::atomic<bool> stop{false};
#pragma omp parallel if (count > 1)
    {
        ReadBuffer buffer;
#pragma omp for schedule(dynamic, 1)
        for (int k = 0; k < count; ++k) {
            AsciiPiece& piece = pieces[size_t(k)];
            const char* const bytes = text.Piece(piece, buffer);
            piece.bytes = bytes ? ClassifyAsciiBytes(reinterpret_cast<const unsigned char*>(bytes), piece.end - piece.begin)
                                : AsciiBytes{false, false};
            if (ends(piece.bytes))
                stop.store(true, std::memory_order_relaxed);
            if (!stop.load(std::memory_order_relaxed))
                ReadPiece(bytes, anyBreak, k ? guess : AsciiState(), piece);
        }
    }
    if (stop.load()) {
        const bool plain = std::all_of(pieces.begin(), pieces.end(), [](const AsciiPiece& p) { return p.bytes.plain; });
        return plain ? PiecesRead::Cr : PiecesRead::NotPlain;
    }
    all = AsciiFacets();
    ReadBuffer buffer;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (k && !SameAfter(pieces[k - 1].last, pieces[k].first, pieces[k].afterFirst)) {
            const char* const bytes = text.Piece(pieces[k], buffer);
            if (!bytes)
                return PiecesRead::NotPlain;
            ReadPiece(bytes, anyBreak, pieces[k - 1].last, pieces[k]);
        }
        all.Add(std::move(pieces[k].facets));
    }
    return PiecesRead::Done;
}

// Room taken at once for the facets read on one thread: a facet in 100
// bytes, up to this many (the list grows beyond).
constexpr size_t kMostFacetsReserved = size_t(1) << 20;

// ReadFacetsOnThreads on one thread: the pieces read in turn through one
// buffer, each from the state the one before ends in, into one list.
PiecesRead ReadFacetsInTurn(const TextBytes& text, bool anyBreak, bool crSeen, AsciiFacets& all)
{
    std::vector<AsciiFacet> facets;
    facets.reserve(std::min(text.Size() / 100, kMostFacetsReserved));
    ReadBuffer buffer, window;
    AsciiState state;
    for (size_t begin = 0; begin < text.Size();) {
        const size_t end = FacetLineAfter(text, begin + text.PieceBytes(), anyBreak, window);
        const char* const bytes = text.At(begin, end - begin, buffer);
        if (!bytes)
            return PiecesRead::NotPlain;
        const AsciiBytes kind = ClassifyAsciiBytes(reinterpret_cast<const unsigned char*>(bytes), end - begin);
        if (!kind.plain)
            return PiecesRead::NotPlain;
        if (kind.cr && !crSeen)
            return PiecesRead::Cr;
        TakeLines(bytes, end - begin, anyBreak, state, facets, [](const AsciiLine&, const AsciiState&) {});
        begin = end;
    }
    all = AsciiFacets();
    all.Add(std::move(facets));
    return PiecesRead::Done;
}

// The facets of a quote-free ASCII text as the line-by-line reading gives
// them, read in pieces on the threads there are.
PiecesRead ReadQuoteFreeFacets(const TextBytes& text, bool anyBreak, bool crSeen, AsciiFacets& all)
{
    return text.OnThreads() ? ReadFacetsOnThreads(text, anyBreak, crSeen, all) : ReadFacetsInTurn(text, anyBreak, crSeen, all);
}

// The facets of a quote-free ASCII file read in pieces; false for any other
// file, which is read line by line (found in the head before the pieces
// when it can be). A CR in the file's head is one in the file; a file read
// as one without a CR is read again when a piece meets one.
bool ReadQuoteFreeFile(const wchar_t* path, TextRoad road, AsciiFacets& facets)
{
    FileAt file;
    const std::wstring name = path ? path : L"";
    if (road != TextRoad::Auto || !OpenFileAt(name, file) || file.Size() == 0)
        return false;
    const TextBytes text(file);
    const size_t head = std::min(text.Size(), text.PieceBytes());
    // A head that is not plain (a binary file's, or one with a quote or a
    // byte above ASCII) ends the reading before the pieces; the first bytes
    // are looked at first, which tell most binary files.
    ReadBuffer buffer;
    AsciiBytes headBytes;
    for (const size_t n : {std::min(head, kFirstWindow), head}) {
        const char* const bytes = text.At(0, n, buffer);
        if (!bytes)
            return false;
        headBytes = ClassifyAsciiBytes(reinterpret_cast<const unsigned char*>(bytes), n);
        if (!headBytes.plain)
            return false;
    }
    const bool crSeen = headBytes.cr;
    PiecesRead read = ReadQuoteFreeFacets(text, SplitsAtAnyBreak(name, crSeen), crSeen, facets);
    if (read == PiecesRead::Cr)
        read = ReadQuoteFreeFacets(text, SplitsAtAnyBreak(name, true), true, facets);
    return read == PiecesRead::Done;
}

// ReadQuoteFreeFile of a regular file that is not a ZIP archive: when it
// reads, no byte is zero, so the file is one IsTextFile calls text, found
// without a pass of its own over the bytes.
bool ReadQuoteFreeTextFile(const wchar_t* path, TextRoad road, AsciiFacets& facets)
{
    const F_Stat status(path ? path : L"");
    return !status.IsError() && status.IsFile() && !IsZipFile(path) && ReadQuoteFreeFile(path, road, facets);
}

// The lines of a file that ReadQuoteFreeFile does not take: its bytes when
// it is all ASCII (on the Auto road), else its decoded text.
void ReadAsciiFacets(const wchar_t* path, FacetSink& sink, TextRoad road)
{
    AsciiReader reader(sink);
    const std::wstring file = path ? path : L"";
    MessageMFC progress(L"STL 読み込み中 ...");
    const auto line = [&](const auto& text) {
        reader.Take(Classify(text));
        progress.Step();
        return true;
    };
    if (road == TextRoad::Auto && ScanAsciiLines(file, [&line](std::string_view text) { return line(text); }))
        return;
    ScanTextLines(file, false, [&line](std::wstring& text) { return line(static_cast<const std::wstring&>(text)); });
}

// False (the facets handed on count for nothing) for a file below 134
// bytes, one that cannot be opened, or one that reads shorter than its size.
bool ReadBinaryFacets(const wchar_t* path, FacetSink& sink)
{
    const F_Stat status(path);
    const uint64_t size = status.IsError() ? 0 : uint64_t(status.GetSize());
    if (size < kFirstRecord + kRecord)
        return false;
    BinaryReader reader(sink, size);
    const bool opened = ReadFileParts(path, 1000 * kRecord, [&reader](const BYTE* bytes, size_t n) { return reader.Part(bytes, n); });
    return opened && reader.Complete();
}

// The records of a binary file as the merge reads them.
struct BinaryRecords {
    using Key = std::array<uint32_t, 3>;

    const STL_Records& records;

    size_t Count() const { return records.Count(); }
    uint16_t Attribute(size_t i) const
    {
        const BYTE* p = records.Record(i);
        return uint16_t(p[48] | p[49] << 8);
    }
    Vector3<double> Normal(size_t i) const { return Float3At(records.Record(i)); }
    Vector3<double> Corner(size_t i, size_t c) const { return Float3At(CornerAt(i, c)); }
    STL_face Face(size_t i) const { return RecordAt(records.Record(i)); }
    bool NormalKey(size_t i, Key& key) const { return KeyAt(records.Record(i), key); }
    bool CornerKey(size_t i, size_t c, Key& key) const { return KeyAt(CornerAt(i, c), key); }

private:
    const BYTE* CornerAt(size_t i, size_t c) const { return records.Record(i) + 12 + 12 * c; }

    // The bits of three floats with -0 made +0: equal keys for equal
    // values; none for a NaN, which equals nothing.
    static bool KeyAt(const BYTE* p, Key& key)
    {
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t bits = U32At(p + 4 * c);
            if ((bits & 0x7FFFFFFFu) > 0x7F800000u)
                return false;
            key[c] = bits == 0x80000000u ? 0 : bits;
        }
        return true;
    }
};

// Each set of records read apart from the others' windows.
std::atomic<uint64_t> g_recordsSerial{0};

// Above this many facets the corners outrun the merge's 32-bit numbering.
constexpr uint32_t kMostMerged = (UINT32_MAX - 1) / 3;

// body(k) for each k below n, shared out among the threads of the team
// that calls it, without waiting for the others at the end.
template <typename Body> void ShareOut(size_t n, const Body& body)
{
    const ptrdiff_t count = ptrdiff_t(n);
#pragma omp for schedule(static) nowait
    for (ptrdiff_t k = 0; k < count; ++k)
        body(size_t(k));
}

// Facets start to end of the source as one part: each corner and normal
// takes the list index the walks give, and the lists hold the values where
// they were added. After the last part's walks their tables go before the
// lists are made.
template <typename Facets>
void AddMergedPart(GonsA& result, const Facets& f, uint32_t start, uint32_t end, windowed_merge::WindowedWalk& points,
                   windowed_merge::WindowedWalk& normals, bool last)
{
    const size_t count = end - start;
    points.StartList();
    normals.StartList();
    GonsFaceList faces;
    GonsCorner* corners = faces.AppendFaces(count, 3);
    Vector3List pointList, normalList;
    const auto putPoint = [corners, start](uint32_t p, int index) { corners[p - 3 * start].x = index; };
    const auto putNormal = [corners, start](uint32_t i, int index) {
        for (GonsCorner* c = corners + 3 * (i - start); c != corners + 3 * (i - start + 1); ++c) {
            c->y = index;
            c->z = -1;
        }
    };
    const auto walk = [&] {
        using windowed_merge::WindowedWalk;
        WindowedWalk::AddRuns(WindowedWalk::Run<decltype(putPoint)>{points, 3 * start, 3 * end, putPoint},
                              WindowedWalk::Run<decltype(putNormal)>{normals, start, end, putNormal});
    };
    // Each list entry holds the value of the point it was added from.
    const auto fillPoint = [&](size_t k) {
        const uint32_t p = points.Added()[k];
        pointList[k] = f.Corner(p / 3, p % 3);
    };
    const auto fillNormal = [&](size_t k) { normalList[k] = f.Normal(normals.Added()[k]); };
    const auto release = [last](windowed_merge::WindowedWalk& w) {
        if (last)
            w.ReleaseTables();
    };
    if (count < windowed_merge::kParallelFrom) {
        // A small part (a model may have one for every facet) starts no team.
        walk();
        release(points);
        release(normals);
        pointList.resize(points.Added().size());
        normalList.resize(normals.Added().size());
        for (size_t k = 0; k < pointList.size(); ++k)
            fillPoint(k);
        for (size_t k = 0; k < normalList.size(); ++k)
            fillNormal(k);
    } else {
#pragma omp parallel
        {
            // The walks on all threads, then the lists sized and filled.
            walk();
#pragma omp single nowait
            {
                release(points);
                pointList.resize(points.Added().size());
            }
#pragma omp single
            {
                release(normals);
                normalList.resize(normals.Added().size());
            }
            ShareOut(pointList.size(), fillPoint);
            ShareOut(normalList.size(), fillNormal);
        }
    }
    AddPart(result, std::move(pointList), std::move(normalList), std::move(faces), f.Attribute(start));
}

// The first facet of each run of equal attributes (none without facets),
// looked for on several threads among many facets.
template <typename Facets> std::vector<uint32_t> PartStarts(const Facets& f)
{
    const uint32_t n = uint32_t(f.Count());
    const bool parallel = n >= windowed_merge::kParallelFrom;
    const int most = parallel ? std::max(1, omp_get_max_threads()) : 1;
    // Each thread's starts in its share, after the first facet.
    std::vector<std::vector<uint32_t>> found(static_cast<size_t>(most));
#pragma omp parallel num_threads(most) if (parallel)
    {
        const uint64_t threads = uint64_t(omp_get_num_threads()), t = uint64_t(omp_get_thread_num());
        const uint32_t lo = uint32_t(std::max<uint64_t>(1, n * t / threads)), hi = uint32_t(n * (t + 1) / threads);
        for (uint32_t i = lo, before = lo < hi ? f.Attribute(lo - 1) : 0; i < hi; ++i) {
            const uint16_t a = f.Attribute(i);
            if (a != before)
                found[t].push_back(i);
            before = a;
        }
    }
    std::vector<uint32_t> starts;
    if (n > 0)
        starts.push_back(0);
    for (const std::vector<uint32_t>& mine : found)
        starts.insert(starts.end(), mine.begin(), mine.end());
    return starts;
}

// The model PartSink makes of the facets, with the merge searches of all
// facets answered at once.
template <typename Facets> GonsA MergedModel(const Facets& f)
{
    using namespace windowed_merge;
    using Key = typename Facets::Key;
    const uint32_t n = uint32_t(f.Count());
    MessageMFC progress(L"STL 変換中 ...", n);
    WindowedWalk points = WindowedWalk::OfKeys<Key>(
        3 * n, [&f](uint32_t i, Key& key) { return f.CornerKey(i / 3, i % 3, key); }, kSearchLimit);
    WindowedWalk normals = WindowedWalk::OfKeys<Key>(
        n, [&f](uint32_t i, Key& key) { return f.NormalKey(i, key); }, kSearchLimit);
    GonsA result;
    const std::vector<uint32_t> starts = PartStarts(f);
    result.reserve(starts.size());
    for (size_t k = 0; k < starts.size(); ++k)
        AddMergedPart(result, f, starts[k], k + 1 < starts.size() ? starts[k + 1] : n, points, normals,
                      k + 1 == starts.size());
    ColorLonePart(result);
    progress.SetPos(n);
    return result;
}

// MergedModel, or facet by facet where the count outruns it.
template <typename Facets> GonsA ModelOf(const Facets& f)
{
    if (f.Count() <= kMostMerged)
        return MergedModel(f);
    PartSink parts;
    for (size_t i = 0; i < f.Count(); ++i)
        parts.Add(f.Face(i));
    return parts.Finish();
}

// The model of a binary file; empty as STL_Read_Binary is.
GonsA ReadBinaryModel(const wchar_t* path)
{
    STL_Records records;
    return records.Open(path) ? STL_RecordsModel(records) : GonsA();
}

// A file's length against the length its count at byte 80 asks for.
struct BinarySize {
    uint64_t size = 0;
    uint64_t counted = 0; // 84 + 50 x the count; 0 without a count

    bool Exact() const { return counted > 0 && size == counted; }
    bool Short() const { return counted > 0 && size < counted; }
};

// Both zero for a file below 84 bytes or one that cannot be read.
BinarySize BinarySizeOf(const wchar_t* path)
{
    const F_Stat status(path ? path : L"");
    if (status.IsError() || !status.IsFile() || status.GetSize() < kFirstRecord)
        return {};
    FileAt file;
    BYTE stored[4];
    if (!OpenFileAt(path, file) || file.Read(kHeader, stored, 4) < 4)
        return {};
    return {file.Size(), kFirstRecord + uint64_t(U32At(stored)) * kRecord};
}

// Binary by its exact length whatever its header says, else when the text
// test says it is no text.
bool IsBinaryFile(const wchar_t* path, const BinarySize& size)
{
    return size.Exact() || !IsTextFile(path);
}

// Whether a corner of the record holds a float that is no number or infinite.
bool HoldsNonFiniteCorner(const BYTE* record)
{
    for (size_t k = 0; k < 9; ++k)
        if ((U32At(record + 12 + 4 * k) & 0x7F800000u) == 0x7F800000u)
            return true;
    return false;
}

// A binary file short of its count whose records hold a corner that is no
// finite number is other bytes (random ones, say) rather than an STL cut
// short: it is refused. The records are looked at up to that corner.
bool IsCutNoise(const wchar_t* path, const BinarySize& size)
{
    if (!size.Short())
        return false;
    STL_Records records;
    if (!records.Open(path))
        return false;
    for (size_t i = 0; i < records.Count(); ++i)
        if (HoldsNonFiniteCorner(records.Record(i)))
            return true;
    return false;
}

// Why a binary file gave no facet.
void ReportBinaryFailure(const BinarySize& size, bool noise)
{
    if (noise)
        ReportReadFailure(L"STL", L"STL ではありません: 三角形の数 " + std::to_wstring((size.counted - kFirstRecord) / kRecord) +
                                      L" にファイルが足りず、中身も数ではありません",
                          ByteAt(kHeader));
    else if (size.size < kFirstRecord + kRecord)
        ReportReadFailure(L"STL", L"見出しと三角形 1 つに足りない短いファイルです");
    else
        ReportReadFailure(L"STL", L"読める三角形がありません");
}

// A cut binary file is read to its last whole facet: the log tells it.
void LogWhenCut(const wchar_t* path, const BinarySize& size)
{
    if (!size.Short())
        return;
    const uint64_t whole = (size.size - kFirstRecord) / kRecord, counted = (size.counted - kFirstRecord) / kRecord;
    WriteLogLine(L"STL cut: " + std::to_wstring(whole) + L" of " + std::to_wstring(counted) + L" facets read from " +
                 std::wstring(path));
}

} // namespace

STL_Records::STL_Records(size_t windowRecords) : m_windowRecords(std::max<size_t>(windowRecords, 2)) {}

bool STL_Records::Open(const wchar_t* path)
{
    m_serial = ++g_recordsSerial;
    m_count = 0;
    m_buffers.clear();
    m_short = false;
    const F_Stat status(path);
    const uint64_t size = status.IsError() ? 0 : uint64_t(status.GetSize());
    BYTE stored[4];
    if (size < kFirstRecord + kRecord || !OpenFileAt(path, m_file) || m_file.Read(kHeader, stored, 4) < 4)
        return false;
    const uint64_t got = m_file.Size();
    m_count = size_t(std::min<uint64_t>(U32At(stored), (std::max(got, uint64_t(kFirstRecord)) - kFirstRecord) / kRecord));
    return got >= size || m_count >= U32At(stored);
}

const BYTE* STL_Records::Refill(size_t i) const
{
    Window& w = t_window;
    if (w.owner != m_serial) {
        // This thread's memory for these records, made at its first ask.
        const std::thread::id me = std::this_thread::get_id();
        std::lock_guard<std::mutex> lock(m_lock);
        auto mine = std::find_if(m_buffers.begin(), m_buffers.end(), [me](const auto& b) { return b.first == me; });
        if (mine == m_buffers.end())
            mine = m_buffers.emplace(mine, me, new BYTE[std::min(m_windowRecords, m_count) * kRecord]);
        w = Window{m_serial, mine->second.get(), 0, 0};
    }
    // Going forward the window starts a record before i, for a look back;
    // going back it ends a record after i.
    const bool back = w.count > 0 && i < w.first;
    const size_t first = back ? i + 2 - std::min(i + 2, m_windowRecords) : i - std::min<size_t>(i, 1);
    const size_t count = std::min(m_windowRecords, m_count - first);
    const size_t want = count * kRecord;
    const size_t got = m_file.Read(kFirstRecord + uint64_t(first) * kRecord, w.bytes, want);
    if (got < want) {
        std::memset(w.bytes + got, 0, want - got);
        m_short = true;
    }
    w.first = first;
    w.count = count;
    return w.bytes + (i - first) * kRecord;
}

GonsA STL_RecordsModel(const STL_Records& records)
{
    GonsA model = ModelOf(BinaryRecords{records});
    // Not a conditional expression: its lvalue arm would copy the model.
    if (records.Short())
        return GonsA();
    return model;
}

int STL_AttributeColor(uint16_t a)
{
    if (!(a & 0x8000))
        return 0;
    const int r = (a >> 10 & 31) * 8, g = (a >> 5 & 31) * 8, b = (a & 31) * 8;
    return r | g << 8 | b << 16;
}

STL_solid STL_ReadAscii(const wchar_t* path, TextRoad road)
{
    STL_solid solid;
    AsciiFacets facets;
    if (ReadQuoteFreeFile(path, road, facets)) {
        solid.reserve(facets.Count());
        for (size_t i = 0; i < facets.Count(); ++i)
            solid.push_back(facets.Face(i));
        return solid;
    }
    SolidSink sink(solid);
    ReadAsciiFacets(path, sink, road);
    return solid;
}

STL_solid STL_Read_ASCII(const wchar_t* path) { return STL_ReadAscii(path, TextRoad::Auto); }

STL_solid STL_Read_Binary(const wchar_t* path)
{
    STL_solid solid;
    SolidSink sink(solid);
    if (!ReadBinaryFacets(path, sink))
        return STL_solid();
    return solid;
}

STL_solid STL_Read(const wchar_t* path)
{
    const FileReadThreads threads(path);
    const BinarySize size = BinarySizeOf(path);
    if (!IsBinaryFile(path, size))
        return STL_Read_ASCII(path);
    if (IsCutNoise(path, size))
        return STL_solid();
    LogWhenCut(path, size);
    return STL_Read_Binary(path);
}

bool STL_IsCut(const wchar_t* path)
{
    const BinarySize size = BinarySizeOf(path);
    return size.Short() && IsBinaryFile(path, size) && !IsCutNoise(path, size);
}

GonsA STL_ToGonsA(const STL_solid& solid)
{
    PartSink parts(solid.size());
    for (const STL_face& f : solid)
        parts.Add(f);
    return parts.Finish();
}

GonsA GonsA_FromSTL(const wchar_t* path) { return STL_ReadGonsA(path, TextRoad::Auto); }

GonsA STL_ReadGonsA(const wchar_t* path, TextRoad road)
{
    // The same model as STL_ToGonsA(STL_Read(path)): the facets of a
    // quote-free ASCII file and binary records (read where they lie, a
    // window at a time) are merged all at once, other ASCII facets go
    // straight into the parts.
    const FileReadThreads threads(path);
    GonsA result;
    AsciiFacets facets;
    const BinarySize size = BinarySizeOf(path);
    if (!size.Exact() && ReadQuoteFreeTextFile(path, road, facets)) {
        result = ModelOf(facets);
    } else if (IsBinaryFile(path, size)) {
        const bool noise = IsCutNoise(path, size);
        if (!noise) {
            LogWhenCut(path, size);
            result = ReadBinaryModel(path);
        }
        if (result.empty())
            ReportBinaryFailure(BinarySizeOf(path), noise);
    } else {
        PartSink parts;
        ReadAsciiFacets(path, parts, road);
        result = parts.Finish();
    }
    if (result.empty())
        ReportReadFailure(L"STL", L"頂点 3 つの facet が一つもありません");
    result.SetName(path);
    result.SetFlag(true);
    return result;
}
