#include "conversion/PartsA_CTVK.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/FaceSideTable.h"
#include "geometry/FlatMap.h"
#include "geometry/P3ASearch.h"
#include "geometry/PointIndex.h"
#include "parts/PartsTake.h"
#include "platform/CrtNumbers.h"
#include "system/DoubleChars.h"
#include "system/EnvKAVO.h"
#include "system/Message.h"
#include "system/NumberText.h"

namespace {

CString Num15(double v) { return DoubleToCStr(v, 15); }
CString InQuotes(const CString& s) { return L"\"" + s + L"\""; }

// --- Record lines ------------------------------------------------------------------

MaComp MaComp_FromPart(int i, const Parts1& part)
{
    CString s;
    s.Format(L"%d,%s %d %d,%d %d %s", i, InQuotes(part.GetName()).GetString(), int(part.GetPenColor()),
             part.GetPenStyle(), part.m_type, part.m_param, L"\"\"");
    return MaComp(s);
}

MaVarS MaVarS_FromFields(int n, const CString& name, double value, int direction, const CString& formula,
                         const CString& description)
{
    CString s;
    s.Format(L"%d %s %s %d %s %s", n + 1, name.GetString(), Num15(value).GetString(), direction,
             formula.GetString(), InQuotes(description).GetString());
    return MaVarS(s);
}

using Refs = Vector3<int>;

MaSizP MaSizP_FromFields(int n, const CString& name, double value, int direction, const Refs& start, const Refs& end)
{
    CString s;
    s.Format(L"%d %s %s %d %d %d %d %d %d %d", n, (L"$" + name).GetString(), Num15(value).GetString(), direction,
             start.x + 1, start.y + 1, start.z + 1, end.x + 1, end.y + 1, end.z + 1);
    MaSizP r(s);
    r.SetStartRef(start);
    r.SetEndRef(end);
    return r;
}

int Mapped(const std::vector<int>& map, int i)
{
    return i >= 0 && size_t(i) < map.size() ? map[size_t(i)] : i;
}

// The face's record read from its line, where the face editing switches
// act.
MaFace MaFace_FromFace(int i, const Face& face, const std::vector<int>& map, int component)
{
    std::wstring list;
    int last = 0;
    for (INT_PTR k = 0; k < face.m_vertices.GetSize(); ++k) {
        const int v = Mapped(map, face.m_vertices[k]);
        if (k > 0 && v == last)
            continue;
        list += std::to_wstring(v + 1) + L" ";
        last = v;
    }
    CString s;
    s.Format(L"%d %d %d ", i + 1, -1, 0);
    s += InQuotes(CString(list)) + L" " + CString(std::to_wstring(component));
    return MaFace(s);
}

// The vertex, face and edge records as reading their lines gives them,
// built from their fields without a line to parse.

CString IntText(int n)
{
    std::wstring s;
    AppendInt(s, n);
    return CString(std::move(s));
}

// The coordinate variable MaPat::MadeVarRecord makes of the line
// MaVarS_FromFields writes (name "$" + number, value v, formula prefix +
// v / size), filled from its fields into a default record: the value is its
// 15-digit text read back, as the line gives it.
void FillCoordinateVar(MaVarS& r, int no, long long number, double v, int direction, const wchar_t* prefix,
                       double size)
{
    r.SetNo(no);
    std::wstring text(1, L'$');
    AppendInt(text, number);
    r.SetName(CString(text));
    text.clear();
    AppendDoubleText(text, v, 15);
    r.SetValue(WinWcstod(text.c_str()));
    r.SetDirection(direction);
    text = prefix;
    AppendDoubleText(text, v / size, 15);
    r.SetFormula(CString(std::move(text)));
    r.MakeText();
}

// The fill functions set every field a record's line shows, into a default
// record.
void FillVert(MaVert& r, int no, const Refs& refs, int sharp, int component)
{
    r.SetNo(no);
    r.SetRefs(IntText(refs.x + 1), IntText(refs.y + 1), IntText(refs.z + 1));
    r.SetComp(component);
    r.SetSharp(sharp);
    r.SetIndices(refs);
    r.MakeText();
}

void FillFace(MaFace& r, int no, const Face& face, const std::vector<int>& map, int component)
{
    CDWordArray corners;
    corners.SetSize(0, face.m_vertices.GetSize());
    int last = 0;
    for (INT_PTR k = 0; k < face.m_vertices.GetSize(); ++k) {
        const int v = Mapped(map, face.m_vertices[k]);
        if (k > 0 && v == last)
            continue;
        last = v;
        // The reader keeps the numbers from 1 on.
        if (v >= 0)
            corners.Add(DWORD(v));
    }
    r.SetNo(no);
    r.SetArcNo(-1);
    r.SetJointFlag(0);
    r.SetComp(component);
    r.SetVertices(corners);
    r.MakeText();
}

void FillEdge(MaEdge& r, int no, const std::array<int, 6>& f, int component)
{
    r.SetNo(no);
    r.SetStart(f[0]);
    r.SetEnd(f[1]);
    r.SetDispFlag(f[2]);
    r.SetDispChar(MaEdge::CharOfFlag(f[2]));
    r.SetLeftFace(f[3]);
    r.SetRightFace(f[4]);
    r.SetComp(component);
    r.SetSharp(f[5]);
    r.MakeText();
}

// Faces are made from lines, where the face editing switches act.
bool FaceEditOn() { return EnvKAVO_GetInt(L"Debug\\MaPat", L"FaceEdit", 0) != 0; }

// Below this many records they are filled on the calling thread.
constexpr int kParallelFrom = 32768;
// The records made at once: so many blocks of ElementBlocks' size, whose
// elements go as their records are filled.
constexpr int kBlocksMadeAtOnce = 64;

// The n records made by make on the calling thread, then filled by fill(k,
// record) (on the thread team for many: each fills only its own), then
// appended in order at once, the progress stepped by n. The records live in
// the calling thread's heap, which gives their room back to the system
// when they go; a worker's heap keeps the top of what it held. They are made
// a few blocks at a time, so that the blocks already filled are let go
// first: letGoBlock(b) is told, on the thread that filled its last record,
// when the records of block b (of ElementBlocks' size) are all filled.
template <typename Make, typename Fill, typename Append, typename LetGo>
void AppendBuilt(int n, Make make, Fill fill, Append append, Message& progress, LetGo letGoBlock)
{
    std::vector<decltype(make())> built(size_t(std::max(n, 0)));
    constexpr int step = ElementBlocks<int>::kBlock;
    std::vector<std::atomic<int>> left(size_t(std::max(n, 0) + step - 1) / step);
    for (size_t b = 0; b < left.size(); ++b)
        left[b] = std::min(step, n - int(b) * step);
    for (int from = 0; from < n; from += step * kBlocksMadeAtOnce) {
        const int to = std::min(n, from + step * kBlocksMadeAtOnce);
        for (int k = from; k < to; ++k)
            built[size_t(k)] = make();
#pragma omp parallel for schedule(static) if (n >= kParallelFrom)
        for (int k = from; k < to; ++k) {
            fill(k, *built[size_t(k)]);
            if (left[size_t(k / step)].fetch_sub(1) == 1)
                letGoBlock(k / step);
        }
    }
    append(std::move(built));
    progress.StepBy(n);
}

template <typename Make, typename Fill, typename Append>
void AppendBuilt(int n, Make make, Fill fill, Append append, Message& progress)
{
    AppendBuilt(n, make, fill, append, progress, [](int) {});
}

// The vertex index of each vertex's first entry in the second point list
// and its attribute.
std::unordered_map<int, int> FirstPoint2Values(const Parts& part)
{
    std::unordered_map<int, int> values;
    for (int i = 0; i < part.GetPoint2Count(); ++i) {
        const Point p = part.GetPoint2(i);
        values.emplace(p.m_vertex, p.m_value);
    }
    return values;
}

double Coord(const P3& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }

// The coordinates on axis a of the part's vertices that lie neither at 0
// nor at the box's size, for SortUnique. When all are finite only the
// first of equal values is listed: the sort and the merge of near values
// give the same list from either, and the sort has far fewer to order.
DoubleArray CoordinateValues(const Parts1& part, int a, double size)
{
    const int nv = part.GetVertexCount();
    const auto inner = [&](double x) {
        return x != 0 && !(std::fabs(x) < 1e-7) && x != size && !(std::fabs(x - size) < 1e-7);
    };
    DoubleArray found;
    FlatMap64<char> seen;
    bool finite = true;
    for (int l = 0; l < nv && finite; ++l) {
        const double x = Coord(part.GetVertex(l), a);
        finite = std::isfinite(x);
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        if (inner(x) && seen.TryEmplace(bits, 0).second)
            found.Add(x);
    }
    if (finite)
        return found;
    // A NaN keeps its place in SortUnique's order, and equal infinities
    // are not merged: every value counts.
    found.RemoveAll();
    for (int l = 0; l < nv; ++l) {
        const double x = Coord(part.GetVertex(l), a);
        if (inner(x))
            found.Add(x);
    }
    return found;
}

// A list emptied with its room let go.
template <typename List> void LetListGo(List& list)
{
    list.RemoveAll();
    list.Items().FreeExtra();
}

// --- The reference points joined to the host part ------------------------------------

// What Parts::Append(from) gives on a part of points only (the reference
// points), for a host part of lines, faces, edges, points and second
// points: every position is looked up once per vertex of the host instead
// of once per corner, the faces are moved instead of copied, and the
// thread's vertex search state moves as Append's searches would move it.
class ReferenceJoin {
public:
    ReferenceJoin(Parts1& to, Parts1& from) : m_to(to), m_from(from) {}

