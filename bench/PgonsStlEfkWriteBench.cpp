// The drawing-side PLY, AC3D and Metasequoia writers, the binary and ASCII
// STL writers and the efk writer on a model of 1M triangles in 20 sets, in
// one run: each streaming writer against the line-list form of its format
// (every line held, then saved whole; for binary STL the whole file built in
// memory first), and assimp's STL (binary and ASCII) and PLY exporters on
// the same geometry. Prints per writer MB/s, the time ratio of the line
// lists to the stream, and the peak heap above the model against the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/MeshWriteModel.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "geometry/PointList.h"
#include "meshio/EFKWrite.h"
#include "meshio/GonsToPLF.h"
#include "meshio/PgonsTextWrite.h"
#include "meshio/STLWrite.h"
#include "meshio/Triangulate.h"
#include "platform/SafeReplace.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/NumberText.h"
#include "system/TextFiles.h"
#include "tests/meshio/TextLinesReference.h"

namespace {

// Runs six mesh writers in a streaming form and in a form that holds the whole output first, then
// sets three of them against assimp. The Writer value is the thread through it all: it is the
// benchmark argument, the index into kFiles and the number in the names main asks the reporter
// for. Stream and LineLists turn it into a call, and the timed functions store peaks under keys
// made of the form and the file name. main has to build both models and set g_top before the runs,
// and read the file sizes before it deletes the folder.
constexpr int kSets = 20;
constexpr int kSide = 159; // 2 * 158 * 158 triangles a set: about 1M in all

// The order must match kFiles, and kWriters has to stay last because it serves as the count. New
// writers need a case in Stream and LineLists too, or they fall into the default branches.
enum Writer { kPly, kStlBinary, kStlAscii, kAc3d, kMqo, kEfk, kWriters };
// The two STL names differ by more than looks: the same save function is called for both, so the
// path is all that distinguishes a binary request from an ASCII one.
const char* const kFiles[] = {"m.ply", "m.stl", "m.a.stl", "m.ac", "m.mqo", "m.efk"};

std::map<std::string, double> g_peakMb;
std::wstring g_top;

std::wstring PathOf(const std::string& name) { return g_top + L"\\" + FromSysPath(name); }

const GonsA& GonsModel()
{
    static const GonsA model = MeshWriteModel(kSets, kSide);
    return model;
}

const d3D_PgonsA& PgonsModel()
{
    static const d3D_PgonsA model = d3D_PgonsA::d3D_PgonsA_Gons(GonsModel());
    return model;
}

bool Stream(Writer w, const std::wstring& path)
{
    switch (w) {
    case kPly:
        return PgonsA_ToPLY(PgonsModel(), path);
    case kStlBinary:
    case kStlAscii:
        return GonsA_SaveSTL(GonsModel(), path);
    case kAc3d:
        return PgonsA_ToAC3D(PgonsModel(), path);
    case kMqo:
        return PgonsA_ToMQO(PgonsModel(), path);
    default:
        return GonsA_ToEFK(GonsModel(), path);
    }
}

std::wstring Point(const Vector3<double>& p)
{
    return DoubleToText(p.x) + L" " + DoubleToText(p.y) + L" " + DoubleToText(p.z);
}

// The straightforward forms: every line of the file held, then saved.
textref::Lines StlLines(const STL_solid& solid)
{
    // Seven lines a face plus the first and last: the full model's 998,560 triangles make
    // 6,989,922 separate strings, which is the cost this form is meant to show.
    textref::Lines lines = {L"solid " + solid.GetName()};
    for (const STL_face& f : solid) {
        lines.push_back(L" facet normal " + Point(f.GetNormal()));
        lines.push_back(L"  outer loop");
        for (const Vector3<double>& v : {f.GetVertex0(), f.GetVertex1(), f.GetVertex2()})
            lines.push_back(L"   vertex " + Point(v));
        lines.push_back(L"  endloop");
        lines.push_back(L" endfacet");
    }
    lines.push_back(L"endsolid");
    return lines;
}

bool StlBinaryWhole(const STL_solid& solid, const std::wstring& path)
{
    // An 80-byte header, a 4-byte count and 50 bytes a face: four vectors of 12 bytes and a 2-byte
    // attribute. Two faces take 84 + 100 = 184 bytes. The zero fill leaves the header blank.
    std::string bytes(84 + 50 * solid.size(), '\0');
    const uint32_t count = uint32_t(solid.size());
    std::memcpy(&bytes[80], &count, 4);
    // Valid for an empty solid as well: index 84 is then the string's terminator, and the loop
    // never writes through the pointer. memcpy is used because the 50-byte records leave floats at
    // unaligned offsets.
    char* at = &bytes[84];
    for (const STL_face& f : solid) {
        for (const Vector3<double>& v : {f.GetNormal(), f.GetVertex0(), f.GetVertex1(), f.GetVertex2()}) {
            const float xyz[3] = {float(v.x), float(v.y), float(v.z)};
            std::memcpy(at, xyz, 12);
            at += 12;
        }
        const uint16_t attribute = f.GetAttribute();
        std::memcpy(at, &attribute, 2);
        at += 2;
    }
    SafeReplaceFile file;
    // The && chain reaches Commit only after the open and the write have both succeeded.
    return file.Open(path) && file.Write(bytes) && file.Commit();
}

textref::Lines EfkLines(const GonsA& model)
{
    textref::Lines lines;
    for (const PLF_List& group : GonsA_ToPLF(model, false)) {
        // Starts afresh for each group, so a kind is not carried over from the end of the group
        // before.
        uint16_t last = 0;
        for (const PLF_Rec& item : group) {
            // Skipped before last is touched, so an empty item does not break a run of equal kinds
            // around it.
            if (item.points.empty())
                continue;
            // A repeated kind is written as a space: items of kinds A, A, B give the marks A,
            // space, B.
            lines.push_back(item.kind == last ? L" " : std::wstring(1, wchar_t(item.kind)));
            last = item.kind;
            // All points of the item go into one string with a line break after each, so one entry
            // of lines can span many lines of the file.
            std::wstring points;
            for (const Vector4<double>& p : item.points)
                points += DoubleToText(p.x) + L"," + DoubleToText(p.y) + L"," + DoubleToText(p.z) + L"," +
                          DoubleToText(p.w) + L"\r\n";
            lines.push_back(points);
        }
    }
    return lines;
}

// The STL cases triangulate and convert inside the call, and those temporaries live until the save
// returns, so their time and memory count towards this form. PLY, AC3D and MQO share the default
// branch, where only the path tells them apart.
bool LineLists(Writer w, const std::wstring& path)
{
    switch (w) {
    case kStlBinary:
        return StlBinaryWhole(GonsA_ToSTL(To_Triangulate(GonsModel())), path);
    case kStlAscii:
        return SaveLinesUTF8(path, StlLines(GonsA_ToSTL(To_Triangulate(GonsModel()))), false);
    case kEfk:
        return SaveLinesUTF8(path, EfkLines(GonsModel()), false);
    default:
        // The same format's lines from the polygon sets.
        return textref::Save(GonsModel(), path);
    }
}

void BM_Stream(benchmark::State& state)
{
    const Writer w = Writer(state.range(0));
    for (auto _ : state) {
        // The STL save takes the working copy over, as the save by extension
        // hands it.
        state.PauseTiming();
        // Only the two STL writers get a filled copy; for the others it stays empty, and
        // copy.empty() below uses that to choose the call. Copying happens with the clock stopped
        // and before PeakScope opens.
        GonsA copy = w == kStlBinary || w == kStlAscii ? GonsModel() : GonsA();
        state.ResumeTiming();
        PeakScope peak;
        const std::wstring path = PathOf(std::string("stream_") + kFiles[w]);
        if (!(copy.empty() ? Stream(w, path) : GonsA_SaveSTL(std::move(copy), path)))
            state.SkipWithError("not written");
        g_peakMb[std::string("stream/") + kFiles[w]] = peak.Mb();
    }
}

void BM_LineLists(benchmark::State& state)
{
    const Writer w = Writer(state.range(0));
    for (auto _ : state) {
        PeakScope peak;
        if (!LineLists(w, PathOf(std::string("lines_") + kFiles[w])))
            state.SkipWithError("not written");
        g_peakMb[std::string("lines/") + kFiles[w]] = peak.Mb();
    }
}

// The position is the argument of BM_Assimp, so the order must agree with the peers table in main.
const char* const kAssimpFormats[] = {"stlb", "stl", "ply"};

void BM_Assimp(benchmark::State& state)
{
    const char* format = kAssimpFormats[state.range(0)];
    for (auto _ : state)
        g_peakMb[std::string("assimp/") + format] = AssimpExportIteration(
            state, GonsModel(), format, ToSysPath(PathOf(std::string("assimp_") + format + ".out")));
}

double FileMb(const std::string& name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

// DenseRange includes both ends, hence kWriters - 1: arguments 0 to 5 give one benchmark per
// writer.
BENCHMARK(BM_Stream)->DenseRange(0, kWriters - 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_LineLists)->DenseRange(0, kWriters - 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_Assimp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/pgonswrite");
    CreateFolders(g_top);
    size_t triangles = 0;
    for (const Gons1& set : GonsModel())
        triangles += set.Faces().size();
    // Called only to build the converted model now. The loop above touches GonsModel alone, so
    // without this line the first writer to ask for polygon sets would be charged for the
    // conversion.
    PgonsModel();
    std::printf("model: %zu sets, %zu triangles\n", GonsModel().size(), triangles);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int w = 0; w < kWriters; ++w) {
        const std::string file = kFiles[w], at = "/" + std::to_string(w);
        const double stream = reporter.Time("BM_Stream" + at), lines = reporter.Time("BM_LineLists" + at);
        // The streamed file's size stands in for both forms when the peaks are expressed as
        // multiples of the file.
        const double mb = FileMb("stream_" + file);
        if (stream > 0 && lines > 0)
            std::printf("%-8s file %.0f MB: stream %.0f MB/s, line lists / stream time = %.2f; peak heap above the "
                        "model: stream %.0f MB (%.2f x the file), line lists %.0f MB (%.2f x)\n",
                        file.c_str(), mb, mb / (stream / 1000), lines / stream, g_peakMb["stream/" + file],
                        g_peakMb["stream/" + file] / mb, g_peakMb["lines/" + file], g_peakMb["lines/" + file] / mb);
    }
    // Pairs each assimp format with the writer it is measured against. The row number doubles as
    // the BM_Assimp argument: row 0 compares BM_Assimp/0, binary STL, with BM_Stream/1.
    const struct {
        const char* format;
        int writer;
    } peers[] = {{"stlb", kStlBinary}, {"stl", kStlAscii}, {"ply", kPly}};
    for (int p = 0; p < 3; ++p) {
        const double ours = reporter.Time("BM_Stream/" + std::to_string(peers[p].writer)),
                     theirs = reporter.Time("BM_Assimp/" + std::to_string(p));
        if (ours > 0 && theirs > 0)
            std::printf("assimp %-4s: assimp / stream time = %.2f; assimp's peak heap %.0f MB, file %.0f MB\n",
                        peers[p].format, theirs / ours, g_peakMb[std::string("assimp/") + peers[p].format],
                        FileMb(std::string("assimp_") + peers[p].format + ".out"));
    }
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
