/*
 * Writes a model as AC3D text: the materials, a world object, then one poly object per set.
 * Surfaces refer to materials by index, which rests on the order of the lines: white is 0 and set
 * s has s + 1. The model is turned and named before its texture references are taken, and their
 * list runs parallel to the sets. The helpers for materials, surfaces and corners overwrite the
 * caller's line buffer, while the one for points appends to it.
 */
#include <string>

#include "geometry/PointList.h"
#include "meshio/TextWrite.h"
#include "meshio/TextWriteParts.h"
#include "system/DoubleChars.h"
#include "system/TextFiles.h"

namespace {

void WriteMaterials(Utf8LinesWriter& out, std::wstring& line, const GonsA& model,
                    const std::vector<std::wstring>& textures)
{
    out.Line(kAc3dWhiteMaterial);
    // A textured set gets a material line too, though its surfaces use white, so that the indices
    // of later sets hold. With the second of three sets textured, the sets use 1, 0 and 3.
    for (size_t s = 0; s < model.size(); ++s) {
        AC3D_MaterialLine(line, model[s].GetName(), textures[s].empty() ? model[s].GetColor() : -1);
        out.Line(line);
    }
}

void WriteSurface(Utf8LinesWriter& out, std::wstring& line, GonsFaceCRef face, const Vector2List& uvs, int material)
{
    AC3D_WriteSurfaceHead(out, line, material, face.size());
    for (const GonsCorner& c : face) {
        AC3D_CornerLine(line, c.x, Vector2At(uvs, c.z));
        out.Line(line);
    }
}

void WriteObject(Utf8LinesWriter& out, std::wstring& line, const Gons1& set, const std::wstring& texture, int material)
{
    out.Line(L"OBJECT poly");
    out.Line(L"name \"" + set.GetName() + L"\"");
    // Without a texture this writes an empty quoted text, which AC3D_QuotedValue gives back as
    // empty.
    out.Line(L"texture \"" + texture + L"\"");
    line = L"numvert ";
    AppendInt(line, (long long)set.Points().size());
    out.Line(line);
    for (const Vector3<double>& p : set.Points()) {
        line.clear();
        AppendPoint15(line, p, L'\t');
        out.Line(line);
    }
    line = L"numsurf ";
    AppendInt(line, (long long)set.Faces().size());
    out.Line(line);
    for (const GonsFaceCRef face : set.Faces())
        WriteSurface(out, line, face, set.TexCoordList(), material);
    // The reader needs this line to close the object; until then it takes no new "OBJECT poly".
    out.Line(L"kids 0");
}

} // namespace

bool GonsA_ToAC3D(GonsA model, const std::wstring& outputPath)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        // AC3D has no comments: no header block, no separator lines.
        out.Line(L"AC3Db");
        model = GonsA_TurnedYUpNamed(std::move(model));
        const std::vector<std::wstring> textures = GonsA_QuotedTextureRefs(model, outputPath);
        std::wstring line;
        WriteMaterials(out, line, model, textures);
        out.Line(L"OBJECT world");
        out.Line(L"kids " + std::to_wstring(model.size()));
        for (size_t s = 0; s < model.size(); ++s)
            WriteObject(out, line, model[s], textures[s], textures[s].empty() ? int(s) + 1 : 0);
    }
    return out.Commit();
}

namespace {

constexpr const wchar_t* kMaterialTail = L"amb 0.2 0.2 0.2  emis 0 0 0  spec 0.2 0.2 0.2  shi 128  trans 0";

} // namespace

const wchar_t* const kAc3dWhiteMaterial =
    L"MATERIAL \"White\" rgb 1 1 1 amb 0.2 0.2 0.2  emis 0 0 0  spec 0.2 0.2 0.2  shi 128  trans 0";

void AC3D_MaterialLine(std::wstring& line, const std::wstring& name, int color)
{
    line = L"MATERIAL \"" + name + L"\" rgb  ";
    AppendColorFractions(line, color, L" ");
    // AC3D_MaterialColor takes a colour only when a word follows the three numbers, which the tail
    // provides.
    line += L' ';
    line += kMaterialTail;
}

void AC3D_WriteSurfaceHead(Utf8LinesWriter& out, std::wstring& line, int material, size_t corners)
{
    out.Line(L"SURF 0x30");
    line = L"mat ";
    AppendInt(line, material);
    out.Line(line);
    line = L"refs ";
    AppendInt(line, (long long)corners);
    out.Line(line);
}

void AC3D_CornerLine(std::wstring& line, int vertex, const Vector2<double>& uv)
{
    line.clear();
    AppendInt(line, vertex);
    line += L' ';
    AppendDoubleWStr(line, uv.x, 15);
    line += L' ';
    AppendDoubleWStr(line, uv.y, 15);
}

// Replaces one character by one, so the length stays. A line break in a name would split its line
// in two, and a quote would end a quoted text early. With quoted set, a"b becomes a'b.
std::wstring LineSafeName(const std::wstring& name, bool quoted)
{
    std::wstring safe = name;
    for (wchar_t& c : safe) {
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029)
            c = L'_';
        else if (quoted && c == L'"')
            c = L'\'';
    }
    return safe;
}

void AppendPoint15(std::wstring& line, const Vector3<double>& p, wchar_t sep)
{
    AppendDoubleWStr(line, p.x, 15);
    line += sep;
    AppendDoubleWStr(line, p.y, 15);
    line += sep;
    AppendDoubleWStr(line, p.z, 15);
}
