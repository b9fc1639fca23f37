// The line pieces that the polygon-set and the drawing-side text writers
// (AC3D, Metasequoia, PLY) share, so both write one format the same way.
// Numbers "up to 15 decimals" are DoubleToText's; "6 decimals" DoubleToWStr
// with precision 6; trailing zeros and a bare point dropped in both.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "system/P3.h"

class Utf8LinesWriter;

// The name as a line-based writer writes it: CR, LF and every other control
// character made "_" so that a line never breaks; with quoted, double
// quotes made single quotes as well, for a name written inside them.
std::wstring LineSafeName(const std::wstring& name, bool quoted);

// "x" sep "y" sep "z", up to 15 decimals.
void AppendPoint15(std::wstring& line, const Vector3<double>& p, wchar_t sep);

// AC3D: the white material 0 line.
extern const wchar_t* const kAc3dWhiteMaterial;
// AC3D: "MATERIAL \"name\" rgb  R G B amb ... trans 0" of the colour (red in
// the low byte; -1 white), the fractions with 6 decimals.
void AC3D_MaterialLine(std::wstring& line, const std::wstring& name, int color);
// AC3D: "SURF 0x30", "mat " material, "refs " corners.
void AC3D_WriteSurfaceHead(Utf8LinesWriter& out, std::wstring& line, int material, size_t corners);
// AC3D: one corner line, vertex " " u " " v (up to 15 decimals).
void AC3D_CornerLine(std::wstring& line, int vertex, const Vector2<double>& uv);

// Metasequoia: "\t\"name\" col(R G B 1) dif(1.0) " and, for a texture
// reference, "tex(\"reference\")"; the colour's fractions with 6 decimals,
// white for -1.
void MQO_MaterialLine(std::wstring& line, const std::wstring& name, int color, const std::wstring& texture);
// Metasequoia: "\t\t" count "  V(" the vertices last first ") M(" material
// ") UV(" u " " 1 - v of each corner, last first ")", the texture numbers
// with the given precision (DoubleToWStr).
void MQO_FaceLine(std::wstring& line, const std::vector<int>& vertices, const std::vector<Vector2<double>>& uvs,
                  size_t material, int precision);

// PLY: "ply", "format ascii 1.0", the exporter block entries, a
// "comment TextureFile " line per non-empty texture reference, "comment",
// the vertex and face elements with their properties, "end_header".
void PLY_WriteHeader(Utf8LinesWriter& out, const std::vector<std::wstring>& exportBlock,
                     const std::vector<std::wstring>& textures, size_t vertices, size_t faces);
// PLY: the per-set texture numbers: the running number of the textured
// sets, else the complement of the set's position (-1, -2, ...).
std::vector<int> PLY_TextureNumbers(const std::vector<std::wstring>& textures);
// PLY: the colour bytes each followed by a blank: white for a textured set,
// else the colour (red in the low byte) with alpha 255.
std::wstring PLY_ColorText(int color, bool textured);
// PLY: one vertex line: position, normal (up to 15 decimals), flags 0 and
// the colour text, separated by a blank and four blanks.
void PLY_VertexLine(std::wstring& line, const Vector3<double>& position, const Vector3<double>& normal,
                    const std::wstring& colorText);
// PLY: one face line of the vertices first .. first + corners - 1, flags 0,
// the corners' texture coordinates and the texture number.
void PLY_FaceLine(std::wstring& line, size_t first, const std::vector<Vector2<double>>& uvs, int textureNumber);
