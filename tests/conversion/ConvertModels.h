// Models for the converter and merge tests: cubes of quads, single faces,
// random closed meshes, and the TVK text of a pattern.
#pragma once

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "conversion/PartsA_CTVK.h"
#include "platform/Utf8.h"
#include "tests/common/FaceMeshes.h"

namespace models {

// A unit cube of six outward quads at origin, its edges made.
inline Parts1 CubePart(const P3& o)
{
    Parts1 part;
    const P3 c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
    for (const auto& q : quads)
        part.AddFace(meshes::Poly({o + c[q[0]], o + c[q[1]], o + c[q[2]], o + c[q[3]]}), 1);
    part.MakeEdges();
    return part;
}

inline PartsA_CTVK FromPart(Parts1 part)
{
    part.MakeEdges();
    PartsA_CTVK model;
    model.Add(part);
    return model;
}

inline PartsA_CTVK OneCube(const P3& o) { return FromPart(CubePart(o)); }

inline PartsA_CTVK Single(const P3A& face)
{
    Parts1 part;
    part.AddFace(face, 1);
    return FromPart(part);
}

// A closed sphere of about n triangles with its points on a coarse grid
// (many shared coordinates), scaled at random; every other model also has
// a second part, a box beside it.
inline PartsA_CTVK RandomModel(std::mt19937& rng, int n)
{
    const int rings = 8;
    const int segments = std::max(3, n / (2 * rings));
    Parts1 sphere = meshes::UVSphere(rings, segments);
    std::uniform_real_distribution<double> scale(5, 80);
    const P3 s(scale(rng), scale(rng), scale(rng));
    P3A moved;
    for (int i = 0; i < sphere.GetVertexCount(); ++i) {
        P3 p = sphere.GetVertex(i);
        p = P3(std::round(p.x * s.x * 8) / 8, std::round(p.y * s.y * 8) / 8, std::round(p.z * s.z * 8) / 8);
        moved.Add(p);
    }
    sphere.SetVertices(moved);
    PartsA_CTVK model = FromPart(sphere);
    if (rng() % 2)
        model.Add(CubePart(P3(s.x * 2, 0, 0)));
    return model;
}

// The lines of the pattern's TVK text, joined.
inline std::wstring TvkText(MaPat& p)
{
    CStringArray lines;
    p.ExportText(lines);
    std::wstring all;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        all += lines[i].Std();
    return all;
}

// A golden TVK text of tests/data/conversion (UTF-8, CR LF).
inline std::wstring GoldenText(const char* name)
{
    std::ifstream in(std::string(QUELT_TEST_DATA) + "/conversion/" + name, std::ios::binary);
    return Utf8ToWide(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Compares text with the golden file; a differing text is also written
// beside the test programs (actual_<name>) to look at.
inline bool SameAsGolden(const char* name, const std::wstring& text)
{
    if (GoldenText(name) == text)
        return true;
    std::ofstream out(std::string(QUELT_TEST_BIN_DIR) + "/actual_" + name, std::ios::binary);
    out << WideToUtf8(text);
    return false;
}

} // namespace models