    // False, with nothing changed, where Append's answers could differ:
    // texts or circles, a search window, a table with a repeated position or
    // an index outside the host's table.
    bool Run()
    {
        if (!Applies() || !SeedTable())
            return false;
        m_known.assign(size_t(m_from.GetVertexCount()), -1);
        AddLines();
        if (m_from.GetFace0Count() > 0)
            MoveFaces(m_from.Faces0(), m_to.Faces0());
        if (m_from.GetFace1Count() > 0)
            MoveFaces(m_from.Faces1(), m_to.Faces1());
        MoveFaces(m_from.m_faces, m_to.m_faces);
        AddEdges();
        AddPoints(m_from.m_points, m_to.m_points, false);
        if (m_from.GetPoint2Count() > 0)
            AddPoints(m_from.Points2(), m_to.Points2(), true);
        if (m_from.GetLineCount() || m_to.GetFace0Count() || m_to.GetFace1Count() || m_to.GetFaceCount() ||
            m_to.GetEdgeCount() || m_from.GetPointCount() || m_from.GetPoint2Count()) {
            m_to.DeleteDisplayCopy();
            m_to.m_extent = Box3{};
        }
        return true;
    }

private:
    bool InRange(int v) const { return v >= 0 && v < m_from.GetVertexCount(); }

