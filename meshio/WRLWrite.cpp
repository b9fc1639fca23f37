/*
 * Writes a model of either kind, GonsA or d3D_PgonsA, as VRML 2 or x3dv text: first lines,
 * exporter header, then one DEF Shape block per written set. The block writers are templates over
 * an output with a Line method, so the same code feeds a file or a caller's function. One string
 * buffer is passed down and refilled for each composed line. Sizes for the header come from the
 * model before it is turned and scaled, and names are fixed for the whole model before the first
 * shape, then matched to sets by index.
 */
#include "meshio/WRLWrite.h"

#include <functional>
#include <numbers>
#include <string>

#include "geometry/PointText.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/TextWrite.h"
#include "meshio/TextureFiles.h"
#include "meshio/UniqueNames.h"
#include "system/DoubleChars.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/TextFiles.h"

namespace {

// Writes each line handed over to the function.
struct FunctionLines {
    // Borrowed, not copied: the function must outlive this object.
    const std::function<void(std::wstring_view)>& line;
    void Line(std::wstring_view text) { line(text); }
};

template <typename Out> void WriteAppearance(Out& out, std::wstring& line, int color, const std::wstring& texture)
{
    // Texture and colour exclude each other: a textured shape gets no Material node. An empty
    // reference falls back to the colour.
    if (!texture.empty()) {
        line = L"\t\ttexture\tImageTexture\t{\t\turl\t\"";
        line += texture;
        line += L"\"\t\t}";
    } else {
        // Red sits in the lowest byte: 0x0000FF gives the fractions 1, 0, 0. Unsigned, so that the
        // shifts do not depend on a sign bit.
        const unsigned c = unsigned(color);
        line = L"\t\tmaterial\tMaterial\t{\t\tdiffuseColor\t";
        line += Float3Text({float((c & 0xFF) / 255.0), float((c >> 8 & 0xFF) / 255.0), float((c >> 16 & 0xFF) / 255.0)},
                           L" ");
        line += L"\t\t}";
    }
    out.Line(line);
}

template <typename Out> void WritePoints(Out& out, std::wstring& line, const Vector3List& points)
{
    out.Line(L"\t\tcoord\tCoordinate\t{");
    out.Line(L"\t\t\tpoint\t[");
    for (const Vector3<double>& p : points) {
        line = L"\t\t\t\t";
        AppendDoubleWStr(line, p.x, 15);
        line += L'\t';
        AppendDoubleWStr(line, p.y, 15);
        line += L'\t';
        AppendDoubleWStr(line, p.z, 15);
        // VRML counts commas as white space, so the one after the last point does no harm.
        line += L',';
        out.Line(line);
    }
    out.Line(L"\t\t\t\t]");
    out.Line(L"\t\t\t}");
}

template <typename Out> void WriteTexCoords(Out& out, std::wstring& line, const Vector2List& uvs)
{
    out.Line(L"\t\ttexCoord\tTextureCoordinate\t{");
    out.Line(L"\t\t\tpoint\t[");
    for (const Vector2<double>& t : uvs) {
        line = L"\t\t\t\t";
        AppendDoubleWStr(line, t.x, 15);
        line += L'\t';
        AppendDoubleWStr(line, t.y, 15);
        line += L',';
        out.Line(line);
    }
    out.Line(L"\t\t\t\t]");
    out.Line(L"\t\t\t}");
}

// One index line per face of three corners or more (viewers reject the
// others). texCoords: the corners' texture-coordinate indices, a missing one
// as 0 so that the list keeps the faces of coordIndex.
template <typename Out> void WriteIndices(Out& out, std::wstring& line, const GonsFaceList& faces, bool texCoords)
{
    out.Line(texCoords ? L"\t\ttexCoordIndex\t[" : L"\t\tcoordIndex\t[");
    for (const GonsFaceCRef face : faces) {
        // The test looks at the corner count alone, so the coordIndex and texCoordIndex passes
        // leave out the same faces and stay parallel.
        if (face.size() < 3)
            continue;
        line.clear();
        for (const GonsCorner& c : face) {
            // A raw -1 would end the face early. Texture indices 4, -1, 6 are written as 4, 0, 6.
            AppendInt(line, texCoords ? (c.z < 0 ? 0 : c.z) : c.x);
            line += L'\t';
        }
        line += L"-1\t,\t";
        out.Line(line);
    }
    out.Line(L"\t\t\t]");
}

// One DEF Shape block. The texture-coordinate node and index list come
// with texture coordinates, or always (an empty list then) with
// alwaysTexCoords.
template <typename Out>
void WriteShapeBlock(Out& out, std::wstring& line, const std::wstring& name, int color, const std::wstring& texture,
                     const Vector3List& points, const Vector2List& uvs, const GonsFaceList& faces,
                     bool alwaysTexCoords)
{
    // The name goes out as it is, so it must already be a valid identifier; WRL_DefNames sees to
    // that.
    out.Line(L"DEF\t" + name + L"\tShape\t{");
    out.Line(L"\tappearance\tAppearance\t{");
    WriteAppearance(out, line, color, texture);
    out.Line(L"\t\t}");
    out.Line(L"\tgeometry\tIndexedFaceSet\t{");
    WritePoints(out, line, points);
    const bool textured = alwaysTexCoords || !uvs.empty();
    if (textured)
        WriteTexCoords(out, line, uvs);
    WriteIndices(out, line, faces, false);
    if (textured)
        WriteIndices(out, line, faces, true);
    out.Line(L"\t\t}");
    out.Line(L"\t}");
}

void WriteShape(Utf8LinesWriter& out, std::wstring& line, const Gons1& set, const std::wstring& name,
                const std::wstring& texture)
{
    WriteShapeBlock(out, line, name, set.GetColor(), texture, set.Points(), set.TexCoordList(), set.Faces(),
                    false);
}

// The header line; X3D's classic encoding then names its profile.
template <typename Out> void WriteFirstLines(Out& out, const std::wstring& outputPath)
{
    const bool x3d = GetExtLower(outputPath) == L"x3dv";
    out.Line(x3d ? L"#X3D V3.0 utf8" : L"#VRML V2.0 utf8");
    if (x3d)
        out.Line(L"PROFILE Immersive");
}

// Characters VRML allows nowhere in a name, and those it allows only after
// the first.
bool IsIdBanned(wchar_t c)
{
    // Characters above 0x7F pass, so names in other scripts are kept.
    return c <= 0x20 || c == 0x7F || std::wstring_view(L"\"'#,.[\\]{}").find(c) != std::wstring_view::npos;
}
bool IsIdRestOnly(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'+' || c == L'-'; }

template <typename Out>
void WritePgonsShape(Out& out, std::wstring& line, d3D_Pgons1 set, const std::wstring& name,
                     const std::wstring& outputPath)
{
    // Works on the by-value copy, before the points are taken out. Up moves from Z to Y and the
    // size shrinks to a thousandth: (0, 0, 1000) becomes (0, 1, 0).
    set.Rotate(P3(-std::numbers::pi / 2, 0, 0));
    set.Scale(P3(0.001, 0.001, 0.001));
    const std::wstring texture = set.GetTexture();
    std::wstring reference;
    if (!texture.empty())
        reference = TextureRefForText(TextureUrlForOutput(outputPath, texture), true, name);
    Pi3AArray faces;
    P2A texCoords;
    const P3A vertices = set.GetAll(&faces, nullptr, nullptr, &texCoords);
    WriteShapeBlock(out, line, name, set.GetColor(), reference, Vector3ListFromP3A(vertices),
                    Vector2ListFromP2A(texCoords), FaceListFromPi3AArray(faces), true);
}

template <typename Out>
void WritePgonsWRL(Out& out, const d3D_PgonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    WriteFirstLines(out, outputPath);
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    for (const std::wstring& entry : ExportHeaderEntries(ExportWriter::PgonsWrl, sizes))
        out.Line(entry);
    // Made from the whole model, since uniqueness cannot be judged one set at a time.
    const std::vector<std::wstring> names = PgonsA_WRLNames(model);
    std::wstring line;
    // One set copied at a time, so the model is not held twice.
    for (int i = 0; i < model.GetCount(); ++i)
        WritePgonsShape(out, line, model.GetAt(i), names[size_t(i)], outputPath);
}

} // namespace

