/*
 * Writes the drawing side's polygon sets as a COLLADA document by passing one fixed number form to
 * builders shared with the other writer. PgonsA_ToDAE opens the output, PgonsA_WriteDAE turns,
 * scales and renames a copy of the model, and DaeWriteDocument then pulls the sets from that copy
 * one at a time through a callback. The small CS functions forward to the shared builders, adding
 * the form where one is taken. Where a builder streams into a sink, its element-returning twin
 * runs the same code into a tree.
 */
#include "xmlformats/DAEWriteCS.h"

#include <numbers>

#include "geometry/Eye.h"
#include "meshio/ExportHeader.h"
#include "meshio/TextureFiles.h"
#include "xmlformats/DAEWriteDoc.h"

namespace {

// Passed to each shared builder that takes a form, so numbers and empty sources come out alike
// throughout the document.
constexpr DaeForm kCS = DaeForm::Pgons;

// Gives an element the same content as the streamed text, because the same writer fills both. The
// writer runs before this returns, so lambdas may capture locals by reference.
template <typename Write> Xml_E AsTree(Write write)
{
    Xml_TreeSink tree;
    write(tree);
    return tree.Result();
}

} // namespace

std::wstring dae_IdWithSuffixCS(const std::wstring& id, const std::wstring& suffix, const std::wstring& suffix2)
{
    return id + suffix + suffix2;
}
std::wstring dae_PositionIdCS(const std::wstring& id) { return dae_PositionId(id); }
std::wstring dae_NormalIdCS(const std::wstring& id) { return dae_NormalId(id); }
std::wstring dae_TexCoordIdCS(const std::wstring& id) { return dae_TexCoordId(id); }
std::wstring dae_VerticesIdCS(const std::wstring& id) { return dae_VerticesId(id); }
std::wstring dae_ArrayIdCS(const std::wstring& id) { return dae_ArrayId(id); }
// The suffixes are joined first because the shared builder is given a single one: "a", "-b" and
// "c" give "#a-bc".
std::wstring dae_UrlWithSuffixCS(const std::wstring& id, const std::wstring& suffix, const std::wstring& suffix2)
{
    return dae_UrlWithSuffix(id, suffix + suffix2);
}
std::wstring DAE_UrlCS(const Xml_E& element) { return DAE_Url(element); }

Xml_E DAE_RootCS() { return DAE_Root(); }
Xml_E DAE_AssetCS() { return DaeAssetTimes(); }

void DAE_Source3CS(Xml_Sink& out, const std::wstring& id, const Vector3List& vectors)
{
    DaeSource3(out, id, vectors, kCS);
}
void DAE_PositionSourceCS(Xml_Sink& out, const std::wstring& n, const Vector3List& points)
{
    DAE_Source3CS(out, dae_PositionId(n), points);
}
void DAE_NormalSourceCS(Xml_Sink& out, const std::wstring& n, const Vector3List& normals)
{
    DAE_Source3CS(out, dae_NormalId(n), normals);
}
void DAE_TexCoordSourceCS(Xml_Sink& out, const std::wstring& n, const Vector2List& texCoords)
{
    DaeSource2(out, dae_TexCoordId(n), texCoords, kCS);
}
Xml_E DAE_Source3CS(const std::wstring& id, const Vector3List& vectors)
{
    return AsTree([&](Xml_Sink& out) { DAE_Source3CS(out, id, vectors); });
}
Xml_E DAE_TexCoordSourceCS(const std::wstring& n, const Vector2List& texCoords)
{
    return AsTree([&](Xml_Sink& out) { DAE_TexCoordSourceCS(out, n, texCoords); });
}

Xml_E DAE_Accessor3CS(size_t count, const std::wstring& sourceUrl) { return DAE_Accessor3(count, sourceUrl); }
Xml_E DAE_Accessor2CS(size_t count, const std::wstring& sourceUrl) { return DAE_Accessor2(count, sourceUrl); }
Xml_E DAE_VerticesCS(const std::wstring& n) { return DAE_Vertices(n); }
Xml_E DAE_VertexInputCS(const std::wstring& n, int offset) { return DAE_VertexInput(n, offset); }
Xml_E DAE_NormalInputCS(const std::wstring& n, int offset) { return DAE_NormalInput(n, offset); }
Xml_E DAE_TexCoordInputCS(const std::wstring& n, int offset) { return DAE_TexCoordInput(n, offset); }

Xml_E DAE_PolylistCS(const std::wstring& n, const std::wstring& symbol, const GonsFaceList& faces, DaeCorners corners)
{
    return DAE_Polylist(n, symbol, faces, corners, kCS);
}

Xml_E DAE_LinesCS(const std::wstring& n, const std::wstring& symbol, const GonsLineList& lines)
{
    return AsTree([&](Xml_Sink& out) { DAE_LinesCS(out, n, symbol, lines); });
}

void DAE_MeshCS(Xml_Sink& out, const Gons1& set, const std::wstring& n, const std::wstring& symbol, bool textured)
{
    DAE_Mesh(out, set, n, symbol, textured, kCS);
}