    bool FacesInRange(const FaceA& list) const
    {
        for (const Face& face : list)
            for (int v : face.m_vertices)
                if (!InRange(v))
                    return false;
        return true;
    }

    bool PointsInRange(const PointA& list) const
    {
        for (const Point& p : list)
            if (!InRange(p.m_vertex))
                return false;
        return true;
    }

    bool Applies()
    {
        const Parts1& f = m_from;
        if (m_to.GetVertexCount() == 0 || f.GetText0Count() || f.GetCircleCount() || f.GetTextCount() ||
            f.GetTextHCount() || f.GetTextVCount())
            return false;
        m_window = P3ASearchWindowSetting();
        if (CurrentP3ASearchState().window >= 0 || m_window >= 0)
            return false;
        for (const Edge1& e : f.m_edges)
            if (!InRange(e.m_vertex1) || !InRange(e.m_vertex2))
                return false;
        for (const Line1& l : f.m_lines)
            if (!InRange(l.m_vertex1) || !InRange(l.m_vertex2))
                return false;
        return FacesInRange(f.Faces0()) && FacesInRange(f.Faces1()) && FacesInRange(f.m_faces) &&
               PointsInRange(f.m_points) && PointsInRange(f.Points2());
    }

    // The target's own positions, each once (NaN ones are never found).
    bool SeedTable()
    {
        const int n = m_to.GetVertexCount();
        m_table.reserve(size_t(n + m_from.GetVertexCount()));
        m_index.Reserve(size_t(n + m_from.GetVertexCount()));
        for (int i = 0; i < n; ++i) {
            const P3 p = m_to.GetVertex(i);
            if (m_index.Add(m_table, p) != i)
                return false;
        }
        return true;
    }

