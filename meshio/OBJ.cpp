#include "meshio/OBJ.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <omp.h>

#include "meshio/AsciiLines.h"
#include "meshio/CalcNormal.h"
#include "meshio/CornerOrder.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelNumbers.h"
#include "meshio/ModelShape.h"
#include "meshio/RangeNumbers.h"
#include "meshio/ReadBuffer.h"
#include "meshio/ReadThreads.h"
#include "meshio/TextureFiles.h"
#include "geometry/TexturePath.h"
#include "platform/CharClass.h"
#include "platform/SettingsSnapshot.h"
#include "productdata/iDocText.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/ReadFailure.h"
#include "system/StrTools.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "draw2d/Color16.h"

namespace {

constexpr int kSignatureBytes = 16384;
const wchar_t* const kBlanks = L" \t\r\n";

// Words at blanks, tabs, CR and LF; a quote is an ordinary character.
std::vector<std::wstring> Words(const std::wstring& text)
{
    std::vector<std::wstring> words;
    size_t at = text.find_first_not_of(kBlanks);
    while (at != std::wstring::npos) {
        const size_t end = text.find_first_of(kBlanks, at);
        words.push_back(text.substr(at, end == std::wstring::npos ? end : end - at));
        at = end == std::wstring::npos ? end : text.find_first_not_of(kBlanks, end);
    }
    return words;
}

std::wstring After(const std::wstring& text, size_t n) { return text.size() > n ? text.substr(n) : std::wstring(); }

// A line that carries a keyword: trimmed at its start, not empty, no comment.
bool Meaningful(std::wstring& line)
{
    if (!line.empty() && IsSpaceW(line[0]))
        line = TrimLeft(line);
    return !line.empty() && line[0] != L'#';
}

Vector3<double> Three(const std::wstring& text) { return ToDouble3(text, kBlanks); }

// The first "v/t/n" fields of a word as written, 0 for a missing one, as
// RangeTokenToInt reads each; one of one to nine digits after an optional
// minus is read on the way to its end.
template <typename Ch> std::array<int, 3> FaceFields(std::basic_string_view<Ch> word)
{
    std::array<int, 3> fields{};
    size_t at = 0;
    for (int& field : fields) {
        const size_t from = at;
        const bool minus = at < word.size() && word[at] == Ch('-');
        at += minus;
        unsigned v = 0;
        bool digits = true;
        for (; at < word.size() && word[at] != Ch('/'); ++at) {
            const unsigned d = unsigned(word[at]) - unsigned('0');
            digits = digits && d <= 9;
            v = v * 10 + d;
        }
        const size_t n = at - from - minus;
        field = digits && n >= 1 && n <= 9 ? (minus ? -int(v) : int(v)) : RangeTokenToInt(word.substr(from, at - from));
        if (at == word.size())
            break;
        ++at;
    }
    return fields;
}

bool Tokens(std::wstring_view text, std::vector<std::wstring_view>& out) { return PlainTokens(text, " \t\r\n", out); }
// With a quote (which would join words) false.
bool Tokens(std::string_view text, std::vector<std::string_view>& out) { return AsciiWords(text, out, true); }

template <typename Ch> bool IsKey(std::basic_string_view<Ch> word, std::string_view key)
{
    return word.size() == key.size() && std::equal(key.begin(), key.end(), word.begin(), [](char k, Ch c) { return Ch(k) == c; });
}

// The text of a line: an ASCII line widened into buffer.
std::wstring& LineText(TextLineView& line, std::wstring& buffer)
{
    if (line.text)
        return *line.text;
    buffer.assign(line.bytes.begin(), line.bytes.end());
    return buffer;
}

// An ASCII line that, trimmed as Meaningful trims it, is empty or begins
// with none of the characters.
bool BeginsWithNone(const TextLineView& line, std::string_view first)
{
    if (line.text)
        return false;
    if (line.bytes.empty())
        return true;
    const char c = line.bytes[0];
    return !IsSpaceW(wchar_t(c)) && first.find(c) == std::string_view::npos;
}

// What a first pass over the lines finds: how many of each list the file
// fills at most (from the ASCII lines), whether any line may open another
// part ("o", "g", "usemtl") or belong to a material library ("mtllib",
// "newmtl", "Kd", "map_Kd"): a line that is not ASCII, begins with a blank
// or with one of those letters.
struct ObjCounts {
    size_t points = 0, normals = 0, tex = 0, faces = 0, corners = 0;
    bool parts = false;
    bool materials = false;
};

// The high bit of each byte of w that is a blank, tab, CR or LF.
uint64_t BreakBytes(uint64_t w)
{
    constexpr uint64_t kOnes = 0x0101010101010101u, kLows = 0x7F7F7F7F7F7F7F7Fu;
    // The high bit of each byte that differs from c (exact: no carry
    // crosses a byte).
    const auto differs = [w](char c) {
        const uint64_t t = w ^ (kOnes * uint8_t(c));
        return ((t & kLows) + kLows) | t;
    };
    return ~(differs(' ') & differs('\t') & differs('\r') & differs('\n')) & ~kLows;
}

// The words of a line at blanks, tabs, CRs and LFs: each word's first
// byte counted, eight bytes at a time (the last few padded with blanks).
size_t WordCount(std::string_view bytes)
{
    constexpr uint64_t kHighs = 0x8080808080808080u;
    size_t n = 0;
    // The previous byte was a break (at the high bit of the first byte).
    uint64_t before = 0x80;
    for (size_t at = 0; at < bytes.size(); at += 8) {
        uint64_t w = 0x2020202020202020u;
        std::memcpy(&w, bytes.data() + at, std::min<size_t>(8, bytes.size() - at));
        const uint64_t breaks = BreakBytes(w);
        n += size_t(std::popcount(~breaks & kHighs & ((breaks << 8) | before)));
        before = breaks >> 56;
    }
    return n;
}

// One ASCII line counted (a line that is not ASCII counts as one that
// begins with a blank).
void CountLine(std::string_view b, bool ascii, ObjCounts& c)
{
    if (!ascii || (!b.empty() && IsSpaceW(wchar_t(b[0])))) {
        c.parts = c.materials = true;
        return;
    }
    if (b.size() < 2)
        return;
    if (b[0] == 'v') {
        const char k = ascii_words::IsBreak(b[1]) ? ' ' : b.size() > 2 && ascii_words::IsBreak(b[2]) ? b[1] : 0;
        c.points += k == ' ';
        c.normals += k == 'n';
        c.tex += k == 't';
    } else if (b[0] == 'f' && ascii_words::IsBreak(b[1])) {
        ++c.faces;
        c.corners += WordCount(b) - 1;
    }
    c.parts = c.parts || b[0] == 'o' || b[0] == 'g' || b[0] == 'u';
    c.materials = c.materials || b[0] == 'm' || b[0] == 'n' || b[0] == 'K';
}

ObjCounts CountLines(TextLineViews& text)
{
    ObjCounts c;
    text.Scan(false, [&c](TextLineView& line) {
        CountLine(line.bytes, !line.text, c);
        return true;
    });
    return c;
}

bool SignatureIn(const std::wstring& head)
{
    for (const wchar_t* s : {L"Created with Kaydara FBX", L"Created with Autodesk FBX SDK", L"1.00.2012."})
        if (head.find(s) != std::wstring::npos)
            return true;
    return false;
}

// A 1-based index made 0-based, a negative one counted back from count
// first; kept within int.
int ToZeroBased(long long v, size_t count)
{
    if (v < 0)
        v += (long long)count + 1;
    return FromOneBased(v);
}

// How a reader splits words and scales colour fractions.
struct ObjDialect {
    std::vector<std::wstring> (*words)(const std::wstring&);
    int (*color)(double, double, double);
    bool skipGeometryLines;
};

// Materials read from MTL lines.
class MaterialReader {
public:
    explicit MaterialReader(const ObjDialect& dialect) : m_dialect(dialect) {}

    void Line(std::wstring line)
    {
        if (!Meaningful(line))
            return;
        if (m_dialect.skipGeometryLines && (line[0] == L'v' || line[0] == L'f' || line[0] == L'l'))
            return;
        const std::vector<std::wstring> w = m_dialect.words(line);
        if (w.empty())
            return;
        if (w[0] == L"newmtl") {
            Flush();
            m_current = Material();
            m_current.SetName(w.size() >= 2 ? w[1] : L" ");
        } else if (w[0] == L"Kd") {
            const Vector3<double> c = Three(After(line, 3));
            m_current.SetColor(m_dialect.color(c.x, c.y, c.z));
        } else if (w[0] == L"map_Kd" && w.size() >= 2) {
            m_current.SetTexture(Trim(After(line, 6)));
        }
    }

    std::vector<Material> Finish()
    {
        Flush();
        return std::move(m_library);
    }

private:
    void Flush()
    {
        if (!m_current.GetName().empty())
            m_library.push_back(m_current);
    }

