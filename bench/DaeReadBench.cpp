// The COLLADA reader on generated documents, against assimp's importer
// without post-processing, each import in a fresh child process (the sides
// alternating, on the C library's default heap settings, OpenMP threads
// sleeping while they wait as the program's do): the child's first import
// is the cold time, the best of the imports after it the warm time:
// - "file": 1,000,000 triangles in the file, 100 geometries (polylists and
//   triangles, with normals and texture coordinates), each placed once;
// - "scene": 100 geometries of 500 triangles placed by 2,000 node records
//   (20 each, nested two deep under a translate), 1,000,000 placed
//   triangles, so the model is larger than the file;
// - "zae": the "file" document zipped with its manifest;
// - to_GonsA of 2,000 one-triangle geometries x 2,000 records through its
//   index, against the scan of every geometry for every record;
// - a p text of 16K to 16M characters read in pieces on the team against
//   the serial reader (where the pieces start to pay);
// - a float_array text read by the list reader against each token read
//   alone.
// Prints time ratios (medians over the runs) and the first import's peak
// heap against the document's size, also less the finished model's own
// lists. QUELT_MESH_BENCH_RUNS sets the child processes a side (5),
// QUELT_MESH_BENCH_WARM the warm imports in each (2), QUELT_MESH_BENCH_REPEATS
// the repetitions of the in-process benchmarks (3).
#include <benchmark/benchmark.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/ChildRuns.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "import/ZAE.h"
#include "meshio/RangeNumbersTeam.h"
#include "meshio/GonsOps.h"
#include "platform/SysPath.h"
#include "platform/ThreadWait.h"
#include "platform/ZipEngine.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "xmlformats/DAEToGons.h"

namespace {

std::wstring Top() { return GetTempFolder() + L"DaeReadBench"; }
std::wstring FilePath() { return Top() + L"\\file.dae"; }
std::wstring ScenePath() { return Top() + L"\\scene.dae"; }
std::wstring ZaePath() { return Top() + L"\\file.zae"; }

double ModelMb(const GonsA& model)
{
    size_t bytes = model.capacity() * sizeof(Gons1);
    for (const Gons1& s : model)
        bytes += s.Points().capacity() * sizeof(Vector3<double>) + s.NormalList().capacity() * sizeof(Vector3<double>) +
                 s.TexCoordList().capacity() * sizeof(Vector2<double>) + s.Faces().HeapBytes();
    return double(bytes) / (1024.0 * 1024.0);
}

const char* const kXYZ = "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                         "<param name=\"Z\" type=\"float\"/>";
const char* const kST = "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/>";

// A grid geometry of side x side points, 2 (side - 1)^2 triangles; odd ones
// as a polylist.
void WriteGeometry(std::FILE* f, int g, int side)
{
    const int points = side * side, cells = (side - 1) * (side - 1);
    std::fprintf(f, "<geometry id=\"g%d\"><mesh>\n<source id=\"g%d-p\"><float_array id=\"g%d-pa\" count=\"%d\">", g, g, g,
                 points * 3);
    for (int k = 0; k < points; ++k)
        std::fprintf(f, "%.6g %.6g %.6g ", (k % side) * 0.01 + g, (k / side) * 0.01, std::sin(k * 0.01) * 0.1);
    std::fprintf(f, "</float_array><technique_common><accessor source=\"#g%d-pa\" count=\"%d\" stride=\"3\">%s</accessor>"
                    "</technique_common></source>\n", g, points, kXYZ);
    std::fprintf(f, "<source id=\"g%d-n\"><float_array id=\"g%d-na\" count=\"3\">0 0 1</float_array><technique_common>"
                    "<accessor source=\"#g%d-na\" count=\"1\" stride=\"3\">%s</accessor></technique_common></source>\n",
                 g, g, g, kXYZ);
    std::fprintf(f, "<source id=\"g%d-t\"><float_array id=\"g%d-ta\" count=\"%d\">", g, g, points * 2);
    for (int k = 0; k < points; ++k)
        std::fprintf(f, "%.6g %.6g ", double(k % side) / side, double(k / side) / side);
    std::fprintf(f, "</float_array><technique_common><accessor source=\"#g%d-ta\" count=\"%d\" stride=\"2\">%s</accessor>"
                    "</technique_common></source>\n", g, points, kST);
    std::fprintf(f, "<vertices id=\"g%d-v\"><input semantic=\"POSITION\" source=\"#g%d-p\"/></vertices>\n", g, g);
    const bool poly = g % 2;
    std::fprintf(f, "<%s count=\"%d\" material=\"s\"><input semantic=\"VERTEX\" source=\"#g%d-v\" offset=\"0\"/>"
                    "<input semantic=\"NORMAL\" source=\"#g%d-n\" offset=\"1\"/>"
                    "<input semantic=\"TEXCOORD\" source=\"#g%d-t\" offset=\"2\" set=\"0\"/>",
                 poly ? "polylist" : "triangles", cells * 2, g, g, g);
    if (poly) {
        std::fprintf(f, "<vcount>");
        for (int c = 0; c < cells * 2; ++c)
            std::fputs("3 ", f);
        std::fprintf(f, "</vcount>");
    }
    std::fprintf(f, "<p>");
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
            std::fprintf(f, "%d 0 %d %d 0 %d %d 0 %d %d 0 %d %d 0 %d %d 0 %d ", a, a, b, b, c, c, a, a, c, c, d, d);
        }
    std::fprintf(f, "</p></%s>\n</mesh></geometry>\n", poly ? "polylist" : "triangles");
}