    // Parts::AddVertex of the host's vertex v, with P3A::Search's state
    // changes: the count of searches on tables over 100 points (the window
    // read again at each 1000th, unset as checked), the direction turned
    // by a hit.
    int Vertex(int v)
    {
        const int n = int(m_table.size());
        P3ASearchState& state = CurrentP3ASearchState();
        if (n > 100) {
            if (state.count == 0)
                state.window = m_window;
            state.count = (state.count + 1) % 1000;
        }
        int at = m_known[size_t(v)];
        if (at < 0) {
            const P3 p = m_from.GetVertex(v);
            at = m_index.Add(m_table, p);
            if (at == n) {
                m_to.m_vertices.Add(p);
                m_to.m_vertexFlags.SetAtGrow(n, 1);
            }
            // A NaN position is added at every use, never remembered.
            if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z))
                m_known[size_t(v)] = at;
        }
        if (at < n) {
            if (state.direction == 1 && at < n / 2)
                state.direction = 0;
            else if (state.direction == 0 && at > n / 2)
                state.direction = 1;
        }
        return at;
    }

    // Parts::AddLine of each line's ends.
    void AddLines()
    {
        const int count = m_from.GetLineCount();
        m_to.m_lines.SetGrowBy(count + 10);
        for (int i = 0; i < count; ++i) {
            const Line1& l = std::as_const(m_from.m_lines).GetData()[i];
            Line1 line;
            line.m_vertex1 = Vertex(l.m_vertex1);
            line.m_vertex2 = Vertex(l.m_vertex2);
            m_to.m_lines.Add(line);
        }
    }

    // Each face with its corners renumbered and one edge -1 per corner, as
    // Parts::MakeFace makes it; renumbered in place, the list then taken
    // whole into an empty target.
    void MoveFaces(FaceA& from, FaceA& to)
    {
        const int count = from.GetSize();
        Face* faces = from.GetData();
        for (int i = 0; i < count; ++i) {
            Face& face = faces[i];
            const int corners = int(face.m_vertices.GetSize());
            for (int k = 0; k < corners; ++k)
                face.m_vertices[k] = Vertex(face.m_vertices[k]);
            face.m_edges.SetSize(corners);
            for (int k = 0; k < corners; ++k)
                face.m_edges[k] = -1;
            face.m_extra = -1;
        }
        TakeList(from, to, count + 10);
    }

    // from's elements appended to to (growing by growBy), from left empty;
    // an empty to takes the list itself, its own settings kept.
    template <typename List> static void TakeList(List& from, List& to, int growBy)
    {
        if (to.IsEmpty()) {
            const int autoGrow = to.GetAutoGrow();
            to = std::move(from);
            to.SetAutoGrow(autoGrow);
            to.SetGrowBy(growBy);
        } else {
            to.SetGrowBy(growBy);
            for (auto& element : from)
                to.Add(std::move(element));
        }
        LetListGo(from);
    }

    // Parts::AddEdge of each edge's ends and kind (no faces, attribute 0).
    void AddEdges()
    {
        const int count = m_from.GetEdgeCount();
        m_to.m_edges.SetGrowBy(count + 10);
        if (count == 0)
            return;
        const FaceSideTable sides(m_to.m_faces.GetData(), m_to.GetFaceCount(), int(m_table.size()));
        // Each edge made again in its own place.
        Edge1* edges = m_from.m_edges.GetData();
        for (int i = 0; i < count; ++i) {
            const Edge1 e = edges[i];
            const int before = int(m_table.size());
            Edge1 edge;
            edge.m_vertex1 = Vertex(e.m_vertex1);
            edge.m_vertex2 = Vertex(e.m_vertex2);
            int face1 = -1, face2 = -1;
            if (edge.m_vertex1 < before && edge.m_vertex2 < before)
                sides.FindFacesOfSide(edge.m_vertex1, edge.m_vertex2, face1, face2);
            edge.m_kind = e.m_kind;
            edge.m_face1 = face1;
            edge.m_face2 = face2;
            edge.m_flag = 0;
            edge.m_extra = -1;
            edges[i] = edge;
        }
        TakeList(m_from.m_edges, m_to.m_edges, count + 10);
    }

    // Parts::AddPoint (value 0) or AddPoint2 (the value kept) of each point.
    void AddPoints(const PointA& from, PointA& to, bool values)
    {
        const int count = from.GetSize();
        to.SetGrowBy(count + 10);
        for (int i = 0; i < count; ++i) {
            const Point& source = from.GetData()[i];
            Point point;
            point.m_vertex = Vertex(source.m_vertex);
            point.m_value = values ? source.m_value : 0;
            point.m_extra = -1;
            to.Add(std::move(point));
        }
    }

    Parts1& m_to;
    Parts1& m_from;
    std::vector<P3> m_table;
    UniqueIndex<P3> m_index;
    std::vector<int> m_known;
    int m_window = -1;
};

// Sets the converter's options for one Convert, the defaults again when it
// ends (also by an exception).
class OptionsScope {
public:
    OptionsScope(ConvertOptions& held, const ConvertOptions& options) : m_held(held) { m_held = options; }
    ~OptionsScope() { m_held = ConvertOptions(); }
    OptionsScope(const OptionsScope&) = delete;
    OptionsScope& operator=(const OptionsScope&) = delete;

private:
    ConvertOptions& m_held;
};

} // namespace

PartsA_CTVK& PartsA_CTVK::operator=(const PartsA& other)
{
    if (&other != this)
        PartsA::operator=(other);
    return *this;
}

// The thousandths are counted from the 15-digit text, so that 12.345 read
// as 12344.9999... still gives 12345; a text in exponent form (1e15 and
// above) is read numerically, not as its leading digit.
double PartsA_CTVK::TrimFactor(double d)
{
    if (!(std::fabs(d) >= 1e-7))
        return 1.0;
    const double scaled = (d + 1e-15) * 1000.0;
    const CString text = DoubleToCStr(scaled, 15);
    double n;
    if (text.Find(L'e') >= 0 || text.Find(L'E') >= 0)
        n = std::trunc(scaled);
    else
        n = double(std::wcstoll(text, nullptr, 10));
    return n == 0.0 ? 1.0 : n * 0.001 / d;
}

