// Stage times of the face clean-up, the edge kinds, the vertex table order
// and the variable clean-up on generated meshes of 10k, 100k and 1M
// triangles, each against its straightforward form in the same run where
// that finishes in reasonable time. Prints a table, the ratios, the growth
// exponent over the three sizes and the share of a 10 s budget at 1M.
//   bench_FacePipelineBench [largest triangle count] [meshes, e.g. fan,soup]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/Stopwatch.h"
#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "pattern/MaPat.h"
#include "system/Profile.h"
#include "tests/common/FaceMeshes.h"
#include "tests/common/FaceOracle.h"

namespace {

// Straightforward forms run only up to this many triangles.
constexpr int kPlainUpTo = 10000;

struct Row {
    std::string mesh;
    int triangles;
    std::string stage;
    double seconds;
    double plain; // 0: not run
    std::string note;
};

std::vector<Row> g_rows;

void Report(const std::string& mesh, int n, const std::string& stage, double t, double plain = 0,
            const std::string& note = "")
{
    g_rows.push_back({mesh, n, stage, t, plain, note});
    if (plain > 0)
        std::printf("%-8s %8d %-28s %9.4f s  straightforward %9.4f s  ratio %7.1f %s\n", mesh.c_str(), n,
                    stage.c_str(), t, plain, plain / t, note.c_str());
    else
        std::printf("%-8s %8d %-28s %9.4f s  %s\n", mesh.c_str(), n, stage.c_str(), t, note.c_str());
    std::fflush(stdout);
}

Parts1 MakeMesh(const std::string& name, int n, std::mt19937& rng)
{
    if (name == "cube")
        return meshes::SubdividedCube(std::max(1, int(std::lround(std::sqrt(n / 12.0)))));
    if (name == "sphere") {
        const int rings = std::max(3, int(std::lround(std::sqrt(n / 2.0))));
        return meshes::UVSphere(rings, std::max(3, n / (2 * rings)));
    }
    if (name == "fan")
        return meshes::DiscFan(n, &rng);
    if (name == "sortedfan")
        return meshes::DiscFan(n, nullptr);
    return meshes::TriangleSoup(n, rng);
}

// The face stages of one mesh: drop, sort, the join runs (with their pass
// and join counts), edges, edge kinds.
void FaceStages(const std::string& mesh, int n, std::mt19937& rng)
{
    Parts1 part = MakeMesh(mesh, n, rng);
    PartsA model;
    model.Add(part);
    const int faces = part.GetFaceCount();
    const double drop = Seconds([&] { Parts_DropDegenerateFaces(part); });
    Report(mesh, n, "drop degenerate", drop);
    const double sort = Seconds([&] { Parts_SortFacesByDirection(part); });
    Report(mesh, n, "sort by direction", sort);
    Parts1 plain(part);
    const double t = Seconds([&] { Parts_JoinCoplanarFaces(part); });
    const std::string joins = "joins " + std::to_string(faces - part.GetFaceCount());
    // The model's clean-up does the three steps with one rebuild; its
    // yardstick is the three steps one by one.
    Report(mesh, n, "PartsA_JoinFaces (3 steps)", Seconds([&] { PartsA_JoinFaces(model); }), drop + sort + t,
           "(against the steps one by one)");
    if (n <= kPlainUpTo) {
        int passes = 0;
        const double p = Seconds([&] { oracle::JoinCoplanarFaces(plain, &passes); });
        Report(mesh, n, "join runs", t, p, joins + ", passes " + std::to_string(passes));
    } else {
        Report(mesh, n, "join runs", t, 0, joins + " (straightforward skipped)");
    }
    Report(mesh, n, "MakeEdges", Seconds([&] { part.MakeEdges(); }), 0, "(hashed in the parts model)");
    Report(mesh, n, "SetEdgeModes h + w", Seconds([&] {
               Parts_SetEdgeModes(part, 'h');
               Parts_SetEdgeModes(part, 'w');
           }));
}

// A pattern of the mesh's distinct corners: one automatic variable per
// coordinate value and axis, vertices referring to them, some repeats.
void TableStages(const std::string& mesh, int n, std::mt19937& rng)
{
    Parts1 part = MakeMesh(mesh, n, rng);
    MaPat pat;
    std::vector<oracle::Vert> plainVerts;
    std::vector<oracle::Var> plainVars;
    auto addVar = [&](const std::wstring& name, int dir, const std::wstring& formula, double value) {
        CString line;
        line.Format(L"%d %s 0 %d %s", pat.GetVarCount() + 1, name.c_str(), dir, formula.c_str());
        auto v = std::make_unique<MaVarS>(line);
        v->SetValue(value);
        pat.AppendVarS(std::move(v));
        plainVars.push_back({name, dir, formula, value});
    };
    addVar(L"$0", 1, L"0", 0);
    addVar(L"A", 1, L"1000", 1000);
    for (int i = 0; i < part.GetVertexCount(); ++i) {
        const P3 p = part.GetVertex(i);
        const int base = pat.GetVarCount();
        for (int axis = 0; axis < 3; ++axis) {
            const double c = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
            addVar(L"$" + std::to_wstring(base + axis), axis + 1, L"A*" + std::to_wstring(int(rng() % 1000)), c);
        }
        for (int copy = 0; copy < (i % 5 == 0 ? 2 : 1); ++copy) {
            auto v = std::make_unique<MaVert>(CString(L"1 1 1 1 -1 0"));
            v->SetIndices({base, base + 1, base + 2});
            v->SetPosition(p);
            v->SetNo(pat.GetVertCount() + 1);
            pat.AppendVert(std::move(v));
            plainVerts.push_back({-1, p, true, false});
        }
    }
    P3A points;
    std::vector<P3> plainPoints;
    for (int k = 0; k < 14 && k < part.GetVertexCount(); ++k) {
        points.Add(part.GetVertex(k * 7 % part.GetVertexCount()));
        plainPoints.push_back(points.GetAt(k));
    }
    const bool plain = n <= kPlainUpTo;
    const std::string skipped = plain ? "" : "(straightforward skipped)";
    double p = 0;
    const double order = Seconds([&] { pat.OrderVertices(points); });
    if (plain) {
        int count = 0;
        std::vector<int> finalOf;
        p = Seconds([&] { oracle::OrderVertices(plainVerts, 0, plainPoints, count, finalOf); });
    }
    Report(mesh, n, "OrderVertices + Merge", order, p, skipped);
    Report(mesh, n, "RenameSameNameVars", Seconds([&] { pat.RenameSameNameVars(); }));
    Report(mesh, n, "DeleteUnusedVars", Seconds([&] { pat.DeleteUnusedVars(); }));
    for (int newOrder : {0, 1}) {
        Profile(L"").WriteInt(L"MaPat", L"VarSSort_New20090215", newOrder);
        const double t = Seconds([&] { pat.SortVars(); });
        p = plain ? Seconds([&] { oracle::SortVars(plainVars, newOrder != 0); }) : 0;
        Report(mesh, n, newOrder ? "SortVars new" : "SortVars old", t, p, skipped);
    }
    Profile(L"").WriteInt(L"MaPat", L"VarSSort_New20090215", 0);
    Report(mesh, n, "MergeSameVars", Seconds([&] { pat.MergeSameVars(); }));
}

} // namespace