    const ObjDialect& m_dialect;
    Material m_current;
    std::vector<Material> m_library;
};

// OBJ_MaterialPath of the file's text.
std::wstring MaterialPathIn(TextLineViews& obj, const std::wstring& objPath)
{
    std::wstring name, buffer;
    obj.Scan(false, [&](TextLineView& view) {
        if (BeginsWithNone(view, "m"))
            return true;
        std::wstring& line = LineText(view, buffer);
        if (!Meaningful(line))
            return true;
        const std::vector<std::wstring> w = Words(line);
        if (w.empty() || w[0] != L"mtllib")
            return true;
        name = Trim(After(line, 6));
        return false;
    });
    if (name.empty())
        return objPath;
    // Only below the OBJ's folder (inside the package for an archive): a
    // name that leaves it is looked for by its file name beside the OBJ.
    const std::wstring file = GetFileName(name);
    const std::wstring inside = TextureNameStaysInside(name) ? name : TextureNameStaysInside(file) ? file : L"";
    const std::wstring beside = AddLastSep(GetFolder(objPath), L'\\') + UnifyPathSep(inside, L'\\');
    return !inside.empty() && FileExistsW(beside) ? beside : objPath;
}

// The library the OBJ text names (read as OBJ_MaterialPath finds it).
std::vector<Material> ReadLibrary(TextLineViews& obj, const std::wstring& objPath, const ObjDialect& dialect)
{
    MaterialReader reader(dialect);
    std::wstring buffer;
    ScanTextLineViews(MaterialPathIn(obj, objPath), false, [&](TextLineView& line) {
        // Only "newmtl", "Kd" and "map_Kd" lines count; a quoted word may be one.
        if (!BeginsWithNone(line, "nKm\"'"))
            reader.Line(std::move(LineText(line, buffer)));
        return true;
    });
    return reader.Finish();
}

// Whether a field of the corners, read in order, uses a list of `size`
// values in its own order (each index in the list at most one past all
// before it; -1 and indices outside skipped), the greatest index in it, and
// whether any index but -1 lies outside.
struct CornerOrder {
    bool inOrder = true;
    bool outside = false;
    int top = -1;
};

// Below this many corners one thread does the work.
constexpr size_t kCornersParallelFrom = 32768;

// f(k) for every k below n, in ranges on all threads when n is large.
template <typename F> void ParallelOver(size_t n, F f)
{
#pragma omp parallel for schedule(static) if (n >= kCornersParallelFrom)
    for (ptrdiff_t k = 0; k < ptrdiff_t(n); ++k)
        f(size_t(k));
}

// The corners' three fields (points, normals, texture coordinates) against
// lists of the given sizes, in one parallel pass. A range leaps out of the
// order only past the greatest index of the ranges before it.
using CornerFields = std::array<int GonsCorner::*, 3>;
constexpr CornerFields kCornerFields{&GonsCorner::x, &GonsCorner::y, &GonsCorner::z};

std::array<CornerOrder, 3> OrderOfCorners(std::span<const GonsCorner> corners, const std::array<size_t, 3>& sizes)
{
    const size_t ranges = corners.size() >= kCornersParallelFrom ? size_t(std::max(1, omp_get_max_threads())) : 1;
    const size_t step = corners.size() / ranges + 1;
    std::vector<std::array<RangeOrder, 3>> orders(ranges);
#pragma omp parallel for schedule(static, 1) if (ranges > 1)
    for (ptrdiff_t r = 0; r < ptrdiff_t(ranges); ++r) {
        const size_t from = std::min(corners.size(), size_t(r) * step);
        const std::span<const GonsCorner> range = corners.subspan(from, std::min(step, corners.size() - from));
        for (size_t f = 0; f < 3; ++f)
            orders[size_t(r)][f] = OrderInRange(range, kCornerFields[f], sizes[f], r == 0);
    }
    std::array<CornerOrder, 3> result;
    for (const std::array<RangeOrder, 3>& rangeOrders : orders)
        for (size_t f = 0; f < 3; ++f) {
            CornerOrder& order = result[f];
            const RangeOrder& r = rangeOrders[f];
            order.inOrder = order.inOrder && r.leap <= order.top + 1;
            order.top = std::max(order.top, r.top);
            order.outside = order.outside || r.beyond || r.negative;
        }
    return result;
}

// The lists of the part being built: only what its faces and lines use,
// renumbered in first use. Distinct file indices stay distinct and an index
// beyond its list becomes `beyond`: INT_MAX for the vector sets (none to
// CalcNormal, the zero value to Gons1_Pack), -1 for the array sets (none to
// Compact). A negative corner index becomes -1. So the part's normals and
// packing come out as they do on the whole lists.
template <typename Pt> class UsedList {
public:
    // expected: about how many indices will be taken. spare: the list
    // itself when the part may take it over (the reader's last part).
    UsedList(std::span<const Pt> all, int beyond, size_t expected = 0, std::vector<Pt>* spare = nullptr)
        : m_all(all), m_spare(spare), m_beyond(beyond), m_dense(!all.empty() && expected >= all.size() / 4)
    {
    }

    int Corner(int i) { return i < 0 ? -1 : Take(i); }
    int LinePoint(int i) { return i < 0 ? m_beyond : Take(i); }

    // Every corner's `field` taken as Corner takes it, one corner after
    // another. When they use the list in its own order from the start (the
    // common case; `order` is their OrderOfCorners), the indices stand and
    // only those outside the list are rewritten.
    void TakeCorners(std::span<GonsCorner> corners, int GonsCorner::*field, const CornerOrder& order)
    {
        if (m_inOrder && m_inOrderCount == 0 && order.inOrder) {
            m_inOrderCount = size_t(order.top + 1);
            if (order.outside)
                ParallelOver(corners.size(), [&](size_t k) {
                    int& i = corners[k].*field;
                    i = i < 0 ? -1 : size_t(i) >= m_all.size() ? m_beyond : i;
                });
            return;
        }
        if (m_inOrder && m_inOrderCount == 0 && m_dense && corners.size() >= kCornersParallelFrom &&
            corners.size() < size_t(INT_MAX) && omp_get_max_threads() > 1)
            return TakeInRanges(corners, field);
        for (GonsCorner& c : corners)
            c.*field = Corner(c.*field);
    }

    // The values used; one unused entry when the whole list has values but
    // none was used, so that a set "with points" stays one.
    std::vector<Pt> Finish()
    {
        if (m_inOrder) {
            if (m_spare && m_inOrderCount == m_all.size() && m_spare->size() == m_all.size())
                return std::move(*m_spare);
            m_used.assign(m_all.begin(), m_all.begin() + ptrdiff_t(m_inOrderCount));
        }
        if (m_used.empty() && !m_all.empty())
            m_used.push_back(Pt{});
        m_map = {};
        m_table = std::vector<int>();
        return std::move(m_used);
    }

private:
    int Take(int i)
    {
        if (size_t(i) >= m_all.size())
            return m_beyond;
        if (m_inOrder) {
            // While the list is used in its own order, each index is its own number.
            if (size_t(i) < m_inOrderCount)
                return i;
            if (size_t(i) == m_inOrderCount) {
                ++m_inOrderCount;
                return i;
            }
            LeaveOrder();
        }
        if (m_dense) {
            int& at = m_table[size_t(i)];
            if (at < 0) {
                at = int(m_used.size());
                m_used.push_back(m_all[size_t(i)]);
            }
            return at;
        }
        const auto [at, added] = m_map.TryEmplace(uint64_t(i), int(m_used.size()));
        if (added)
            m_used.push_back(m_all[size_t(i)]);
        return *at;
    }

    // TakeCorners on a fresh dense list, in ranges on all threads: the
    // table holds each index's first corner (the least, whichever range
    // finds it), the ranges count their first uses, then number them from
    // the counts before them. Meanwhile a table entry is a corner's place
    // (>= 0), unused (INT_MAX) or a number j (-2 - j); in the end it holds
    // the numbers and -1 for unused, as Take leaves it.
    void TakeInRanges(std::span<GonsCorner> corners, int GonsCorner::*field)
    {
        m_inOrder = false;
        m_table.assign(m_all.size(), INT_MAX);
        const size_t ranges = size_t(std::max(1, omp_get_max_threads())), step = corners.size() / ranges + 1;
        std::vector<size_t> firstUses(ranges + 1);
        const auto entry = [this](int i) { return std::atomic_ref<int>(m_table[size_t(i)]); };
        const auto forRange = [&](size_t r, auto f) {
            for (size_t k = std::min(corners.size(), r * step), end = std::min(corners.size(), k + step); k < end; ++k) {
                const int i = corners[k].*field;
                if (i >= 0 && size_t(i) < m_all.size())
                    f(int(k), i);
            }
        };
        const auto isFirst = [&](int k, int i) { return entry(i).load(std::memory_order_relaxed) == k; };
#pragma omp parallel
        {
#pragma omp for schedule(static, 1)
            for (ptrdiff_t r = 0; r < ptrdiff_t(ranges); ++r)
                forRange(size_t(r), [&](int k, int i) {
                    std::atomic_ref<int> first = entry(i);
                    int at = first.load(std::memory_order_relaxed);
                    while (k < at && !first.compare_exchange_weak(at, k, std::memory_order_relaxed)) {
                    }
                });
#pragma omp for schedule(static, 1)
            for (ptrdiff_t r = 0; r < ptrdiff_t(ranges); ++r) {
                size_t n = 0;
                forRange(size_t(r), [&](int k, int i) { n += isFirst(k, i); });
                firstUses[size_t(r) + 1] = n;
            }
#pragma omp single
            {
                for (size_t r = 0; r < ranges; ++r)
                    firstUses[r + 1] += firstUses[r];
                m_used.resize(firstUses[ranges]);
            }
#pragma omp for schedule(static, 1)
            for (ptrdiff_t r = 0; r < ptrdiff_t(ranges); ++r) {
                size_t j = firstUses[size_t(r)];
                forRange(size_t(r), [&](int k, int i) {
                    if (!isFirst(k, i))
                        return;
                    m_used[j] = m_all[size_t(i)];
                    entry(i).store(-2 - int(j++), std::memory_order_relaxed);
                });
            }
            // The corners read an entry before or after it is turned.
            const auto number = [](int v) { return v <= -2 ? -2 - v : v; };
#pragma omp for schedule(static) nowait
            for (ptrdiff_t k = 0; k < ptrdiff_t(corners.size()); ++k) {
                int& i = corners[size_t(k)].*field;
                i = i < 0 ? -1 : size_t(i) >= m_all.size() ? m_beyond : number(entry(i).load(std::memory_order_relaxed));
            }
#pragma omp for schedule(static)
            for (ptrdiff_t i = 0; i < ptrdiff_t(m_all.size()); ++i) {
                const int v = entry(int(i)).load(std::memory_order_relaxed);
                entry(int(i)).store(v == INT_MAX ? -1 : number(v), std::memory_order_relaxed);
            }
        }
    }

    // The first index out of the list's order: the values used so far are
    // numbered as they stand.
    void LeaveOrder()
    {
        m_inOrder = false;
        m_used.assign(m_all.begin(), m_all.begin() + ptrdiff_t(m_inOrderCount));
        if (m_dense) {
            m_table.assign(m_all.size(), -1);
            for (size_t j = 0; j < m_inOrderCount; ++j)
                m_table[j] = int(j);
        } else {
            for (size_t j = 0; j < m_inOrderCount; ++j)
                m_map.TryEmplace(uint64_t(j), int(j));
        }
    }

    std::span<const Pt> m_all;
    std::vector<Pt>* m_spare;
    int m_beyond;
    // Indices looked up in a table as long as the list (else in a map),
    // once the order is left.
    bool m_dense;
    bool m_inOrder = true;
    size_t m_inOrderCount = 0;
    FlatMap64<int> m_map;
    std::vector<int> m_table;
    std::vector<Pt> m_used;
};

// Lists a part may take over when it uses each whole and in order.
struct SpareLists {
    Vector3List* points = nullptr;
    Vector3List* normals = nullptr;
    Vector2List* tex = nullptr;
};

// The part of the faces and lines handed over, on the values they use; no
// normals computed yet.
Gons1 UsedPart(std::span<const Vector3<double>> points, std::span<const Vector3<double>> normals,
               std::span<const Vector2<double>> texCoords, GonsFaceList faces, GonsLineList lines,
               const std::wstring& objectName, const std::wstring& groupName, SpareLists spare = {})
{
    const size_t corners = faces.CornerCount();
    UsedList<Vector3<double>> usedPoints(points, INT_MAX, corners, spare.points), usedNormals(normals, INT_MAX, corners, spare.normals);
    UsedList<Vector2<double>> usedTex(texCoords, INT_MAX, corners, spare.tex);
    const std::array<CornerOrder, 3> orders = OrderOfCorners(faces.Corners(), {points.size(), normals.size(), texCoords.size()});
    usedPoints.TakeCorners(faces.Corners(), kCornerFields[0], orders[0]);
    usedNormals.TakeCorners(faces.Corners(), kCornerFields[1], orders[1]);
    usedTex.TakeCorners(faces.Corners(), kCornerFields[2], orders[2]);
    for (GonsLine& line : lines)
        for (int& i : line)
            i = usedPoints.LinePoint(i);
    Gons g;
    g.SetPoints(usedPoints.Finish());
    g.SetNormals(usedNormals.Finish());
    g.SetTexCoords(usedTex.Finish());
    g.SetFaces(std::move(faces));
    g.SetLines(std::move(lines));
    return Gons1::Gons1_Set(std::move(g), kPgonsDefaultColor, L"", groupName.empty() ? objectName : groupName);
}

// Normals computed when the file gave none, then equal values merged.
void FinishPart(Gons1& part, bool fileHasNormals)
{
    if (!fileHasNormals)
        CalcNormalPacked(part, 30);
    else
        Gons1_Pack(part);
}

// OBJ_MakeGons1 on faces and lines handed over.
Gons1 MakeGons1(const Vector3List& points, const Vector3List& normals, const Vector2List& texCoords, GonsFaceList faces,
                GonsLineList lines, const std::wstring& objectName, const std::wstring& groupName)
{
    Gons1 part = UsedPart(points, normals, texCoords, std::move(faces), std::move(lines), objectName, groupName);
    FinishPart(part, !normals.empty());
    return part;
}

// Where the grammar's plain lines go: appended to its lists.
struct PlainLists {
    Vector3List& points;
    Vector3List& normals;
    Vector2List& tex;
    GonsFaceList& faces;