int PartsA_CTVK::TrimExtents()
{
    const Box3 box = GetExtent();
    const P3 d = box.max - box.min;
    Scale3({TrimFactor(d.x), TrimFactor(d.y), TrimFactor(d.z)});
    return 1;
}

namespace {

// FindCoordinate's answers by binary search over the values SortUnique
// left: its numbers are ascending, a NaN keeps its place among them (and
// may part equal or near values). A NaN first, or an x that is not finite,
// is never the nearer of two, so the first value is.
class CoordinateSearch {
public:
    explicit CoordinateSearch(const std::vector<double>& values)
        : m_count(int(values.size())), m_firstNaN(!values.empty() && std::isnan(values[0]))
    {
        for (size_t j = 0; j < values.size(); ++j)
            if (!std::isnan(values[j])) {
                m_numbers.push_back(values[j]);
                m_index.push_back(int(j));
            }
    }

    int Find(double x) const
    {
        if (m_count == 0)
            return -1;
        if (!std::isfinite(x))
            return 0;
        const auto begin = m_numbers.begin(), end = m_numbers.end();
        for (auto it = std::lower_bound(begin, end, x - 1e-7); it != end && *it <= x + 1e-7; ++it)
            if (std::fabs(*it - x) < 1e-7)
                return m_index[size_t(it - begin)];
        if (m_firstNaN || m_numbers.empty())
            return 0;
        const auto above = std::lower_bound(begin, end, x);
        if (above == begin)
            return m_index[0];
        // The first of equal values below: a scan meets it first.
        const auto below = std::lower_bound(begin, above, *(above - 1));
        if (above == end || !(std::fabs(*above - x) < std::fabs(x - *below)))
            return m_index[size_t(below - begin)];
        return m_index[size_t(above - begin)];
    }

private:
    int m_count;
    bool m_firstNaN;
    std::vector<double> m_numbers;
    std::vector<int> m_index;
};

} // namespace

// A value within 1e-7 always wins; a coordinate without one binds to the
// nearest value rather than to an unrelated first variable.
int PartsA_CTVK::FindCoordinate(const std::vector<double>& values, double x)
{
    return CoordinateSearch(values).Find(x);
}

MaPatE PartsA_CTVK::Convert(const ConvertOptions& options)
{
    const OptionsScope scope(m_options, options);
    m_faceBlocks.Clear();
    m_edgeBlocks.Clear();
    const StageSink& stages = options.stages;
    const Box3 first = GetExtent();
    if (!first.min.IsNear(P3()))
        Move(-first.min);
    RoundExtents();
    SetThickness();
    const Box3 box = GetExtent();
    EndStage(stages, "Move, trim, thickness");
    const P3 size = box.max - box.min;
    const double W = size.x, D = size.y, H = size.z;

    MaPatE pattern;
    pattern.SetCutFormula(L"A*B*H");
    pattern.SetVolumeFormula(L"A*B*H");
    pattern.SetUnit(5);
    pattern.SetRefVertexCount(SHORT(GetPointCount()));
    AddReferencePoints(pattern, W, D, H);
    EndStage(stages, "AddReferencePoints");
    MakeSizeVars(pattern, W, D, H);

    const int parts = GetSize();
    if (EnvKAVO_GetInt(L"PartsCnvTV\\2010_10_30", L"Debug_SetName_Count", 0) != 0) {
        pattern.SetPartName(CString(L"Count = " + std::to_wstring(parts)));
        pattern.SetVersion(parts == 1 ? 20060000 : 20101000);
    }
    Message progress;
    progress.SetTextRange(L"", 0);
    // The point elements of the parts in order, for the vertex order.
    P3A points;
    points.SetSize(0);
    for (int i = 0; i < parts; ++i) {
        const Parts1& part = m_parts.GetData()[i];
        std::vector<int> map;
        const int component = parts == 1 ? -1 : i;
        if (component >= 0)
            pattern.AddComp(MaComp_FromPart(i, part));
        // Taken before the records grow: the records then replace them block
        // by block.
        if (options.releaseParts)
            TakeFacesAndEdges(At(i));
        MakeVarsVerts(pattern, W, D, H, part, map, component);
        EndStage(stages, "MakeVarsVerts: vertices");
        MakeFaces(pattern, part, map, component);
        EndStage(stages, "MakeFaces");
        for (int k = 0; k < part.GetPointCount(); ++k)
            points.Add(part.GetPointPos(k));
        // The edges read the map alone: the positions go before their
        // records are made.
        if (options.releaseParts)
            LetListGo(At(i).m_vertices);
        MakeEdges(pattern, part, map, component);
        EndStage(stages, "MakeEdges");
        m_faceBlocks.Clear();
        m_edgeBlocks.Clear();
        std::vector<int>().swap(map);
        // Nothing reads the part again: its lists go before Recalc grows
        // the pattern.
        if (options.releaseParts) {
            Parts gone;
            gone.MoveFrom(At(i));
        }
        pattern.Recalc();
        EndStage(stages, "Recalc");
    }
    if (options.releaseParts)
        RemoveAll();
    MakeBoxJoints(pattern, W, D, H);
    EndStage(stages, "MakeBoxJoints");
    pattern.OrderVertices(points);
    EndStage(stages, "OrderVertices");
    pattern.RenameSameNameVars();
    EndStage(stages, "RenameSameNameVars");
    pattern.DeleteUnusedVars();
    EndStage(stages, "DeleteUnusedVars");
    pattern.SortVars();
    EndStage(stages, "SortVars");
    return pattern;
}

