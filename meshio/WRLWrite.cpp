#include <string>

#include "geometry/PointText.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/TextWrite.h"
#include "system/DoubleChars.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/TextFiles.h"

namespace {

void WriteAppearance(Utf8LinesWriter& out, std::wstring& line, const Gons1& set, const std::wstring& texture)
{
    if (!texture.empty()) {
        line = L"\t\ttexture\tImageTexture\t{\t\turl\t\"";
        line += texture;
        line += L"\"\t\t}";
    } else {
        const unsigned c = unsigned(set.GetColor());
        line = L"\t\tmaterial\tMaterial\t{\t\tdiffuseColor\t";
        line += Float3Text({float((c & 0xFF) / 255.0), float((c >> 8 & 0xFF) / 255.0), float((c >> 16 & 0xFF) / 255.0)},
                           L" ");
        line += L"\t\t}";
    }
    out.Line(line);
}

void WritePoints(Utf8LinesWriter& out, std::wstring& line, const Vector3List& points)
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
        line += L',';
        out.Line(line);
    }
    out.Line(L"\t\t\t\t]");
    out.Line(L"\t\t\t}");
}

void WriteTexCoords(Utf8LinesWriter& out, std::wstring& line, const Vector2List& uvs)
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
void WriteIndices(Utf8LinesWriter& out, std::wstring& line, const GonsFaceList& faces, bool texCoords)
{
    out.Line(texCoords ? L"\t\ttexCoordIndex\t[" : L"\t\tcoordIndex\t[");
    for (const GonsFaceCRef face : faces) {
        if (face.size() < 3)
            continue;
        line.clear();
        for (const GonsCorner& c : face) {
            AppendInt(line, texCoords ? (c.z < 0 ? 0 : c.z) : c.x);
            line += L'\t';
        }
        line += L"-1\t,\t";
        out.Line(line);
    }
    out.Line(L"\t\t\t]");
}

void WriteShape(Utf8LinesWriter& out, std::wstring& line, const Gons1& set, const std::wstring& texture)
{
    out.Line(L"DEF\t" + set.GetName() + L"\tShape\t{");
    out.Line(L"\tappearance\tAppearance\t{");
    WriteAppearance(out, line, set, texture);
    out.Line(L"\t\t}");
    out.Line(L"\tgeometry\tIndexedFaceSet\t{");
    WritePoints(out, line, set.Points());
    const bool textured = !set.TexCoordList().empty();
    if (textured)
        WriteTexCoords(out, line, set.TexCoordList());
    WriteIndices(out, line, set.Faces(), false);
    if (textured)
        WriteIndices(out, line, set.Faces(), true);
    out.Line(L"\t\t}");
    out.Line(L"\t}");
}

} // namespace

bool GonsA_ToWRL(GonsA model, const std::wstring& outputPath)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        out.Line(GetExtLower(outputPath) == L"x3dv" ? L"#X3D V3.0 utf8" : L"#VRML V2.0 utf8");
        WriteExportHeader(out, ExportWriter::GonsWrl, model, outputPath);
        model = GonsA_Scale(GonsA_TurnedYUpNamed(std::move(model)), {0.001, 0.001, 0.001});
        const std::vector<std::wstring> textures = GonsA_QuotedTextureRefs(model, outputPath);
        MessageMFC progress(L"Export WRL ...", UINT(model.size()));
        std::wstring line;
        for (size_t s = 0; s < model.size(); ++s) {
            progress.Step();
            if (!model[s].Points().empty())
                WriteShape(out, line, model[s], textures[s]);
        }
    }
    return out.Commit();
}