    void Point(const Vector3<double>& p) { points.push_back(p); }
    void Normal(const Vector3<double>& n) { normals.push_back(n); }
    void Tex(const Vector2<double>& t) { tex.push_back(t); }
    void StartFace() { faces.StartFace(); }
    void AddCorner(const GonsCorner& c) { faces.AddCorner(c); }
    int Index(int value, int field) const
    {
        return ToZeroBased(value, field == 0 ? points.size() : field == 1 ? normals.size() : tex.size());
    }
};

// The point, texture-coordinate and face lines without quotes, read where
// their words stand; the same values as the word lists give.
template <typename Ch, typename Lists>
bool PlainLine(std::basic_string_view<Ch> line, std::vector<std::basic_string_view<Ch>>& words, Lists&& lists)
{
    // Without quotes every split of the readers (Words, SplitTokens,
    // SplitByChar) cuts the line at the same places.
    if (!Tokens(line, words) || words.empty())
        return false;
    const std::basic_string_view<Ch> key = words[0];
    const size_t n = words.size() - 1;
    if (IsKey(key, "v") || IsKey(key, "vn")) {
        const Vector3<double> p = n < 3 ? Vector3<double>{}
                                        : Vector3<double>{RangeTokenToDouble(words[1]), RangeTokenToDouble(words[2]),
                                                          RangeTokenToDouble(words[3])};
        IsKey(key, "v") ? lists.Point(p) : lists.Normal(p);
    } else if (IsKey(key, "vt")) {
        lists.Tex(n < 2 ? Vector2<double>{}
                        : Vector2<double>{RangeTokenToDouble(words[1]), RangeTokenToDouble(words[2])});
    } else if (IsKey(key, "f")) {
        lists.StartFace();
        for (size_t i = 1; i < words.size(); ++i) {
            const std::array<int, 3> f = FaceFields(words[i]);
            lists.AddCorner({lists.Index(f[0], 0), lists.Index(f[2], 1), lists.Index(f[1], 2)});
        }
    } else {
        return false;
    }
    return true;
}

// The counts of lists before a line.
struct PieceMarks {
    size_t points = 0, normals = 0, tex = 0, faces = 0;

