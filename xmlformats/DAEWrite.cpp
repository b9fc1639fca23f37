/*
 * Turns polygon sets into a COLLADA 1.4.1 document, sent piece by piece into an Xml_Sink, be it an
 * output file or an element tree. DaeWriteDocument fetches one set at a time, writes its geometry
 * at once and gathers its image, effect, material and instance for the libraries and the scene
 * that follow. These elements find each other through ids derived from the set's name, so the
 * names have to be made unique with DAE_UniqueIdNames first. GonsA_WriteDAE prepares a model for
 * this: axes, unit, names, cameras. DaeForm picks between two text layouts that share the same
 * builders.
 */
#include "xmlformats/DAEWrite.h"

#include <algorithm>
#include <numbers>
#include <unordered_set>

#include "geometry/BoxViewAngle.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/UniqueNames.h"
#include "system/DoubleChars.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/StrTools.h"
#include "system/TimeText.h"
#include "xmlformats/DAEWriteCS.h"
#include "xmlformats/DAEWriteDoc.h"

namespace {

// Joins a texture to its coordinates: the texcoord attribute in the effect and the semantic in
// bind_vertex_input must carry the same text, so both are given this constant.
const wchar_t* const kTexcoord = L"UVSET0";
// Ids that the document uses whatever the model holds; DAE_UniqueIdNames reserves them so that no
// set can take one. DaeWriteDocument picks entries 3, 4 and 5 by position and spells the first
// three out again, so order and texts must stay in step with it.
const wchar_t* const kFixedIds[] = {L"ID_camera_R_STD",
                                    L"ID_camera_L_STD",
                                    L"ID_visual_scene",
                                    L"ID_visual_scene_node",
                                    L"ID_visual_scene_node_camera_R_STD",
                                    L"ID_visual_scene_node_camera_L_STD"};

// Runs a sink writer against a tree, so the tree variants of the builders hold what the streamed
// ones write and need no second implementation.
template <typename Write> Xml_E AsTree(Write write)
{
    Xml_TreeSink tree;
    write(tree);
    return tree.Result();
}

Xml_E Comment(const std::wstring& text)
{
    Xml_E comment;
    Xml_MakeComment(comment, text);
    return comment;
}

Xml_E WithChild(const wchar_t* name, Xml_E child)
{
    Xml_E e(name);
    e.AddChild(std::move(child));
    return e;
}

Xml_E WithText(const wchar_t* name, const std::wstring& text)
{
    Xml_E e(name);
    e.SetText(text);
    return e;
}

// The form selects the number routine, and with it the spelling of the number; both are asked for
// 15 digits.
void AppendNumber(std::wstring& out, double value, DaeForm form)
{
    form == DaeForm::Gons ? AppendDoubleWStr(out, value, 15) : AppendDoubleText(out, value, 15);
}

std::wstring NumberText(double value, DaeForm form)
{
    std::wstring text;
    AppendNumber(text, value, form);
    return text;
}

// One vector of a float array: Gons "x\ty\tz\t\t"; Pgons "x y z", the
// vectors separated by " \t" (the trailing blank of the last one trimmed).
template <typename V> void AppendVector(std::wstring& out, const V& v, bool first, DaeForm form)
{
    // v depends on the template parameter, so for a two-component vector the test is false instead
    // of a compile error, and the if constexpr below drops the z code.
    constexpr bool three = requires { v.z; };
    const wchar_t* sep = form == DaeForm::Gons ? L"\t" : L" ";
    if (form == DaeForm::Pgons && !first)
        out += L" \t";
    AppendNumber(out, v.x, form);
    out += sep;
    AppendNumber(out, v.y, form);
    if constexpr (three) {
        out += sep;
        AppendNumber(out, v.z, form);
    }
    if (form == DaeForm::Gons)
        out += L"\t\t";
}

// The stride must be 2 or 3, as it also picks the param names: 3 takes entries 0 to 2 (X, Y, Z), 2
// takes entries 3 and 4 (S, T). A stride of 4 would index past the end of the names.
Xml_E Accessor(size_t count, const std::wstring& sourceUrl, int stride)
{
    Xml_E accessor(L"accessor");
    accessor.AddAttribute(L"count", std::to_wstring(count));
    accessor.AddAttribute(L"source", sourceUrl);
    accessor.AddAttribute(L"stride", std::to_wstring(stride));
    const wchar_t* const names[] = {L"X", L"Y", L"Z", L"S", L"T"};
    for (int i = 0; i < stride; ++i)
        accessor.AddChild(DAE_Param(names[stride == 3 ? i : 3 + i]));
    return accessor;
}

// Writes a source as a float_array and the accessor that cuts it into vectors. Four points give a
// float_array count of 12, an accessor count of 4 and a stride of 3.
template <typename List> void Source(Xml_Sink& out, const std::wstring& id, const List& vectors, DaeForm form)
{
    // The element access is never evaluated, just checked for a z member, so an empty list does no
    // harm here.
    constexpr int stride = requires { vectors[0].z; } ? 3 : 2;
    // The drawing side keeps an empty position or normal source as an
    // element of count 0.
    if (vectors.empty() && (form == DaeForm::Gons || stride == 2)) {
        out.Element(Comment(L"source - count == 0"));
        return;
    }
    const std::wstring arrayId = dae_ArrayId(id);
    out.Open(L"source");
    out.Attribute(L"id", id);
    out.Open(L"float_array");
    out.Attribute(L"id", arrayId);
    out.Attribute(L"count", std::to_wstring(vectors.size() * stride));
    // The vectors are formatted one by one into the buffer, with a Pass after each, instead of
    // into one string for the whole array. End comes before Close because the text belongs to the
    // element still open.
    Xml_Pieces text(out, Xml_Pieces::Text);
    for (size_t i = 0; i < vectors.size(); ++i) {
        AppendVector(text.Buffer(), vectors[i], i == 0, form);
        text.Pass();
    }
    text.End();
    out.Close();
    out.Element(WithChild(L"technique_common", Accessor(vectors.size(), dae_UrlWithSuffix(arrayId), stride)));
    out.Close();
}

// A negative offset leaves the attribute out. The POSITION input inside vertices needs this:
// COLLADA gives an offset to the inputs of primitives alone.
Xml_E Input(const wchar_t* semantic, const std::wstring& sourceUrl, int offset)
{
    Xml_E input(L"input");
    if (offset >= 0)
        input.AddAttribute(L"offset", std::to_wstring(offset));
    input.AddAttribute(L"semantic", semantic);
    input.AddAttribute(L"source", sourceUrl);
    return input;
}

// Writes the indices of one corner: x for the position, y for the normal, z for the texture
// coordinate, leaving out those without an input. Their number and order must match the offsets
// that DAE_Polylist hands out from the same flags. With all three, corner (4, -1, 2) becomes "4 0
// 2" and a tab in the Gons form.
void AppendCorner(std::wstring& line, const GonsCorner& c, DaeCorners corners, DaeForm form)
{
    const int indices[3] = {c.x, c.y, c.z};
    const bool written[3] = {true, corners.normals, corners.texCoords};
    bool first = true;
    for (int k = 0; k < 3; ++k) {
        if (!written[k])
            continue;
        if (form == DaeForm::Gons && !first)
            line += L' ';
        // A negative index is written as 0, since the p element cannot hold a negative one.
        AppendInt(line, std::max(indices[k], 0));
        if (form == DaeForm::Pgons)
            line += L"  ";
        first = false;
    }
    line += form == DaeForm::Gons || corners.texCoords ? L"\t" : L"   \t";
}

// p: CR LF, then every line followed by CR LF.
template <typename Lines, typename AppendLine> void IndexText(Xml_Sink& out, const Lines& lines, AppendLine append)
{
    out.Open(L"p");
    Xml_Pieces text(out, Xml_Pieces::Text);
    text.Buffer() += L"\r\n";
    for (const auto& line : lines) {
        append(text.Buffer(), line);
        text.Buffer() += L"\r\n";
        text.Pass();
    }
    text.End();
    out.Close();
}

std::wstring ColorText(int color, DaeForm form)
{
    // Red sits in the lowest byte and the top byte is ignored: 0x4080C0 gives 192/255, 128/255 and
    // 64/255, about 0.753, 0.502 and 0.251. The masks also keep a negative int from spilling its
    // sign into a component.
    const double rgb[3] = {(color & 0xFF) / 255.0, (color >> 8 & 0xFF) / 255.0, (color >> 16 & 0xFF) / 255.0};
    std::wstring text;
    for (double c : rgb) {
        if (form == DaeForm::Gons)
            AppendDoubleWStr(text, c, 15);
        else
            text += DoubleToWStrFixed(c, 0, 6);
        text += L' ';
    }
    // Alpha 1: 0 would make the model transparent in viewers.
    text += form == DaeForm::Gons ? L"1" : L"1.000000";
    return text;
}

// For xfov and zfar, where the Gons form uses fixed notation; the lookat points go through
// NumberText in both forms.
std::wstring CameraNumber(double value, DaeForm form)
{
    return form == DaeForm::Gons ? DoubleToWStrFixed(value, 0, 6) : NumberText(value, DaeForm::Pgons);
}

// The ids that the set named n gives.
std::vector<std::wstring> IdsOf(const std::wstring& n)
{
    // Every name the writer derives from n belongs here, since DAE_UniqueIdNames can only keep
    // apart what is listed. The prefixes can clash as well as the suffixes: a set "S_x" has the
    // material id "M_S_x", which is also the material symbol of a set "x".
    return {n,
            dae_PositionId(n),
            dae_NormalId(n),
            dae_TexCoordId(n),
            dae_ArrayId(dae_PositionId(n)),
            dae_ArrayId(dae_NormalId(n)),
            dae_ArrayId(dae_TexCoordId(n)),
            dae_VerticesId(n),
            L"I_" + n,
            L"E_" + n,
            L"M_" + n,
            L"M_S_" + n};
}

} // namespace