void PartsA_CTVK::TakeFacesAndEdges(Parts1& part)
{
    if (!FaceEditOn()) {
        m_faceBlocks.Take(part.m_faces);
        if (part.GetFace0Count() > 0)
            m_faceBlocks.Take(part.Faces0());
    }
    m_edgeBlocks.Take(part.m_edges);
}

int PartsA_CTVK::SetThickness()
{
    const Box3 box = GetExtent();
    const P3 s = box.max - box.min;
    const double W = s.x, D = s.y, H = s.z;
    if (W * D * H != 0)
        return 1;
    P3 t(W, D, H);
    if (D > 0 && H > 0 && W == 0)
        t.x = std::min(D, H) / 2;
    if (H > 0 && W > 0 && D == 0)
        t.y = std::min(H, W) / 2;
    if (W > 0 && D > 0 && H == 0)
        t.z = std::min(W, D) / 2;
    for (int i = 0; i < GetSize(); ++i) {
        if (m_parts.GetData()[i].GetFaceCount() == 0)
            continue;
        const Parts1& part = m_parts.GetData()[i];
        for (int f = 0; f < part.GetFaceCount(); ++f) {
            switch (part.GetFacePolygon(f).GetAreaVector().Unit().AxisCode()) {
            case 0x12: case 0x22: case 0x32:
                At(i).AddPoint(t);
                return 1;
            case 0x11: case 0x21: case 0x31:
                Move(t - s);
                At(i).AddPoint(P3());
                return 1;
            default:
                break;
            }
        }
        return 1;
    }
    return 1;
}

int PartsA_CTVK::AddReferencePoints(MaPatE& pattern, double W, double D, double H)
{
    Parts1 ref;
    ref.SetName(L"基準頂点");
    ref.SetPenColor(0x00C080);
    const P3 corners[] = {{0, 0, 0}, {W, 0, 0}, {W, D, 0}, {0, D, 0}, {0, 0, H}, {W, 0, H}, {W, D, H}, {0, D, H},
                          {0, D / 2, H / 2}, {W, D / 2, H / 2}, {W / 2, 0, H / 2}, {W / 2, D, H / 2},
                          {W / 2, D / 2, 0}, {W / 2, D / 2, H}};
    for (const P3& p : corners)
        ref.AddPoint(p);
    int host = -1;
    for (int i = 0; i < GetSize() && host < 0; ++i) {
        const Parts1& part = m_parts.GetData()[i];
        const Box3 e = part.GetExtent();
        if (part.m_type != 1 && !(e.max == e.min))
            host = i;
    }
    if (host >= 0) {
        Parts1& part = At(host);
        Parts1 joined = ref;
        joined.SetName(part.GetName());
        joined.SetPenStyle(part.GetPenStyle());
        joined.SetPenColor(part.GetPenColor());
        joined.m_type = part.m_type;
        joined.m_param = part.m_param;
        JoinHost(joined, part);
        TakeParts1(part, joined);
    } else {
        PartsA all;
        all.Add(ref);
        all.Append(*this);
        PartsA::operator=(all);
    }
    pattern.SetRefVertexCount(SHORT(ref.GetPointCount()));
    return 1;
}

void PartsA_CTVK::JoinHost(Parts1& joined, Parts1& host)
{
    if (!ReferenceJoin(joined, host).Run())
        joined.Append(host);
}

int PartsA_CTVK::MakeSizeVars(MaPatE& pattern, double W, double D, double H)
{
    pattern.AddVarS(MaVarS_FromFields(0, L"$0", 0, 0, L"0", L"$0=0"));
    pattern.AddVarS(MaVarS_FromFields(1, L"A", W, 1, Num15(W), L""));
    pattern.AddVarS(MaVarS_FromFields(2, L"B", D, 2, Num15(D), L""));
    pattern.AddVarS(MaVarS_FromFields(3, L"H", H, 3, Num15(H), L""));
    const wchar_t* joints[] = {L"MA1", L"MA2", L"MB1", L"MB2", L"MH1", L"MH2"};
    for (int j = 0; j < 6; ++j)
        pattern.AddVarS(MaVarS_FromFields(-1, joints[j], 0, 1 + j / 2, L"0", L"目地"));
    pattern.AddSizP(MaSizP_FromFields(1, L"A", W, 1, {0, 0, 0}, {1, 0, 0}));
    pattern.AddSizP(MaSizP_FromFields(2, L"B", D, 2, {1, 0, 0}, {1, 2, 0}));
    pattern.AddSizP(MaSizP_FromFields(3, L"H", H, 3, {1, 2, 0}, {1, 2, 3}));
    return 1;
}