    PieceMarks operator+(const PieceMarks& o) const
    {
        return {points + o.points, normals + o.normals, tex + o.tex, faces + o.faces};
    }
};

// A line of a piece that the grammar reads itself, at its place: where its
// bytes lie among the piece's event bytes, its number within the piece and
// the piece's counts before it.
struct PieceEvent {
    size_t at, size;
    size_t number;
    PieceMarks marks;
};

// What a line of a piece is to the piece road. Values: a point, normal,
// texture-coordinate or face line (read as a plain line unless it holds a
// quote, which the word split reads otherwise). Event: a line the grammar
// reads itself ("l", "o", "g", "usemtl"); Unsure: one that begins with a
// blank or is not ASCII, an event unless its text turns out to give values.
// Quoted: it begins with a quote, which may run past line ends.
enum class LineKind { Ignored, Point, Normal, Tex, Face, Event, Unsure, Quoted };

bool IsValueKind(LineKind kind)
{
    return kind == LineKind::Point || kind == LineKind::Normal || kind == LineKind::Tex || kind == LineKind::Face;
}

// The kind of a line; materials set when the line may belong to a material
// library (as ObjCounts::materials). mixed: the piece is not all ASCII.
LineKind KindOf(std::string_view b, bool mixed, bool& materials)
{
    if (b.empty())
        return LineKind::Ignored;
    const char c = b[0];
    if (c == '"' || c == '\'')
        return LineKind::Quoted;
    if ((mixed && !ByteTextFile::IsAscii(b)) || IsSpaceW(wchar_t(c))) {
        materials = true;
        return LineKind::Unsure;
    }
    if (b.size() >= 2 && (c == 'm' || c == 'n' || c == 'K'))
        materials = true;
    if (c == '#')
        return LineKind::Ignored;
    // The key: "v", "vn", "vt", "f"; "l", "o", "g", "usemtl".
    const size_t keySize = size_t(std::find_if(b.begin(), b.end(), ascii_words::IsBreak) - b.begin());
    if (keySize == 1)
        return c == 'v' ? LineKind::Point : c == 'f' ? LineKind::Face
               : c == 'l' || c == 'o' || c == 'g' ? LineKind::Event : LineKind::Ignored;
    if (keySize == 2 && c == 'v')
        return b[1] == 'n' ? LineKind::Normal : b[1] == 't' ? LineKind::Tex : LineKind::Ignored;
    return keySize == 6 && b.substr(0, 6) == "usemtl" ? LineKind::Event : LineKind::Ignored;
}

// Whether the grammar's Line would add a value for the text of a line.
bool GivesValues(std::wstring line)
{
    if (!Meaningful(line))
        return false;
    const std::wstring key = line.substr(0, std::min(line.find_first_of(kBlanks), line.size()));
    return key == L"v" || key == L"vn" || key == L"vt" || key == L"f";
}

// A piece of a file in a byte encoding, cut after a line end, read from the
// file for each pass. A first pass counts its values and the corners of
// each face, and keeps the lines the grammar reads itself as events; a
// second writes the values where the counts place them in the lists of the
// whole file.
struct ObjPiece {
    // The piece's bytes in the file (up to the text's end when that lies
    // inside it).
    size_t from = 0, to = 0;
    PieceMarks counts;
    size_t corners = 0;
    // Each face's end among the piece's corners (dropped once the face list
    // is laid out).
    std::vector<uint32_t> faceEnds;
    std::vector<PieceEvent> events;
    // The events' lines, one after another.
    std::string eventBytes;
    size_t lines = 0;
    // The place in the file of the piece's first CR LF (looked for only
    // while lines end at every break; npos when none).
    size_t crLf = std::string_view::npos;
    // The text ends inside the piece, at a zero byte.
    bool end = false;
    // The file gave fewer bytes than the piece holds (it shrank).
    bool shrunk = false;
    bool mixed = false;
    bool materials = false;
    // A line begins with a quote, which may run past line ends: the piece's
    // lines may not be the file's.
    bool quoted = false;
    // A value line was not read as a plain line (it holds a quote), or the
    // values were not where the first pass placed them.
    bool misplaced = false;

    std::string_view EventLine(const PieceEvent& e) const { return std::string_view(eventBytes).substr(e.at, e.size); }
    size_t Size() const { return to - from; }
};

// Where the line that begins at `at` ends (the text's size when it runs
// to the end), and in next where the line after it begins: at every CR and
// every LF with anyBreak, else only at CR LF.
// The place of the first CR or LF from at on (the text's size when none),
// eight bytes looked at at a time.
size_t FirstBreak(std::string_view text, size_t at)
{
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const auto hasZeroByte = [](uint64_t w) { return ((w - kOnes) & ~w & kHighs) != 0; };
    size_t i = at;
    for (uint64_t w = 0; i + 8 <= text.size(); i += 8) {
        std::memcpy(&w, text.data() + i, 8);
        if (hasZeroByte(w ^ (kOnes * '\r')) || hasZeroByte(w ^ (kOnes * '\n')))
            break;
    }
    while (i < text.size() && text[i] != '\r' && text[i] != '\n')
        ++i;
    return i;
}

size_t LineEnd(std::string_view text, size_t at, bool anyBreak, size_t& next)
{
    if (anyBreak) {
        const size_t i = FirstBreak(text, at);
        if (i < text.size()) {
            next = i + 1;
            return i;
        }
    } else {
        for (size_t i = text.find('\n', at); i != std::string_view::npos; i = text.find('\n', i + 1))
            if (i > at && text[i - 1] == '\r') {
                next = i + 1;
                return i - 1;
            }
    }
    next = text.size();
    return text.size();
}

// Each line of the text, in order, to f.
template <typename F> void ForEachLine(std::string_view text, bool anyBreak, F f)
{
    for (size_t at = 0, next = 0; at < text.size(); at = next) {
        const size_t end = LineEnd(text, at, anyBreak, next);
        if (!f(text.substr(at, end - at)))
            return;
    }
}

// The first pass over a piece.
void CountPiece(std::string_view text, bool anyBreak, ObjPiece& piece)
{
    unsigned char high = 0;
    for (const char c : text)
        high |= static_cast<unsigned char>(c);
    piece.mixed = high >= 0x80;
    ForEachLine(text, anyBreak, [&piece](std::string_view b) {
        const size_t number = piece.lines++;
        PieceMarks& n = piece.counts;
        switch (KindOf(b, piece.mixed, piece.materials)) {
        case LineKind::Point: ++n.points; break;
        case LineKind::Normal: ++n.normals; break;
        case LineKind::Tex: ++n.tex; break;
        case LineKind::Face:
            ++n.faces;
            piece.corners += WordCount(b) - 1;
            piece.faceEnds.push_back(uint32_t(std::min<size_t>(piece.corners, UINT32_MAX)));
            break;
        case LineKind::Event:
        case LineKind::Unsure:
            piece.events.push_back({piece.eventBytes.size(), b.size(), number, n});
            piece.eventBytes += b;
            break;
        case LineKind::Quoted: piece.quoted = true; return false;
        case LineKind::Ignored: break;
        }
        return true;
    });
}

// The places of one piece's values in the lists of the whole file: the next
// place of each list and the end of the piece's share of it.
struct ValueSlots {
    Vector3<double>* points;
    Vector3<double>* normals;
    Vector2<double>* tex;
    GonsCorner* corners;
    PieceMarks at, end;
    size_t corner, cornerEnd;
    // A value beyond the piece's share, or a value line not read as a plain line.
    bool failed = false;