// ---- ids ----

std::wstring dae_IdWithSuffix(const std::wstring& id, const std::wstring& suffix) { return id + suffix; }
std::wstring dae_PositionId(const std::wstring& id) { return dae_IdWithSuffix(id, L"_P"); }
std::wstring dae_NormalId(const std::wstring& id) { return dae_IdWithSuffix(id, L"_N"); }
std::wstring dae_TexCoordId(const std::wstring& id) { return dae_IdWithSuffix(id, L"_T"); }
std::wstring dae_VerticesId(const std::wstring& id) { return dae_IdWithSuffix(id, L"_V"); }
std::wstring dae_ArrayId(const std::wstring& id) { return dae_IdWithSuffix(id, L"_A"); }
// Builds a reference within the document. For a set "box" the position source is "box_P", its
// array "box_P_A", and the accessor refers to "#box_P_A".
std::wstring dae_UrlWithSuffix(const std::wstring& id, const std::wstring& suffix) { return L"#" + id + suffix; }
std::wstring DAE_Url(const Xml_E& element) { return L"#" + element.GetAttributeValue(L"id"); }

// Makes each name usable as an id and changes it until none of its derived ids is taken. Earlier
// names win: of "x" and "x_P" the second must change, because "x_P" is already the position source
// of the first. The order and number of the names are kept, so the result can be indexed like the
// model.
std::vector<std::wstring> DAE_UniqueIdNames(std::vector<std::wstring> names)
{
    std::unordered_set<std::wstring> taken(std::begin(kFixedIds), std::end(kFixedIds));
    for (size_t i = 0; i < names.size(); ++i) {
        // Converted before the test, so that two names that become equal only through the
        // conversion are still told apart.
        names[i] = XmlIdName(names[i]);
        for (;;) {
            const std::vector<std::wstring> ids = IdsOf(names[i]);
            bool free = true;
            // An id is refused when an earlier set or a fixed element has it, or when it appears
            // earlier in this set's own list.
            for (size_t k = 0; k < ids.size() && free; ++k)
                free = !taken.contains(ids[k]) && std::find(ids.begin(), ids.begin() + k, ids[k]) == ids.begin() + k;
            if (free) {
                // The whole family is reserved at once, so a later name that equals any derived id
                // is refused too.
                taken.insert(ids.begin(), ids.end());
                break;
            }
            // The suffix comes from the position in the list and is added again on each further
            // round. The name grows every time while the taken ids stay the same, so the loop
            // comes to an end.
            names[i] += L"_" + IntToWStrPad0(int(i + 1), 10, 3);
        }
    }
    return names;
}