bool GonsA_ToWRL(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        WriteFirstLines(out, outputPath);
        WriteExportHeader(out, ExportWriter::GonsWrl, ExportHeaderModelOf(model, outputPath, stamps));
        // Must come before the model is moved from below. The names are then used by set index, so
        // the turn and scale have to keep the sets' number and order.
        const std::vector<std::wstring> names = WRL_DefNames(GonsA_UniqueNames(model));
        model = GonsA_Scale(GonsA_TurnedYUpNamed(std::move(model)), {0.001, 0.001, 0.001});
        const std::vector<std::wstring> textures = GonsA_QuotedTextureRefs(model, outputPath, true);
        MessageMFC progress(L"Export WRL ...", UINT(model.size()));
        std::wstring line;
        for (size_t s = 0; s < model.size(); ++s) {
            progress.Step();
            // A set without points is skipped but still counts in the index and the progress, so
            // names and textures stay with their sets.
            if (!model[s].Points().empty())
                WriteShape(out, line, model[s], names[s], textures[s]);
        }
    }
    // Reached after a failed Open too; nothing was written then, and Commit's result is the
    // answer.
    return out.Commit();
}

std::wstring WRL_DefName(const std::wstring& name)
{
    std::wstring id;
    id.reserve(name.size() + 1);
    // A banned first character needs no prefix, as it turns into "_" itself. "3rd part" becomes
    // "_3rd_part", and an empty name becomes "_".
    if (name.empty() || IsIdRestOnly(name.front()))
        id += L'_';
    for (const wchar_t c : name)
        id += IsIdBanned(c) ? L'_' : c;
    return id;
}

