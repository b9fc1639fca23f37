/*
 * Writes d3D_PgonsA models as PLY, AC3D or Metasequoia text, one line at a time through a
 * Utf8LinesWriter whose Commit gives the result. The PLY path leaves the model as it is,
 * triangulates every set up front and uses the line builders shared with GonsA_ToPLY. The other
 * two take the model by value, turn and rename that copy with TurnAndName, then write all
 * materials before the objects that refer to them by number. In all three, the list from
 * TextureRefs runs parallel to the sets, and an empty entry means the set is written with its
 * colour instead.
 */
#include "meshio/PgonsTextWrite.h"

#include <numbers>
#include <vector>

#include "geometry/PointText.h"
#include "meshio/ExportHeader.h"
#include "meshio/PolygonsTriangulate.h"
#include "meshio/TextWrite.h"
#include "meshio/TextWriteParts.h"
#include "meshio/TextureFiles.h"
#include "system/DoubleChars.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/TextFiles.h"

namespace {

// The copy turned to Y-up with names safe inside double quotes, then unique.
void TurnAndName(d3D_PgonsA& model)
{
    model.Rotate(P3(-std::numbers::pi / 2, 0, 0));
    for (int i = 0; i < model.GetCount(); ++i) {
        d3D_Pgons1& set = model.At(i);
        // Cleaning has to come before the names are made unique, since it can make two names
        // equal: a"b and a'b both end up as a'b.
        set.SetName(LineSafeName(set.GetName(), true));
    }
    model.MakeMaterialNamesUnique();
}

// Per set: its texture reference for the output, empty when it has none or
// it cannot be written inside double quotes.
std::vector<std::wstring> TextureRefs(const d3D_PgonsA& model, const std::wstring& outputPath)
{
    std::vector<std::wstring> refs;
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        const std::wstring texture = set.GetTexture();
        // An untextured set still adds an empty entry, which keeps refs in step with the set
        // positions.
        refs.push_back(texture.empty() ? std::wstring()
                                       : TextureRefForText(TexturePathForOutput(outputPath, texture), true,
                                                           set.GetName()));
    }
    return refs;
}

Vector3<double> V3(const P3& p) { return {p.x, p.y, p.z}; }
Vector2<double> V2(const P2& p) { return {p.x, p.y}; }

// ---- PLY ----

struct PlyCounts {
    size_t vertices = 0, faces = 0;
};

// Expects a triangulated set and writes one line per corner, shared vertices repeated, in the face
// order that WritePlyFaces relies on.
void WritePlyVertices(Utf8LinesWriter& out, std::wstring& line, const d3D_Polygons& set, const std::wstring& rgba,
                      MessageMFC& progress)
{
    for (const Pi3A& triangle : set.Faces())
        for (const Pi3& c : triangle) {
            PLY_VertexLine(line, V3(set.Vertices().GetAt(c.v)), V3(set.Normals().GetAt(c.n)), rgba);
            out.Line(line);
            progress.Step();
        }
}

void WritePlyFaces(Utf8LinesWriter& out, std::wstring& line, const d3D_Polygons& set, int textureNumber,
                   size_t& first, MessageMFC& progress)
{
    std::vector<Vector2<double>> uvs;
    for (const Pi3A& triangle : set.Faces()) {
        uvs.clear();
        for (const Pi3& c : triangle)
            uvs.push_back(V2(set.TexCoords().GetAt(c.t)));
        PLY_FaceLine(line, first, uvs, textureNumber);
        out.Line(line);
        // Follows the corner lines of WritePlyVertices: the second triangle of the first set names
        // vertices 3, 4 and 5.
        first += uvs.size();
        progress.Step();
    }
}

// ---- AC3D ----

void WriteAc3dObject(Utf8LinesWriter& out, std::wstring& line, d3D_Pgons1& set, const std::wstring& texture,
                     int material)
{
    Pi3AArray faces;
    P2A uvs;
    // Edges and normals are not asked for, as the object text holds neither. The faces index the
    // returned points, so both must come from the same call.
    const P3A points = set.GetAll(&faces, nullptr, nullptr, &uvs);
    out.Line(L"OBJECT poly");
    out.Line(L"name \"" + set.GetName() + L"\"");
    out.Line(L"texture \"" + texture + L"\"");
    // Vertex indices are local to the object and start at 0, so the corners below need no running
    // offset as in PLY.
    out.Line(L"numvert " + std::to_wstring(points.GetSize()));
    for (const P3& p : points) {
        line.clear();
        AppendPoint15(line, V3(p), L'\t');
        out.Line(line);
    }
    out.Line(L"numsurf " + std::to_wstring(faces.GetSize()));
    for (const Pi3A& face : faces) {
        // The head announces the corner count, so exactly that many corner lines have to follow
        // it.
        AC3D_WriteSurfaceHead(out, line, material, size_t(face.GetSize()));
        for (const Pi3& c : face) {
            AC3D_CornerLine(line, c.v, V2(uvs.GetAt(c.t)));
            out.Line(line);
        }
    }
    // Ends the object: it has no children, and the next poly object is again a child of the world.
    out.Line(L"kids 0");
}

// ---- Metasequoia ----