// ---- builders ----

Xml_E DAE_Root()
{
    Xml_E root(L"COLLADA");
    root.AddAttribute(L"xmlns", L"http://www.collada.org/2005/11/COLLADASchema");
    root.AddAttribute(L"version", L"1.4.1");
    return root;
}

// Holds no unit or up_axis; a reader then falls back on the COLLADA defaults, one metre and Y up.
// DAE_Asset adds both explicitly.
Xml_E DaeAssetTimes()
{
    Xml_E asset(L"asset");
    asset.AddChild(WithText(L"created", NowToTextUtc(L"%Y-%m-%dT%H:%M:%SZ")));
    asset.AddChild(WithText(L"modified", NowToTextUtc(L"%Y-%m-%dT%H:%M:%SZ")));
    return asset;
}

// The declared metre and Y_UP have to agree with the points: GonsA_WriteDAE turns and scales the
// model to fit them. Changing one side alone would make the model import at a wrong size or lying
// on its side.
Xml_E DAE_Asset()
{
    Xml_E asset = DaeAssetTimes();
    Xml_E unit(L"unit");
    unit.AddAttribute(L"name", L"meter");
    unit.AddAttribute(L"meter", L"1");
    asset.AddChild(std::move(unit));
    asset.AddChild(WithText(L"up_axis", L"Y_UP"));
    return asset;
}