    template <typename T> void Put(T* list, size_t& i, size_t end, const T& v)
    {
        if (i < end)
            list[i] = v;
        else
            failed = true;
        ++i;
    }
    void Point(const Vector3<double>& p) { Put(points, at.points, end.points, p); }
    void Normal(const Vector3<double>& n) { Put(normals, at.normals, end.normals, n); }
    void Tex(const Vector2<double>& t) { Put(tex, at.tex, end.tex, t); }
    void StartFace() { ++at.faces; }
    void AddCorner(const GonsCorner& c) { Put(corners, corner, cornerEnd, c); }
    int Index(int value, int field) const { return ToZeroBased(value, field == 0 ? at.points : field == 1 ? at.normals : at.tex); }
    bool Filled() const
    {
        return !failed && at.points == end.points && at.normals == end.normals && at.tex == end.tex &&
               at.faces == end.faces && corner == cornerEnd;
    }
};

// The second pass over a piece.
void FillPiece(std::string_view text, bool anyBreak, ObjPiece& piece, ValueSlots slots)
{
    std::vector<std::string_view> words;
    bool materials = false;
    ForEachLine(text, anyBreak, [&](std::string_view b) {
        if (IsValueKind(KindOf(b, piece.mixed, materials)))
            slots.failed = slots.failed || !PlainLine(b, words, slots);
        return !slots.failed;
    });
    piece.misplaced = !slots.Filled();
}

// A face list laid out for faces whose corners come later: each face's end
// set, the corners zero.
void LayOutFaces(GonsFaceList& faces, size_t cornerBase, const std::vector<uint32_t>& ends)
{
    std::vector<GonsCorner>& corners = faces.Corners();
    for (size_t k = 0; k < ends.size();) {
        const size_t start = corners.size(), end = cornerBase + ends[k];
        if (end < start) {
            corners.resize(end);
            faces.StartFace();
            ++k;
            continue;
        }
        // A run of faces of one size is laid out in one step.
        const size_t n = end - start;
        size_t run = 1;
        while (k + run < ends.size() && cornerBase + ends[k + run] == end + run * n)
            ++run;
        faces.AppendFaces(run, n);
        k += run;
    }
}

// A text shorter than this is read as one piece.
constexpr size_t kPieceBytes = size_t(1) << 20;

// The windows a line end is looked for in grow from the first size to the last.
constexpr size_t kFirstWindow = size_t(1) << 12, kLastWindow = size_t(1) << 20;

// After the first line end at or after byte from of the file's first size
// bytes: after a CR LF, or with anyBreak after a CR or an LF (and after the
// LF of a CR LF, which keeps the pair in one piece); size when none is left
// (or the file shrank). Read in windows, each after the one before.
size_t LineEndAfter(const FileAt& file, size_t from, size_t size, bool anyBreak, ReadBuffer& window)
{
    for (size_t want = kFirstWindow; from < size; want = std::min(2 * want, kLastWindow)) {
        const size_t n = std::min(want, size - from);
        const std::optional<std::string_view> w = window.Read(file, from, n);
        if (!w)
            return size;
        const bool last = from + n == size;
        const size_t i = anyBreak ? FirstBreak(*w, 0) : w->find("\r\n");
        // A break in the window's last byte is looked at again with the byte after it.
        if (i < (last ? n : n - 1))
            return from + i + ((*w)[i] == '\r' && i + 1 < n && (*w)[i + 1] == '\n' ? 2 : 1);
        if (last)
            return size;
        from += n - 1;
    }
    return size;
}

// The text from begin to size cut after a line end near every share of it,
// as many shares as the threads take in turns (a few each) but none much
// under pieceBytes.
std::vector<ObjPiece> CutPieces(const FileAt& file, size_t begin, size_t size, bool anyBreak, size_t pieceBytes)
{
    const size_t length = size - begin;
    const size_t wanted = std::min(length / pieceBytes + 1, size_t(4 * std::max(1, omp_get_max_threads())));
    std::vector<ObjPiece> pieces(wanted);
    ReadBuffer window;
    size_t start = begin;
    for (size_t k = 1; k <= wanted; ++k) {
        const size_t end = k < wanted ? LineEndAfter(file, std::max(start, begin + length / wanted * k), size, anyBreak, window) : size;
        pieces[k - 1].from = start;
        pieces[k - 1].to = end;
        start = end;
    }
    return pieces;
}

// The first pass over a piece, read from the file into buffer: the text
// ends at a zero byte; with anyBreak the first CR LF before that is noted.
void CountPieceAt(const FileAt& file, bool anyBreak, ObjPiece& piece, ReadBuffer& buffer)
{
    std::optional<std::string_view> text = buffer.Read(file, piece.from, piece.Size());
    if (!text) {
        piece.shrunk = true;
        return;
    }
    const size_t zero = text->find('\0');
    if (zero != std::string_view::npos) {
        piece.end = true;
        piece.to = piece.from + zero;
        text = text->substr(0, zero);
    }
    const size_t crLf = anyBreak ? text->find("\r\n") : std::string_view::npos;
    if (crLf != std::string_view::npos)
        piece.crLf = piece.from + crLf;
    CountPiece(*text, anyBreak, piece);
}

// The text of a file in a byte encoding: where it begins (after a UTF-8
// mark), and whether its lines end at every CR and every LF or only at
// CR LF (as ByteTextFile decides).
struct PieceText {
    size_t begin = 0;
    bool utf8Mark = false;
    bool anyBreak = true;
};

// The bytes looked at before the pieces are cut.
constexpr size_t kHeadBytes = size_t(1) << 16;

// The text as its head shows it: lines end at CR LF only when the head
// holds a CR LF with text after it before any zero byte, which the whole
// text then holds too; otherwise at every break, until the pieces show
// otherwise (CrLfLines). False for a file in UTF-16 or UTF-32 (or one that
// shrank).
bool ReadHead(const FileAt& file, PieceText& text)
{
    ReadBuffer buffer;
    const std::optional<std::string_view> head = buffer.Read(file, 0, size_t(std::min<uint64_t>(file.Size(), kHeadBytes)));
    if (!head)
        return false;
    size_t markLength = 0;
    const int code = ByteOrderMark(reinterpret_cast<const BYTE*>(head->data()), std::min<size_t>(head->size(), 4), markLength);
    if (markLength > 0 && code != ENC_UTF8)
        return false;
    text.begin = markLength;
    text.utf8Mark = markLength > 0;
    const std::string_view bytes = head->substr(markLength, head->find('\0', markLength) - markLength);
    const size_t crLf = bytes.find("\r\n");
    text.anyBreak = crLf == std::string_view::npos || crLf + 2 >= bytes.size();
    return true;
}

// Whether the text of the counted pieces split at CR LF comes to two lines
// or more: a CR LF with text after it.
bool CrLfLines(const std::vector<ObjPiece>& pieces)
{
    for (const ObjPiece& piece : pieces)
        if (piece.crLf != std::string_view::npos)
            return piece.crLf + 2 < pieces.back().to;
    return false;
}

// The grammar both readers share: the lists read so far, the pending faces
// and the keyword dispatch. A reader closes parts its own way.
class ObjGrammar {
public:
    ObjGrammar(const std::wstring& path, std::vector<Material> library) : m_path(path), m_library(std::move(library))
    {
        for (size_t i = m_library.size(); i-- > 0;)
            m_byName[m_library[i].GetName()] = i;
        if (m_library.size() >= 2)
            m_material = m_library[0];
        else
            m_defaultStart = true;
    }
    virtual ~ObjGrammar() = default;

    // The line may be changed (the caller's buffer is reused).
    void Line(std::wstring& line, int number)
    {
        if (!Meaningful(line) || PlainLine(std::wstring_view(line), m_words, Lists()))
            return;
        std::vector<std::wstring> w = SplitLine(line);
        if (w.empty())
            return;
        const std::wstring& key = w[0];
        if (key == L"v" || key == L"vn")
            (key == L"v" ? m_points : m_normals).push_back(ReadPoint(line, w));
        else if (key == L"vt")
            m_tex.push_back(ReadTexCoord(line, w));
        else if (key == L"f")
            Face(w);
        else if (key == L"l")
            Polyline(w);
        else if (key == L"o")
            Object(line, number);
        else if (key == L"g")
            Group(line);
        else if (key == L"usemtl")
            UseMaterial(w.size() >= 2 ? w[1] : L" ", number);
    }

    // A line of ASCII bytes: point, texture-coordinate and face lines read
    // where they stand, any other through Line.
    void Line(std::string_view bytes, int number)
    {
        if (bytes.empty() || bytes[0] == '#')
            return;
        if (!IsSpaceW(wchar_t(bytes[0])) && PlainLine(bytes, m_byteWords, Lists()))
            return;
        m_wide.assign(bytes.begin(), bytes.end());
        Line(m_wide, number);
    }

    // The lists of the whole file, filled ahead of the lines read: from now
    // on only the values of the lines read so far count (see Advance).
    void TakeLists(Vector3List points, Vector3List normals, Vector2List tex)
    {
        m_points = std::move(points);
        m_normals = std::move(normals);
        m_tex = std::move(tex);
        m_ahead = true;
    }

    // The lines read up to where the lists hold `read` values; faces from
    // first up to last (not included) of faces go to the pending faces (the
    // whole list handed over when nothing is pending).
    void Advance(const PieceMarks& read, GonsFaceList& faces, size_t first, size_t last)
    {
        m_read = read;
        if (m_faces.empty() && first == 0 && last == faces.size() && last > 0)
            m_faces = std::move(faces);
        else
            m_faces.Append(faces, first, last);
    }

    // A piece's lines in file order, numbered from first, after the lists
    // filled ahead: the lists before the piece held `base`, faces holds the
    // piece's faces. Each event is read at its place.
    void Replay(const ObjPiece& piece, const PieceMarks& base, GonsFaceList& faces, int first, ByteLineDecoder& decoder)
    {
        PieceMarks done;
        for (const PieceEvent& e : piece.events) {
            Advance(base + e.marks, faces, done.faces, e.marks.faces);
            done = e.marks;
            const std::string_view line = piece.EventLine(e);
            if (ByteTextFile::IsAscii(line)) {
                Line(line, first + int(e.number));
            } else {
                m_wide = decoder.Decode(line);
                Line(m_wide, first + int(e.number));
            }
        }
        Advance(base + piece.counts, faces, done.faces, piece.counts.faces);
    }

protected:
    virtual std::vector<std::wstring> SplitLine(const std::wstring& line) const = 0;
    virtual Vector3<double> ReadPoint(const std::wstring& line, const std::vector<std::wstring>& w) const = 0;
    virtual Vector2<double> ReadTexCoord(const std::wstring& line, const std::vector<std::wstring>& w) const = 0;
    virtual void Polyline(std::vector<std::wstring>& w) = 0;
    virtual int Fallback(int index) const = 0;
    // "g" with the previous group's name closes nothing.
    virtual bool SameGroupKeeps() const = 0;
    virtual bool Pending() const { return !m_faces.empty(); }
    // The part of the pending faces, named by group or object, not yet coloured.
    virtual void ClosePart(const std::wstring& name, const Material& look, bool named) = 0;