void WriteMqoObject(Utf8LinesWriter& out, std::wstring& line, d3D_Pgons1& set, size_t material)
{
    Pi3AArray faces;
    P2A uvs;
    const P3A points = set.GetAll(&faces, nullptr, nullptr, &uvs);
    out.Line(L"Object \"" + set.GetName() + L"\" {");
    out.Line(L"\tvertex " + std::to_wstring(points.GetSize()) + L" {");
    for (const P3& p : points) {
        line = L"\t\t";
        line += FormatP3(p, L" ", 0, 6);
        out.Line(line);
    }
    out.Line(L"\t}");
    out.Line(L"\tface " + std::to_wstring(faces.GetSize()) + L" {");
    // Both lists are refilled for each face and stay parallel, one entry per corner.
    std::vector<int> vertices;
    std::vector<Vector2<double>> corners;
    for (const Pi3A& face : faces) {
        vertices.clear();
        corners.clear();
        for (const Pi3& c : face) {
            vertices.push_back(c.v);
            corners.push_back(V2(uvs.GetAt(c.t)));
        }
        // Corners go in here in the model's order; reversing them and flipping v is left to
        // MQO_FaceLine. The material is the set's position as it stands, since no extra material
        // comes before the sets' own.
        MQO_FaceLine(line, vertices, corners, material, 6);
        out.Line(line);
    }
    out.Line(L"\t}");
    out.Line(L"}");
}

} // namespace

std::wstring DoublePairText(const P2& p, const std::wstring& sep, int width, int precision)
{
    return DoubleToWStr(p.x, width, precision) + sep + DoubleToWStr(p.y, width, precision);
}

bool PgonsA_ToPLY(const d3D_PgonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        const std::vector<std::wstring> textures = TextureRefs(model, outputPath);
        const std::vector<int> numbers = PLY_TextureNumbers(textures);
        MessageMFC progress(L"PLY 変換中 ...", UINT(model.GetCount()));
        // The triangulated sets are kept, because the header needs the totals before the first
        // vertex line and both blocks must walk the same triangles.
        std::vector<d3D_Polygons> triangles;
        PlyCounts n;
        for (int i = 0; i < model.GetCount(); ++i) {
            triangles.push_back(Polygons_Triangulate(model.ElementAt(i)));
            // Counted from the result, since triangulation can split a face or leave it out.
            n.faces += size_t(triangles.back().GetCount());
            progress.Step();
        }
        // Every face is a triangle by now and shares no vertex lines: 2 triangles give 6 vertices
        // and 2 faces.
        n.vertices = 3 * n.faces;
        // Two triangles make 8 lines and keep the set count as the total; three make 12 and switch
        // it to lines.
        if (n.vertices + n.faces > 9)
            progress.SetTotal(UINT(n.vertices + n.faces));
        const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
        PLY_WriteHeader(out, ExportHeaderEntries(ExportWriter::PgonsPly, sizes), textures, n.vertices, n.faces);
        std::wstring line;
        for (size_t s = 0; s < triangles.size(); ++s)
            WritePlyVertices(out, line, triangles[s],
                             PLY_ColorText(model.ElementAt(int(s)).GetColor(), !textures[s].empty()), progress);
        // Runs on across the sets, as all vertex lines form one block in the file.
        size_t first = 0;
        for (size_t s = 0; s < triangles.size(); ++s)
            WritePlyFaces(out, line, triangles[s], numbers[s], first, progress);
    }
    return out.Commit();
}

// The model is a copy, so turning and renaming it leaves the caller's sets alone.
bool PgonsA_ToAC3D(d3D_PgonsA model, const std::wstring& outputPath)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        // AC3D has no comments: no header block, no separator lines.
        out.Line(L"AC3Db");
        TurnAndName(model);
        // Taken after TurnAndName, so the names passed along with the references are the final
        // ones.
        const std::vector<std::wstring> textures = TextureRefs(model, outputPath);
        // Has to be the first material line: textured sets refer to it as material 0.
        out.Line(kAc3dWhiteMaterial);
        std::wstring line;
        for (int s = 0; s < model.GetCount(); ++s) {
            const d3D_Pgons1& set = model.ElementAt(s);
            // A set gets its material line even when textured and thus unused, so that position +
            // 1 stays right for the sets after it.
            AC3D_MaterialLine(line, set.GetName(), textures[size_t(s)].empty() ? set.GetColor() : -1);
            out.Line(line);
        }
        out.Line(L"OBJECT world");
        // Must equal the number of poly objects written below, one per set.
        out.Line(L"kids " + std::to_wstring(model.GetCount()));
        // With three sets of which the second is textured, the objects use materials 1, 0 and 3.
        for (int s = 0; s < model.GetCount(); ++s)
            WriteAc3dObject(out, line, model.At(s), textures[size_t(s)], textures[size_t(s)].empty() ? s + 1 : 0);
    }
    return out.Commit();
}

bool PgonsA_ToMQO(d3D_PgonsA model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        out.Line(L"Metasequoia Document");
        // Line ends the line itself, so the extra break leaves an empty line after the format
        // line.
        out.Line(L"Format Text Ver 1.0\r\n");
        // Must stay ahead of TurnAndName: the header describes the box of the model as handed
        // over, not the turned one.
        WriteExportHeader(out, ExportWriter::PgonsMqo, ExportHeaderModelOf(model, outputPath, stamps));
        TurnAndName(model);
        const std::vector<std::wstring> textures = TextureRefs(model, outputPath);
        out.Line(L"Material " + std::to_wstring(model.GetCount()) + L" {");
        std::wstring line;
        for (int s = 0; s < model.GetCount(); ++s) {
            const d3D_Pgons1& set = model.ElementAt(s);
            MQO_MaterialLine(line, set.GetName(), textures[size_t(s)].empty() ? set.GetColor() : -1,
                             textures[size_t(s)]);
            out.Line(line);
        }
        out.Line(L"}");
        for (int s = 0; s < model.GetCount(); ++s)
            WriteMqoObject(out, line, model.At(s), size_t(s));
    }
    return out.Commit();
}
