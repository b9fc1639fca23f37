// Legacy patterns and placed patterns: the geometry of a legacy pattern
// whose wires hold 2500 points (against one of 250, for the scaling); a
// layout of 500 placed legacy patterns drawn twice (the second draw from
// the caches); LoadByName of 1000 codes against a product folder of 10k
// files (against reading the same files directly). Prints the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "draw2d/FileInf.h"
#include "pattern/BAPat.h"
#include "pattern/PatFile.h"
#include "platform/File.h"
#include "platform/MemFile.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"

namespace {

const std::wstring& Folder()
{
    // The static is initialised once, at the first call. That call makes the scratch root and
    // points the app context and both data folders at it, so a benchmark that touches patterns
    // must go through here before its first load or build.
    static const std::wstring folder = [] {
        std::random_device rd;
        const std::wstring root = GetTempPathW() + L"legacybench-" + std::to_wstring(rd());
        // The final 1 replaces a value already set, so code that reads XDG_CONFIG_HOME from here
        // on gets a folder under the scratch root.
        setenv("XDG_CONFIG_HOME", (ToSysPath(root) + "/config").c_str(), 1);
        SetAppContext(QueltAppContext());
        CreateFolders(root + L"\\kavo");
        // Both pattern folders are the same directory. Codes and BM_ReadDirectly spell out this
        // path again, so a change here must be made there too.
        SetKAVO_PatData((root + L"\\kavo\\").c_str());
        SetUser_PatData((root + L"\\kavo\\").c_str());
        return root;
    }();
    return folder;
}

// A ring of arcs of 90 degrees, radius 10, each 32 points: a face of
// `arcs` edges in the XY plane, every edge shown.
Pat ArcRing(int arcs)
{
    Pat p;
    PatPItem radius;
    radius.Value = 10;
    p.Values.Add(radius);
    for (int v = 0; v < arcs; ++v) {
        const double t = 2 * 3.141592653589793 * v / arcs;
        PatVItem item;
        for (double c : {20 * std::cos(t), 20 * std::sin(t), 0.0}) {
            PatPItem value;
            value.Value = c;
            p.Values.Add(value);
        }
        // GetCount() takes in the radius and the three coordinates just added, so base is the
        // zero-based index of x, and the + 1 makes the references count from one. For v = 0 the
        // count is 4, base is 1 and Ints is {2, 3, 4}; reference 1 is the radius.
        const int base = p.Values.GetCount() - 3;
        item.Ints = {base + 1, base + 2, base + 3};
        p.Verts.Add(item);
    }
    PatSfItem face;
    face.Id = 1;
    face.Normal = {0, 0, 1};
    p.Faces.Add(face);
    for (int e = 0; e < arcs; ++e) {
        PatEdge edge;
        // Vertices are named by zero-based index here, unlike the values above. The modulo closes
        // the ring: with 7 arcs the last edge runs from vertex 6 to vertex 0.
        edge.Refs = {e, (e + 1) % arcs, 0, -1};
        edge.Visible = 0;
        edge.SignFlag = 1;
        edge.SignIndex = 0;
        edge.Disp = 'A';
        p.Edges.Add(edge);
    }
    return p;
}

// Many faces of one ring each: the wires of all faces, arcs short enough
// for 32 points each.
void BM_LegacyBuild(benchmark::State& state)
{
    // Called for its side effects alone: the app context has to be set before the build.
    Folder();
    // The division rounds down: 250 gives 7 arcs and 2500 gives 78, so the larger case has about
    // 11 times the arcs, not 10.
    const int arcs = int(state.range(0)) / 32;
    Pat p = ArcRing(arcs);
    // The face takes at most fourteen references: one face per fourteen arcs.
    p.Faces.RemoveAll();
    for (int first = 0; first < arcs; first += 14) {
        PatSfItem face;
        face.Id = 1;
        face.Normal = {0, 0, 1};
        // The last face takes what is left over. 78 arcs make five faces of 14 and one of 8; 7
        // arcs make a single face of 7. The references written below count faces' edges from zero,
        // through first + k.
        face.VertexCount = std::min(14, arcs - first);
        for (int k = 0; k < face.VertexCount; ++k)
            face.Refs[size_t(k)] = {1, first + k};
        p.Faces.Add(face);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.Build());
        benchmark::DoNotOptimize(p.Segments.GetCount());
    }
    // Read after the loop, so it adds nothing to the timing; it reports what the last Build left
    // in Segments.
    state.counters["points"] = p.Segments.GetCount();
}