// The count is the number of single floats, not of vectors, and is written as given without a
// check against the text.
Xml_E DAE_FloatArray(const std::wstring& id, size_t count, const std::wstring& text)
{
    Xml_E array(L"float_array");
    array.AddAttribute(L"id", id);
    array.AddAttribute(L"count", std::to_wstring(count));
    array.SetText(text);
    return array;
}

Xml_E DAE_Param(const wchar_t* name)
{
    Xml_E param(L"param");
    param.AddAttribute(L"name", name);
    param.AddAttribute(L"type", L"float");
    return param;
}

Xml_E DAE_Accessor3(size_t count, const std::wstring& sourceUrl) { return Accessor(count, sourceUrl, 3); }
Xml_E DAE_Accessor2(size_t count, const std::wstring& sourceUrl) { return Accessor(count, sourceUrl, 2); }

void DaeSource3(Xml_Sink& out, const std::wstring& id, const Vector3List& vectors, DaeForm form)
{
    Source(out, id, vectors, form);
}

void DaeSource2(Xml_Sink& out, const std::wstring& id, const Vector2List& vectors, DaeForm form)
{
    Source(out, id, vectors, form);
}

// Fixed to the Gons form, in which an empty list leaves an XML comment in place of the source; an
// input must not refer to it then.
void DAE_Source3(Xml_Sink& out, const std::wstring& id, const Vector3List& vectors)
{
    Source(out, id, vectors, DaeForm::Gons);
}

void DAE_Source2(Xml_Sink& out, const std::wstring& id, const Vector2List& vectors)
{
    Source(out, id, vectors, DaeForm::Gons);
}

Xml_E DAE_Source3(const std::wstring& id, const Vector3List& vectors)
{
    return AsTree([&](Xml_Sink& out) { DAE_Source3(out, id, vectors); });
}

Xml_E DAE_Source2(const std::wstring& id, const Vector2List& vectors)
{
    return AsTree([&](Xml_Sink& out) { DAE_Source2(out, id, vectors); });
}

void DAE_PositionSource(Xml_Sink& out, const std::wstring& n, const Vector3List& points)
{
    DAE_Source3(out, dae_PositionId(n), points);
}

void DAE_NormalSource(Xml_Sink& out, const std::wstring& n, const Vector3List& normals)
{
    DAE_Source3(out, dae_NormalId(n), normals);
}

void DAE_TexCoordSource(Xml_Sink& out, const std::wstring& n, const Vector2List& texCoords)
{
    DAE_Source2(out, dae_TexCoordId(n), texCoords);
}

// Primitives reach the positions through this element: their VERTEX input names the vertices id,
// and the POSITION input in here names the source.
Xml_E DAE_Vertices(const std::wstring& n)
{
    Xml_E vertices(L"vertices");
    vertices.AddAttribute(L"id", dae_VerticesId(n));
    vertices.AddChild(Input(L"POSITION", dae_UrlWithSuffix(dae_PositionId(n)), -1));
    return vertices;
}

Xml_E DAE_VertexInput(const std::wstring& n, int offset)
{
    return Input(L"VERTEX", dae_UrlWithSuffix(dae_VerticesId(n)), offset);
}

Xml_E DAE_NormalInput(const std::wstring& n, int offset)
{
    return Input(L"NORMAL", dae_UrlWithSuffix(dae_NormalId(n)), offset);
}

// Set 0 is the number that input_set in DAE_BindMaterial refers to; the two must stay equal.
Xml_E DAE_TexCoordInput(const std::wstring& n, int offset)
{
    Xml_E input = Input(L"TEXCOORD", dae_UrlWithSuffix(dae_TexCoordId(n)), offset);
    input.AddAttribute(L"set", L"0");
    return input;
}

// One corner count per face, in the order in which the p element lists the corners: a triangle
// followed by a quad gives "3 4 ". A reader can split p into faces only by these counts.
void DAE_VCount(Xml_Sink& out, const GonsFaceList& faces)
{
    out.Open(L"vcount");
    Xml_Pieces text(out, Xml_Pieces::Text);
    for (const GonsFaceCRef face : faces) {
        AppendInt(text.Buffer(), (long long)face.size());
        text.Buffer() += L' ';
        text.Pass();
    }
    text.End();
    out.Close();
}

Xml_E DAE_VCount(const GonsFaceList& faces)
{
    return AsTree([&](Xml_Sink& out) { DAE_VCount(out, faces); });
}

