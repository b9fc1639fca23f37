#include "meshio/CalcNormal.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/PointIndex.h"
#include "geometry/PointList.h"
#include "geometry/RepeatedSum.h"
#include "geometry/WindowedMerge.h"
#include "meshio/GonsOps.h"
#include "platform/Prefault.h"
#include "system/AxisCode.h"
#include "system/Message.h"
#include "system/P3.h"
#include "system/TeamLoop.h"

namespace {

// Meshes of fewer corners run on one thread.
constexpr size_t kParallelFrom = 32768;
// Points of this many corners are smoothed with their corners shared out
// among the threads.
constexpr uint32_t kWide = 512;

bool IsZero(const Vector3<double>& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

double Dot(const Vector3<double>& a, const Vector3<double>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Add(Vector3<double>& a, const Vector3<double>& b)
{
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
}

// u added to zero n times, one addition after the other.
Vector3<double> Repeated(const Vector3<double>& u, uint64_t n)
{
    Vector3<double> sum;
    sum.x = RepeatedSum(u.x, n);
    sum.y = RepeatedSum(u.y, n);
    sum.z = RepeatedSum(u.z, n);
    return sum;
}

bool InRange(int v, size_t n) { return v >= 0 && size_t(v) < n; }

// The area normal of one face from its corners whose vertex lies in the
// points.
Vector3<double> AreaNormal(const Vector3List& points, GonsFaceCRef face)
{
    FanNormal fan;
    for (const GonsCorner& c : face)
        if (InRange(c.x, points.size())) {
            const Vector3<double>& p = points[size_t(c.x)];
            fan.Add(P3(p.x, p.y, p.z));
        }
    const P3& n = fan.Sum();
    return {n.x, n.y, n.z};
}

// A face's unit normal.
Vector3<double> FaceUnit(const Vector3List& points, const GonsFaceList& faces, size_t f)
{
    return Vector3<double>::Unit(AreaNormal(points, faces[f]));
}

// The normal of a corner whose vertex lies outside the points.
Vector3<double> StrayNormal(const Vector3List& points, const GonsFaceList& faces, size_t f)
{
    return Vector3<double>::Unit(FaceUnit(points, faces, f));
}

// StrayNormal of the faces in turn, made once a face however many of its
// corners lie outside the points.
class StrayNormals {
public:
    StrayNormals(const Vector3List& points, const GonsFaceList& faces) : m_points(points), m_faces(faces) {}

    const Vector3<double>& Of(size_t f)
    {
        if (f != m_face) {
            m_normal = StrayNormal(m_points, m_faces, f);
            m_face = f;
        }
        return m_normal;
    }

private:
    const Vector3List& m_points;
    const GonsFaceList& m_faces;
    size_t m_face = SIZE_MAX;
    Vector3<double> m_normal;
};

// A face's direction class and axis code, packed (only compared for
// equality).
struct FaceCodes {
    uint16_t directionClass = 0;
    uint8_t axisCode = 0;

    static FaceCodes Of(const Vector3<double>& unit)
    {
        const AxisCodeAndClass codes = AxisCodeAndClassD(unit);
        return {uint16_t(codes.directionClass), uint8_t(codes.axisCode)};
    }
    bool Compatible(const FaceCodes& o) const { return directionClass == o.directionClass || axisCode == o.axisCode; }
};

// Face unit normals and codes, each made once while the faces around nearby
// points lie near each other in the list: a direct-mapped cache of the
// faces last used, one per thread.
class FaceCache {
public:
    struct Entry {
        Vector3<double> unit;
        FaceCodes codes;
        uint32_t face = kNone;
    };

    explicit FaceCache(size_t faceCount) : m_entries(std::bit_ceil(std::clamp<size_t>(faceCount, 1, kMaxSize))) {}

    const Entry& Get(uint32_t f, const Vector3List& points, const GonsFaceList& faces)
    {
        Entry& e = m_entries[f & (m_entries.size() - 1)];
        if (e.face != f) {
            e.unit = FaceUnit(points, faces, f);
            e.codes = FaceCodes::Of(e.unit);
            e.face = f;
        }
        return e;
    }

private:
    static constexpr size_t kMaxSize = 4096;
    static constexpr uint32_t kNone = UINT32_MAX;
    std::vector<Entry> m_entries;
};

// The first face that starts at corner k or after it.
size_t FaceAtCorner(const GonsFaceList& faces, size_t k)
{
    size_t lo = 0, hi = faces.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (faces.Start(mid) < k)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Faces of this many corners have their corners at each point looked up
// instead of read from the face.
constexpr size_t kWideFace = 32;

// The corners of the faces of many corners, by point: each such face's
// (point, corner) pairs sorted once, so that its corners at one point cost
// a search, not a pass over the face.
class WideFaces {
public:
    explicit WideFaces(const GonsFaceList& faces)
    {
        for (size_t f = 0; f < faces.size(); ++f)
            if (faces.End(f) - faces.Start(f) >= kWideFace)
                Add(faces, f);
    }

    // Calls take(k) for each corner k of face f at point v, ascending.
    template <typename Take> void ForCornersAt(const GonsFaceList& faces, uint32_t f, int v, const Take& take) const
    {
        const auto wide = std::lower_bound(m_faces.begin(), m_faces.end(), f);
        if (wide == m_faces.end() || *wide != f) {
            const std::vector<GonsCorner>& all = faces.Corners();
            for (size_t k = faces.Start(f); k < faces.End(f); ++k)
                if (all[k].x == v)
                    take(k);
            return;
        }
        const size_t w = size_t(wide - m_faces.begin());
        const auto from = m_byPoint.begin() + ptrdiff_t(m_first[w]), to = m_byPoint.begin() + ptrdiff_t(m_first[w + 1]);
        for (auto at = std::lower_bound(from, to, PointCorner{v, 0}); at != to && at->point == v; ++at)
            take(size_t(at->corner));
    }

private:
    struct PointCorner {
        int point;
        uint32_t corner;
        bool operator<(const PointCorner& o) const { return point != o.point ? point < o.point : corner < o.corner; }
    };

    void Add(const GonsFaceList& faces, size_t f)
    {
        const std::vector<GonsCorner>& all = faces.Corners();
        m_faces.push_back(uint32_t(f));
        const auto begin = m_byPoint.end() - m_byPoint.begin();
        for (size_t k = faces.Start(f); k < faces.End(f); ++k)
            m_byPoint.push_back({all[k].x, uint32_t(k)});
        std::sort(m_byPoint.begin() + begin, m_byPoint.end());
        m_first.push_back(m_byPoint.size());
    }

    std::vector<uint32_t> m_faces;
    // Face w's pairs lie from m_first[w] to m_first[w + 1].
    std::vector<size_t> m_first{0};
    std::vector<PointCorner> m_byPoint;
};

// The faces around every point: the list of point v runs from first[v] to
// first[v + 1], a face once for each of its corners at v, faces ascending.
// The lists are kept in the normal field of the corners (place i of all
// lists in corner i's normal index), which the caller renumbers afterwards.
struct FacesAround {
    std::vector<uint32_t> first;
    std::vector<GonsCorner>& store;
    // The points of at least kWide corners.
    std::vector<uint32_t> wide;
    WideFaces wideFaces;

    // Each thread of a team takes a share of the faces: it counts its
    // corners at each point, the counts give each thread its place in each
    // list, and it then lists its faces there.
    FacesAround(size_t pointCount, GonsFaceList& faces) : first(pointCount + 1, 0), store(faces.Corners()), wideFaces(faces)
    {
        // At most 8 threads, whose counts then take at most 32 bytes a point.
        const int most = store.size() >= kParallelFrom && !omp_in_parallel() ? std::clamp(omp_get_max_threads(), 1, 8) : 1;
        // Thread t's count, then its place, at point v: counts[t * pointCount + v].
        std::unique_ptr<uint32_t[]> counts(new uint32_t[size_t(most) * pointCount]);
#pragma omp parallel num_threads(most) if (most > 1)
        {
            const size_t threads = size_t(omp_get_num_threads()), t = size_t(omp_get_thread_num());
            uint32_t* mine = counts.get() + t * pointCount;
            std::fill(mine, mine + pointCount, 0);
            const size_t from = FaceAtCorner(faces, store.size() * t / threads), to = FaceAtCorner(faces, store.size() * (t + 1) / threads);
            for (size_t k = faces.Start(from); k < faces.Start(to); ++k)
                if (InRange(store[k].x, pointCount))
                    ++mine[size_t(store[k].x)];
#pragma omp barrier
#pragma omp for schedule(static)
            for (long long v = 0; v < (long long)pointCount; ++v) {
                uint32_t at = 0;
                for (size_t u = 0; u < threads; ++u)
                    at += std::exchange(counts[u * pointCount + size_t(v)], at);
                first[size_t(v) + 1] = at;
            }
#pragma omp single
            for (size_t v = 0; v < pointCount; ++v) {
                if (first[v + 1] >= kWide)
                    wide.push_back(uint32_t(v));
                first[v + 1] += first[v];
            }
            for (size_t f = from; f < to; ++f)
                for (size_t k = faces.Start(f); k < faces.End(f); ++k)
                    if (InRange(store[k].x, pointCount)) {
                        const size_t v = size_t(store[k].x);
                        store[first[v] + mine[v]++].y = int(f);
                    }
        }
    }
    size_t PointCount() const { return first.size() - 1; }
    uint32_t Face(size_t i) const { return uint32_t(store[i].y); }
    // The corners whose vertex lies outside the points.
    size_t Strays() const { return store.size() - first.back(); }

    // The first point of run t of n, the runs holding about equal shares of
    // the corners.
    size_t RunStart(int t, int n) const
    {
        if (t >= n)
            return PointCount();
        const uint64_t share = uint64_t(first.back()) * uint64_t(t) / uint64_t(n);
        return size_t(std::lower_bound(first.begin(), first.end() - 1, share) - first.begin());
    }
};

// The corners at one point in the order the faces around it list them
// (faces ascending, corners in face order), each with its face's unit normal
// and codes and the run of the corners of that face at the point.
struct PointCorners {
    struct Corner {
        Vector3<double> unit;
        FaceCodes codes;
        uint32_t corner;
        uint32_t runBegin;
        uint32_t runEnd;
    };
    std::vector<Corner> corners;
    std::vector<Vector3<double>> acc;
    FaceCache cache;
    // Whether every face stands at the point with one corner only.
    bool single = true;
    // SmoothPoint's scratch: corner numbers by class, and those it smooths
    // pair by pair.
    std::vector<uint32_t> byClass, paired;

    explicit PointCorners(size_t faceCount) : cache(faceCount) {}

    void Collect(int v, const FacesAround& around, const GonsFaceList& faces, const Vector3List& points)
    {
        const uint32_t from = around.first[size_t(v)], to = around.first[size_t(v) + 1];
        corners.resize(to - from);
        single = true;
        uint32_t at = 0;
        for (uint32_t i = from; i < to;) {
            const uint32_t f = around.Face(i);
            // A face with several corners at v stands there once for each.
            uint32_t next = i + 1;
            while (next < to && around.Face(next) == f)
                ++next;
            const FaceCache::Entry& face = cache.Get(f, points, faces);
            const uint32_t runBegin = at, runEnd = at + (next - i);
            around.wideFaces.ForCornersAt(faces, f, v, [&](size_t k) {
                if (at < runEnd)
                    corners[at++] = {face.unit, face.codes, uint32_t(k), runBegin, runEnd};
            });
            single = single && next - i == 1;
            i = next;
        }
        acc.assign(corners.size(), Vector3<double>{});
    }

    // The unit normal of corner i once Smooth has run.
    Vector3<double> Normal(size_t i) const { return Vector3<double>::Unit(acc[i]); }
};

// Whether corner a's turn takes corner g's face.
bool Meets(const PointCorners::Corner& a, const PointCorners::Corner& g, double limit)
{
    return g.codes.Compatible(a.codes) && Dot(g.unit, a.unit) >= limit;
}

// Points of this many corners look first for classes of corners that no
// other corner meets.
constexpr size_t kClassesFrom = 16;

// The normals of the listed corners (ascending; every corner they meet is
// listed too): every pair of them, corner i against each corner of the face
// of every corner listed, in the order the corners are visited, so each sum
// takes its terms in the order of the whole-model loop. A sum still zero
// after its own corner's turn takes its face's normal.
void SmoothPairs(PointCorners& pc, double limit, const std::vector<uint32_t>& listed)
{
    for (const uint32_t i : listed) {
        const PointCorners::Corner& a = pc.corners[i];
        // Corner i's own sum is held apart while its turn adds to it.
        Vector3<double> own = pc.acc[i];
        for (const uint32_t e : listed) {
            const PointCorners::Corner& g = pc.corners[e];
            if (!Meets(a, g, limit))
                continue;
            for (size_t r = g.runBegin; r < g.runEnd; ++r) {
                Add(own, g.unit);
                if (r == i)
                    Add(own, a.unit);
                else
                    Add(pc.acc[r], a.unit);
            }
        }
        pc.acc[i] = IsZero(own) ? a.unit : own;
    }
}

// The bits of a normal with -0 made +0: sums that start at +0 take either
// zero alike, and so do the dot products and codes.
std::array<uint64_t, 3> Bits(const Vector3<double>& v)
{
    return {std::bit_cast<uint64_t>(v.x + 0.0), std::bit_cast<uint64_t>(v.y + 0.0), std::bit_cast<uint64_t>(v.z + 0.0)};
}

// The sums of the corners whose face normal (bit for bit, but for the sign
// of a zero) meets itself and no other normal at the point: every term of
// such a sum is that normal, so corner j's sum is it added to itself N
// times, N being the class's size times j's run plus the sum of the class's
// runs (what the pairs give).
// The other corners are left in pc.paired, ascending. False, nothing done,
// when the corners fall into more classes than half their count.
bool SmoothLoneClasses(PointCorners& pc, double limit)
{
    const std::vector<PointCorners::Corner>& cs = pc.corners;
    const size_t n = cs.size();
    std::vector<uint32_t>& order = pc.byClass;
    order.resize(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = uint32_t(i);
    std::sort(order.begin(), order.end(), [&cs](uint32_t a, uint32_t b) {
        const auto ka = Bits(cs[a].unit), kb = Bits(cs[b].unit);
        return ka != kb ? ka < kb : a < b;
    });
    // Each class's first place in order, then n.
    std::vector<uint32_t> starts;
    for (size_t k = 0; k < n; ++k)
        if (k == 0 || Bits(cs[order[k]].unit) != Bits(cs[order[k - 1]].unit))
            starts.push_back(uint32_t(k));
    if (starts.size() > n / 2)
        return false;
    starts.push_back(uint32_t(n));
    const size_t classes = starts.size() - 1;
    const auto rep = [&](size_t c) -> const PointCorners::Corner& { return cs[order[starts[c]]]; };
    std::vector<bool> lone(classes);
    for (size_t c = 0; c < classes; ++c) {
        lone[c] = Meets(rep(c), rep(c), limit);
        for (size_t d = 0; d < classes && lone[c]; ++d)
            lone[c] = d == c || !Meets(rep(c), rep(d), limit);
    }
    pc.paired.clear();
    std::vector<bool> isLone(n);
    for (size_t c = 0; c < classes; ++c) {
        if (!lone[c])
            continue;
        size_t runs = 0;
        for (uint32_t k = starts[c]; k < starts[c + 1]; ++k)
            runs += cs[order[k]].runEnd - cs[order[k]].runBegin;
        const size_t size = starts[c + 1] - starts[c];
        size_t done = 0;
        Vector3<double> sum{};
        for (uint32_t k = starts[c]; k < starts[c + 1]; ++k) {
            const PointCorners::Corner& j = cs[order[k]];
            const size_t terms = size * (j.runEnd - j.runBegin) + runs;
            if (terms != done) {
                sum = Repeated(j.unit, terms);
                done = terms;
            }
            pc.acc[order[k]] = sum;
            isLone[order[k]] = true;
        }
    }
    for (uint32_t i = 0; i < n; ++i)
        if (!isLone[i])
            pc.paired.push_back(i);
    return true;
}

// Points of at most this many corners, each of its own face, are smoothed
// from a table of the pairs that meet.
constexpr size_t kTableUpTo = 64;

// Adds the units of the corners of the bits of mask, lowest first.
void AddUnits(Vector3<double>& sum, const std::vector<PointCorners::Corner>& cs, uint64_t mask)
{
    for (; mask; mask &= mask - 1)
        Add(sum, cs[size_t(std::countr_zero(mask))].unit);
}

// Adds the units of corners [from, to), in order.
void AddRun(Vector3<double>& sum, const std::vector<PointCorners::Corner>& cs, size_t from, size_t to)
{
    for (size_t k = from; k < to; ++k)
        Add(sum, cs[k].unit);
}

// SmoothTable's sum of corner j, which meets the corners of the bits of
// mask.
Vector3<double> SumOfMask(const std::vector<PointCorners::Corner>& cs, size_t j, uint64_t mask)
{
    const uint64_t below = (uint64_t(1) << j) - 1, self = uint64_t(1) << j;
    Vector3<double> sum{};
    AddUnits(sum, cs, mask & below);
    AddUnits(sum, cs, mask & below);
    if (mask & self) {
        Add(sum, cs[j].unit);
        Add(sum, cs[j].unit);
    }
    AddUnits(sum, cs, mask & ~below & ~self);
    if (IsZero(sum))
        sum = cs[j].unit;
    AddUnits(sum, cs, mask & ~below & ~self);
    return sum;
}

// SumOfMask for a corner j that meets every corner, whose sum after the
// turns before it (their units in order) is given: the same terms in the
// same order, without the bit scans.
Vector3<double> SumMeetingAll(const std::vector<PointCorners::Corner>& cs, size_t j, const Vector3<double>& before)
{
    Vector3<double> sum = before;
    AddRun(sum, cs, 0, j);
    Add(sum, cs[j].unit);
    Add(sum, cs[j].unit);
    AddRun(sum, cs, j + 1, cs.size());
    if (IsZero(sum))
        sum = cs[j].unit;
    AddRun(sum, cs, j + 1, cs.size());
    return sum;
}

// SmoothPairs for all corners of a point of at most kTableUpTo corners,
// each of its own face: whether two corners meet is taken once a pair (it
// is symmetric), then each sum takes its terms in the order SmoothPairs
// gives them: the turns of the corners before it, its own turn (every
// corner it meets, itself twice), the zero test, the turns after it.
void SmoothTable(PointCorners& pc, double limit)
{
    const std::vector<PointCorners::Corner>& cs = pc.corners;
    const size_t n = cs.size();
    std::array<uint64_t, kTableUpTo> meets;
    std::fill_n(meets.begin(), n, 0);
    for (size_t i = 0; i < n; ++i)
        for (size_t e = i; e < n; ++e)
            if (Meets(cs[i], cs[e], limit)) {
                meets[i] |= uint64_t(1) << e;
                meets[e] |= uint64_t(1) << i;
            }
    const uint64_t all = n == kTableUpTo ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
    // The units of the corners before j added in order to zero, which is
    // where the sum of a corner that meets them all stands after their
    // turns.
    Vector3<double> before{};
    for (size_t j = 0; j < n; ++j) {
        if (meets[j] == all)
            pc.acc[j] = SumMeetingAll(cs, j, before);
        else
            pc.acc[j] = SumOfMask(cs, j, meets[j]);
        Add(before, cs[j].unit);
    }
}

// The normals of the corners at one point, as SmoothPairs gives them for
// all of its corners.
void SmoothPoint(PointCorners& pc, double limit)
{
    const size_t n = pc.corners.size();
    if (pc.single && n <= kTableUpTo) {
        SmoothTable(pc, limit);
        return;
    }
    if (n < kClassesFrom || !SmoothLoneClasses(pc, limit)) {
        pc.paired.resize(n);
        for (size_t i = 0; i < n; ++i)
            pc.paired[i] = uint32_t(i);
    }
    SmoothPairs(pc, limit, pc.paired);
}

// The sum SmoothPoint gives corner j, made alone: the terms the other
// corners' turns add to it, and its own turn between them, in the same
// order.
Vector3<double> SumOf(const PointCorners& pc, size_t j, double limit)
{
    const std::vector<PointCorners::Corner>& cs = pc.corners;
    const PointCorners::Corner& b = cs[j];
    Vector3<double> sum{};
    const auto others = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            for (size_t e = b.runBegin; e < b.runEnd; ++e)
                if (Meets(cs[i], cs[e], limit))
                    Add(sum, cs[i].unit);
    };
    others(0, j);
    for (size_t e = 0; e < cs.size(); ++e) {
        if (!Meets(b, cs[e], limit))
            continue;
        for (size_t r = cs[e].runBegin; r < cs[e].runEnd; ++r) {
            Add(sum, cs[e].unit);
            if (r == j)
                Add(sum, b.unit);
        }
    }
    if (IsZero(sum))
        sum = b.unit;
    others(j + 1, cs.size());
    return sum;
}

// The sums at points of many corners, each point's corners shared out among
// the threads (SumOf) before the runs, as one run would take a square of
// them on its own.
class WidePoints {
public:
    // Called by every thread of the team; does nothing on one thread.
    void Make(const Vector3List& points, const GonsFaceList& faces, const FacesAround& around, double limit)
    {
        if (omp_get_num_threads() == 1 || around.wide.empty())
            return;
#pragma omp single
        {
            m_points = around.wide;
            m_sums.resize(m_points.size());
            m_pc.emplace(faces.size());
        }
        for (size_t w = 0; w < m_points.size(); ++w) {
#pragma omp single
            {
                m_pc->Collect(int(m_points[w]), around, faces, points);
                m_sums[w].resize(m_pc->corners.size());
            }
            const long long n = (long long)m_pc->corners.size();
#pragma omp for schedule(static)
            for (long long j = 0; j < n; ++j)
                m_sums[w][size_t(j)] = SumOf(*m_pc, size_t(j), limit);
        }
    }

    // The sums of point v when made here, handed to pc (whose corners are
    // v's); false otherwise.
    bool Take(size_t v, PointCorners& pc)
    {
        const auto at = std::lower_bound(m_points.begin(), m_points.end(), uint32_t(v));
        if (at == m_points.end() || *at != v)
            return false;
        pc.acc = std::move(m_sums[size_t(at - m_points.begin())]);
        return true;
    }

private:
    std::optional<PointCorners> m_pc;
    std::vector<uint32_t> m_points;
    std::vector<std::vector<Vector3<double>>> m_sums;
};

// The runs of points SmoothAll deals out to a team of threads: about 16 for
// each.
int RunCount(int threads) { return threads == 1 ? 1 : 16 * threads; }

// The smoothing of every point, called by every thread of a team: the
// points are cut into runs of about equal corners, more than the threads,
// dealt out as the threads come free (a run's points go in order), since
// some take longer than others. visit(r, v, pc) takes the corners of point
// v of run r, smoothed. Ends with the team's barrier.
template <typename Visit>
void SmoothAll(const Vector3List& points, const GonsFaceList& faces, const FacesAround& around, double limit, WidePoints& wide,
               Visit visit)
{
    PointCorners pc(faces.size());
    const int runs = RunCount(omp_get_num_threads());
#pragma omp for schedule(dynamic, 1)
    for (int r = 0; r < runs; ++r)
        for (size_t v = around.RunStart(r, runs), end = around.RunStart(r + 1, runs); v < end; ++v) {
            pc.Collect(int(v), around, faces, points);
            if (!wide.Take(v, pc))
                SmoothPoint(pc, limit);
            visit(r, v, pc);
        }
}

// Called by every thread of a team: room for n values reserved in list
// (empty) by the team's first thread and its pages faulted in, each thread
// its share (one call faults a fresh list in faster than its first writes
// do, on one thread too), so that the list is then filled quickly.
void PrefaultShares(std::vector<Vector3<double>>& list, size_t n)
{
#pragma omp master
    list.reserve(n);
#pragma omp barrier
    const size_t t = size_t(omp_get_thread_num()), threads = size_t(omp_get_num_threads());
    const size_t from = n * t / threads, to = n * (t + 1) / threads;
    PrefaultForWrite(list.data() + from, (to - from) * sizeof(Vector3<double>));
#pragma omp barrier
}

// Every corner's own normal (normals: one per corner, made here); corners
// outside the points take their face's normal. The corners' normal indices
// become their places.
void SmoothNormals(const Vector3List& points, GonsFaceList& faces, double limit, std::vector<Vector3<double>>& normals)
{
    std::optional<FacesAround> around;
    WidePoints wide;
    std::vector<GonsCorner>& corners = faces.Corners();
    const long long n = (long long)faces.size();
#pragma omp parallel if (faces.CornerCount() >= kParallelFrom)
    {
        // The list's pages are faulted in on all threads, then it is cleared
        // on one thread while another finds the faces around the points.
        PrefaultShares(normals, corners.size());
#pragma omp master
        around.emplace(points.size(), faces);
#pragma omp single nowait
        normals.resize(corners.size());
#pragma omp barrier
        // Every sum gathers only from the corners at its own point.
        wide.Make(points, faces, *around, limit);
        // The lists of the faces around the points are read until its end.
        SmoothAll(points, faces, *around, limit, wide, [&](int, size_t, const PointCorners& pc) {
            for (size_t i = 0; i < pc.corners.size(); ++i)
                normals[pc.corners[i].corner] = pc.Normal(i);
        });
        StrayNormals strays(points, faces);
#pragma omp for schedule(static)
        for (long long f = 0; f < n; ++f)
            for (size_t k = faces.Start(size_t(f)); k < faces.End(size_t(f)); ++k) {
                if (!InRange(corners[k].x, points.size()))
                    normals[k] = strays.Of(size_t(f));
                corners[k].y = int(k);
            }
    }
}

// CalcNormalPacked takes fewer corners than this; more go through CalcNormal
// and Gons1_Pack.
constexpr size_t kMostPackedCorners = (size_t(1) << 30) - 1;

bool Same(const Vector3<double>& a, const Vector3<double>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

template <typename T> void Release(std::vector<T>& list) { std::vector<T>().swap(list); }

// The distinct normals of the points, found in two passes over them: the
// first counts each point's normals and gives every corner its place among
// its point's; the second writes them into one list, point by point, which
// is then packed where it lies. Equal normals of one point (as exact
// comparison takes them, among its last few) are kept once; equal ones of
// different points are merged by the packing.
class PointNormals {
public:
    PointNormals(size_t cornerCount, int maxThreads)
        : m_place(cornerCount, 0), m_threads(size_t(maxThreads)), m_runStart(size_t(RunCount(maxThreads)) + 1, 0)
    {
    }

    // Where the second pass at a thread writes: its run and place.
    struct Cursor {
        int run = -1;
        size_t at = 0;
    };

    // The first pass at the point whose corners pc holds, of run (on
    // thread's thread).
    void Count(int thread, int run, const PointCorners& pc)
    {
        Scratch& r = m_threads[size_t(thread)];
        r.normals.clear();
        for (size_t i = 0; i < pc.corners.size(); ++i) {
            const Vector3<double> n = pc.Normal(i);
            size_t at = r.normals.size();
            for (size_t j = at; j > (at > kSearched ? at - kSearched : 0); --j)
                if (Same(r.normals[j - 1], n)) {
                    at = j - 1;
                    break;
                }
            if (at == r.normals.size())
                r.normals.push_back(n);
            SetPlace(r, pc.corners[i].corner, at);
        }
        m_runStart[size_t(run) + 1] += r.normals.size();
    }

    // Between the passes, on one thread: each run's first place in the
    // list, whose length (the strays, one each, after the points' normals)
    // is given.
    size_t Start(size_t strays)
    {
        for (size_t r = 1; r < m_runStart.size(); ++r)
            m_runStart[r] += m_runStart[r - 1];
        for (Scratch& r : m_threads) {
            m_far.insert(m_far.end(), r.far.begin(), r.far.end());
            r = {};
        }
        std::sort(m_far.begin(), m_far.end());
        return m_runStart.back() + strays;
    }

    // The second pass at the point whose corners pc holds, of run, whose
    // points come in order on the cursor's thread: each normal written by
    // the first corner of its place.
    void Write(Cursor& cursor, int run, const PointCorners& pc, Vector3List& normals) const
    {
        if (cursor.run != run)
            cursor = {run, m_runStart[size_t(run)]};
        uint32_t next = 0;
        for (size_t i = 0; i < pc.corners.size(); ++i)
            if (Place(pc.corners[i].corner) == next) {
                normals[cursor.at + next] = pc.Normal(i);
                ++next;
            }
        cursor.at += next;
    }

    // After the passes: each point's first place in the list, then the
    // points' normals' count. A point has one normal more than its
    // corners' highest place. The counts are taken from the lists of the
    // faces around the points, whose starts they replace, each thread
    // reading the start after its share before any is replaced.
    std::vector<uint32_t> PointStarts(FacesAround& around, const GonsFaceList& faces, bool parallel) const
    {
        std::vector<uint32_t>& first = around.first;
        const size_t n = around.PointCount();
#pragma omp parallel if (parallel)
        {
            const size_t threads = size_t(omp_get_num_threads()), t = size_t(omp_get_thread_num());
            const size_t lo = n * t / threads, hi = n * (t + 1) / threads;
            const uint32_t last = first[hi];
#pragma omp barrier
            for (size_t v = lo; v < hi; ++v) {
                const uint32_t to = v + 1 < hi ? first[v + 1] : last;
                uint32_t count = 0;
                // A face listed once for each of its corners at v is read once.
                for (uint32_t i = first[v]; i < to; ++i)
                    if (i == first[v] || around.Face(i) != around.Face(i - 1))
                        around.wideFaces.ForCornersAt(faces, around.Face(i), int(v),
                                                      [&](size_t k) { count = std::max(count, Place(uint32_t(k)) + 1); });
                first[v] = count;
            }
        }
        uint32_t at = 0;
        for (size_t v = 0; v < n; ++v)
            at += std::exchange(first[v], at);
        first[n] = at;
        return std::move(first);
    }

    // The list packed (each exact value once, in the order the corners
    // first use them), the corners' normal indices set to it. The room
    // left behind is given back when it is more than an eighth.
    void Finish(const Vector3List& points, GonsFaceList& faces, Vector3List& normals, std::vector<uint32_t> start, bool parallel)
    {
        Number(points, faces, normals, start, parallel);
        Release(start);
        size_t count = 0;
        {
            std::vector<uint32_t> classes(normals.size());
            // The keys' copies take a 24th of the list at most.
            windowed_merge::EqualGroupsLean<windowed_merge::DoubleKey>(
                uint32_t(normals.size()),
                [&normals](uint32_t c, windowed_merge::DoubleKey& key) { return windowed_merge::DoubleKeyOf(normals[c], key); },
                classes.data(), std::max<size_t>(normals.size() / 8, 65536));
            count = Rank(faces, classes, normals, parallel);
            MoveToRanks(classes, normals, parallel);
        }
        normals.resize(count);
        if (count < normals.capacity() - normals.capacity() / 8)
            normals.shrink_to_fit();
    }

private:
    // A point's distinct normals are looked for among its last few only, so
    // that a point of many faces costs no square of them.
    static constexpr size_t kSearched = 8;
    // Places from this on are kept aside.
    static constexpr uint8_t kFar = 255;
    // Flags of a class's entry while packing, over a corner or packed index.
    static constexpr uint32_t kHead = 0x80000000u, kRanked = 0x40000000u, kCornerBits = kRanked - 1;
    static_assert(kCornerBits == kMostPackedCorners);

    using Far = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Scratch {
        Vector3List normals; // the point's, while it is counted
        Far far;
    };

    void SetPlace(Scratch& r, uint32_t corner, size_t place)
    {
        if (place < kFar) {
            m_place[corner] = uint8_t(place);
            return;
        }
        m_place[corner] = kFar;
        r.far.push_back({corner, uint32_t(place)});
    }

    uint32_t Place(uint32_t corner) const
    {
        if (m_place[corner] < kFar)
            return m_place[corner];
        return std::lower_bound(m_far.begin(), m_far.end(), std::pair<uint32_t, uint32_t>{corner, 0})->second;
    }

    // Every corner's normal index set to its place in the list, after its
    // point's first (start, PointStarts). The strays take theirs after the
    // points' normals, in corner order.
    void Number(const Vector3List& points, GonsFaceList& faces, Vector3List& normals, const std::vector<uint32_t>& start, bool parallel)
    {
        std::vector<GonsCorner>& corners = faces.Corners();
        const long long n = (long long)corners.size();
#pragma omp parallel for schedule(static) if (parallel)
        for (long long k = 0; k < n; ++k) {
            GonsCorner& c = corners[size_t(k)];
            if (InRange(c.x, points.size()))
                c.y = int(start[size_t(c.x)] + Place(uint32_t(k)));
        }
        size_t stray = start.back();
        StrayNormals strays(points, faces);
        for (size_t f = 0; f < faces.size() && stray < normals.size(); ++f)
            for (size_t k = faces.Start(f); k < faces.End(f); ++k)
                if (!InRange(corners[k].x, points.size())) {
                    corners[k].y = int(stray);
                    normals[stray++] = strays.Of(f);
                }
        Release(m_place);
        Release(m_far);
    }

    // The corners' normal indices renumbered by class in first use; the
    // number of classes. A class's entry (at its first member, which holds
    // its own index; the others hold that index) takes kHead and the first
    // corner that uses it, then also kRanked and its packed index. The
    // value of the first member used is the class's.
    size_t Rank(GonsFaceList& faces, std::vector<uint32_t>& classes, Vector3List& normals, bool parallel)
    {
        std::vector<GonsCorner>& corners = faces.Corners();
        const size_t n = corners.size();
        size_t count = 0;
        const long long m = (long long)classes.size();
#pragma omp parallel for schedule(static) reduction(+ : count) if (parallel)
        for (long long c = 0; c < m; ++c)
            count += classes[size_t(c)] == uint32_t(c);
        std::vector<size_t> firsts(size_t(std::max(1, omp_get_max_threads())), 0);
        const auto entry = [&](size_t c) { return std::atomic_ref<uint32_t>(classes[c]); };
        const auto head = [&](size_t c) {
            const uint32_t own = entry(c).load(std::memory_order_relaxed);
            return own & kHead ? c : size_t(own);
        };
        const auto firstUse = [&](size_t k, size_t h) { return entry(h).load(std::memory_order_relaxed) == (kHead | k); };
#pragma omp parallel if (parallel)
        {
            const size_t threads = size_t(omp_get_num_threads()), t = size_t(omp_get_thread_num());
            const size_t lo = n * t / threads, hi = n * (t + 1) / threads;
            for (size_t k = lo; k < hi; ++k) {
                const size_t h = head(size_t(corners[k].y));
                std::atomic_ref<uint32_t> e = entry(h);
                const uint32_t mine = kHead | uint32_t(k);
                uint32_t seen = e.load(std::memory_order_relaxed);
                // One thread meets its corners in order: the first one stays.
                if (threads == 1) {
                    if (seen == h)
                        e.store(mine, std::memory_order_relaxed);
                    continue;
                }
                while ((seen == h || mine < seen) && !e.compare_exchange_weak(seen, mine, std::memory_order_relaxed))
                    ;
            }
#pragma omp barrier
            size_t mine = 0;
            for (size_t k = lo; k < hi; ++k)
                mine += firstUse(k, head(size_t(corners[k].y)));
            firsts[t] = mine;
#pragma omp barrier
            // A class is ranked by the thread of its first corner, which
            // the others then no longer take for their own.
            size_t next = 0;
            for (size_t u = 0; u < t; ++u)
                next += firsts[u];
            for (size_t k = lo; k < hi; ++k) {
                const size_t c = size_t(corners[k].y), h = head(c);
                if (firstUse(k, h)) {
                    if (c != h)
                        normals[h] = normals[c];
                    entry(h).store(kHead | kRanked | uint32_t(next++), std::memory_order_relaxed);
                }
            }
#pragma omp barrier
            for (size_t k = lo; k < hi; ++k)
                corners[k].y = int(entry(head(size_t(corners[k].y))).load(std::memory_order_relaxed) & kCornerBits);
        }
        return count;
    }

    // Each class's value moved from its entry's place to its packed index;
    // the entries lose kRanked. The places are cut into one share a thread:
    // values bound for another share wait aside while each share moves its
    // own along their cycles, unless that many would take more than a small
    // part of the list; then one thread moves them all.
    static void MoveToRanks(std::vector<uint32_t>& classes, Vector3List& normals, bool parallel)
    {
        const size_t m = classes.size();
        std::vector<size_t> leaving(size_t(std::max(1, omp_get_max_threads())) + 1, 0);
        std::vector<std::pair<size_t, Vector3<double>>> aside;
        bool shared = true;
#pragma omp parallel if (parallel)
        {
            const size_t threads = size_t(omp_get_num_threads()), t = size_t(omp_get_thread_num());
            const size_t lo = m * t / threads, hi = m * (t + 1) / threads;
            const auto away = [&](size_t c) { return Pending(classes, c) && (Destination(classes, c) < lo || Destination(classes, c) >= hi); };
            size_t mine = 0;
            for (size_t c = lo; c < hi && threads > 1; ++c)
                mine += away(c);
            leaving[t + 1] = mine;
#pragma omp barrier
#pragma omp single
            {
                for (size_t u = 0; u < threads; ++u)
                    leaving[u + 1] += leaving[u];
                shared = threads > 1 && leaving[threads] <= m / 32;
                if (shared)
                    aside.resize(leaving[threads]);
            }
            if (shared) {
                for (size_t c = lo, at = leaving[t]; c < hi; ++c)
                    if (away(c)) {
                        aside[at++] = {Destination(classes, c), normals[c]};
                        classes[c] &= ~kRanked;
                    }
                MoveAlongCycles(classes, normals, lo, hi);
#pragma omp barrier
                for (size_t a = leaving[t]; a < leaving[t + 1]; ++a)
                    normals[aside[a].first] = aside[a].second;
            } else {
#pragma omp single
                MoveAlongCycles(classes, normals, 0, m);
            }
        }
    }

    static bool Pending(const std::vector<uint32_t>& classes, size_t c)
    {
        return (classes[c] & (kHead | kRanked)) == (kHead | kRanked);
    }
    static size_t Destination(const std::vector<uint32_t>& classes, size_t c) { return classes[c] & kCornerBits; }

    // The values pending in [lo, hi), all bound there, moved to their
    // places along the cycles of the move: a place whose value moves on is
    // taken after its value was carried away.
    static void MoveAlongCycles(std::vector<uint32_t>& classes, Vector3List& normals, size_t lo, size_t hi)
    {
        for (size_t from = lo; from < hi; ++from) {
            if (!Pending(classes, from))
                continue;
            Vector3<double> carried = normals[from];
            size_t to = from;
            do {
                classes[to] &= ~kRanked;
                to = Destination(classes, to);
                std::swap(carried, normals[to]);
            } while (Pending(classes, to));
        }
    }

    std::vector<uint8_t> m_place;
    std::vector<Scratch> m_threads;
    // Each run's count of normals, then its first place in the list.
    std::vector<size_t> m_runStart;
    Far m_far;
};

bool CanCalc(const Gons1& set) { return set.GetCountPoly() > 0 && set.GetCountPoint() > 0; }

bool IsFlat(uint16_t creaseAngle) { return creaseAngle == 0 || creaseAngle > 179; }

double CreaseLimit(uint16_t creaseAngle) { return std::cos((creaseAngle + 0.1) * M_PI / 180); }

// The set's faces and points with room to spare given back; the old normals
// go first, so lists read with room to spare give it back before the
// normals take theirs.
GonsFaceList TakeShrunk(Gons1& set)
{
    set.TakeNormals();
    GonsFaceList faces = set.TakeFaces();
    faces.shrink_to_fit();
    Vector3List shrunk = set.TakePoints();
    shrunk.shrink_to_fit();
    set.SetPoints(std::move(shrunk));
    return faces;
}

} // namespace

bool CalcNormal(Gons1& set, uint16_t creaseAngle)
{
    if (!CanCalc(set))
        return false;
    GonsFaceList faces = TakeShrunk(set);
    const Vector3List& points = set.Points();
    MessageMFC progress(L"法線の計算中 ...", UINT(2 * faces.size()));
    std::vector<Vector3<double>> normals;
    if (IsFlat(creaseAngle)) {
        normals.resize(faces.size());
        for (size_t f = 0; f < faces.size(); ++f) {
            if (!faces[f].empty())
                normals[f] = AreaNormal(points, faces[f]);
            for (GonsCorner& c : faces[f])
                c.y = int(f);
        }
        for (Vector3<double>& n : normals)
            n = Vector3<double>::Unit(n);
    } else {
        // Corners are numbered in order: a corner's normal index is its place.
        SmoothNormals(points, faces, CreaseLimit(creaseAngle), normals);
    }
    progress.SetPos(UINT(2 * faces.size()));
    set.SetNormals(std::move(normals));
    set.SetFaces(std::move(faces));
    return true;
}

bool CalcNormalPacked(Gons1& set, uint16_t creaseAngle)
{
    if (!CanCalc(set) || IsFlat(creaseAngle) || set.Faces().CornerCount() >= kMostPackedCorners) {
        const bool done = CalcNormal(set, creaseAngle);
        Gons1_Pack(set);
        return done;
    }
    GonsFaceList faces = TakeShrunk(set);
    const Vector3List& points = set.Points();
    Vector3List normals;
    {
        MessageMFC progress(L"法線の計算中 ...", UINT(2 * faces.size()));
        const bool parallel = faces.CornerCount() >= kParallelFrom;
        PointNormals found(faces.CornerCount(), parallel ? omp_get_max_threads() : 1);
        std::vector<uint32_t> start;
        {
            FacesAround around(points.size(), faces);
            const double limit = CreaseLimit(creaseAngle);
            WidePoints wide;
            size_t length = 0;
#pragma omp parallel if (parallel)
            {
                const int t = omp_get_thread_num();
                wide.Make(points, faces, around, limit);
                SmoothAll(points, faces, around, limit, wide, [&](int r, size_t, const PointCorners& pc) { found.Count(t, r, pc); });
#pragma omp single
                length = found.Start(around.Strays());
                PrefaultShares(normals, length);
#pragma omp single
                normals.resize(length);
                wide.Make(points, faces, around, limit);
                PointNormals::Cursor cursor;
                SmoothAll(points, faces, around, limit, wide,
                          [&](int r, size_t, const PointCorners& pc) { found.Write(cursor, r, pc, normals); });
            }
            start = found.PointStarts(around, faces, parallel);
        }
        found.Finish(points, faces, normals, std::move(start), parallel);
        progress.SetPos(UINT(2 * faces.size()));
    }
    set.SetNormals(std::move(normals));
    set.SetFaces(std::move(faces));
    return Gons1_PackLists(set, false);
}

GonsA GonsA_CalcNormal(const GonsA& model, bool recomputeAll)
{
    return GonsA_CalcNormal(GonsA(model), recomputeAll);
}

GonsA GonsA_CalcNormal(GonsA&& model, bool recomputeAll)
{
    GonsA sets = std::move(model);
    ForEachOnTeam(int(sets.size()), [&](int i) {
        if (recomputeAll || sets[size_t(i)].GetCountNormal() == 0)
            CalcNormal(sets[size_t(i)], 30);
    });
    return sets;
}
