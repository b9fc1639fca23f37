#include "xmlformats/DAEToGons.h"

#include <cmath>
#include <numbers>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "geometry/Triangulation.h"
#include "meshio/EFK.h"
#include "meshio/EqaDump.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelShape.h"
#include "meshio/ReadThreads.h"
#include "meshio/TextureFiles.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/ReadFailure.h"
#include "system/TeamLoop.h"
#include "system/Xml_Read.h"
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
        materials.emplace_back(m.id, image ? TextureNameOfUrl(image->init_from) : std::wstring(),
                               int(effect ? effect->color : kDaeEffectColor));
    }
    return materials;
}

namespace {

// One part placed by one record. take: the part's last placement, which
// takes the part over instead of copying it.
template <typename Part> struct Placement {
    Part* part;
    const dae_node* record;
    const std::wstring* geometryId;
    const Material* material;
    bool take;
};

// The placements in the result's order: records in order, for each the
// parts of the first geometry of its url whose name is its symbol. With
// moving, the last placement of each part takes it.
template <typename Doc> auto Placements(Doc& doc, const std::vector<Material>& materials, bool moving)
{
    using Part = std::remove_reference_t<decltype(doc.geometries[0].gons[0])>;
    std::unordered_map<std::wstring, decltype(&doc.geometries[0])> geometries;
    geometries.reserve(doc.geometries.size());
    for (auto& geometry : doc.geometries)
        geometries.try_emplace(geometry.id, &geometry);
    std::unordered_map<std::wstring, const Material*> materialOf;
    for (const Material& m : materials)
        materialOf.try_emplace(m.GetName(), &m);
    std::vector<Placement<Part>> placements;
    for (const dae_node& record : doc.visual_scenes) {
        auto* geometry = record.url.empty() ? nullptr : Lookup(geometries, record.url);
        if (!geometry)
            continue;
        const Material* material = Lookup(materialOf, record.target);
        for (Part& part : geometry->gons)
            if (part.GetName() == record.symbol)
                placements.push_back({&part, &record, &geometry->id, material, false});
    }
    if (moving) {
        std::unordered_set<const Gons1*> later;
        for (size_t i = placements.size(); i-- > 0;)
            placements[i].take = later.insert(placements[i].part).second;
    }
    return placements;
}

// The turn to Z up and the scale to millimetres of one placed set.
void ToZUpMillimetres(Gons1& set, const dae_asset& asset)
{
    if (asset.up == L'X')
        DAE_TransformSet(set, kXUpToZUp);
    else if (asset.y_up == 1)
        Gons1_Rotate(set, {std::numbers::pi / 2, 0, 0});
    const double meter = asset.meter > 0 && std::isfinite(asset.meter) ? asset.meter : 1.0;
    Gons1_Scale(set, {meter * 1000, meter * 1000, meter * 1000});
}

template <typename Part> Gons1 CopyOrTake(Part& part, bool take)
{
    if constexpr (std::is_const_v<Part>)
        return part;
    else
        return take ? std::move(part) : Gons1(part);
}

template <typename Part> Gons1 Place(const Placement<Part>& p, const dae_asset& asset, bool diagnostics)
{
    Gons1 placed = CopyOrTake(*p.part, p.take);
    if (p.material) {
        placed.SetName(*p.geometryId);
        placed.SetTexture(p.material->GetTexture());
        placed.SetColor(p.material->GetColor());
    }
    if (p.record->matrix != kDaeIdentity) {
        DAE_TransformSet(placed, p.record->matrix);
        if (diagnostics) {
            DaeErrText(Matrix4x4ToText(p.record->matrix) + L"\n");
            DumpGonsToEQA({*p.part, placed});
        }
    }
    ToZUpMillimetres(placed, asset);
    return placed;
}

// The bytes of the lists the placements copy or take.
template <typename Part> uint64_t PlacedBytes(const std::vector<Placement<Part>>& placements)
{
    uint64_t bytes = 0;
    for (const Placement<Part>& p : placements)
        bytes += p.part->Points().size() * sizeof(Vector3<double>) +
                 p.part->NormalList().size() * sizeof(Vector3<double>) +
                 p.part->TexCoordList().size() * sizeof(Vector2<double>) + p.part->Faces().HeapBytes();
    return bytes;
}

// to_GonsA over a document that may give up its parts (Doc not const). The
// placements are independent: from ThreadsFromBytes() of lists on they are
// shared out to the threads, copies first, as a part is taken over only
// once every copy of it is made (in order, the last placement of a part
// comes after its copies). The diagnostics, which show each part beside its
// placement in order, place one at a time and always copy.
template <typename Doc> GonsA PlaceRecords(Doc& doc)
{
    const std::vector<Material> materials = DAE_BuildMaterials(doc);
    const bool diagnostics = DaeDiagnosticsOn();
    const auto placements = Placements(doc, materials, !std::is_const_v<Doc> && !diagnostics);
    GonsA result;
    result.resize(placements.size());
    {
        MessageMFC progress(L"DAE 変換中 ...", UINT(placements.size()));
        const auto place = [&](size_t i) {
            result[i] = Place(placements[i], doc.asset, diagnostics);
            progress.Step();
        };
        if (diagnostics || PlacedBytes(placements) < ThreadsFromBytes()) {
            for (size_t i = 0; i < placements.size(); ++i)
                place(i);
        } else {
            for (const bool take : {false, true}) {
                std::vector<size_t> chosen;
                for (size_t i = 0; i < placements.size(); ++i)
                    if (placements[i].take == take)
                        chosen.push_back(i);
                ForEachOnTeam(int(chosen.size()), [&](int k) { place(chosen[size_t(k)]); });
            }
        }
        progress.Clear();
    }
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

namespace {

// What a document held that placed no shape.
struct DaeHeld {
    size_t geometries = 0, faced = 0, instances = 0;
    explicit DaeHeld(const dae_COLLADA& doc) : geometries(doc.geometries.size()), instances(doc.visual_scenes.size())
    {
        for (const dae_geometry& g : doc.geometries)
            faced += GonsA_HoldsShape(g.gons);
    }
};

// Why the document of the path placed no shape, told through
// ReportReadFailure.
void ReportNoShape(const std::wstring& path, const DaeHeld& held, const DaeIndexCounts& counts)
{
    const auto fail = [](const std::wstring& what, const wchar_t* element) {
        ReportReadFailure(L"COLLADA", what, ElementAt(element));
    };
    if (held.geometries == 0 && FileExistsW(path)) {
        const std::wstring head = LoadTextHead(path.c_str(), 65536);
        const std::wstring root = Xml_RootName(head);
        if (!StartsAsMarkup(head))
            return ReportReadFailure(L"COLLADA", L"XML の文書ではありません");
        if (!root.empty() && root != L"COLLADA")
            return ReportReadFailure(L"COLLADA", L"最上位の要素が <COLLADA> ではありません", ElementAt(root));
    }
    if (held.geometries == 0)
        return fail(L"形状がありません", L"geometry");
    if (counts.droppedFaces > 0 && held.faced == 0)
        return fail(L"面 " + std::to_wstring(counts.droppedFaces) + L" 個の頂点番号が頂点の外です", L"p");
    if (held.faced == 0)
        return fail(L"形状に読める面も線もありません", L"mesh");
    if (held.instances == 0)
        return fail(L"シーンが形状を一つも置いていません", L"instance_geometry");
    fail(L"置かれた形状に読める面も線もありません", L"instance_geometry");
}

// The document parsed by parse() under the path's read scope, placed, named
// after the path, its textures resolved beside it.
template <typename Parse> GonsA FromDocumentOf(const std::wstring& path, Parse&& parse)
{
    DaeReadScope scope(path);
    dae_COLLADA doc = parse();
    const DaeHeld held(doc);
    GonsA model = to_GonsA(std::move(doc));
    if (!GonsA_HoldsShape(model) && ReadFailureWanted())
        ReportNoShape(path, held, *DaeCounts());
    model.SetName(path.c_str());
    return GonsA_ResolveTextures(std::move(model));
}

} // namespace

GonsA GonsA_FromDAE(const wchar_t* pathSz)
{
    const std::wstring path = pathSz ? pathSz : L"";
    return FromDocumentOf(path, [&path] { return DAE_ParseFile(path); });
}

GonsA GonsA_FromDAEBytes(const unsigned char* data, size_t size, const wchar_t* pathSz)
{
    const std::wstring path = pathSz ? pathSz : L"";
    return FromDocumentOf(path, [&] { return DAE_ParseBytes(data, size); });
}

DaeFilled DaeFilled::Read(FillingBytes& bytes)
{
    DaeFilled read;
    if (DaeDiagnosticsOn())
        return read;
    DaeReadScope scope(L"");
    read.document = DAE_ParseFilling(bytes, read.whole);
    read.counts = scope.TakeCounts();
    return read;
}

GonsA GonsA_FromFilledDAE(DaeFilled&& read, const wchar_t* pathSz)
{
    const std::wstring path = pathSz ? pathSz : L"";
    return FromDocumentOf(path, [&read] {
        DaeCounts()->Add(read.counts);
        return std::move(read.document);
    });
}