    // The library holds at most one material: the reader picks the first colour.
    bool m_defaultStart = false;
    int ZeroBasedPoint(int v) const { return ToZeroBased(v, PointsRead().size()); }
    // The values of the lines read so far.
    std::span<const Vector3<double>> PointsRead() const { return Read(m_points, m_read.points); }
    std::span<const Vector3<double>> NormalsRead() const { return Read(m_normals, m_read.normals); }
    std::span<const Vector2<double>> TexRead() const { return Read(m_tex, m_read.tex); }
    PlainLists Lists() { return {m_points, m_normals, m_tex, m_faces}; }
    std::wstring PartName() const { return m_group.empty() ? m_object : m_group; }
    size_t m_parts = 0;

    void CloseWithMaterial()
    {
        if (Pending())
            ClosePart(PartName(), m_material, true);
    }

public:
    // Room for the lists a file fills; the faces only when they all go to
    // one part (the list is handed over to it).
    void Reserve(const ObjCounts& c)
    {
        m_points.reserve(c.points);
        m_normals.reserve(c.normals);
        m_tex.reserve(c.tex);
        if (!c.parts)
            m_faces.reserve(c.faces, c.corners);
    }

protected:
    std::wstring m_path;
    // With m_ahead, the lists hold values of lines not read yet; m_read
    // counts those read.
    bool m_ahead = false;
    PieceMarks m_read;
    Vector3List m_points, m_normals;
    Vector2List m_tex;
    GonsFaceList m_faces;
    Material m_material;
    std::wstring m_object, m_group;

private:
    template <typename T> std::span<const T> Read(const std::vector<T>& list, size_t read) const
    {
        return {list.data(), m_ahead ? std::min(read, list.size()) : list.size()};
    }

    void Face(std::vector<std::wstring>& w)
    {
        w.erase(w.begin());
        m_faces.StartFace();
        for (const Vector3<int>& c : OBJ_ParseFace(w))
            m_faces.AddCorner({ToZeroBased(c.x, m_points.size()), ToZeroBased(c.y, m_normals.size()),
                               ToZeroBased(c.z, m_tex.size())});
    }

    // Closed by "o" or "g": the material's name and colour when it has a
    // name, else the part's own name and the fallback colour.
    void CloseNamed(int fallbackColor)
    {
        if (!Pending())
            return;
        if (!m_material.GetName().empty())
            return ClosePart(PartName(), m_material, true);
        Material look = m_material;
        look.SetColor(fallbackColor);
        ClosePart(PartName(), look, false);
    }

    void Object(const std::wstring& line, int number)
    {
        CloseNamed(Fallback(number));
        m_object = Trim(After(line, 1));
    }

    void Group(const std::wstring& line)
    {
        const std::wstring name = Trim(After(line, 1));
        if (!SameGroupKeeps() || name != m_previousGroup)
            CloseNamed(Fallback(int(m_parts)));
        m_group = m_previousGroup = name;
    }

    void UseMaterial(const std::wstring& wanted, int number)
    {
        CloseWithMaterial();
        const auto hit = m_byName.find(wanted);
        if (hit != m_byName.end())
            m_material = m_library[hit->second];
        else
            m_material.SetColor(Fallback(number));
    }

    std::vector<Material> m_library;
    std::unordered_map<std::wstring, size_t> m_byName;
    std::wstring m_previousGroup;
    std::vector<std::wstring_view> m_words;
    std::vector<std::string_view> m_byteWords;
    std::wstring m_wide;
};

// The vector reader: GonsA parts with polylines, CalcNormal and Gons1_Pack.
class ObjReader : public ObjGrammar {
public:
    ObjReader(const std::wstring& path, std::vector<Material> library) : ObjGrammar(path, std::move(library))
    {
        if (m_defaultStart)
            m_material = Material(L"", L"", RGBFromFractions(1.1, 1.1, 1.1));
    }

    GonsA Finish()
    {
        m_finishing = true;
        CloseWithMaterial();
        return std::move(m_result);
    }

private:
    std::vector<std::wstring> SplitLine(const std::wstring& line) const override { return Words(line); }
    Vector3<double> ReadPoint(const std::wstring& line, const std::vector<std::wstring>& w) const override
    {
        return Three(After(line, w[0].size() + 1));
    }
    Vector2<double> ReadTexCoord(const std::wstring& line, const std::vector<std::wstring>&) const override
    {
        return ToDouble2(After(line, 3), kBlanks);
    }
    int Fallback(int index) const override { return IndexToLightColor(index); }
    bool SameGroupKeeps() const override { return true; }
    bool Pending() const override { return !m_faces.empty() || !m_lines.empty(); }

    void Polyline(std::vector<std::wstring>& w) override
    {
        w.erase(w.begin());
        GonsLine line;
        for (const Vector2<int>& p : OBJ_ParseLine(w)) {
            if (line.empty())
                line.push_back(ZeroBasedPoint(p.x));
            line.push_back(ZeroBasedPoint(p.y));
        }
        m_lines.push_back(std::move(line));
    }

    void ClosePart(const std::wstring&, const Material& look, bool named) override
    {
        Gons1 part = MakePart();
        if (named)
            part.SetName(look.GetName());
        part.SetColor(look.GetColor());
        if (!m_material.GetTexture().empty())
            part.SetTexture(m_textures.Find(m_path.c_str(), m_material.GetTexture().c_str()));
        m_result.push_back(std::move(part));
        ++m_parts;
    }

    Gons1 MakePart()
    {
        const bool fileHasNormals = !NormalsRead().empty();
        const SpareLists spare = m_finishing ? SpareLists{&m_points, &m_normals, &m_tex} : SpareLists{};
        Gons1 part = UsedPart(PointsRead(), NormalsRead(), TexRead(), std::move(m_faces), std::move(m_lines), m_object,
                              m_group, spare);
        m_faces.clear();
        m_lines.clear();
        if (m_finishing) {
            // The last part holds all it needs of the lists read.
            m_points = Vector3List();
            m_normals = Vector3List();
            m_tex = Vector2List();
        }
        FinishPart(part, fileHasNormals);
        return part;
    }

    bool m_finishing = false;
    GonsLineList m_lines;
    TextureFinder m_textures;
    GonsA m_result;
};

// The drawing-side reader: d3D_Pgons1 parts of faces only, face normals
// when the first corner has none, then Compact.
class PgonsObjReader : public ObjGrammar {
public:
    PgonsObjReader(const std::wstring& path, std::vector<Material> library, int lineCount)
        : ObjGrammar(path, std::move(library))
    {
        if (m_defaultStart)
            m_material = Material(L"", L"", int(Color16ToRGB(lineCount % 16)));
    }

    d3D_PgonsA Finish()
    {
        CloseWithMaterial();
        return std::move(m_result);
    }

private:
    std::vector<std::wstring> SplitLine(const std::wstring& line) const override
    {
        CStringArray words;
        SplitWordsCS(CString(line.c_str()), &words);
        std::vector<std::wstring> w;
        for (int i = 0; i < int(words.GetSize()); ++i)
            w.push_back(words.GetAt(i).Std());
        return w;
    }
    Vector3<double> ReadPoint(const std::wstring&, const std::vector<std::wstring>& w) const override
    {
        const P3 p = TokensToP3CS(After(w));
        return {p.x, p.y, p.z};
    }
    Vector2<double> ReadTexCoord(const std::wstring&, const std::vector<std::wstring>& w) const override
    {
        const P2 p = TokensToP2CS(After(w));
        return {p.x, p.y};
    }
    // The words after the keyword.
    static CStringArray After(const std::vector<std::wstring>& w)
    {
        CStringArray rest;
        for (size_t i = 1; i < w.size(); ++i)
            rest.Add(CString(w[i].c_str()));
        return rest;
    }
    int Fallback(int index) const override { return int(Color16ToRGB(index % 16)); }
    bool SameGroupKeeps() const override { return false; }
    void Polyline(std::vector<std::wstring>&) override {}

    void ClosePart(const std::wstring& name, const Material& look, bool named) override
    {
        d3D_Pgons1 part = d3D_Pgons1::d3D_Pgons1_Set(MakeSet(), look.GetColor(), L"", named ? look.GetName() : name);
        if (!m_material.GetTexture().empty())
            part.SetTexture(ResolveTexturePath(m_path, m_material.GetTexture()));
        m_result.Add(part);
        ++m_parts;
    }

    d3D_Polygons MakeSet()
    {
        d3D_Pgons1 set = OBJ_MakePgons1(m_points, m_normals, m_tex, m_faces, m_object, m_group);
        m_faces.clear();
        return set;
    }

