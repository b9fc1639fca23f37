// The X3D and dqv writers on a model of 1M triangles in 20 sets: the
// streaming writers against their tree form (the whole element tree built,
// then written by Xml_Out::ExportI) and X3D against assimp's X3D exporter,
// in one run; the streaming writers again on 100k triangles for linearity.
// Prints the time ratios and each one's peak heap above the model.
#include <benchmark/benchmark.h>

#include <assimp/cexport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/HeapCounter.h"
#include "bench/PrivateFolders.h"
#include "bench/RatioReporter.h"
#include "meshio/DQVWrite.h"
#include "meshio/X3DWrite.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"

namespace {

constexpr int kSets = 20;
constexpr int kSideLarge = 159; // 2 * 158 * 158 triangles a set, about 1M in all
constexpr int kSideSmall = 51;  // 2 * 50 * 50 a set, 100k in all

std::map<std::string, double> g_peakMb;
std::wstring g_top;

std::wstring PathOf(const wchar_t* name) { return g_top + L"\\" + name; }

// A wavy grid per set, every point with a normal and a texture coordinate,
// two triangles per quad; every other set textured.
GonsA MakeModel(int side)
{
    GonsA model;
    model.SetName(L"bench.3ds");
    for (int s = 0; s < kSets; ++s) {
        Vector3List points, normals;
        Vector2List uvs;
        GonsFaceList faces;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                points.push_back({i * 1.25 + s * 300.0, j * 0.75, 0.001 * ((i * 37 + j * 11) % 101)});
                normals.push_back({0.01 * (i % 7), 0.02 * (j % 5), 0.99});
                uvs.push_back({i / double(side - 1), j / double(side - 1)});
            }
        for (int j = 0; j + 1 < side; ++j)
            for (int i = 0; i + 1 < side; ++i) {
                const int a = j * side + i, b = a + 1, c = a + side, d = c + 1;
                faces.push_back({{a, a, a}, {b, b, b}, {d, d, d}});
                faces.push_back({{a, a, a}, {d, d, d}, {c, c, c}});
            }
        Gons1 set;
        set.SetPoints(std::move(points));
        set.SetNormals(std::move(normals));
        set.SetTexCoords(std::move(uvs));
        set.SetFaces(std::move(faces));
        set.SetName(L"mat" + std::to_wstring(s));
        set.SetColor(0x102030 * s);
        set.SetTexture(s % 2 ? L"\\maps\\t.png" : L"");
        model.push_back(std::move(set));
    }
    return model;
}

const GonsA& Model(int side)
{
    static const GonsA large = MakeModel(kSideLarge), small = MakeModel(kSideSmall);
    return side == kSideLarge ? large : small;
}

// The model as an assimp scene: one mesh (points and faces) and one
// diffuse material per set.
aiScene* MakeScene(const GonsA& model)
{
    auto* scene = new aiScene();
    scene->mRootNode = new aiNode();
    scene->mNumMeshes = scene->mNumMaterials = unsigned(model.size());
    scene->mMeshes = new aiMesh*[model.size()];
    scene->mMaterials = new aiMaterial*[model.size()];
    scene->mRootNode->mNumMeshes = unsigned(model.size());
    scene->mRootNode->mMeshes = new unsigned[model.size()];
    for (size_t s = 0; s < model.size(); ++s) {
        const Gons1& set = model[s];
        auto* mesh = new aiMesh();
        mesh->mMaterialIndex = unsigned(s);
        mesh->mNumVertices = unsigned(set.Points().size());
        mesh->mVertices = new aiVector3D[mesh->mNumVertices];
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            const auto& p = set.Points()[i];
            mesh->mVertices[i] = aiVector3D(float(p.x), float(p.y), float(p.z));
        }
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumFaces = unsigned(set.Faces().size());
        mesh->mFaces = new aiFace[mesh->mNumFaces];
        unsigned f = 0;
        for (const GonsFaceCRef face : set.Faces()) {
            aiFace& out = mesh->mFaces[f++];
            out.mNumIndices = unsigned(face.size());
            out.mIndices = new unsigned[face.size()];
            for (size_t c = 0; c < face.size(); ++c)
                out.mIndices[c] = unsigned(face[c].x);
        }
        scene->mMeshes[s] = mesh;
        scene->mRootNode->mMeshes[s] = unsigned(s);
        auto* material = new aiMaterial();
        const int c = set.GetColor();
        const aiColor3D kd((c & 0xFF) / 255.f, (c >> 8 & 0xFF) / 255.f, (c >> 16 & 0xFF) / 255.f);
        material->AddProperty(&kd, 1, AI_MATKEY_COLOR_DIFFUSE);
        scene->mMaterials[s] = material;
    }
    return scene;
}

