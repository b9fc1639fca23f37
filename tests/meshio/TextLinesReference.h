// The text writers' reference form: every file built whole as a line list,
// one string per number, then saved by SaveLinesUTF8 (no mark, CR LF). The
// streaming writers must give the same bytes; the benchmark races them.
#pragma once

#include <numbers>
#include <string>
#include <vector>

#include "geometry/PointList.h"
#include "geometry/PointText.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "meshio/Triangulate.h"
#include "meshio/UniqueNames.h"
#include "meshio/WRLWrite.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/meshio/FixedStamps.h"

namespace textref {

using Lines = std::vector<std::wstring>;

inline std::wstring Num(double v, int decimals) { return DoubleToWStr(v, 0, decimals); }
inline std::wstring Int(long long v) { return std::to_wstring(v); }

// The list added must be a different vector from the one it extends, since inserting a vector's
// own range into itself is undefined.
inline void Append(Lines& lines, const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); }

// The stamps come from kFixedStamps rather than from a clock, so the header stays the same from
// run to run and can be compared byte for byte.
inline Lines Header(ExportWriter writer, const GonsA& model, const std::wstring& path)
{
    return ExportHeaderEntries(writer, ExportHeaderModelOf(model, path, kFixedStamps));
}

// The VRML family writes a texture as a URL, the other formats as a path.
inline std::wstring Ref(const Gons1& set, const std::wstring& path, bool asUrl = false)
{
    // An empty result is how the writers below recognise an untextured set: they then use its own
    // colour in place of a texture.
    return TextureRefForText(asUrl ? TextureUrlForOutput(path, set.GetTexture())
                                   : TexturePathForOutput(path, set.GetTexture()),
                             true, set.GetName());
}

// Turns by -90 degrees in the first rotation component (the angles are radians) and makes the set
// names unique. The VRML, AC3D and Metasequoia forms start from this; the PLY form keeps the
// model's own coordinates.
inline GonsA Turned(const GonsA& model)
{
    return GonsA_UniqueName(GonsA_Rotate(model, {-std::numbers::pi / 2, 0, 0}));
}

// R G B of the colour bytes / 255 with 6 decimals.
inline std::wstring Fractions(int color)
{
    // Red is the lowest byte, so 0x0000FF gives 1 0 0. Going through unsigned lets callers pass -1
    // for white: it becomes 0xFFFFFFFF and each of the three bytes reads 255.
    const unsigned c = unsigned(color);
    return Num((c & 0xFF) / 255.0, 6) + L" " + Num((c >> 8 & 0xFF) / 255.0, 6) + L" " +
           Num((c >> 16 & 0xFF) / 255.0, 6);
}