// Offsets are given out as the inputs are written, so they stay without gaps. With texture
// coordinates but no normals, VERTEX gets 0 and TEXCOORD 1, and each corner has two indices in p.
// The caller must set a flag only when the matching source is written.
void DAE_Polylist(Xml_Sink& out, const std::wstring& n, const std::wstring& symbol, const GonsFaceList& faces,
                  DaeCorners corners, DaeForm form)
{
    out.Open(L"polylist");
    out.Attribute(L"material", symbol);
    out.Attribute(L"count", std::to_wstring(faces.size()));
    int offset = 0;
    out.Element(DAE_VertexInput(n, offset++));
    if (corners.normals)
        out.Element(DAE_NormalInput(n, offset++));
    if (corners.texCoords)
        out.Element(DAE_TexCoordInput(n, offset++));
    DAE_VCount(out, faces);
    IndexText(out, faces, [&](std::wstring& text, const GonsFaceCRef face) {
        for (const GonsCorner& c : face)
            AppendCorner(text, c, corners, form);
    });
    out.Close();
}

Xml_E DAE_Polylist(const std::wstring& n, const std::wstring& symbol, const GonsFaceList& faces, DaeCorners corners,
                   DaeForm form)
{
    return AsTree([&](Xml_Sink& out) { DAE_Polylist(out, n, symbol, faces, corners, form); });
}

// The sources come first, then vertices, then the primitives, the order the COLLADA schema asks
// for. Texture coordinates take part only when the set is textured; if it is but has none, a
// comment stands for the source and the TEXCOORD input is dropped.
void DAE_Mesh(Xml_Sink& out, const Gons1& set, const std::wstring& n, const std::wstring& symbol, bool textured,
              DaeForm form)
{
    out.Open(L"mesh");
    DaeSource3(out, dae_PositionId(n), set.Points(), form);
    DaeSource3(out, dae_NormalId(n), set.NormalList(), form);
    if (textured)
        DaeSource2(out, dae_TexCoordId(n), set.TexCoordList(), form);
    out.Element(DAE_Vertices(n));
    // An input only with its source: the NORMAL input needs normals.
    const DaeCorners corners{!set.NormalList().empty(), textured && !set.TexCoordList().empty()};
    DAE_Polylist(out, n, symbol, set.Faces(), corners, form);
    if (form == DaeForm::Pgons)
        DAE_LinesCS(out, n, symbol, set.Lines());
    out.Close();
}

Xml_E DAE_Mesh(const Gons1& set, const std::wstring& n, const std::wstring& symbol, bool textured)
{
    return AsTree([&](Xml_Sink& out) { DAE_Mesh(out, set, n, symbol, textured); });
}

// Splits each polyline into its segments, as a COLLADA lines element takes pairs of points: 5, 6,
// 9 becomes (5, 6) and (6, 9), count 2. A polyline with fewer than two points adds nothing, and
// without any segment a comment is written.
void DAE_LinesCS(Xml_Sink& out, const std::wstring& n, const std::wstring& symbol, const GonsLineList& lines)
{
    std::vector<std::pair<int, int>> edges;
    for (const GonsLine& line : lines)
        for (size_t i = 1; i < line.size(); ++i)
            edges.emplace_back(line[i - 1], line[i]);
    if (edges.empty()) {
        out.Element(Comment(L"lines == 0"));
        return;
    }
    out.Open(L"lines");
    out.Attribute(L"material", symbol);
    out.Attribute(L"count", std::to_wstring(edges.size()));
    // The sole input, so each end point takes just one index, that of its position.
    out.Element(Input(L"VERTEX", dae_UrlWithSuffix(dae_VerticesId(n)), 0));
    IndexText(out, edges, [](std::wstring& text, const std::pair<int, int>& e) {
        AppendInt(text, std::max(e.first, 0));
        text += L"  ";
        AppendInt(text, std::max(e.second, 0));
        text += L"  \t";
    });
    out.Close();
}

// Without a texture the result is an XML comment node, not an image element, so the caller has to
// decide where it may stand.
Xml_E DAE_Image(const std::wstring& imageId, const std::wstring& texture)
{
    if (texture.empty())
        return Comment(L"texPath ... empty");
    Xml_E image(L"image");
    image.AddAttribute(L"id", imageId);
    image.AddChild(DAE_InitFrom(texture));
    return image;
}

Xml_E DAE_InitFrom(const std::wstring& text) { return WithText(L"init_from", text); }
Xml_E DAE_SourceText(const std::wstring& text) { return WithText(L"source", text); }

// Here init_from holds the id of an image, not a path. A texture is found in steps: the diffuse
// texture names "sampler", the sampler names "surface", the surface names the image id, and the
// image in library_images holds the path.
Xml_E DAE_SurfaceParam(const std::wstring& imageId)
{
    Xml_E surface(L"surface");
    surface.AddAttribute(L"type", L"2D");
    surface.AddChild(DAE_InitFrom(imageId));
    Xml_E param(L"newparam");
    param.AddAttribute(L"sid", L"surface");
    param.AddChild(std::move(surface));
    return param;
}