// The set is converted to lists once, outside the lambda, and the sink overload does the rest. The
// lists outlive the call that reads them.
Xml_E DAE_MeshCS(const d3D_Pgons1& set, const std::wstring& n, const std::wstring& symbol, bool textured)
{
    const Gons1 lists = Gons1::Gons1_Pgons1(set);
    return AsTree([&](Xml_Sink& out) { DAE_MeshCS(out, lists, n, symbol, textured); });
}

Xml_E DAE_ImageCS(const std::wstring& imageId, const std::wstring& texture) { return DAE_Image(imageId, texture); }
Xml_E DAE_SurfaceParamCS(const std::wstring& imageId) { return DAE_SurfaceParam(imageId); }
Xml_E DAE_SamplerParamCS() { return DAE_SamplerParam(); }
Xml_E DAE_ColorCS(int color) { return DAE_Color(color, kCS); }
Xml_E DAE_ColorTechniqueCS(int color) { return DAE_ColorTechnique(color, kCS); }
Xml_E DAE_TextureTechniqueCS(const std::wstring& texcoord) { return DAE_TextureTechnique(texcoord); }
Xml_E DAE_EffectCS(const std::wstring& effectId, bool textured, const std::wstring& imageId,
                   const std::wstring& texcoord, int color)
{
    return DAE_Effect(effectId, textured, imageId, texcoord, color, kCS);
}
Xml_E DAE_MaterialCS(const std::wstring& materialId, const std::wstring& effectUrl)
{
    return DAE_Material(materialId, effectUrl);
}
Xml_E DAE_BindMaterialCS(const std::wstring& symbol, const std::wstring& targetUrl, const std::wstring& texcoord)
{
    return DAE_BindMaterial(symbol, targetUrl, texcoord);
}
Xml_E DAE_CameraCS(const std::wstring& id, double xfov, double zfar) { return DAE_Camera(id, xfov, zfar, kCS); }
Xml_E DAE_CameraNodeCS(const std::wstring& nodeId, const std::wstring& cameraId, const P3& eye, const P3& target)
{
    return DAE_CameraNode(nodeId, cameraId, eye, target, kCS);
}

std::wstring PgonsA_ToDAE_Header(const d3D_PgonsA& model, const std::wstring& outputPath, const std::wstring& extra,
                                 const ExportStamps& stamps)
{
    // Measures the model exactly as passed in, so the caller must hand over the one not yet turned
    // or scaled. The extra text follows the first entry directly, without a separator.
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    return ExportHeaderEntries(ExportWriter::PgonsDae, sizes).front() + extra;
}

void PgonsA_WriteDAE(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath,
                     const std::wstring& extra, const ExportStamps& stamps)
{
    DaeDocument doc;
    doc.form = kCS;
    doc.faceless = L"\td3D_Pgons1  GetCount = 0";
    // Built from the caller's model and not from the copy, whose size is about to change by a
    // factor of 1000.
    doc.header = {PgonsA_ToDAE_Header(model, outputPath, extra, stamps)};
    d3D_PgonsA copy;
    copy.Copy(model);
    // A quarter turn back about X brings Z up to Y up, and the scale then makes metres of
    // millimetres: a height of 2000 along Z ends as 2 along Y.
    copy.Rotate({-std::numbers::pi / 2, 0, 0});
    copy.Scale({0.001, 0.001, 0.001});
    copy.MakeMaterialNamesUnique();
    std::vector<std::wstring> names;
    for (int i = 0; i < copy.GetCount(); ++i)
        names.push_back(copy.ElementAt(i).GetName());
    // Names are collected after the materials were made unique, one per set in set order, since
    // the callback below picks them by set index.
    names = DAE_UniqueIdNames(std::move(names));
    // Taken after the turn and scale, as the cameras stand in written coordinates, and before the
    // callback starts emptying the sets.
    const Box3 box = copy.GetExtent();
    doc.frame = DaeFrameOf(box);
    EyeV right = EyeV::EyeV_Preset('R');
    // The right eye's field of view serves both cameras; the left eye's offset differs only in the
    // sign of x. The angle goes from radians to degrees, so pi/4 is written as 45.
    right.Set(doc.frame.right, '3', doc.frame.center);
    doc.xfov = right.FieldOfView(box) * 180 / std::numbers::pi;
    DaeWriteDocument(out, doc, size_t(copy.GetCount()), [&](size_t i) {
        // This refers into the copy, so the lists and the texture name must be read before the
        // element is replaced below. Replacing it keeps the count, and later indices stay valid.
        const d3D_Pgons1& set = copy.ElementAt(int(i));
        DaeSet prepared{Gons1::Gons1_Pgons1(set), names[i], L""};
        prepared.texture = TextureUrlForOutput(outputPath, set.GetTexture());
        // The set's copy is not needed again: free it while the rest is written.
        copy.At(int(i)) = d3D_Pgons1();
        return prepared;
    });
}

bool PgonsA_ToDAE(const d3D_PgonsA& model, const std::wstring& outputPath, const std::wstring& extra,
                  const ExportStamps& stamps)
{
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    PgonsA_WriteDAE(out, model, outputPath, extra, stamps);
    // The new text takes the file's place only here, so a failure up to this point leaves the old
    // file whole.
    return out.Commit();
}