inline Lines Wrl(const GonsA& model, const std::wstring& path)
{
    Lines out = {GetExtLower(path) == L"x3dv" ? L"#X3D V3.0 utf8" : L"#VRML V2.0 utf8"};
    if (GetExtLower(path) == L"x3dv")
        out.push_back(L"PROFILE Immersive");
    // The X3D text encoding expects PROFILE straight after the first line, so the header entries
    // follow it.
    Append(out, Header(ExportWriter::GonsWrl, model, path));
    // A coordinate of 1500 is written as 1.5.
    const GonsA copy = GonsA_Scale(Turned(model), {0.001, 0.001, 0.001});
    // The names are made from the unscaled model but looked up by the position in the copy, so
    // turning and scaling have to keep the number and order of the sets.
    const std::vector<std::wstring> names = WRL_DefNames(GonsA_UniqueNames(model));
    for (size_t s = 0; s < copy.size(); ++s) {
        const Gons1& set = copy[s];
        GonsFaceList faces;
        Vector2List uvs;
        const Vector3List points = set.GetAll(&faces, nullptr, nullptr, &uvs);
        // A set without points gives no Shape. The index still advances, so later sets keep their
        // own names.
        if (points.empty())
            continue;
        const std::wstring ref = Ref(set, path, true);
        const unsigned c = unsigned(set.GetColor());
        // A textured set gets an ImageTexture and no Material, so its colour is not written. The
        // colour fractions are narrowed to float before they become text, unlike the coordinates,
        // which stay double.
        const std::wstring look =
            ref.empty() ? L"\t\tmaterial\tMaterial\t{\t\tdiffuseColor\t" +
                              Float3Text({float((c & 0xFF) / 255.0), float((c >> 8 & 0xFF) / 255.0),
                                          float((c >> 16 & 0xFF) / 255.0)},
                                         L" ") +
                              L"\t\t}"
                        : L"\t\ttexture\tImageTexture\t{\t\turl\t\"" + ref + L"\"\t\t}";
        Append(out, {L"DEF\t" + names[s] + L"\tShape\t{", L"\tappearance\tAppearance\t{", look, L"\t\t}",
                     L"\tgeometry\tIndexedFaceSet\t{", L"\t\tcoord\tCoordinate\t{", L"\t\t\tpoint\t["});
        // The comma after the last point is harmless, as VRML reads commas as white space.
        for (const auto& p : points)
            out.push_back(L"\t\t\t\t" + Num(p.x, 15) + L"\t" + Num(p.y, 15) + L"\t" + Num(p.z, 15) + L",");
        Append(out, {L"\t\t\t\t]", L"\t\t\t}"});
        if (!uvs.empty()) {
            Append(out, {L"\t\ttexCoord\tTextureCoordinate\t{", L"\t\t\tpoint\t["});
            for (const auto& t : uvs)
                out.push_back(L"\t\t\t\t" + Num(t.x, 15) + L"\t" + Num(t.y, 15) + L",");
            Append(out, {L"\t\t\t\t]", L"\t\t\t}"});
        }
        // Two passes over the same faces with the same size test, because VRML pairs coordIndex
        // and texCoordIndex by position. Corners with points 0, 1, 2 and texture indices 4, 5, -1
        // give "0 1 2 -1" and then "4 5 0 -1", tab separated.
        for (const bool tex : {false, true}) {
            if (tex && uvs.empty())
                break;
            out.push_back(tex ? L"\t\ttexCoordIndex\t[" : L"\t\tcoordIndex\t[");
            for (const GonsFaceCRef face : faces) {
                if (face.size() < 3)
                    continue;
                std::wstring line;
                // A missing texture index of -1 would end the face early in the list, so it
                // becomes entry 0, which exists because this pass is skipped when there are no
                // texture coordinates.
                for (const GonsCorner& k : face)
                    line += Int(tex ? std::max(k.z, 0) : k.x) + L"\t";
                out.push_back(line + L"-1\t,\t");
            }
            out.push_back(L"\t\t\t]");
        }
        Append(out, {L"\t\t}", L"\t}"});
    }
    return out;
}