Xml_E DAE_SamplerParam()
{
    Xml_E param(L"newparam");
    param.AddAttribute(L"sid", L"sampler");
    param.AddChild(WithChild(L"sampler2D", DAE_SourceText(L"surface")));
    return param;
}

Xml_E DAE_Color(int color, DaeForm form) { return WithText(L"color", ColorText(color, form)); }
Xml_E DAE_DiffuseColor(int color, DaeForm form) { return WithChild(L"diffuse", DAE_Color(color, form)); }

Xml_E DAE_DiffuseTexture(const std::wstring& texcoord)
{
    Xml_E texture(L"texture");
    texture.AddAttribute(L"texture", L"sampler");
    texture.AddAttribute(L"texcoord", texcoord);
    return WithChild(L"diffuse", std::move(texture));
}

Xml_E DAE_ColorPhong(int color, DaeForm form) { return WithChild(L"phong", DAE_DiffuseColor(color, form)); }
Xml_E DAE_TexturePhong(const std::wstring& texcoord) { return WithChild(L"phong", DAE_DiffuseTexture(texcoord)); }

static Xml_E DaeTechnique(Xml_E phong)
{
    Xml_E technique(L"technique");
    technique.AddAttribute(L"sid", L"t0");
    technique.AddChild(std::move(phong));
    return technique;
}

Xml_E DAE_ColorTechnique(int color, DaeForm form) { return DaeTechnique(DAE_ColorPhong(color, form)); }
Xml_E DAE_TextureTechnique(const std::wstring& texcoord) { return DaeTechnique(DAE_TexturePhong(texcoord)); }

// A textured effect carries the texture alone and leaves the colour argument unused; otherwise the
// colour is written and imageId and texcoord are unused. The two newparam elements go before the
// technique, as the schema orders them.
Xml_E DAE_Effect(const std::wstring& effectId, bool textured, const std::wstring& imageId,
                 const std::wstring& texcoord, int color, DaeForm form)
{
    Xml_E profile(L"profile_COMMON");
    if (textured) {
        profile.AddChild(DAE_SurfaceParam(imageId));
        profile.AddChild(DAE_SamplerParam());
        profile.AddChild(DAE_TextureTechnique(texcoord));
    } else {
        profile.AddChild(DAE_ColorTechnique(color, form));
    }
    Xml_E effect(L"effect");
    effect.AddAttribute(L"id", effectId);
    effect.AddChild(std::move(profile));
    return effect;
}

// The url is written as given and must already start with "#", whereas DAE_InstanceGeometry takes
// plain ids and adds the sign itself.
Xml_E DAE_Material(const std::wstring& materialId, const std::wstring& effectUrl)
{
    Xml_E instance(L"instance_effect");
    instance.AddAttribute(L"url", effectUrl);
    Xml_E material(L"material");
    material.AddAttribute(L"id", materialId);
    material.AddChild(std::move(instance));
    return material;
}

// Ties the symbol in the polylist's material attribute to a real material. The symbol must be
// spelled as in the mesh, or the geometry stays without its material.
Xml_E DAE_BindMaterial(const std::wstring& symbol, const std::wstring& targetUrl, const std::wstring& texcoord)
{
    Xml_E bind(L"bind_vertex_input");
    bind.AddAttribute(L"semantic", texcoord);
    bind.AddAttribute(L"input_semantic", L"TEXCOORD");
    bind.AddAttribute(L"input_set", L"0");
    Xml_E instance(L"instance_material");
    instance.AddAttribute(L"symbol", symbol);
    instance.AddAttribute(L"target", targetUrl);
    instance.AddChild(std::move(bind));
    return WithChild(L"bind_material", WithChild(L"technique_common", std::move(instance)));
}

Xml_E DAE_InstanceGeometry(const std::wstring& n, const std::wstring& materialId, const std::wstring& symbol,
                           const std::wstring& texcoord)
{
    Xml_E instance(L"instance_geometry");
    instance.AddAttribute(L"url", dae_UrlWithSuffix(n));
    instance.AddChild(DAE_BindMaterial(symbol, dae_UrlWithSuffix(materialId), texcoord));
    return instance;
}

// The angle is in degrees. Only the horizontal one is given, so the viewer derives the vertical
// one from its own aspect ratio.
Xml_E DAE_Camera(const std::wstring& id, double xfov, double zfar, DaeForm form)
{
    Xml_E perspective(L"perspective");
    perspective.AddChild(WithText(L"xfov", CameraNumber(xfov, form)));
    perspective.AddChild(WithText(L"znear", L"0.0001"));
    perspective.AddChild(WithText(L"zfar", CameraNumber(zfar, form)));
    Xml_E camera(L"camera");
    camera.AddAttribute(L"id", id);
    camera.AddChild(WithChild(L"optics", WithChild(L"technique_common", std::move(perspective))));
    return camera;
}