// The fixture's rectangle as a single-pattern file.
std::string TvqBytes()
{
    // The records are appended in file order with fixed sizes, so a changed length shifts
    // everything behind it. After the FileInf header come 454 bytes: 32, 20, 80 and 44, four edges
    // of 20, four vertices of 6, 136 zero bytes, 16 of doubles and 22 of text.
    CMemFile out;
    FileInf info(L"KAVOPAT", L"1.0", L"bench", L"bench");
    info.Write(out);
    std::string b(out.Bytes().begin(), out.Bytes().end());
    b += std::string(32, '\0');
    // Stores the low 16 bits, low byte first, so 203 becomes CB 00. It overwrites bytes in place,
    // so the string must already reach to at + 2.
    const auto s16 = [](std::string& r, size_t at, int v) {
        r[at] = char(v & 0xFF);
        r[at + 1] = char((v >> 8) & 0xFF);
    };
    std::string key(20, '\0');
    const int n[8] = {0, 1, 1, 4, 0, 4, 2, 0};
    // The loop below starts at k = 1 and so fills offsets 4 to 16; bytes 2, 3, 18 and 19 stay
    // zero.
    s16(key, 0, 23);
    for (int k = 1; k <= 7; ++k)
        s16(key, size_t(2 + 2 * k), n[k]);
    b += key;
    std::string head(80, '\0');
    // Pairs of offset and value. The first entry spells out std::pair because the element type
    // cannot be deduced from bare braces.
    for (auto [at, v] : {std::pair{4, 1}, {8, 4}, {16, 4}, {20, 2}, {40, 2}, {54, 102}, {56, 203}})
        s16(head, size_t(at), v);
    b += head;
    std::string face(44, '\0');
    s16(face, 14, 4);
    for (int k = 0; k < 4; ++k)
        s16(face, size_t(16 + 2 * k), k + 1);
    b += face;
    for (int e = 0; e < 4; ++e) {
        std::string edge(20, '\0');
        s16(edge, 0, e + 1);
        // The modulo comes before the + 1, so numbers stay within 1 to 4: the edge for e = 3 holds
        // 4 and 1.
        s16(edge, 2, (e + 1) % 4 + 1);
        s16(edge, 4, 1);
        b += edge;
    }
    const int vx[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
    for (const auto& v : vx) {
        std::string r(6, '\0');
        for (int k = 0; k < 3; ++k)
            s16(r, size_t(2 * k), v[k]);
        b += r;
    }
    b += std::string(16, '\0') + std::string(24, '\0') + std::string(96, '\0');
    const double values[2] = {10, 20};
    b.append(reinterpret_cast<const char*>(values), 16);
    // The explicit lengths are needed: without them each string would end at its first zero byte.
    b += std::string("A\0\0\0\0B\0\0\0\0", 10) + std::string("A*B\0\0\0\0\0\0\0\0\0", 12);
    return b;
}

void WriteFile(const std::wstring& path, const std::string& bytes)
{
    CFile file;
    if (file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite))
        file.Write(bytes.data(), UINT(bytes.size()));
}

// The product folder: 10k files, 1000 of them the patterns 00100..01099.
const std::vector<std::wstring>& Codes()
{
    static const std::vector<std::wstring> codes = [] {
        const std::wstring kavo = Folder() + L"\\kavo\\";
        const std::string tvq = TvqBytes();
        std::vector<std::wstring> out;
        for (int i = 0; i < 10000; ++i) {
            wchar_t name[32];
            if (i < 1000) {
                swprintf(name, 32, L"%05d.tvq", 100 + i);
                // The code has no leading zeros while the file name is padded to five digits: code
                // "100" belongs to 00100.tvq.
                out.push_back(std::to_wstring(100 + i));
                WriteFile(kavo + name, tvq);
            } else {
                swprintf(name, 32, L"other%05d.dat", i);
                WriteFile(kavo + name, "x");
            }
        }
        return out;
    }();
    return codes;
}