using WriteFn = void (*)(Xml_Sink&, const GonsA&, const std::wstring&);
using SaveFn = bool (*)(const GonsA&, const std::wstring&);

void Stream(benchmark::State& state, SaveFn save, const char* key, const wchar_t* file, int side)
{
    for (auto _ : state) {
        PeakScope peak;
        if (!save(Model(side), PathOf(file)))
            state.SkipWithError("not written");
        g_peakMb[key] = peak.Mb();
    }
}

void Tree(benchmark::State& state, WriteFn write, const char* key, const wchar_t* file)
{
    for (auto _ : state) {
        PeakScope peak;
        Xml_TreeSink tree;
        write(tree, Model(kSideLarge), PathOf(file));
        if (!Xml_Out::ExportI(tree.Result(), PathOf(file)))
            state.SkipWithError("not written");
        g_peakMb[key] = peak.Mb();
    }
}

void BM_X3D_Stream(benchmark::State& state) { Stream(state, GonsA_ToX3D, "x3d", L"stream.x3d", kSideLarge); }
void BM_X3D_Stream100k(benchmark::State& state) { Stream(state, GonsA_ToX3D, "x3d100k", L"small.x3d", kSideSmall); }
void BM_X3D_Tree(benchmark::State& state) { Tree(state, GonsA_WriteX3D, "x3dtree", L"tree.x3d"); }
void BM_DQV_Stream(benchmark::State& state) { Stream(state, GonsA_ToDQV, "dqv", L"stream.dqv", kSideLarge); }
void BM_DQV_Stream100k(benchmark::State& state) { Stream(state, GonsA_ToDQV, "dqv100k", L"small.dqv", kSideSmall); }
void BM_DQV_Tree(benchmark::State& state) { Tree(state, GonsA_WriteDQV, "dqvtree", L"tree.dqv"); }

void BM_X3D_Assimp(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        aiScene* scene = MakeScene(Model(kSideLarge));
        state.ResumeTiming();
        PeakScope peak;
        if (aiExportScene(scene, "x3d", ToSysPath(PathOf(L"assimp.x3d")).c_str(), 0) != AI_SUCCESS)
            state.SkipWithError("not exported");
        g_peakMb["assimp"] = peak.Mb();
        state.PauseTiming();
        delete scene;
        state.ResumeTiming();
    }
}

double FileMb(const wchar_t* name) { return double(F_Stat(PathOf(name)).GetSize()) / (1024.0 * 1024.0); }

} // namespace

BENCHMARK(BM_X3D_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_X3D_Stream100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_X3D_Tree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_X3D_Assimp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DQV_Stream)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DQV_Stream100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DQV_Tree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::string root = UsePrivateFolders();
    g_top = FromSysPath(root + "/tmp/xmlwrite");
    CreateFolders(g_top);
    for (int side : {kSideSmall, kSideLarge}) {
        size_t triangles = 0;
        for (const Gons1& set : Model(side))
            triangles += set.Faces().size();
        std::printf("model: %zu sets, %zu triangles\n", Model(side).size(), triangles);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto time = [&](const char* name) { return reporter.Time(name); };
    const double x3d = time("BM_X3D_Stream/"), dqv = time("BM_DQV_Stream/");
    if (x3d > 0 && dqv > 0) {
        std::printf("X3D: tree / stream time = %.2f, assimp / stream time = %.2f, 1M / 100k time = %.2f; file %.0f MB "
                    "(assimp's %.0f MB); peak heap above the model: stream %.1f MB (100k: %.1f MB), tree %.0f MB, "
                    "assimp %.0f MB\n",
                    time("BM_X3D_Tree") / x3d, time("BM_X3D_Assimp") / x3d, x3d / time("BM_X3D_Stream100k"),
                    FileMb(L"stream.x3d"), FileMb(L"assimp.x3d"), g_peakMb["x3d"], g_peakMb["x3d100k"],
                    g_peakMb["x3dtree"], g_peakMb["assimp"]);
        std::printf("DQV: tree / stream time = %.2f, 1M / 100k time = %.2f; file %.0f MB; peak heap above the model: "
                    "stream %.1f MB (100k: %.1f MB), tree %.0f MB\n",
                    time("BM_DQV_Tree") / dqv, dqv / time("BM_DQV_Stream100k"), FileMb(L"stream.dqv"),
                    g_peakMb["dqv"], g_peakMb["dqv100k"], g_peakMb["dqvtree"]);
    }
    DeleteTree(g_top);
    RemovePrivateFolders(root);
    benchmark::Shutdown();
    return 0;
}
