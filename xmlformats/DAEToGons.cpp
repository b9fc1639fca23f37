#include "xmlformats/DAEToGons.h"

#include <cmath>
#include <numbers>
#include <type_traits>
#include <unordered_map>

#include "geometry/Triangulation.h"
#include "meshio/EFK.h"
#include "meshio/EqaDump.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "system/Message.h"
#include "xmlformats/DAEDiag.h"
#include "xmlformats/DAERead.h"

namespace {

// The first item of each id.
template <typename T> std::unordered_map<std::wstring, const T*> FirstOfEachId(const std::vector<T>& list)
{
    std::unordered_map<std::wstring, const T*> index;
    index.reserve(list.size());
    for (const T& item : list)
        index.try_emplace(item.id, &item);
    return index;
}

template <typename Map> auto Lookup(const Map& map, const std::wstring& key) -> typename Map::mapped_type
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

// The cofactor matrix of the 3 x 3 part, signed by its determinant: the
// inverse transpose up to a positive factor, defined also when singular.
std::array<double, 9> NormalMatrix(const DaeMatrix& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    std::array<double, 9> n = {e * i - f * h, f * g - d * i, d * h - e * g, c * h - b * i, a * i - c * g,
                               b * g - a * h, b * f - c * e, c * d - a * f, a * e - b * d};
    const double det = a * n[0] + b * n[1] + c * n[2];
    if (det < 0)
        for (double& v : n)
            v = -v;
    return n;
}

const DaeMatrix kXUpToZUp = {0, -1, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0, 1};

void ReportLists(const dae_COLLADA& doc, const std::vector<Material>& materials)
{
    if (!DaeDiagnosticsOn())
        return;
    std::wstring text = L"\n";
    const auto list = [&](const wchar_t* label, const std::wstring& body) {
        text += L"\n";
        text += label;
        text += L"\n" + body;
    };
    list(L"image       \t", DAE_ListToText(doc.images));
    list(L"effect      \t", DAE_ListToText(doc.effects));
    list(L"material    \t", DAE_ListToText(doc.materials));
    list(L"geometry    \t", DAE_ListToText(doc.geometries));
    list(L"node        \t", DAE_ListToText(doc.nodes));
    list(L"visual_scene\t", DAE_ListToText(doc.visual_scenes));
    text += L"\n";
    list(L"material    \t", DAE_ListToText(materials));
    text += L"\n";
    DaeErrText(text);
}

} // namespace

void DAE_TransformSet(Gons1& set, const DaeMatrix& m)
{
    // In place: a placement already holds its own copy of the points.
    Vector3List points = set.TakePoints();
    TransformVector3ListInPlace(m, points);
    set.SetPoints(std::move(points));
    const std::array<double, 9> n = NormalMatrix(m);
    Vector3List normals = set.TakeNormals();
    for (Vector3<double>& v : normals) {
        const Vector3<double> t{n[0] * v.x + n[1] * v.y + n[2] * v.z, n[3] * v.x + n[4] * v.y + n[5] * v.z,
                                n[6] * v.x + n[7] * v.y + n[8] * v.z};
        const double length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        v = length > 0 && std::isfinite(length) ? Vector3<double>{t.x / length, t.y / length, t.z / length} : t;
    }
    set.SetNormals(std::move(normals));
}

std::vector<Material> DAE_BuildMaterials(const dae_COLLADA& doc)
{
    const auto effects = FirstOfEachId(doc.effects);
    const auto images = FirstOfEachId(doc.images);
    std::vector<Material> materials;
    materials.reserve(doc.materials.size());
    for (const dae_material& m : doc.materials) {
        const dae_effect* effect = Lookup(effects, m.url);
        const dae_image* image = effect && !effect->image.empty() ? Lookup(images, effect->image) : nullptr;
        materials.emplace_back(m.id, image ? image->init_from : std::wstring(),
                               int(effect ? effect->color : kDaeEffectColor));
    }
    return materials;
}

