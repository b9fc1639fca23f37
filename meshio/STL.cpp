#include "meshio/STL.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "geometry/PointList.h"
#include "geometry/WindowedMerge.h"
#include "meshio/RangeNumbers.h"
#include "platform/MappedFile.h"
#include "productdata/iDocText.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/NumberText.h"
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

template <typename Ch> Vector3<double> WordsAt(const WordsOf<Ch>& w, size_t first)
{
    return {WordToDouble(w[first]), WordToDouble(w[first + 1]), WordToDouble(w[first + 2])};
}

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

template <typename Ch> AsciiLine Classify(const WordsOf<Ch>& w)
{
    AsciiLine l;
    if (w.empty())
        return l;
    const std::basic_string_view<Ch> key = w[0];
    if (Is(key, "solid")) {
        l.kind = AsciiLine::Solid;
    } else if (Is(key, "facet")) {
        l.kind = AsciiLine::Facet;
        if (w.size() >= 5 && Is(w[1], "normal")) {
            l.kind = AsciiLine::FacetNormal;
            l.value = WordsAt(w, 2);
        }
    } else if (Is(key, "endsolid")) {
        l.kind = AsciiLine::EndSolid;
    } else if (Is(key, "outer") && w.size() >= 2 && Is(w[1], "loop")) {
        l.kind = AsciiLine::OuterLoop;
    } else if (Is(key, "vertex") && w.size() >= 4) {
        l.kind = AsciiLine::Vertex;
        l.value = WordsAt(w, 1);
    } else if (Is(key, "endloop")) {
        l.kind = AsciiLine::EndLoop;
    } else if (Is(key, "endfacet")) {
        l.kind = AsciiLine::EndFacet;
    }
    return l;
}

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

// The line-by-line reading of ASCII STL.
class AsciiReader {
public:
    explicit AsciiReader(FacetSink& sink) : m_sink(sink) { m_face.SetAttribute(kStlAsciiAttribute); }

    void Take(const AsciiLine& l)
    {
        if (!m_inSolid) {
            m_inSolid = l.kind == AsciiLine::Solid;
            return;
        }
        switch (l.kind) {
        case AsciiLine::FacetNormal:
            m_face.SetNormal(l.value);
            m_inFacet = true;
            break;
        case AsciiLine::Facet:
            m_inFacet = true;
            break;
        case AsciiLine::EndSolid:
            m_inSolid = m_inFacet = false;
            break;
        default:
            if (m_inFacet)
                FacetLine(l);
        }
    }

private:
    void FacetLine(const AsciiLine& l)
    {
        if (l.kind == AsciiLine::OuterLoop) {
            m_vertex = 0;
        } else if (l.kind == AsciiLine::Vertex) {
            m_face.SetVertex(m_vertex, l.value);
            m_vertex = std::min(m_vertex + 1, 3);
        } else if (l.kind == AsciiLine::EndLoop) {
            m_sink.Add(m_face);
            m_face = STL_face();
            m_face.SetAttribute(kStlAsciiAttribute);
        } else if (l.kind == AsciiLine::EndFacet) {
            m_inFacet = false;
        }
    }