int PartsA_CTVK::MakeVarsVerts(MaPatE& pattern, double W, double D, double H, const Parts1& part,
                               std::vector<int>& map, int component)
{
    const int nv = part.GetVertexCount();
    map.assign(size_t(nv), 0);
    const double size[3] = {W, D, H};
    std::array<std::vector<double>, 3> values;
    for (int a = 0; a < 3; ++a) {
        DoubleArray found = CoordinateValues(part, a, size[a]);
        found.SortUnique(1);
        values[size_t(a)].assign(found.GetData(), found.GetData() + found.GetSize());
    }
    Message progress;
    progress.SetTextRange(L"変数の登録中...", int(values[0].size() + values[1].size() + values[2].size()), 0x808080);
    const wchar_t* prefix[3] = {L"A*", L"B*", L"H*"};
    std::array<int, 3> firstVar{};
    for (int a = 0; a < 3; ++a) {
        const double s = size[a] < 1e-7 ? 1 : size[a];
        const int n = pattern.GetVarCount();
        const long long number = pattern.NextAutoVarNumber();
        const std::vector<double>& axis = values[size_t(a)];
        firstVar[size_t(a)] = n;
        AppendBuilt(
            int(axis.size()),
            [] { return std::make_unique<MaVarS>(); },
            [&](int k, MaVarS& r) { FillCoordinateVar(r, n + k, number + k, axis[size_t(k)], a + 1, prefix[a], s); },
            [&](std::vector<std::unique_ptr<MaVarS>>&& r) { pattern.AppendVars(std::move(r)); }, progress);
    }
    const auto index = [&](const wchar_t* name, int fallback) {
        const int i = pattern.FindVarIndex(name);
        return i >= 0 ? i : fallback;
    };
    EndStage(m_options.stages, "MakeVarsVerts: variables");
    const int zero = index(L"$0", 0);
    const int sizeVar[3] = {index(L"A", 1), index(L"B", 2), index(L"H", 3)};
    const std::unordered_map<int, int> sharp = FirstPoint2Values(part);
    progress.SetTextRange(L"頂点の登録中...", nv, 0x8080FF);
    const std::array<CoordinateSearch, 3> search{CoordinateSearch(values[0]), CoordinateSearch(values[1]),
                                                 CoordinateSearch(values[2])};
    const auto refsOf = [&](const P3& p) {
        int refs[3];
        for (int a = 0; a < 3; ++a) {
            const double x = Coord(p, a);
            if (x == 0)
                refs[a] = zero;
            else if (x == size[a])
                refs[a] = sizeVar[a];
            else if (std::fabs(x) < 1e-7)
                refs[a] = zero;
            else if (std::fabs(x - size[a]) < 1e-7)
                refs[a] = sizeVar[a];
            else
                refs[a] = firstVar[size_t(a)] + std::max(0, search[size_t(a)].Find(x));
        }
        return Refs{refs[0], refs[1], refs[2]};
    };
    const auto sharpOf = [&](int l) {
        const auto s = sharp.find(l);
        return s == sharp.end() ? 0 : s->second;
    };
    const int first = pattern.GetVertCount();
    AppendBuilt(
        nv, [] { return std::make_unique<MaVert>(); },
        [&](int l, MaVert& r) { FillVert(r, first + l + 1, refsOf(part.GetVertex(l)), sharpOf(l), component); },
        [&](std::vector<std::unique_ptr<MaVert>>&& r) { pattern.AppendVerts(std::move(r)); }, progress);
    for (int l = 0; l < nv; ++l)
        map[size_t(l)] = first + l;
    return 1;
}

