// The edge, face and vertex checks on generated closed meshes (a cube's
// surface of quads) of about 10k, 100k and 1M faces, with 1 and 8 threads;
// the straightforward serial edge check and same-place search where they
// finish (10k); the growth exponent of each check; 200 undo pushes of a
// 100k-face pattern with the history's bytes against its budget.
//   bench_PatternChecksBench [largest face count]
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "bench/ClosedCube.h"
#include "bench/Stopwatch.h"
#include "pattern/MaPatE.h"
#include "tests/pattern/SerialChecks.h"

namespace {

// Seconds per check; the digit is the thread count. The vertex check is timed with one thread
// only.
struct Times {
    double edges1, edges8, faces1, faces8, verts;
};

// Runs the checks on the same pattern one after another, reusing the result arrays, so each check
// meets what the earlier ones left in them.
Times RunChecks(MaPatE& p)
{
    Times t{};
    CDWordArray unneeded, missing, faces;
    CArray<int, int> vertices;
    CString report;
    omp_set_num_threads(1);
    t.edges1 = Seconds([&] { p.CheckEdges(&unneeded, &missing, report); });
    t.faces1 = Seconds([&] { p.CheckFaces(&faces, report); });
    t.verts = Seconds([&] { p.CheckVertices(&vertices, report); });
    // The setting outlasts this function: after it returns, later parallel regions started by the
    // main thread still ask for eight threads. The vertex check has to stay above this line to
    // remain a one-thread figure.
    omp_set_num_threads(8);
    t.edges8 = Seconds([&] { p.CheckEdges(&unneeded, &missing, report); });
    t.faces8 = Seconds([&] { p.CheckFaces(&faces, report); });
    return t;
}

// Solves t = c * n^e for e from two measurements. From 10k to 1M faces, 100 times the time gives 1
// (linear) and 10,000 times gives 2 (quadratic). A time of zero yields 0 instead of an undefined
// logarithm; n0 and n1 must differ.
double Exponent(double t0, double t1, double n0, double n1)
{
    return t0 > 0 && t1 > 0 ? std::log(t1 / t0) / std::log(n1 / n0) : 0;
}

void UndoPushes(int k)
{
    MaPatE p;
    MakeClosedCube(p, k);
    const size_t one = UndoBytes(p);
    const size_t budget = p.GetUndoHistory().GetBudget();
    // Sampled after each push returns, so a rise that PushUndo itself trims away again does not
    // show here.
    size_t peak = 0;
    const double t = Seconds([&] {
        for (int i = 0; i < 200; ++i) {
            p.PushUndo(L"Move", L"");
            peak = std::max(peak, p.GetUndoHistory().GetBytes());
        }
    });
    // Seconds for 200 pushes times 1000 / 200 = 5 gives milliseconds per push: 0.4 s is 2.00 ms.
    std::printf("undo: 200 pushes of %d faces %.3f s (%.2f ms each); one snapshot %.1f MB, peak %.1f MB of a %.0f MB "
                "budget (%s), %d snapshots kept\n",
                p.GetFaceCount(), t, t * 5, one / 1e6, peak / 1e6, budget / 1e6, peak <= budget ? "within" : "OVER",
                p.GetUndoHistory().GetCount());
}

} // namespace

int main(int argc, char** argv)
{
    // An argument that is not a number becomes 0, which stops the loop below at its first size and
    // skips the undo run.
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::map<int, Times> times;
    for (int target : {10000, 100000, 1000000}) {
        if (target > largest)
            break;
        // A cube with k x k quads on each side has 6 * k * k faces. The target 10,000 gives k = 41
        // and 10,086 faces; 1,000,000 gives k = 408 and 998,784. The results are keyed by the
        // target, not by the real count.
        const int k = int(std::lround(std::sqrt(target / 6.0)));
        MaPatE p;
        MakeClosedCube(p, k);
        const Times t = RunChecks(p);
        times[target] = t;
        std::printf("%8d faces %8d edges: CheckEdges %.3f s (8 threads %.3f s, x%.1f)  CheckFaces %.3f s (8 threads "
                    "%.3f s, x%.1f)  CheckVertices %.3f s\n",
                    p.GetFaceCount(), p.GetEdgeCount(), t.edges1, t.edges8, t.edges1 / t.edges8, t.faces1, t.faces8,
                    t.faces1 / t.faces8, t.verts);
        if (target == 10000) {
            // A fresh cube, so that the straightforward versions do not start from a pattern the
            // checks have already worked on.
            MaPatE q;
            MakeClosedCube(q, k);
            const double plain = Seconds([&] { SerialCheckEdges(q); });
            std::printf("  CheckEdges: straightforward / new (1 thread) = %.1f\n", plain / t.edges1);
            // The search alone is set against the whole vertex check, so the ratio is a cautious
            // one.
            const double twins = Seconds([&] {
                for (int b = 0; b < q.GetVertCount(); ++b)
                    q.FindSameVertex(b, b + 1);
            });
            std::printf("  same-place pass: straightforward %.3f s, whole vertex check %.3f s, ratio %.1f\n", twins,
                        t.verts, twins / t.verts);
        }
        // Shows each finished size before the next, ten times larger one starts, even when the
        // output goes to a pipe.
        std::fflush(stdout);
    }
    // Takes the widest span that was measured. count is asked first because operator[] would
    // insert an entry of zero times for a missing size; with 10k alone no exponent is printed.
    if (times.count(10000) && times.count(1000000)) {
        const Times& a = times[10000];
        const Times& b = times[1000000];
        std::printf("growth exponent 10k -> 1M: CheckEdges %.2f, CheckFaces %.2f, CheckVertices %.2f\n",
                    Exponent(a.edges1, b.edges1, 1e4, 1e6), Exponent(a.faces1, b.faces1, 1e4, 1e6),
                    Exponent(a.verts, b.verts, 1e4, 1e6));
    } else if (times.count(10000) && times.count(100000)) {
        const Times& a = times[10000];
        const Times& b = times[100000];
        std::printf("growth exponent 10k -> 100k: CheckEdges %.2f, CheckFaces %.2f, CheckVertices %.2f\n",
                    Exponent(a.edges1, b.edges1, 1e4, 1e5), Exponent(a.faces1, b.faces1, 1e4, 1e5),
                    Exponent(a.verts, b.verts, 1e4, 1e5));
    }
    if (largest >= 100000)
        UndoPushes(int(std::lround(std::sqrt(100000 / 6.0))));
    return 0;
}