double WriteDocument(const std::wstring& path, int side, int records)
{
    std::FILE* f = std::fopen(ToSysPath(path).c_str(), "wb");
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
                    "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
                    "<asset><unit meter=\"0.01\"/><up_axis>Z_UP</up_axis></asset>\n"
                    "<library_effects><effect id=\"e\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse>"
                    "<color>1 0 0 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>\n"
                    "<library_materials><material id=\"m\"><instance_effect url=\"#e\"/></material></library_materials>\n"
                    "<library_geometries>\n");
    for (int g = 0; g < 100; ++g)
        WriteGeometry(f, g, side);
    std::fprintf(f, "</library_geometries>\n<library_visual_scenes><visual_scene id=\"s\">\n");
    for (int r = 0; r < records; ++r)
        std::fprintf(f, "<node id=\"r%d\"><translate>%d 0 0</translate><node id=\"r%d-in\"><rotate>0 0 1 %d</rotate>"
                        "<instance_geometry url=\"#g%d\"><bind_material><technique_common><instance_material "
                        "symbol=\"s\" target=\"#m\"/></technique_common></bind_material></instance_geometry></node></node>\n",
                     r, r / 100, r, r % 360, r % 100);
    std::fprintf(f, "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#s\"/></scene>\n"
                    "</COLLADA>\n");
    const double mb = double(std::ftell(f)) / (1024.0 * 1024.0);
    std::fclose(f);
    return mb;
}

void MakeZae()
{
    const std::wstring manifest = Top() + L"\\manifest.xml";
    std::FILE* f = std::fopen(ToSysPath(manifest).c_str(), "wb");
    std::fputs("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dae_root>./file.dae</dae_root>\n", f);
    std::fclose(f);
    ZipWriter zip;
    zip.Open(ZaePath());
    zip.Add(manifest);
    zip.Add(FilePath());
    zip.Commit();
}

int EnvInt(const char* name, int fallback)
{
    const char* env = std::getenv(name);
    return env && *env ? std::max(0, std::atoi(env)) : fallback;
}

struct Kind {
    const char* name;
    std::wstring (*path)();
    GonsA (*read)(const wchar_t*);
};

const Kind kKinds[] = {{"file", FilePath, GonsA_FromDAE}, {"scene", ScenePath, GonsA_FromDAE}, {"zae", ZaePath, GonsA_FromZAE}};

// The faces of the meshes the node and the nodes under it place: what
// our reader's model holds, where a geometry placed twice counts twice.
size_t PlacedFaces(const aiScene& scene, const aiNode* node)
{
    size_t faces = 0;
    for (unsigned m = 0; node && m < node->mNumMeshes; ++m)
        faces += scene.mMeshes[node->mMeshes[m]]->mNumFaces;
    for (unsigned c = 0; node && c < node->mNumChildren; ++c)
        faces += PlacedFaces(scene, node->mChildren[c]);
    return faces;
}