    d3D_PgonsA m_result;
};

// The pieces of the drawing-side numbering and whether a signature is in them.
struct PieceScan {
    int count = 0;
    bool signature = false;
};

PieceScan ScanPieces(TextLineViews& text)
{
    PieceScan scan;
    text.Scan(true, [&scan](TextLineView& piece) {
        ++scan.count;
        for (const std::string_view s : {"Created with Kaydara FBX", "1.00.2012."})
            scan.signature = scan.signature || (piece.text ? piece.text->find(std::wstring(s.begin(), s.end())) != std::wstring::npos
                                                           : piece.bytes.find(s) != std::string_view::npos);
        return true;
    });
    return scan;
}

std::vector<std::wstring> QuotedWords(const std::wstring& line) { return SplitTokens(line, kBlanks); }

int RGBFrom255(double r, double g, double b)
{
    const auto byte = [](double v) { return !(v >= 0) ? 0 : v >= 1.0 ? 255 : std::min(255, int(v * 255)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

const ObjDialect kDrawingDialect{QuotedWords, RGBFrom255, false};

const ObjDialect kVectorDialect{Words, RGBFromFractions, true};

} // namespace

int IndexToLightColor(int index)
{
    const bool light = index & 8;
    const int r = light && (index & 1) ? 255 : 128, g = light && (index & 2) ? 255 : 128, b = light && (index & 4) ? 255 : 128;
    return r | g << 8 | b << 16;
}

int RGBFromFractions(double r, double g, double b)
{
    const auto byte = [](double v) { return !(v >= 0) ? 0 : v >= 1.0 ? 255 : int(v * 256.0); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

std::vector<Vector3<int>> OBJ_ParseFace(const std::vector<std::wstring>& words)
{
    std::vector<Vector3<int>> corners;
    corners.reserve(words.size());
    for (const std::wstring& word : words) {
        const WStrVec f = SplitByChar(word, L'/');
        const auto field = [&f](size_t i) { return i < f.size() ? ToInt(f[i]) : 0; };
        corners.push_back({field(0), field(2), field(1)});
    }
    return corners;
}

std::vector<Vector2<int>> OBJ_ParseLine(const std::vector<std::wstring>& words)
{
    std::vector<Vector2<int>> pairs;
    for (size_t i = 0; i + 1 < words.size(); i += 2)
        pairs.push_back({ToInt(words[i]), ToInt(words[i + 1])});
    return pairs;
}

Gons1 OBJ_MakeGons1(const Vector3List& points, const Vector3List& normals, const Vector2List& texCoords,
                    const GonsFaceList& faces, const GonsLineList& lines, const std::wstring& objectName,
                    const std::wstring& groupName)
{
    return MakeGons1(points, normals, texCoords, faces, lines, objectName, groupName);
}

d3D_Pgons1 OBJ_MakePgons1(const Vector3List& points, const Vector3List& normals, const Vector2List& texCoords,
                          const GonsFaceList& faces, const std::wstring& objectName, const std::wstring& groupName)
{
    const bool faceNormals = !faces.empty() && !faces[0].empty() && faces[0][0].y < 0;
    UsedList<Vector3<double>> usedPoints(points, -1), usedNormals(normals, -1);
    UsedList<Vector2<double>> usedTex(texCoords, -1);
    Pi3AArray partFaces;
    for (const GonsFaceCRef face : faces) {
        Pi3A corners;
        for (const GonsCorner& c : face)
            corners.Add(Pi3(usedPoints.Corner(c.x), usedNormals.Corner(c.y), usedTex.Corner(c.z)));
        partFaces.Add(corners);
    }
    d3D_Polygons set;
    set.SetVertices(P3AFromVector3List(usedPoints.Finish()));
    set.SetNormals(P3AFromVector3List(usedNormals.Finish()));
    set.SetTexCoords(P2AFromVector2List(usedTex.Finish()));
    set.SetFaces(partFaces);
    if (faceNormals)
        set.CalcFaceNormals();
    set.Compact();
    return d3D_Pgons1::d3D_Pgons1_Set(set, kPgonsDefaultColor, L"", groupName.empty() ? objectName : groupName);
}

bool DropEmptyCS(CStringArray* words)
{
    if (!words)
        return false;
    WStrVec items;
    for (int i = 0; i < int(words->GetSize()); ++i)
        items.push_back(words->GetAt(i).Std());
    words->RemoveAll();
    for (const std::wstring& w : DropEmpty(items))
        words->Add(CString(w.c_str()));
    return true;
}

bool SplitWordsCS(const CString& text, CStringArray* words)
{
    if (!words)
        return false;
    words->RemoveAll();
    if (text.IsEmpty())
        return false;
    for (const std::wstring& w : SplitAny(text.Std(), kBlanks))
        words->Add(CString(w.c_str()));
    return DropEmptyCS(words);
}

P2 TokensToP2CS(const CStringArray& words)
{
    if (words.GetSize() < 2)
        return P2();
    return P2(ToDouble(words.GetAt(0)), ToDouble(words.GetAt(1)));
}

P3 TokensToP3CS(const CStringArray& words)
{
    if (words.GetSize() < 3)
        return P3();
    return P3(ToDouble(words.GetAt(0)), ToDouble(words.GetAt(1)), ToDouble(words.GetAt(2)));
}

Pi3A OBJ_ParseFacePgons(const std::vector<std::wstring>& words)
{
    Pi3A corners;
    for (const Vector3<int>& c : OBJ_ParseFace(words))
        corners.Add(Pi3(c.x, c.y, c.z));
    return corners;
}

std::wstring OBJ_MaterialPath(const std::wstring& objPath)
{
    TextLineViews obj(objPath);
    return MaterialPathIn(obj, objPath);
}

std::vector<Material> OBJ_ReadMaterials(const std::wstring& objPath)
{
    TextLineViews obj(objPath);
    return ReadLibrary(obj, objPath, kVectorDialect);
}

T_Ary<Material> OBJ_ReadMaterialsPgons(const std::wstring& objPath)
{
    TextLineViews obj(objPath);
    T_Ary<Material> library;
    for (const Material& m : ReadLibrary(obj, objPath, kDrawingDialect))
        library.Add(m);
    return library;
}

d3D_PgonsA PgonsA_FromOBJ(const wchar_t* pathSz)
{
    // Parts without a material take palette colours, read once.
    const SettingsSnapshot settings;
    const FileReadThreads threads(pathSz);
    const std::wstring path = pathSz ? pathSz : L"";
    // One open serves the count, the library's name and the lines.
    TextLineViews text(path);
    const PieceScan scan = ScanPieces(text);
    if (scan.count == 0)
        return d3D_PgonsA();
    PgonsObjReader reader(path, ReadLibrary(text, path, kDrawingDialect), scan.count);
    Message progress(L"Import OBJ ...");
    progress.SetRange(scan.count, 0xC0C000);
    int number = 0;
    text.Scan(true, [&](TextLineView& piece) {
        if (piece.text)
            reader.Line(*piece.text, number);
        else
            reader.Line(piece.bytes, number);
        progress.SetPos(number++);
        return true;
    });
    d3D_PgonsA result = reader.Finish();
    result.SetName(path.c_str());
    if (!scan.signature)
        result.Rotate(P3(M_PI / 2, 0, 0));
    return result;
}

namespace {

// The file read line by line (any file).
GonsA ReadLines(const std::wstring& path, size_t& lines)
{
    // One open serves the count, the library's name and the lines.
    TextLineViews text(path);
    const ObjCounts counts = CountLines(text);
    ObjReader reader(path, counts.materials ? ReadLibrary(text, path, kVectorDialect) : std::vector<Material>());
    reader.Reserve(counts);
    MessageMFC progress(L"Import OBJ ...");
    int number = 0;
    text.Scan(false, [&](TextLineView& line) {
        if (line.text)
            reader.Line(*line.text, number++);
        else
            reader.Line(line.bytes, number++);
        progress.Step();
        return true;
    });
    lines = size_t(number);
    return number == 0 ? GonsA() : reader.Finish();
}

// Whether the piece road may read the pieces as the line road does: no
// Quoted line, no Unsure line whose text gives values.
bool PiecesReadable(const std::vector<ObjPiece>& pieces, ByteLineDecoder& decoder)
{
    std::wstring text;
    for (const ObjPiece& piece : pieces) {
        if (piece.quoted)
            return false;
        for (const PieceEvent& e : piece.events) {
            const std::string_view line = piece.EventLine(e);
            if (!IsSpaceW(wchar_t(line[0])) && ByteTextFile::IsAscii(line))
                continue;
            if (ByteTextFile::IsAscii(line))
                text.assign(line.begin(), line.end());
            else
                text = decoder.Decode(line);
            if (GivesValues(text))
                return false;
        }
    }
    return true;
}

// The pieces of the text counted on all threads, each read into a buffer of
// its thread's (buffers, one for each thread), up to the piece where the
// text ends; a text read with lines ending at every break that turns out to
// hold CR LF lines is cut and counted again. False for a file that shrank.
bool CountPieces(const FileAt& file, PieceText& text, size_t pieceBytes, std::vector<ReadBuffer>& buffers,
                 std::vector<ObjPiece>& pieces)
{
    for (;;) {
        pieces = CutPieces(file, text.begin, size_t(file.Size()), text.anyBreak, pieceBytes);
        const int count = int(pieces.size());
#pragma omp parallel for schedule(dynamic, 1) if (count > 1)
        for (int i = 0; i < count; ++i)
            CountPieceAt(file, text.anyBreak, pieces[size_t(i)], buffers[size_t(omp_get_thread_num())]);
        const auto end = std::find_if(pieces.begin(), pieces.end(), [](const ObjPiece& p) { return p.end; });
        if (end != pieces.end())
            pieces.erase(end + 1, pieces.end());
        if (std::any_of(pieces.begin(), pieces.end(), [](const ObjPiece& p) { return p.shrunk; }))
            return false;
        if (!text.anyBreak || !CrLfLines(pieces))
            return true;
        text.anyBreak = false;
    }
}

// A file in a byte encoding read in pieces at once, each read from the file
// into a buffer of its thread's for each pass: counted, its values written
// in place into the lists of the whole file, then its events replayed in
// file order. False, with nothing read, for any other file, for one with a
// line the pieces do not read (PiecesReadable, or a value line with a
// quote) and for one that shrank while it was read. The file is closed
// when the model is read.
bool ReadPieces(const std::wstring& path, FileAt& file, size_t pieceBytes, GonsA& result, size_t& lines)
{
    PieceText text;
    if (file.Size() == 0 || !ReadHead(file, text))
        return false;
    std::vector<ReadBuffer> buffers(size_t(std::max(1, omp_get_max_threads())));
    std::vector<ObjPiece> pieces;
    if (!CountPieces(file, text, pieceBytes ? pieceBytes : kPieceBytes, buffers, pieces))
        return false;
    ByteLineDecoder decoder(file, text.utf8Mark);
    if (!PiecesReadable(pieces, decoder))
        return false;
    const int count = int(pieces.size());
    PieceMarks total;
    size_t corners = 0;
    bool events = false, materials = false;
    std::vector<PieceMarks> bases;
    std::vector<size_t> cornerBases;
    for (const ObjPiece& piece : pieces) {
        bases.push_back(total);
        cornerBases.push_back(corners);
        total = total + piece.counts;
        corners += piece.corners;
        events = events || !piece.events.empty();
        materials = materials || piece.materials;
    }
    // More corners than a face list holds: left to the line road.
    if (corners > UINT32_MAX)
        return false;
    // Without events all faces go to one part: one list for the file, else
    // one for each piece.
    std::vector<GonsFaceList> faceLists(events ? pieces.size() : 1);
    if (!events) {
        faceLists[0].reserve(total.faces, corners);
        for (size_t i = 0; i < pieces.size(); ++i)
            LayOutFaces(faceLists[0], cornerBases[i], std::exchange(pieces[i].faceEnds, {}));
    }
    Vector3List points(total.points), normals(total.normals);
    Vector2List tex(total.tex);
    bool misplaced = false;
#pragma omp parallel for schedule(dynamic, 1) if (count > 1) reduction(|| : misplaced)
    for (int i = 0; i < count; ++i) {
        ObjPiece& piece = pieces[size_t(i)];
        GonsFaceList& faces = faceLists[events ? size_t(i) : 0];
        if (events) {
            faces.reserve(piece.counts.faces, piece.corners);
            LayOutFaces(faces, 0, std::exchange(piece.faceEnds, {}));
        }
        const size_t cornerBase = events ? 0 : cornerBases[size_t(i)];
        const PieceMarks& base = bases[size_t(i)];
        const std::optional<std::string_view> bytes =
            buffers[size_t(omp_get_thread_num())].Read(file, piece.from, piece.Size());
        if (bytes)
            FillPiece(*bytes, text.anyBreak, piece,
                      {points.data(), normals.data(), tex.data(), faces.Corners().data(), base, base + piece.counts,
                       cornerBase, cornerBase + piece.corners});
        misplaced = misplaced || !bytes || piece.misplaced;
    }
    buffers.clear();
    buffers.shrink_to_fit();
    if (misplaced)
        return false;
    ObjReader reader(path, materials ? OBJ_ReadMaterials(path) : std::vector<Material>());
    reader.TakeLists(std::move(points), std::move(normals), std::move(tex));
    if (!events)
        reader.Advance(total, faceLists[0], 0, faceLists[0].size());
    MessageMFC progress(L"Import OBJ ...");
    int number = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (events) {
            reader.Replay(pieces[i], bases[i], faceLists[i], number, decoder);
            faceLists[i] = GonsFaceList();
        }
        // A step without a total shows nothing.
        for (size_t k = 0; progress.GetTotal() != 0 && k < pieces[i].lines; ++k)
            progress.Step();
        number += int(pieces[i].lines);
    }
    lines = size_t(number);
    // The file and the events are done with before the normals.
    pieces = {};
    file.Close();
    if (number > 0)
        result = reader.Finish();
    return true;
}

} // namespace

namespace {

// The first corner of the words after "f" or "l" that names no point of
// the points read so far; its word, else empty.
std::wstring CornerNamingNoPoint(const std::vector<std::wstring>& words, size_t points)
{
    for (size_t i = 1; i < words.size(); ++i) {
        const int v = ToZeroBased(FaceFields(std::wstring_view(words[i]))[0], points);
        if (v < 0 || size_t(v) >= points)
            return words[i];
    }
    return {};
}

// Why the file shows nothing, told through ReportReadFailure: the first
// face or line naming a point there is not (with its line), or no points,
// or no faces and lines.
void ReportWhyNoShape(const std::wstring& path)
{
    if (!ReadFailureWanted())
        return;
    TextLineViews text(path);
    size_t points = 0, shapes = 0;
    uint64_t number = 0;
    std::wstring buffer;
    text.Scan(false, [&](TextLineView& view) {
        ++number;
        std::wstring line = LineText(view, buffer);
        if (!Meaningful(line))
            return true;
        const std::vector<std::wstring> words = Words(line);
        if (words[0] == L"v") {
            ++points;
        } else if (words[0] == L"f" || words[0] == L"l") {
            ++shapes;
            const std::wstring bad = CornerNamingNoPoint(words, points);
            if (!bad.empty()) {
                ReportReadFailure(L"OBJ", L"頂点番号 " + bad + L" は、それまでに読んだ頂点 " + std::to_wstring(points) +
                                              L" 個のどれでもありません",
                                  LineAt(number));
                return false;
            }
        }
        return true;
    });
    if (points == 0)
        ReportReadFailure(L"OBJ", L"頂点（v の行）がありません");
    else if (shapes == 0)
        ReportReadFailure(L"OBJ", L"面も線もありません（f と l の行がありません）");
    else
        ReportReadFailure(L"OBJ", L"角が 3 つ以上の面も線もありません");
}

} // namespace

GonsA OBJ_ReadGonsA(const wchar_t* pathSz, ObjRoad road, size_t pieceBytes, ObjRoad* taken)
{
    const FileReadThreads threads(pathSz);
    const std::wstring path = pathSz ? pathSz : L"";
    // One open serves the signature and the pieces. A file that does not
    // open at once is looked at as each step looks at it alone, which logs
    // and waits as that step does.
    FileAt file;
    bool opened = FileExistsW(path) && TryOpenFileAt(path, file);
    const bool rotate = !SignatureIn(opened ? ReadHeadText(file, kSignatureBytes) : ReadHeadText(path, kSignatureBytes));
    if (road == ObjRoad::Pieces && !opened)
        opened = FileExistsW(path) && OpenFileAt(path, file);
    GonsA result;
    size_t lines = 0;
    const bool inPieces = road == ObjRoad::Pieces && opened && ReadPieces(path, file, pieceBytes, result, lines);
    file.Close();
    if (!inPieces)
        result = ReadLines(path, lines);
    if (taken)
        *taken = inPieces ? ObjRoad::Pieces : ObjRoad::Lines;
    if (!GonsA_HoldsShape(result))
        ReportWhyNoShape(path);
    if (lines == 0)
        return GonsA();
    result.SetName(path.c_str());
    if (rotate)
        result = GonsA_Rotate(std::move(result), {M_PI / 2, 0, 0});
    return result;
}

GonsA GonsA_FromOBJ(const wchar_t* path) { return OBJ_ReadGonsA(path, ObjRoad::Pieces); }