inline Lines Ac3d(const GonsA& model, const std::wstring& path)
{
    const std::wstring tail = L"amb 0.2 0.2 0.2  emis 0 0 0  spec 0.2 0.2 0.2  shi 128  trans 0";
    Lines out = {L"AC3Db"};
    const GonsA copy = Turned(model);
    // White takes material number 0, which moves the material of set s to number s + 1. Textured
    // sets get a material line too, so that this numbering has no gaps.
    out.push_back(L"MATERIAL \"White\" rgb 1 1 1 " + tail);
    for (const Gons1& set : copy)
        out.push_back(L"MATERIAL \"" + set.GetName() + L"\" rgb  " +
                      Fractions(Ref(set, path).empty() ? set.GetColor() : -1) + L" " + tail);
    // The count promises one object per set, so a set without points is still written, with
    // numvert 0.
    Append(out, {L"OBJECT world", L"kids " + Int((long long)copy.size())});
    for (size_t s = 0; s < copy.size(); ++s) {
        const Gons1& set = copy[s];
        GonsFaceList faces;
        Vector2List uvs;
        const Vector3List points = set.GetAll(&faces, nullptr, nullptr, &uvs);
        const std::wstring ref = Ref(set, path);
        Append(out, {L"OBJECT poly", L"name \"" + set.GetName() + L"\"", L"texture \"" + ref + L"\"",
                     L"numvert " + Int((long long)points.size())});
        for (const auto& p : points)
            out.push_back(Num(p.x, 15) + L"\t" + Num(p.y, 15) + L"\t" + Num(p.z, 15));
        out.push_back(L"numsurf " + Int((long long)faces.size()));
        for (const GonsFaceCRef face : faces) {
            // Textured surfaces use the white material 0, others their set's own. Faces of fewer
            // than three corners stay in, which keeps the numsurf count true.
            Append(out, {L"SURF 0x30", L"mat " + Int(ref.empty() ? (long long)s + 1 : 0),
                         L"refs " + Int((long long)face.size())});
            for (const GonsCorner& k : face) {
                // The lookup goes through Vector2At because the index can be -1, where plain
                // indexing would be undefined.
                const auto t = Vector2At(uvs, k.z);
                out.push_back(Int(k.x) + L" " + Num(t.x, 15) + L" " + Num(t.y, 15));
            }
        }
        out.push_back(L"kids 0");
    }
    return out;
}

inline Lines Mqo(const GonsA& model, const std::wstring& path)
{
    // The second entry carries its own line end, so together with the one added on saving it
    // leaves a blank line.
    Lines out = {L"Metasequoia Document", L"Format Text Ver 1.0\r\n"};
    Append(out, Header(ExportWriter::GonsMqo, model, path));
    const GonsA copy = Turned(model);
    // There is no extra white material here, so set s is material s, the number written in M()
    // below.
    out.push_back(L"Material " + Int((long long)copy.size()) + L" {");
    for (const Gons1& set : copy) {
        const std::wstring ref = Ref(set, path);
        out.push_back(L"\t\"" + set.GetName() + L"\" col(" + Fractions(ref.empty() ? set.GetColor() : -1) +
                      L" 1) dif(1.0) " + (ref.empty() ? L"" : L"tex(\"" + ref + L"\")"));
    }
    out.push_back(L"}");
    for (size_t s = 0; s < copy.size(); ++s) {
        GonsFaceList faces;
        Vector2List uvs;
        const Vector3List points = copy[s].GetAll(&faces, nullptr, nullptr, &uvs);
        Append(out, {L"Object \"" + copy[s].GetName() + L"\" {", L"\tvertex " + Int((long long)points.size()) + L" {"});
        for (const auto& p : points)
            out.push_back(L"\t\t" + Num(p.x, 15) + L" " + Num(p.y, 15) + L" " + Num(p.z, 15));
        Append(out, {L"\t}", L"\tface " + Int((long long)faces.size()) + L" {"});
        for (const GonsFaceCRef face : faces) {
            std::wstring v, uv;
            // Corners are written in reverse: 0 1 2 becomes V(2 1 0). Points and texture pairs are
            // built in one loop so that they stay matched. The test compares before it decrements,
            // so the unsigned counter stops after corner 0 and a face without corners is never
            // indexed.
            for (size_t k = face.size(); k-- > 0;) {
                const auto t = Vector2At(uvs, face[k].z);
                v += Int(face[k].x) + (k ? L" " : L"");
                // The second texture coordinate is flipped, 0.25 becoming 0.75.
                uv += Num(t.x, 15) + L" " + Num(1 - t.y, 15) + (k ? L" " : L"");
            }
            out.push_back(L"\t\t" + Int((long long)face.size()) + L"  V(" + v + L") M(" + Int((long long)s) + L") UV(" +
                          uv + L")");
        }
        Append(out, {L"\t}", L"}"});
    }
    return out;
}