// One import by the side: the faces read and the model's bytes (ours only).
std::pair<size_t, size_t> ImportOnce(const std::string& side, const Kind& kind)
{
    const std::wstring path = kind.path();
    size_t faces = 0;
    if (side == "ours") {
        const GonsA model = kind.read(path.c_str());
        for (const Gons1& s : model)
            faces += s.Faces().size();
        return {faces, size_t(ModelMb(model) * 1024 * 1024)};
    }
    const aiScene* scene = aiImportFile(ToSysPath(path).c_str(), 0);
    if (scene)
        faces = PlacedFaces(*scene, scene->mRootNode);
    aiReleaseImport(scene);
    return {faces, 0};
}

// The child: --measure <side> <kind> <warm>; the parent's private folders
// come with its environment.
int MeasureChild(char** argv)
{
    const std::string side = argv[2], name = argv[3];
    for (const Kind& kind : kKinds)
        if (name == kind.name)
            return MeasureImports(std::atoi(argv[4]), [&] { return ImportOnce(side, kind); });
    return 2;
}

void MeasureKind(const std::string& self, const Kind& kind, double docMb, int runs)
{
    const std::string warm = std::to_string(EnvInt("QUELT_MESH_BENCH_WARM", 2));
    std::map<std::string, SideResult> results;
    // The sides take turns, so that a change of the machine's load falls on both.
    for (int r = 0; r < runs; ++r)
        for (const std::string side : {"ours", "assimp"})
            results[side].Add(RunChild("'" + self + "' --measure " + side + " " + kind.name + " " + warm));
    const SideResult &ours = results["ours"], &peer = results["assimp"];
    std::printf("%-6s %6.1f %8.3f %8.3f | %5.2f %5.2f | %6.2f %6.2f %6.2f |%s%s\n", kind.name, docMb, ours.Warm(),
                ours.Cold(), peer.Warm() / ours.Warm(), peer.Cold() / ours.Cold(), ours.Peak() / docMb,
                peer.Peak() / docMb, (ours.Peak() - ours.Model()) / docMb,
                ours.faces == peer.faces ? "" : " FACE COUNTS DIFFER", ours.failed || peer.failed ? " A RUN FAILED" : "");
    std::fflush(stdout);
}

dae_COLLADA ManyRecords()
{
    dae_COLLADA doc;
    doc.asset.up = L'Z';
    doc.asset.y_up = 0;
    for (int g = 0; g < 2000; ++g) {
        dae_geometry geometry;
        geometry.id = L"g" + std::to_wstring(g);
        Gons1 set;
        set.SetName(L"s");
        set.SetPoints({{double(g), 0, 0}, {0, 1, 0}, {0, 0, 1}});
        set.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
        geometry.gons.push_back(set);
        doc.geometries.push_back(std::move(geometry));
    }
    for (int r = 0; r < 2000; ++r) {
        dae_node record;
        record.url = L"g" + std::to_wstring((r * 7919) % 2000);
        record.symbol = L"s";
        doc.visual_scenes.push_back(record);
    }
    return doc;
}

// The straightforward placement: every geometry compared with every
// record, the geometry's whole set copied for a match.
GonsA ScanPlacement(const dae_COLLADA& doc)
{
    GonsA result;
    for (const dae_node& record : doc.visual_scenes)
        for (const dae_geometry& geometry : doc.geometries) {
            if (record.url.empty() || geometry.id != record.url)
                continue;
            const GonsA copy = geometry.gons;
            for (const Gons1& part : copy)
                if (part.GetName() == record.symbol)
                    result.push_back(part);
        }
    return GonsA_Scale(std::move(result), {1000, 1000, 1000});
}

void BM_Place_Indexed(benchmark::State& state)
{
    const dae_COLLADA doc = ManyRecords();
    for (auto _ : state)
        benchmark::DoNotOptimize(to_GonsA(doc).size());
}

void BM_Place_Scan(benchmark::State& state)
{
    const dae_COLLADA doc = ManyRecords();
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanPlacement(doc).size());
}

// A p text of about the given length: index triples of a grid.
std::string IndexText(int64_t length)
{
    std::string text;
    for (int k = 0; int64_t(text.size()) < length; ++k)
        text += std::to_string(k % 70000) + " 0 " + std::to_string(k % 5000) + " ";
    return text;
}

void BM_Text_Serial(benchmark::State& state)
{
    const std::string text = IndexText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextToIntArray(std::string_view(text), " ").size());
}

void BM_Text_Pieces(benchmark::State& state)
{
    const std::string text = IndexText(state.range(0));
    const size_t pieces = size_t(std::max(1, omp_get_max_threads()));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextToIntArrayInPieces(std::string_view(text), " ", pieces).size());
}