namespace {

// to_GonsA over a document that may give up its parts (Doc not const): the
// last placement of each part takes it over, earlier ones copy it. The
// diagnostics, which show the part beside its placement, always copy.
template <typename Doc> GonsA PlaceRecords(Doc& doc)
{
    constexpr bool owned = !std::is_const_v<Doc>;
    const std::vector<Material> materials = DAE_BuildMaterials(doc);
    std::unordered_map<std::wstring, decltype(&doc.geometries[0])> geometries;
    geometries.reserve(doc.geometries.size());
    for (auto& geometry : doc.geometries)
        geometries.try_emplace(geometry.id, &geometry);
    std::unordered_map<std::wstring, const Material*> materialOf;
    for (const Material& m : materials)
        materialOf.try_emplace(m.GetName(), &m);
    const bool diagnostics = DaeDiagnosticsOn();
    // The placements still to come of each part.
    const bool moving = owned && !diagnostics;
    std::unordered_map<const Gons1*, size_t> usesLeft;
    if (moving)
        for (const dae_node& record : doc.visual_scenes)
            if (const auto* geometry = record.url.empty() ? nullptr : Lookup(geometries, record.url))
                for (const Gons1& part : geometry->gons)
                    if (part.GetName() == record.symbol)
                        ++usesLeft[&part];
    GonsA result;
    {
        MessageMFC progress(L"to_GonsA ...", UINT(doc.visual_scenes.size()));
        for (const dae_node& record : doc.visual_scenes) {
            progress.Step();
            auto* geometry = record.url.empty() ? nullptr : Lookup(geometries, record.url);
            if (!geometry)
                continue;
            const Material* material = Lookup(materialOf, record.target);
            const bool identity = record.matrix == kDaeIdentity;
            for (auto& part : geometry->gons) {
                if (part.GetName() != record.symbol)
                    continue;
                bool last = false;
                if (moving) {
                    // A part given up already (its name may now match) is gone.
                    const auto left = usesLeft.find(&part);
                    if (left == usesLeft.end() || left->second == 0)
                        continue;
                    last = --left->second == 0;
                }
                Gons1 placed = last ? std::move(part) : Gons1(part);
                if (material) {
                    placed.SetName(geometry->id);
                    placed.SetTexture(material->GetTexture());
                    placed.SetColor(material->GetColor());
                }
                if (!identity) {
                    DAE_TransformSet(placed, record.matrix);
                    if (diagnostics) {
                        DaeErrText(Matrix4x4ToText(record.matrix) + L"\n");
                        DumpGonsToEQA({part, placed});
                    }
                }
                result.push_back(std::move(placed));
            }
        }
        progress.Clear();
    }
    if (doc.asset.up == L'X') {
        for (Gons1& set : result)
            DAE_TransformSet(set, kXUpToZUp);
    } else if (doc.asset.y_up == 1) {
        result = GonsA_Rotate(std::move(result), {std::numbers::pi / 2, 0, 0});
    }
    const double meter = doc.asset.meter > 0 && std::isfinite(doc.asset.meter) ? doc.asset.meter : 1.0;
    result = GonsA_Scale(std::move(result), {meter * 1000, meter * 1000, meter * 1000});
    ReportLists(doc, materials);
    if (diagnostics)
        open_dump_eqa(result);
    return result;
}

} // namespace

GonsA to_GonsA(const dae_COLLADA& doc)
{
    return PlaceRecords(doc);
}

GonsA to_GonsA(dae_COLLADA&& doc)
{
    return PlaceRecords(doc);
}

GonsA GonsA_FromDAE(const wchar_t* pathSz)
{
    const std::wstring path = pathSz ? pathSz : L"";
    const DaeReadScope scope(path);
    GonsA model = to_GonsA(DAE_ParseFile(path));
    model.SetName(path.c_str());
    return GonsA_ResolveTextures(std::move(model));
}
