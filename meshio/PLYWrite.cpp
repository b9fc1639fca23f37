/*
 * Writes polygon sets as ASCII PLY text and holds the header, vertex line and face line builders
 * that PgonsA_ToPLY uses as well. GonsA_ToPLY walks the model three times: to count for the
 * header, to write the vertex lines, and to write the face lines. All three passes go through
 * ForEachWrittenFace, so the counts and the vertex numbers agree with the lines written. Each
 * written corner becomes a vertex of its own, so a face names consecutive vertices and only a
 * running first index ties the two blocks together. Both blocks must therefore keep the same order
 * of sets and faces.
 */
#include <string>

#include "geometry/PointList.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/TextWrite.h"
#include "meshio/TextWriteParts.h"
#include "meshio/Triangulate.h"
#include "system/DoubleChars.h"
#include "system/Message.h"
#include "system/TextFiles.h"

namespace {

// PLY's corner count is a uchar.
constexpr size_t kMaxCorners = 255;

// Calls visit(face) for each face the file holds, in order: faces of fewer
// than three corners are left out (viewers reject them), a face of more
// than 255 corners goes in as its triangles.
template <typename Visit> void ForEachWrittenFace(const Gons1& set, Visit&& visit)
{
    EndsIndex<Vector3<double>> index; // shared by the cut faces of the set
    for (const GonsFaceCRef face : set.Faces()) {
        if (face.size() < 3)
            continue;
        if (face.size() <= kMaxCorners) {
            visit(face);
            continue;
        }
        for (const GonsFaceCRef triangle : Face_Triangulate(set.Points(), face, &index))
            visit(triangle);
    }
}

struct Counts {
    size_t vertices = 0, faces = 0;
};

// Counts corners, not distinct points: a quad and a triangle give 7 vertices and 2 faces, even
// when they share an edge.
Counts CountWritten(const GonsA& model, MessageMFC& progress)
{
    Counts n;
    for (const Gons1& set : model) {
        progress.Step();
        ForEachWrittenFace(set, [&](GonsFaceCRef face) {
            n.vertices += face.size();
            ++n.faces;
        });
    }
    return n;
}

void WriteVertices(Utf8LinesWriter& out, std::wstring& line, const Gons1& set, bool textured, MessageMFC& progress)
{
    const std::wstring rgba = PLY_ColorText(set.GetColor(), textured);
    ForEachWrittenFace(set, [&](GonsFaceCRef face) {
        for (const GonsCorner& c : face) {
            // Point and normal are looked up through separate indices of the corner, so two
            // corners on one point can still differ in their normals.
            PLY_VertexLine(line, Vector3At(set.Points(), c.x), Vector3At(set.NormalList(), c.y), rgba);
            out.Line(line);
            progress.Step();
        }
    });
}

// first: the index of the set's first vertex, moved on past its faces.
void WriteFaces(Utf8LinesWriter& out, std::wstring& line, const Gons1& set, int textureNumber, size_t& first,
                MessageMFC& progress)
{
    std::vector<Vector2<double>> uvs;
    ForEachWrittenFace(set, [&](GonsFaceCRef face) {
        uvs.clear();
        for (const GonsCorner& c : face)
            uvs.push_back(Vector2At(set.TexCoordList(), c.z));
        PLY_FaceLine(line, first, uvs, textureNumber);
        out.Line(line);
        // Has to advance by exactly the corners WriteVertices wrote for this face: after a quad
        // starting at 0 the next face starts at 4.
        first += face.size();
        progress.Step();
    });
}

} // namespace

bool GonsA_ToPLY(const GonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        // One entry per set, untextured ones included, because the loops below index textures and
        // numbers by the set's position.
        const std::vector<std::wstring> textures = GonsA_QuotedTextureRefs(model, outputPath);
        const std::vector<int> numbers = PLY_TextureNumbers(textures);
        MessageMFC progress(L"PLY 変換中 ...", UINT(model.size()));
        const Counts n = CountWritten(model, progress);
        // The total changes from sets to output lines once the counts are known; a lone triangle
        // (3 + 1 lines) stays below the limit and keeps the set count.
        if (n.vertices + n.faces >= 10)
            progress.SetTotal(UINT(n.vertices + n.faces));
        const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
        PLY_WriteHeader(out, ExportHeaderEntries(ExportWriter::GonsPly, sizes), textures, n.vertices, n.faces);
        std::wstring line;
        for (size_t s = 0; s < model.size(); ++s)
            WriteVertices(out, line, model[s], !textures[s].empty(), progress);
        // Vertex numbers run through the whole file, so this carries on from set to set and must
        // not restart.
        size_t first = 0;
        for (size_t s = 0; s < model.size(); ++s)
            WriteFaces(out, line, model[s], numbers[s], first, progress);
    }
    // Reached also when Open failed, so Commit alone decides the result.
    return out.Commit();
}