// A float_array text as the documents write them.
std::string RealText()
{
    std::string text;
    char buf[64];
    for (int k = 0; k < 300000; ++k) {
        std::snprintf(buf, sizeof buf, "%.6g %.6g %.6g ", (k % 71) * 0.01 + k % 100, (k / 71 % 71) * 0.01,
                      std::sin(k * 0.01) * 0.1);
        text += buf;
    }
    return text;
}

// The float_array text read by the list reader against each token read
// alone.
void BM_Reals_List(benchmark::State& state)
{
    const std::string text = RealText();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextToDouble3Array(std::string_view(text), " ").size());
}

void BM_Reals_Tokens(benchmark::State& state)
{
    const std::string text = RealText();
    for (auto _ : state) {
        std::vector<double> reals;
        ForEachRangeToken(std::string_view(text), " ", [&](std::string_view t) { reals.push_back(RangeTokenToDouble(t)); });
        benchmark::DoNotOptimize(reals.size());
    }
}

int Repeats()
{
    const char* env = std::getenv("QUELT_MESH_BENCH_REPEATS");
    return env ? std::max(1, std::atoi(env)) : 3;
}

} // namespace

BENCHMARK(BM_Place_Indexed)->Unit(benchmark::kMillisecond)->Repetitions(Repeats());
BENCHMARK(BM_Place_Scan)->Unit(benchmark::kMillisecond)->Repetitions(Repeats());
BENCHMARK(BM_Reals_List)->Unit(benchmark::kMicrosecond)->Repetitions(Repeats());
BENCHMARK(BM_Reals_Tokens)->Unit(benchmark::kMicrosecond)->Repetitions(Repeats());
BENCHMARK(BM_Text_Serial)->RangeMultiplier(4)->Range(16 << 10, 16 << 20)->Unit(benchmark::kMicrosecond)->Repetitions(Repeats());
BENCHMARK(BM_Text_Pieces)->RangeMultiplier(4)->Range(16 << 10, 16 << 20)->Unit(benchmark::kMicrosecond)->Repetitions(Repeats());

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--measure")
        return MeasureChild(argv);
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // The children's OpenMP threads wait as the program's do (assimp's
    // import starts none).
    SetSleepingThreadWait();
    const std::string root = UsePrivateFolders();
    CreateFolders(Top());
    // 100 grids of 71 x 71 points: 980,000 triangles; 100 of 16 x 16: 450 each.
    const double fileMb = WriteDocument(FilePath(), 71, 100);
    const std::map<std::string, double> docMb{
        {"file", fileMb}, {"zae", fileMb}, {"scene", WriteDocument(ScenePath(), 16, 2000)}};
    MakeZae();
    const int runs = std::max(1, EnvInt("QUELT_MESH_BENCH_RUNS", 5));
    std::printf("each import in a fresh process, %d runs a side, medians; the zae's peak against its unpacked "
                "document\n%-6s %6s %8s %8s | %-11s | %-20s |\n%-6s %6s %8s %8s | %5s %5s | %6s %6s %6s |\n",
                runs, "kind", "MB", "ours", "ours", "assimp/ours", "peak / document", "", "", "warm s", "cold s", "warm",
                "cold", "ours", "assimp", "-model");
    const std::string self = SelfPath(argv[0]);
    for (const Kind& kind : kKinds)
        MeasureKind(self, kind, docMb.at(kind.name), runs);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double indexed = reporter.Time("BM_Place_Indexed"), scan = reporter.Time("BM_Place_Scan");
    if (indexed > 0 && scan > 0)
        std::printf("to_GonsA 2000 x 2000: scan / indexed time = %.2f\n", scan / indexed);
    const double list = reporter.Time("BM_Reals_List"), tokens = reporter.Time("BM_Reals_Tokens");
    if (list > 0 && tokens > 0)
        std::printf("float_array text: token by token / list reader time = %.2f\n", tokens / list);
    for (const int length : {16 << 10, 64 << 10, 256 << 10, 1 << 20, 4 << 20, 16 << 20}) {
        const std::string arg = "/" + std::to_string(length);
        const double serial = reporter.Time("BM_Text_Serial" + arg), pieces = reporter.Time("BM_Text_Pieces" + arg);
        if (serial > 0 && pieces > 0)
            std::printf("p text of %d characters: serial / pieces time = %.2f\n", length, serial / pieces);
    }
    DeleteTree(Top());
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