    FacetSink& m_sink;
    STL_face m_face;
    bool m_inSolid = false;
    bool m_inFacet = false;
    int m_vertex = 0;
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
    ByteVec bytes(header, header + kHeader);
    bytes.resize(kHeader + 4, 0);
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
        m_progress.SetTextTotal(L"STL_Read_Binary ...", m_count);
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
    PartSink() : m_progress(L"STL_ToGonsA ...") {}
    explicit PartSink(size_t count) : m_progress(L"STL_ToGonsA ...", UINT(count)) {}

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

// What the lines of text[from, to) say, lines that say nothing left out.
void ClassifyLines(const char* text, size_t from, size_t to, bool anyBreak, std::vector<AsciiLine>& out)
{
    out.clear();
    while (from < to) {
        // The break ending the line splits words as any blank does.
        const size_t end = LineEndFrom(text, to, from, anyBreak);
        const AsciiLine l = Classify(std::string_view(text + from, end - from));
        if (l.kind != AsciiLine::Other)
            out.push_back(l);
        from = end;
    }
}

// The lines of a quote-free ASCII text in pieces cut at line ends, classified
// on several threads and taken by the reader in order.
void TakeQuoteFreeLines(const char* text, size_t size, bool anyBreak, AsciiReader& reader)
{
    constexpr size_t kPiece = size_t(1) << 20;
    std::vector<size_t> cuts{0};
    while (cuts.back() < size)
        cuts.push_back(LineEndFrom(text, size, std::min(size, cuts.back() + kPiece), anyBreak));
    const int pieces = int(cuts.size()) - 1;
#pragma omp parallel if (pieces > 1)
    {
        std::vector<AsciiLine> lines;
#pragma omp for ordered schedule(dynamic, 1)
        for (int k = 0; k < pieces; ++k) {
            ClassifyLines(text, cuts[size_t(k)], cuts[size_t(k) + 1], anyBreak, lines);
#pragma omp ordered
            for (const AsciiLine& l : lines)
                reader.Take(l);
        }
    }
}

void ReadAsciiFacets(const wchar_t* path, FacetSink& sink, TextRoad road)
{
    AsciiReader reader(sink);
    const std::wstring file = path ? path : L"";
    FileBytesView view;
    bool anyBreak = true;
    if (road == TextRoad::Auto && ViewQuoteFreeAscii(file, view, anyBreak)) {
        TakeQuoteFreeLines(reinterpret_cast<const char*>(view.Data()), view.Size(), anyBreak, reader);
        return;
    }
    MessageMFC progress(L"STL_Read_ASCII ...");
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

// The records of a binary file, seen where the file's bytes lie.
struct BinaryRecords {
    using Key = std::array<uint32_t, 3>;

    FileBytesView view;
    const BYTE* first = nullptr;
    uint32_t count = 0;

    size_t Count() const { return count; }
    uint16_t Attribute(size_t i) const { return uint16_t(Record(i)[48] | Record(i)[49] << 8); }
    Vector3<double> Normal(size_t i) const { return Float3At(Record(i)); }
    Vector3<double> Corner(size_t i, size_t c) const { return Float3At(CornerAt(i, c)); }
    STL_face Face(size_t i) const { return RecordAt(Record(i)); }
    bool NormalKey(size_t i, Key& key) const { return KeyAt(Record(i), key); }
    bool CornerKey(size_t i, size_t c, Key& key) const { return KeyAt(CornerAt(i, c), key); }

private:
    const BYTE* Record(size_t i) const { return first + i * kRecord; }
    const BYTE* CornerAt(size_t i, size_t c) const { return Record(i) + 12 + 12 * c; }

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

// The whole records, at most the stored count; false as ReadBinaryFacets.
bool MapBinaryRecords(const wchar_t* path, BinaryRecords& records)
{
    const F_Stat status(path);
    const uint64_t size = status.IsError() ? 0 : uint64_t(status.GetSize());
    if (size < kFirstRecord + kRecord || !ReadFileView(path, records.view))
        return false;
    const uint64_t got = records.view.Size();
    if (got < kFirstRecord)
        return false;
    const uint32_t stored = U32At(records.view.Data() + kHeader);
    records.first = records.view.Data() + kFirstRecord;
    records.count = uint32_t(std::min<uint64_t>(stored, (got - kFirstRecord) / kRecord));
    records.view.Prefault();
    return got >= size || records.count >= stored;
}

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
// they were added.
template <typename Facets>
void AddMergedPart(GonsA& result, const Facets& f, uint32_t start, uint32_t end, windowed_merge::WindowedWalk& points,
                   windowed_merge::WindowedWalk& normals)
{
    const size_t count = end - start;
    points.StartList();
    normals.StartList();
    GonsFaceList faces;
    GonsCorner* corners = faces.AppendFaces(count, 3);
    std::vector<int> normalOf(count);
    Vector3List pointList, normalList;
    // Each walk sizes its list when it has met every entry.
    const auto walkNormals = [&] {
        for (uint32_t i = start; i < end; ++i)
            normalOf[i - start] = normals.Add(i);
        normalList.resize(normals.Added().size());
    };
    const auto walkPoints = [&] {
        for (uint32_t p = 3 * start; p < 3 * end; ++p)
            corners[p - 3 * start].x = points.Add(p);
        pointList.resize(points.Added().size());
    };
    const auto fillCorner = [&](size_t c) {
        corners[c].y = normalOf[c / 3];
        corners[c].z = -1;
    };
    // Each list entry holds the value of the point it was added from.
    const auto fillPoint = [&](size_t k) {
        const uint32_t p = points.Added()[k];
        pointList[k] = f.Corner(p / 3, p % 3);
    };
    const auto fillNormal = [&](size_t k) { normalList[k] = f.Normal(normals.Added()[k]); };
    if (count < windowed_merge::kParallelFrom) {
        // A small part (a model may have one for every facet) starts no team.
        walkNormals();
        walkPoints();
        for (size_t c = 0; c < 3 * count; ++c)
            fillCorner(c);
        for (size_t k = 0; k < pointList.size(); ++k)
            fillPoint(k);
        for (size_t k = 0; k < normalList.size(); ++k)
            fillNormal(k);
    } else {
#pragma omp parallel
        {
            // The two walks go side by side, each taking its points in order.
#pragma omp sections
            {
#pragma omp section
                walkNormals();
#pragma omp section
                walkPoints();
            }
            ShareOut(3 * count, fillCorner);
            ShareOut(pointList.size(), fillPoint);
            ShareOut(normalList.size(), fillNormal);
        }
    }
    AddPart(result, std::move(pointList), std::move(normalList), std::move(faces), f.Attribute(start));
}

// The model PartSink makes of the facets, with the merge searches of all
// facets answered at once.
template <typename Facets> GonsA MergedModel(const Facets& f)
{
    using namespace windowed_merge;
    using Key = typename Facets::Key;
    const uint32_t n = uint32_t(f.Count());
    MessageMFC progress(L"STL_ToGonsA ...", n);
    WindowedWalk points(EqualGroups<Key>(3 * n, [&f](uint32_t i, Key& key) { return f.CornerKey(i / 3, i % 3, key); }),
                        kSearchLimit);
    WindowedWalk normals(EqualGroups<Key>(n, [&f](uint32_t i, Key& key) { return f.NormalKey(i, key); }), kSearchLimit);
    GonsA result;
    for (uint32_t start = 0, end = 0; start < n; start = end) {
        for (end = start + 1; end < n && f.Attribute(end) == f.Attribute(start); ++end) {
        }
        AddMergedPart(result, f, start, end, points, normals);
    }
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
    BinaryRecords records;
    return MapBinaryRecords(path, records) ? ModelOf(records) : GonsA();
}

} // namespace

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

STL_solid STL_Read(const wchar_t* path) { return IsTextFile(path) ? STL_Read_ASCII(path) : STL_Read_Binary(path); }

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
    // The same model as STL_ToGonsA(STL_Read(path)): ASCII facets go
    // straight into the parts, binary records are merged all at once where
    // they lie in the file.
    GonsA result;
    if (IsTextFile(path)) {
        PartSink parts;
        ReadAsciiFacets(path, parts, road);
        result = parts.Finish();
    } else {
        result = ReadBinaryModel(path);
    }
    result.SetName(path);
    result.SetFlag(true);
    return result;
}
