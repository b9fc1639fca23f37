// Model files of a wavy sheet for the drop benchmarks: a text OBJ, an ASCII
// PLY and a binary STL of about n triangles, written whole.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/File.h"

namespace sheet_files {

// The sheet's height at (x, y).
inline double Height(int x, int y) { return 3 * std::sin(x * 0.05) * std::cos(y * 0.07); }

inline void WriteAll(const std::wstring& path, const std::string& bytes)
{
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), UINT(bytes.size()));
    file.Close();
}

// The corner lines and the two triangles of each square of a sheet of about
// n triangles, columns squares a row, as the format's lines give them:
// vertex(x, y, z), then face(a, b, c) with indices from 0 in row order.
template <typename Vertex, typename Face> void SheetLines(int n, int columns, Vertex vertex, Face face)
{
    const int rows = std::max(1, n / 2 / columns);
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            vertex(x, y, Height(x, y));
    const auto at = [columns](int x, int y) { return y * (columns + 1) + x; };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            face(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            face(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
}

// An OBJ sheet of about n triangles, 500 squares a row.
inline void WriteObj(const std::wstring& path, int n)
{
    std::string text;
    char line[96];
    SheetLines(
        n, 500, [&](int x, int y, double z) { text.append(line, size_t(std::snprintf(line, sizeof line, "v %d %d %.4f\n", x, y, z))); },
        [&](int a, int b, int c) { text.append(line, size_t(std::snprintf(line, sizeof line, "f %d %d %d\n", a + 1, b + 1, c + 1))); });
    WriteAll(path, text);
}

// An ASCII PLY sheet of about n triangles, 500 squares a row.
inline void WritePly(const std::wstring& path, int n)
{
    std::string vertices, faces;
    char line[96];
    int vertexCount = 0, faceCount = 0;
    SheetLines(
        n, 500,
        [&](int x, int y, double z) {
            vertices.append(line, size_t(std::snprintf(line, sizeof line, "%d %d %.4f\n", x, y, z)));
            ++vertexCount;
        },
        [&](int a, int b, int c) {
            faces.append(line, size_t(std::snprintf(line, sizeof line, "3 %d %d %d\n", a, b, c)));
            ++faceCount;
        });
    std::snprintf(line, sizeof line, "ply\nformat ascii 1.0\nelement vertex %d\n", vertexCount);
    std::string text = line;
    text += "property float x\nproperty float y\nproperty float z\n";
    std::snprintf(line, sizeof line, "element face %d\n", faceCount);
    text += line;
    text += "property list uchar int vertex_indices\nend_header\n";
    WriteAll(path, text + vertices + faces);
}

// The unit normal of the triangle a, b, c (zero for a degenerate one).
inline void FacetNormal(const float a[3], const float b[3], const float c[3], float normal[3])
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        normal[i] = length > 0 ? float(n[i] / length) : 0.0f;
}

// A binary STL sheet of n facets, 1000 squares a row; every facet's normal
// (0, 0, 1), or with facetNormals its own, as real files have. Attributes 0,
// or with facetColours a colour (bit 15 set) that changes at every facet,
// as colour STL files may carry one a facet.
inline void WriteStl(const std::wstring& path, int n, bool facetNormals = false, bool facetColours = false)
{
    std::string bytes(80, ' ');
    auto put = [&bytes](const void* p, size_t size) { bytes.append(static_cast<const char*>(p), size); };
    const uint32_t count = uint32_t(n);
    put(&count, 4);
    const int columns = 1000;
    for (int t = 0; t < n; ++t) {
        const int square = t / 2, x = square % columns, y = square / columns;
        const int corners[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
        float v[3][3], normal[3] = {0, 0, 1};
        for (int k = 0; k < 3; ++k) {
            const int* c = corners[t % 2][k];
            v[k][0] = float(x + c[0]);
            v[k][1] = float(y + c[1]);
            v[k][2] = float(Height(x + c[0], y + c[1]));
        }
        if (facetNormals)
            FacetNormal(v[0], v[1], v[2], normal);
        put(normal, sizeof normal);
        put(v, sizeof v);
        const uint16_t attribute = facetColours ? uint16_t(0x8000 | (t & 0x7FFF)) : 0;
        put(&attribute, 2);
    }
    WriteAll(path, bytes);
}

} // namespace sheet_files