namespace {

constexpr const wchar_t* kGap = L"     "; // a blank and four blanks

void AppendTriple(std::wstring& line, const Vector3<double>& v)
{
    AppendPoint15(line, v, L' ');
    line += kGap;
}

} // namespace

void PLY_WriteHeader(Utf8LinesWriter& out, const std::vector<std::wstring>& exportBlock,
                     const std::vector<std::wstring>& textures, size_t vertices, size_t faces)
{
    out.Line(L"ply");
    out.Line(L"format ascii 1.0");
    for (const std::wstring& entry : exportBlock)
        out.Line(entry);
    for (const std::wstring& texture : textures)
        if (!texture.empty())
            out.Line(L"comment TextureFile " + texture);
    out.Line(L"comment");
    out.Line(L"element vertex " + std::to_wstring(vertices));
    // PLY values are told apart by position only: a change here needs the same change in
    // PLY_VertexLine, as the face properties below do in PLY_FaceLine.
    for (const wchar_t* property :
         {L"property float x", L"property float y", L"property float z", L"property float nx", L"property float ny",
          L"property float nz", L"property int flags", L"property uchar red", L"property uchar green",
          L"property uchar blue", L"property uchar alpha"})
        out.Line(property);
    out.Line(L"comment");
    out.Line(L"element face " + std::to_wstring(faces));
    out.Line(L"property list uchar int vertex_indices");
    out.Line(L"property int flags");
    out.Line(L"property list uchar float texcoord");
    out.Line(L"property int texnumber");
    out.Line(L"comment");
    out.Line(L"end_header");
}

std::vector<int> PLY_TextureNumbers(const std::vector<std::wstring>& textures)
{
    std::vector<int> numbers;
    int next = 0;
    // Textured sets count up from 0 in the order of the header's TextureFile comments; the others
    // get the complement of their position. For {"a", "", "b"} the result is 0, -2, 1, so a
    // negative number marks a set without a texture.
    for (size_t s = 0; s < textures.size(); ++s)
        numbers.push_back(textures[s].empty() ? ~int(s) : next++);
    return numbers;
}

std::wstring PLY_ColorText(int color, bool textured)
{
    // The lowest byte is written first, as red, and alpha is forced to 255: colour 0x0000FF gives
    // "255 0 0 255 ". A textured set ignores its colour and is white.
    const unsigned rgba = textured ? 0xFFFFFFFFu : unsigned(color) | 0xFF000000u;
    std::wstring text;
    for (int shift : {0, 8, 16, 24})
        text += std::to_wstring(rgba >> shift & 0xFF) + L' ';
    return text;
}

void PLY_VertexLine(std::wstring& line, const Vector3<double>& position, const Vector3<double>& normal,
                    const std::wstring& colorText)
{
    line.clear();
    AppendTriple(line, position);
    AppendTriple(line, normal);
    line += L'0';
    line += kGap;
    line += colorText;
}

// A triangle with first 6 gives 3, the indices 6 7 8, the flags 0, then 6 and its three coordinate
// pairs, and last the texture number.
void PLY_FaceLine(std::wstring& line, size_t first, const std::vector<Vector2<double>>& uvs, int textureNumber)
{
    line.clear();
    AppendInt(line, (long long)uvs.size());
    line += L' ';
    for (size_t k = 0; k < uvs.size(); ++k) {
        AppendInt(line, (long long)(first + k));
        line += L' ';
    }
    line += kGap;
    line += L'0';
    line += kGap;
    AppendInt(line, 2 * (long long)uvs.size());
    line += L' ';
    for (const Vector2<double>& t : uvs) {
        AppendDoubleWStr(line, t.x, 15);
        line += L' ';
        AppendDoubleWStr(line, t.y, 15);
        line += L"  ";
    }
    line += kGap;
    AppendInt(line, textureNumber);
    line += L' ';
}