void BM_LoadByName(benchmark::State& state)
{
    // Fetched ahead of the loop, so writing the 10,000 files is not timed.
    const std::vector<std::wstring>& codes = Codes();
    for (auto _ : state)
        for (const std::wstring& code : codes) {
            // A new object for each code, so no load can reuse what an earlier one left in it.
            BAPat b;
            benchmark::DoNotOptimize(b.LoadByName(code.c_str(), 5, 0));
        }
}

void BM_ReadDirectly(benchmark::State& state)
{
    const std::vector<std::wstring>& codes = Codes();
    const std::wstring kavo = Folder() + L"\\kavo\\";
    for (auto _ : state)
        for (size_t i = 0; i < codes.size(); ++i) {
            wchar_t name[32];
            // Rebuilds the name that Codes gave to entry i, so both benchmarks load the same files
            // in the same order with the same arguments, and the ratio shows what going through
            // the code costs.
            swprintf(name, 32, L"%05d.tvq", int(100 + i));
            Pat p;
            benchmark::DoNotOptimize(p.Load((kavo + name).c_str(), 5, 0));
        }
}

// 500 placed patterns of the layout, each drawn: body, faces with edges,
// size lines and joints.
std::vector<BAPat>& Layout()
{
    // Built once and shared by both drawing benchmarks, so whatever the patterns cache lives on
    // from one benchmark to the next.
    static std::vector<BAPat> layout = [] {
        const std::vector<std::wstring>& codes = Codes();
        std::vector<BAPat> out(500);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].LoadByName(codes[i].c_str(), 5, 0);
            out[i].SetRotation({0, 0, double(i % 360)});
            out[i].SetMove({double(i) * 50, 0, 0});
        }
        return out;
    }();
    return layout;
}

void Draw(std::vector<BAPat>& layout)
{
    for (BAPat& b : layout) {
        benchmark::DoNotOptimize(b.GetParts());
        benchmark::DoNotOptimize(b.GetEdgeParts(true));
        benchmark::DoNotOptimize(b.GetSizeParts());
        benchmark::DoNotOptimize(b.GetJointParts());
    }
}

void BM_DrawFirst(benchmark::State& state)
{
    std::vector<BAPat>& layout = Layout();
    for (auto _ : state) {
        // AfterLoad comes before every draw, inside the timing, so that each iteration counts as a
        // first draw; without it later iterations would draw from the caches as BM_DrawAgain does.
        for (BAPat& b : layout)
            b.AfterLoad();
        Draw(layout);
    }
}

void BM_DrawAgain(benchmark::State& state)
{
    std::vector<BAPat>& layout = Layout();
    // An untimed draw fills the caches, so the result holds even when a filter runs this benchmark
    // alone.
    Draw(layout);
    for (auto _ : state)
        Draw(layout);
}

} // namespace

// Each Arg becomes part of the benchmark's name, as in BM_LegacyBuild/2500, which main uses to ask
// for the ratio.
BENCHMARK(BM_LegacyBuild)->Arg(250)->Arg(2500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadByName)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadDirectly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawFirst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The times exist only once the run above has ended. The bracket in each label gives the
    // direction of the division, first name over second.
    reporter.PrintRatio("Legacy geometry, 2500 against 250 wire points (2500 / 250)", "BM_LegacyBuild/2500",
                        "BM_LegacyBuild/250");
    reporter.PrintRatio("LoadByName of 1000 codes among 10k files (by name / direct read)", "BM_LoadByName",
                        "BM_ReadDirectly");
    reporter.PrintRatio("Layout of 500 placed patterns (first draw / drawn again from the caches)", "BM_DrawFirst",
                        "BM_DrawAgain");
    benchmark::Shutdown();
    return 0;
}