std::vector<std::wstring> WRL_DefNames(std::vector<std::wstring> names)
{
    bool changed = false;
    for (std::wstring& name : names) {
        std::wstring id = WRL_DefName(name);
        changed = changed || id != name;
        name = std::move(id);
    }
    // Relies on the names being unique on entry: duplicates that are all valid identifiers would
    // come back unchanged.
    if (!changed)
        return names;
    // Two names may have met in one identifier.
    d3D_PgonsA materials;
    // Empty sets serve only to carry the names through MakeMaterialNamesUnique. Unchanged names go
    // in as well, because "a.b" turned into "a_b" can meet a set already called "a_b".
    for (const std::wstring& name : names)
        materials.Add(d3D_Pgons1::d3D_Pgons1_Set({}, 0, L"", name));
    materials.MakeMaterialNamesUnique();
    return PgonsA_Names(materials);
}

std::vector<std::wstring> PgonsA_WRLNames(const d3D_PgonsA& model) { return WRL_DefNames(PgonsA_UniqueNames(model)); }

void PgonsA_WriteWRL(const std::function<void(std::wstring_view)>& line, const d3D_PgonsA& model,
                     const std::wstring& outputPath, const ExportStamps& stamps)
{
    // Holds a reference to the caller's function, which lasts for the whole call.
    FunctionLines out{line};
    WritePgonsWRL(out, model, outputPath, stamps);
}

bool PgonsA_ToWRL(const d3D_PgonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Utf8LinesWriter out;
    // The model is const here; each set is turned and scaled as a copy, so the caller's data keeps
    // its units.
    if (out.Open(outputPath, false))
        WritePgonsWRL(out, model, outputPath, stamps);
    return out.Commit();
}