// The lookat holds nine numbers: the eye, the point looked at and the up direction, which is +Y to
// suit a Y up document.
Xml_E DAE_CameraNode(const std::wstring& nodeId, const std::wstring& cameraId, const P3& eye, const P3& target,
                     DaeForm form)
{
    std::wstring lookat;
    const auto point = [&](const P3& p) {
        // Gons: blanks inside a point, a tab after it; Pgons: tabs, two after.
        const wchar_t* in = form == DaeForm::Gons ? L" " : L"\t";
        lookat += NumberText(p.x, form) + in + NumberText(p.y, form) + in + NumberText(p.z, form);
        lookat += form == DaeForm::Gons ? L"\t" : L"\t\t";
    };
    point(eye);
    point(target);
    lookat += form == DaeForm::Gons ? L"0 1 0" : L"0\t1\t0";
    Xml_E camera(L"instance_camera");
    camera.AddAttribute(L"url", dae_UrlWithSuffix(cameraId));
    Xml_E node(L"node");
    node.AddAttribute(L"id", nodeId);
    node.AddChild(WithText(L"lookat", lookat));
    node.AddChild(std::move(camera));
    return node;
}

// ---- the document ----

DaeFrame DaeFrameOf(const Box3& box)
{
    DaeFrame frame;
    frame.center = (box.min + box.max).Scale(0.5);
    frame.diagonal = (box.max - box.min).Length();
    // Right and left are offsets from the centre, not positions, and mirror each other in x. A box
    // of 2 x 3 x 6 has a diagonal of 7, so each eye stands 21 away; with zfar at ten diagonals,
    // 70, the whole box lies well within range.
    frame.right = P3(7, 6, 10).Unit().Scale(frame.diagonal * 3);
    frame.left = P3(-7, 6, 10).Unit().Scale(frame.diagonal * 3);
    return frame;
}

// Calls next once for each index, in rising order, and lets each set go at the end of its round,
// so a source may give its sets away. The names must already be unique as ids. Only the small
// elements are kept until the end; the geometry data goes straight to the sink.
void DaeWriteDocument(Xml_Sink& out, const DaeDocument& doc, size_t count, const DaeSetSource& next)
{
    const DaeForm form = doc.form;
    out.OpenWith(DAE_Root());
    Xml_E asset = form == DaeForm::Gons ? DAE_Asset() : DaeAssetTimes();
    if (form == DaeForm::Gons)
        Xml_AddCommentLines(asset, doc.header);
    else
        for (const std::wstring& entry : doc.header)
            Xml_AddCommentText(asset, entry);
    out.Element(asset);

    Xml_E images(L"library_images");
    Xml_E effects(L"library_effects");
    Xml_E materials(L"library_materials");
    // Not a library but the scene node that collects one instance_geometry for each set written.
    Xml_E geometries(L"node");
    geometries.AddAttribute(L"id", kFixedIds[3]);
    MessageMFC progress(L"Export DAE ...", UINT(count));
    if (form == DaeForm::Pgons)
        progress.SetBarColor(0xC0C000);
    // A library holds one element at least: each is written only when it has one.
    bool geometryLibrary = false;
    for (size_t i = 0; i < count; ++i) {
        progress.Step();
        DaeSet set = next(i);
        const std::wstring& n = set.name;
        // A set without faces leaves just a comment and adds nothing to the other libraries, so
        // nothing refers to a geometry that does not exist.
        if (set.set.Faces().empty()) {
            out.Element(Comment(n + doc.faceless));
            continue;
        }
        const bool textured = !set.texture.empty();
        // Opened at the first set that has faces, and closed after the loop only if that happened.
        // When every set is faceless, neither call is made and the elements stay balanced.
        if (!geometryLibrary)
            out.Open(L"library_geometries");
        geometryLibrary = true;
        out.Open(L"geometry");
        out.Attribute(L"id", n);
        Xml_E image = DAE_Image(L"I_" + n, set.texture);
        // A real image waits for library_images; the comment that stands for a missing one goes
        // into the geometry element just opened.
        textured ? (void)images.AddChild(std::move(image)) : out.Element(image);
        DAE_Mesh(out, set.set, n, L"M_S_" + n, textured, form);
        out.Close();
        // The ids here must be those that IdsOf lists: the instance points to M_, M_ points to E_,
        // and a textured E_ points to I_.
        effects.AddChild(DAE_Effect(L"E_" + n, textured, L"I_" + n, kTexcoord, set.set.GetColor(), form));
        materials.AddChild(DAE_Material(L"M_" + n, dae_UrlWithSuffix(L"E_" + n)));
        geometries.AddChild(DAE_InstanceGeometry(n, L"M_" + n, L"M_S_" + n, kTexcoord));
    }
    if (geometryLibrary)
        out.Close();
    // Empty libraries are left out: a model without textures gets no library_images.
    for (const Xml_E* library : {&images, &effects, &materials})
        if (library->GetChildCount() > 0)
            out.Element(*library);

    const DaeFrame& frame = doc.frame;
    Xml_E cameras(L"library_cameras");
    cameras.AddChild(DAE_Camera(L"ID_camera_R_STD", doc.xfov, frame.diagonal * 10, form));
    cameras.AddChild(DAE_Camera(L"ID_camera_L_STD", doc.xfov, frame.diagonal * 10, form));
    out.Element(cameras);
    Xml_E scene(L"visual_scene");
    scene.AddAttribute(L"id", L"ID_visual_scene");
    // The node is complete only after the loop, which is why the scene is written behind the
    // libraries.
    scene.AddChild(std::move(geometries));
    scene.AddChild(DAE_CameraNode(kFixedIds[4], L"ID_camera_R_STD",
                                  frame.center + frame.right, frame.center, form));
    scene.AddChild(DAE_CameraNode(kFixedIds[5], L"ID_camera_L_STD",
                                  frame.center + frame.left, frame.center, form));
    out.Element(WithChild(L"library_visual_scenes", std::move(scene)));
    Xml_E instance(L"instance_visual_scene");
    instance.AddAttribute(L"url", L"#ID_visual_scene");
    out.Element(WithChild(L"scene", std::move(instance)));
    out.Close();
}