int PartsA_CTVK::MakeFaces(MaPatE& pattern, const Parts1& part, const std::vector<int>& map, int component)
{
    Message progress;
    const bool blocks = m_faceBlocks.Taken();
    const int faces = blocks ? m_faceBlocks.GetSize() : part.GetFaceCount();
    const int all = blocks ? faces : faces + part.GetFace0Count();
    progress.SetTextRange(L"面の登録中...", all, 0x80FF80);
    // The faces in place: a copy of each costs two allocations.
    const auto face = [&](int k) -> const Face& {
        if (blocks)
            return m_faceBlocks[k];
        return k < faces ? part.m_faces.GetData()[k] : part.Faces0().GetData()[k - faces];
    };
    // The face editing switches act on faces read from lines only.
    if (FaceEditOn()) {
        for (int k = 0; k < all; ++k) {
            pattern.AddFace(MaFace_FromFace(k < faces ? k : k - faces, face(k), map, component));
            progress.Step();
        }
        return 1;
    }
    const int first = pattern.GetFaceCount() + 1;
    AppendBuilt(
        all, [] { return std::make_unique<MaFace>(); },
        [&](int k, MaFace& r) { FillFace(r, first + k, face(k), map, component); },
        [&](std::vector<std::unique_ptr<MaFace>>&& r) { pattern.AppendFaces(std::move(r)); }, progress,
        [&](int b) { m_faceBlocks.LetGoBlock(b); });
    return 1;
}

int PartsA_CTVK::MakeEdges(MaPatE& pattern, const Parts1& part, const std::vector<int>& map, int component)
{
    Message progress;
    const bool blocks = m_edgeBlocks.Taken();
    const bool edges = (blocks ? m_edgeBlocks.GetSize() : part.GetEdgeCount()) > 0;
    const int n = edges ? (blocks ? m_edgeBlocks.GetSize() : part.GetEdgeCount()) : part.GetLineCount();
    if (edges)
        progress.SetTextRange(L"稜線の登録中...", n, 0xFF8080);
    else
        progress.SetTextRange(L"線の登録中...", n, 0xFFC080);
    // The fields of edge i: start, end, code, left, right, attribute.
    const auto fields = [&](int i) {
        if (!edges) {
            const Line1 line = part.GetLine(i);
            return std::array<int, 6>{Mapped(map, line.m_vertex1), Mapped(map, line.m_vertex2), 'l', -1, -1, 0};
        }
        const Edge1 e = blocks ? m_edgeBlocks[i] : part.GetEdge(i);
        int kind = e.m_kind;
        if (e.m_face1 < 0 && e.m_face2 < 0)
            kind = 'l';
        if (part.GetPenStyle() != 0)
            kind = 'a';
        return std::array<int, 6>{Mapped(map, e.m_vertex1), Mapped(map, e.m_vertex2), MaEdge::FlagOfChar(char(kind)),
                                  e.m_face1, e.m_face2, int(e.m_flag)};
    };
    const int first = pattern.GetEdgeCount() + 1;
    AppendBuilt(
        n, [] { return std::make_unique<MaEdge>(); },
        [&](int i, MaEdge& r) { FillEdge(r, first + i, fields(i), component); },
        [&](std::vector<std::unique_ptr<MaEdge>>&& r) { pattern.AppendEdges(std::move(r)); }, progress,
        [&](int b) { m_edgeBlocks.LetGoBlock(b); });
    return 1;
}

namespace {

// The side of the box a face touches on its normal's axis, by the face's
// extent: for a side code of a minus direction the minimum at 0, else the
// maximum at the box's size.
bool TouchesSide(const Box3& extent, int code, const double size[3])
{
    const int a = (code >> 4) - 1;
    if (a < 0 || a > 2)
        return false;
    if ((code & 0xF) == 2)
        return std::fabs(Coord(extent.min, a)) < 1e-7;
    return std::fabs(Coord(extent.max, a) - size[a]) < 1e-7;
}

} // namespace

int PartsA_CTVK::MakeBoxJoints(MaPatE& pattern, double W, double D, double H)
{
    const double size[3] = {W, D, H};
    const int sides[6] = {0x12, 0x11, 0x22, 0x21, 0x32, 0x31};
    const auto touching = [&](int f, int side) {
        P3A points;
        pattern.GetFacePoints(f, points);
        return pattern.GetFaceNormal(f).AxisCode() == side && TouchesSide(points.GetExtent(), side, size);
    };
    // Each face's normal and extent once, then bucketed by its side in face
    // order.
    const int count = pattern.GetFaceCount();
    std::vector<signed char> sideOf(size_t(count), -1);
    for (int f = 0; f < count; ++f) {
        if (!pattern.GetFace(f))
            continue;
        const int code = pattern.GetFaceNormal(f).AxisCode();
        const int k = int(std::find(std::begin(sides), std::end(sides), code) - std::begin(sides));
        if (k < 6 && touching(f, code))
            sideOf[size_t(f)] = static_cast<signed char>(k);
    }
    std::array<CArray<int, int>, 6> buckets;
    for (int f = 0; f < count; ++f)
        if (sideOf[size_t(f)] >= 0)
            buckets[size_t(sideOf[size_t(f)])].Add(f);
    for (auto& faces : buckets)
        if (faces.GetSize() > 0)
            pattern.SetFaceJoints(faces, 0);
    return 1;
}