inline Lines Ply(const GonsA& model, const std::wstring& path)
{
    // Collected apart because the header states the vertex and face counts, known only once the
    // sets have been walked.
    Lines textures, vertices, faces;
    int next = 0;
    for (size_t s = 0; s < model.size(); ++s) {
        const Gons1& set = model[s];
        const std::wstring ref = Ref(set, path);
        if (!ref.empty())
            textures.push_back(L"comment TextureFile " + ref);
        // Textured sets count up from 0 in the order of their TextureFile comments; the others get
        // -(s + 1). A plain, a textured and a plain set give -1, 0 and -3.
        const int number = ref.empty() ? -int(s) - 1 : next++;
        // Alpha is forced to 255, and a textured set is white throughout. A grey 0xC0C0C0 is
        // written as 192 192 192 255.
        const unsigned color = ref.empty() ? unsigned(set.GetColor()) | 0xFF000000u : 0xFFFFFFFFu;
        std::wstring rgba;
        for (int shift : {0, 8, 16, 24})
            rgba += Int(color >> shift & 0xFF) + L" ";
        const auto write = [&](GonsFaceCRef face) {
            std::wstring indices, uvs;
            for (const GonsCorner& k : face) {
                const auto p = Vector3At(set.Points(), k.x);
                const auto n = Vector3At(set.NormalList(), k.y);
                const auto t = Vector2At(set.TexCoordList(), k.z);
                // The size before the push below is the index of the vertex about to be added.
                // Corners are not shared, so two triangles with a common edge write six vertices.
                indices += Int((long long)vertices.size()) + L" ";
                uvs += Num(t.x, 15) + L" " + Num(t.y, 15) + L"  ";
                vertices.push_back(Num(p.x, 15) + L" " + Num(p.y, 15) + L" " + Num(p.z, 15) + L"     " + Num(n.x, 15) +
                                   L" " + Num(n.y, 15) + L" " + Num(n.z, 15) + L"     0     " + rgba);
            }
            // The texture list counts single floats, two per corner, so a triangle has 3 indices
            // and a texture count of 6.
            faces.push_back(Int((long long)face.size()) + L" " + indices + L"     0     " +
                            Int(2 * (long long)face.size()) + L" " + uvs + L"     " + Int(number) + L" ");
        };
        // Faces of under 3 corners left out, of over 255 (a uchar count) cut.
        for (const GonsFaceCRef face : set.Faces())
            if (face.size() > 255)
                for (const GonsFaceCRef triangle : Face_Triangulate(set.Points(), face))
                    write(triangle);
            else if (face.size() >= 3)
                write(face);
    }
    Lines out = {L"ply", L"format ascii 1.0"};
    Append(out, Header(ExportWriter::GonsPly, model, path));
    Append(out, textures);
    Append(out, {L"comment", L"element vertex " + Int((long long)vertices.size()), L"property float x",
                 L"property float y", L"property float z", L"property float nx", L"property float ny",
                 L"property float nz", L"property int flags", L"property uchar red", L"property uchar green",
                 L"property uchar blue", L"property uchar alpha", L"comment",
                 L"element face " + Int((long long)faces.size()), L"property list uchar int vertex_indices",
                 L"property int flags", L"property list uchar float texcoord", L"property int texnumber", L"comment",
                 L"end_header"});
    // The data must follow the order in which the header declares the elements, vertices before
    // faces.
    Append(out, vertices);
    Append(out, faces);
    return out;
}

// The lines of the writer the output's extension picks (wrl, x3dv and ey7
// are VRML).
inline Lines Build(const GonsA& model, const std::wstring& path)
{
    const std::wstring ext = GetExtLower(path);
    if (ext == L"ac")
        return Ac3d(model, path);
    if (ext == L"mqo")
        return Mqo(model, path);
    if (ext == L"ply")
        return Ply(model, path);
    // An unrecognised extension also ends here and gets the VRML 2.0 first line.
    return Wrl(model, path);
}

inline bool Save(const GonsA& model, const std::wstring& path)
{
    // The text is complete before saving starts, so the result is that of the save alone.
    return SaveLinesUTF8(path, Build(model, path), false);
}

} // namespace textref
