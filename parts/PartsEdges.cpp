// Edge generation: the edges where the 3D faces of a part meet (shared sides
// with the kind of their joint, border sides as creases), the edge indices
// along each face and the edges at each second point.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "parts/Parts.h"
#include "system/Message.h"

namespace {

constexpr int kEdgeFromLine = 'l';
constexpr int kFaceSide = 'D';
constexpr int kFlatJoint = 'e';
constexpr int kSmoothJoint = 'h';
constexpr int kCrease = 'N';

constexpr int kParallelFacesFrom = 1000;
constexpr int kShowFacesAbove = 1000;
constexpr int kShowWorkingAbove = 2000;

const wchar_t* const kEdgesText = L"稜線情報生成中 ...";

uint64_t DirectedKey(int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

// A directed face side taken from a face; face2 is the face of the reverse
// side it was paired with.
struct WorkingEdge {
    int a;
    int b;
    int face1;
    int face2;
};

// Shows text over count steps in colour when count is above the limit.
void ShowProgress(Message& progress, const wchar_t* text, int count, int above, COLORREF colour)
{
    if (count > above)
        progress.SetTextRange(text, count, colour);
}

// The directed sides of every face with a normal, face by face in corner order.
std::vector<WorkingEdge> CollectFaceSides(const FaceA& faces, const P3A& normals)
{
    std::vector<WorkingEdge> sides;
    const Face* list = faces.GetData();
    for (int i = 0; i < faces.GetSize(); ++i) {
        if (normals.GetAt(i).IsNear(P3()))
            continue;
        const Face& face = list[i];
        for (int j = 0; j < face.GetSideCount(); ++j) {
            const int a = face.GetSideStart(j), b = face.GetSideEnd(j);
            if (a != b)
                sides.push_back({a, b, i, -1});
        }
    }
    return sides;
}

// Directed sides (a, b) to dense group numbers in order of first arrival:
// open addressing over a power-of-two table.
class SideGroups {
public:
    explicit SideGroups(size_t expected)
    {
        int bits = 4;
        while ((size_t(1) << bits) < 2 * expected)
            ++bits;
        m_shift = 64 - bits;
        m_keys.assign(size_t(1) << bits, kFree);
        m_groups.resize(m_keys.size());
    }

    // The group of the side, a new one when it is not there yet.
    int Add(int a, int b)
    {
        const uint64_t key = DirectedKey(a, b);
        size_t slot = Slot(key);
        while (m_keys[slot] != key && m_keys[slot] != kFree)
            slot = (slot + 1) & (m_keys.size() - 1);
        if (m_keys[slot] == kFree) {
            m_keys[slot] = key;
            m_groups[slot] = m_count++;
        }
        return m_groups[slot];
    }
    // The group of the side; -1 when no side runs (a, b).
    int Find(int a, int b) const
    {
        const uint64_t key = DirectedKey(a, b);
        for (size_t slot = Slot(key);; slot = (slot + 1) & (m_keys.size() - 1)) {
            if (m_keys[slot] == key)
                return m_groups[slot];
            if (m_keys[slot] == kFree)
                return -1;
        }
    }
    int Count() const { return m_count; }

private:
    // (-1, -1): no side has two equal corners.
    static constexpr uint64_t kFree = ~uint64_t(0);

    size_t Slot(uint64_t key) const { return size_t(((key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull) >> m_shift); }

    std::vector<uint64_t> m_keys;
    std::vector<int> m_groups;
    int m_shift = 60;
    int m_count = 0;
};

// The sides grouped by direction: group g holds members[start[g]] up to
// members[start[g + 1]], in ascending order.
struct SideLists {
    SideGroups groups;
    std::vector<int> start;
    std::vector<int> members;
};

SideLists GroupSides(const std::vector<WorkingEdge>& sides)
{
    SideLists lists{SideGroups(sides.size()), {}, std::vector<int>(sides.size())};
    std::vector<int> groupOf(sides.size());
    for (size_t t = 0; t < sides.size(); ++t)
        groupOf[t] = lists.groups.Add(sides[t].a, sides[t].b);
    std::vector<int>& start = lists.start;
    start.assign(size_t(lists.groups.Count()) + 1, 0);
    for (int g : groupOf)
        ++start[size_t(g) + 1];
    for (size_t g = 1; g < start.size(); ++g)
        start[g] += start[g - 1];
    std::vector<int> next(start.begin(), start.end() - 1);
    for (size_t t = 0; t < sides.size(); ++t)
        lists.members[size_t(next[size_t(groupOf[t])]++)] = int(t);
    return lists;
}

// Pairs each side, in order, with the first later side still in that runs
// the other way; the later one is taken out. Each direction's list has a
// cursor that passes sides at or before the one being paired, which no
// later side can take, and sides taken out, which stay out.
std::vector<WorkingEdge> PairSides(const std::vector<WorkingEdge>& sides)
{
    const SideLists lists = GroupSides(sides);
    std::vector<int> cursor(lists.start.begin(), lists.start.end() - 1);
    std::vector<char> taken(sides.size(), 0);
    std::vector<WorkingEdge> paired;
    paired.reserve(sides.size() / 2 + 1);
    for (int t = 0; t < int(sides.size()); ++t) {
        if (taken[size_t(t)])
            continue;
        WorkingEdge edge = sides[size_t(t)];
        const int g = lists.groups.Find(edge.b, edge.a);
        if (g >= 0) {
            int& at = cursor[size_t(g)];
            const int end = lists.start[size_t(g) + 1];
            while (at < end && (lists.members[size_t(at)] <= t || taken[size_t(lists.members[size_t(at)])]))
                ++at;
            if (at < end) {
                const int u = lists.members[size_t(at++)];
                taken[size_t(u)] = 1;
                edge.face2 = sides[size_t(u)].face1;
            }
        }
        paired.push_back(edge);
    }
    return paired;
}

// 'e' below 1e-7 degrees between the unit normals, 'h' below 30, else 'N'.
int JointKind(const P3& n1, const P3& n2)
{
    const double x = std::clamp(n1.Dot(n2), -1.0, 1.0);
    const double degrees = std::fabs(std::acos(x)) * 180.0 / std::numbers::pi;
    if (degrees < 1e-7)
        return kFlatJoint;
    return degrees < 30.0 ? kSmoothJoint : kCrease;
}

} // namespace

void Parts_CalcFaceNormalsWorker(std::vector<P3A>& polygons, P3A& normals, Message& progress, const Parts& part)
{
    const int n = part.GetFaceCount();
    P3* out = normals.GetData();
    // A small part is not worth waking the team.
#pragma omp parallel for schedule(static) if (n >= kParallelFacesFrom)
    for (int i = 0; i < n; ++i) {
        polygons[size_t(i)] = part.GetFacePolygon(i);
        out[i] = polygons[size_t(i)].GetAreaVector().Unit();
        progress.Step();
    }
}

bool Parts::MakeEdges()
{
    if (m_edges.GetSize() == 0)
        for (int i = 0; i < m_lines.GetSize(); ++i)
            AddEdge(GetLineStart(i), GetLineEnd(i), kEdgeFromLine, -1, -1, 1);

    const int faceCount = m_faces.GetSize();
    Message progress;
    ShowProgress(progress, kEdgesText, faceCount, kShowFacesAbove, 0xC080C0);
    std::vector<P3A> polygons(static_cast<size_t>(faceCount));
    P3A normals;
    normals.SetSize(faceCount);
    Parts_CalcFaceNormalsWorker(polygons, normals, progress, *this);

    ShowProgress(progress, kEdgesText, faceCount, kShowFacesAbove, 0x8080C0);
    const std::vector<WorkingEdge> sides = CollectFaceSides(m_faces, normals);
    ShowProgress(progress, kEdgesText, int(sides.size()), kShowWorkingAbove, 0xC0F080);
    const std::vector<WorkingEdge> paired = PairSides(sides);

    ShowProgress(progress, kEdgesText, int(paired.size()), kShowWorkingAbove, 0xC0C080);
    std::vector<WorkingEdge> added;
    for (const WorkingEdge& e : paired)
        if (m_edges.Find(e.a, e.b) < 0)
            added.push_back(e);

    ShowProgress(progress, kEdgesText, int(added.size()), kShowWorkingAbove, 0x8080C0);
    for (const WorkingEdge& e : added) {
        const int kind = JointKind(normals.At(e.face1), normals.At(e.face2));
        const P3 start = GetVertex(e.a), end = GetVertex(e.b);
        AddEdge(start, end, kind, e.face1, e.face2, 0);
        if (kind == kCrease)
            AddLine(start, end);
        progress.Step();
    }
    MakeFaceEdgeLinks();
    MakePointEdgeLists();
    return true;
}

bool Parts::MakeFaceEdgeLinks()
{
    const int n = m_faces.GetSize();
    Message progress;
    ShowProgress(progress, L"面の稜線情報の生成中．．．", n, kShowFacesAbove, 0xFF80C0);
    Face* faces = m_faces.GetData();
    for (int i = 0; i < n; ++i) {
        Face& face = faces[i];
        const int sides = face.GetSideCount();
        if (sides < 2)
            continue;
        for (int j = 0; j < sides; ++j) {
            // An edge list shorter than the corners reads -1 past its end.
            if (j < face.m_edges.GetSize() && face.m_edges[j] >= 0)
                continue;
            const int a = face.GetSideStart(j), b = face.GetSideEnd(j);
            if (a == b)
                continue;
            const int edge = m_edges.Find(a, b);
            if (edge < 0)
                continue;
            if (face.m_edges.GetSize() < sides) {
                const int had = int(face.m_edges.GetSize());
                face.m_edges.SetSize(sides);
                for (int k = had; k < sides; ++k)
                    face.m_edges[k] = -1;
            }
            face.m_edges[j] = edge;
        }
        progress.Step();
    }
    return true;
}

bool Parts::MakePointEdgeLists()
{
    const int n = m_points2.GetSize();
    Message progress;
    ShowProgress(progress, L"頂点の稜線情報の生成中．．．", n, kShowFacesAbove, 0x00C0C0);
    // The edges at each vertex a second point names, in edge order.
    std::unordered_map<int, std::vector<int>> edgesAt;
    const Point* points = std::as_const(m_points2).GetData();
    for (int i = 0; i < n; ++i)
        edgesAt.try_emplace(points[i].m_vertex);
    const Edge1* edges = std::as_const(m_edges).GetData();
    for (int k = 0; k < m_edges.GetSize(); ++k) {
        auto first = edgesAt.find(edges[k].m_vertex1);
        if (first != edgesAt.end())
            first->second.push_back(k);
        if (edges[k].m_vertex2 == edges[k].m_vertex1)
            continue;
        auto second = edgesAt.find(edges[k].m_vertex2);
        if (second != edgesAt.end())
            second->second.push_back(k);
    }
    Point* out = m_points2.GetData();
    for (int i = 0; i < n; ++i) {
        Point point;
        point.m_vertex = out[i].m_vertex;
        point.m_value = out[i].m_value;
        for (int k : edgesAt[point.m_vertex])
            point.m_edges.Add(k);
        out[i] = point;
        progress.Step();
    }
    return true;
}