// ---- the polygon-set writer ----

std::wstring GonsA_ToDAE_Header(const GonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    // Takes the first entry, so at least one must come back for this writer.
    return ExportHeaderEntries(ExportWriter::GonsDae, sizes).front();
}

// Expects a model in millimetres with Z up and writes it in metres with Y up, the inverse of what
// to_GonsA does on reading.
void GonsA_WriteDAE(Xml_Sink& out, GonsA model, const std::vector<std::wstring>& header,
                    const ExportStamps& stamps)
{
    DaeDocument doc;
    doc.form = DaeForm::Gons;
    doc.faceless = L"\tGons1  GetCountPoly = 0";
    // Stays ahead of the turn and the scale, so that a generated header describes the model as it
    // was passed in. A header from the caller is used unchanged.
    doc.header = header.empty() ? SplitLines(GonsA_ToDAE_Header(model, L"", stamps), true) : header;
    // A turn of -90 degrees about X takes (x, y, z) to (x, z, -y); with the scale below, the point
    // (1000, 2000, 3000) ends as (1, 3, -2).
    model = GonsA_Rotate(std::move(model), {-std::numbers::pi / 2, 0, 0});
    model = GonsA_Scale(std::move(model), {0.001, 0.001, 0.001});
    model = GonsA_UniqueName(std::move(model));
    std::vector<std::wstring> names;
    names.reserve(model.size());
    for (const Gons1& set : model)
        names.push_back(set.GetName());
    // The ids are kept in a list beside the model; its sets hold on to their own names.
    names = DAE_UniqueIdNames(std::move(names));
    // Measured after the turn and the scale, so the cameras use the same axes and unit as the
    // points, and before the sets are moved out below.
    const Box3 box = GonsA_GetExtent(model);
    doc.frame = DaeFrameOf(box);
    // The view angle from the eye point, as the 3D view measures it.
    doc.xfov = BoxViewAngle(doc.frame.center, doc.frame.center + doc.frame.right, box) * 180 / std::numbers::pi;
    // Each set is moved out of the model when asked for, so an index can be served only once.
    DaeWriteDocument(out, doc, model.size(), [&](size_t i) {
        DaeSet set{std::move(model[i]), names[i], L""};
        // Read from the set in its new place, as model[i] has been moved from by now.
        set.texture = set.set.GetTexture();
        return set;
    });
}

Xml_E GonsA_ToDAE(GonsA model, const std::vector<std::wstring>& header, const ExportStamps& stamps)
{
    return AsTree([&](Xml_Sink& out) { GonsA_WriteDAE(out, std::move(model), header, stamps); });
}

// True only when the output could be begun and the finished document committed; if it cannot be
// begun, nothing is converted.
bool GonsA_SaveDAEFile(GonsA model, const std::vector<std::wstring>& header, const std::wstring& path,
                       const ExportStamps& stamps)
{
    Xml_OutStream out;
    if (!out.Begin(path))
        return false;
    GonsA_WriteDAE(out, std::move(model), header, stamps);
    return out.Commit();
}