int main(int argc, char** argv)
{
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::vector<int> sizes;
    for (int n : {10000, 100000, 1000000})
        if (n <= largest)
            sizes.push_back(n);
    std::mt19937 rng(1);
    const std::string only = argc > 2 ? "," + std::string(argv[2]) + "," : ",cube,sphere,fan,soup,sortedfan,";
    for (const std::string mesh : {"cube", "sphere", "fan", "soup", "sortedfan"})
        for (int n : sizes) {
            if (only.find("," + mesh + ",") == std::string::npos)
                continue;
            FaceStages(mesh, n, rng);
            TableStages(mesh, n, rng);
        }
    std::printf("\nGrowth exponents (time ~ n^k over %zu sizes) and share of 10 s at the largest size:\n",
                sizes.size());
    std::map<std::pair<std::string, std::string>, std::vector<std::pair<double, double>>> series;
    std::map<std::string, double> total;
    for (const Row& r : g_rows) {
        series[{r.mesh, r.stage}].push_back({double(r.triangles), r.seconds});
        // The conversion runs the model's clean-up, not its steps one by one.
        const bool step = r.stage == "drop degenerate" || r.stage == "sort by direction" || r.stage == "join runs";
        if (r.triangles == sizes.back() && !step)
            total[r.mesh] += r.seconds;
    }
    for (const auto& [key, points] : series)
        if (points.size() > 1)
            std::printf("%-8s %-28s k = %.2f\n", key.first.c_str(), key.second.c_str(), GrowthExponent(points));
    for (const auto& [mesh, t] : total)
        std::printf("%-8s all stages at %d triangles: %.2f s = %.0f %% of 10 s\n", mesh.c_str(), sizes.back(), t,
                    t * 10);
    return 0;
}
