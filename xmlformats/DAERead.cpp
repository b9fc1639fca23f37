/*
 * Turns a COLLADA document into a dae_COLLADA: asset, images, effects, materials, geometries and
 * flat lists of placed geometry instances. DAE_Parse works on a tree already in memory; the file,
 * filling and bytes variants go through ParseWalked, which takes selected elements as the walk
 * hands them out and converts a geometry at once, so its XML need not be kept. Both routes end in
 * ParseRoot, which sees the difference only through its two callbacks. ParseRoot indexes the
 * library nodes by id before it reads anything else, because scene and library nodes refer to
 * them. The index holds pointers into the XML, so those elements must stay in place until
 * ParseRoot returns.
 */
#include "xmlformats/DAERead.h"

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "meshio/RangeNumbers.h"
#include "system/NumberText.h"
#include "system/Xml_Read.h"
#include "xmlformats/DAEDiag.h"
#include "xmlformats/DAEMesh.h"

namespace {

const char* const kDaeSpaces = " \t\r\n";

// Drops the first character of a reference without checking that it is "#": "#geo1" gives "geo1".
// A lone "#" gives an empty string, which the callers here take as no reference.
std::wstring Reference(const std::wstring& value)
{
    return value.size() >= 2 ? value.substr(1) : std::wstring();
}

std::vector<double> Doubles(const Xml_E& e)
{
    const Xml_Text& text = e.TextRef();
    return text.IsWide() ? RangeToDoubles(text.Wide(), kDaeSpaces) : RangeToDoubles(text.Narrow(), kDaeSpaces);
}

std::wstring TextOf(const Xml_E* e)
{
    return e ? e->Text() : std::wstring();
}

// A component of DAE_ReadColor: times 256, truncated; a value outside the
// int range counts as the int minimum, as the conversion of the run time
// the files were written for gives it.
uint32_t ColorByte(double value)
{
    const double scaled = std::trunc(value * 256);
    // A NaN fails both comparisons and so takes the INT_MIN branch too, which ends as 0. The range
    // test must come before the cast, since converting a double outside the int range is undefined
    // in C++.
    const int v = scaled > -2147483648.0 && scaled < 2147483648.0 ? int(scaled) : INT_MIN;
    if (v < 0)
        return 0;
    // 0.5 scales to 128 and stays; 1.0 scales to 256, one more than a byte holds, and is capped at
    // 255.
    return std::min(uint32_t(v) & 0xFFFF, 255u);
}

// Matrices are stored row by row and act on column vectors, so the offsets sit at indices 3, 7 and
// 11.
DaeMatrix Translation(double x, double y, double z)
{
    return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
}

// Rotation by the angle (degrees) about the axis; the identity for a null
// axis.
DaeMatrix Rotation(double x, double y, double z, double degrees)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    // Written as a negated comparison so that a NaN length is caught as well; without this test
    // the divisions below would fill the matrix with NaN.
    if (!(length > 0) || !std::isfinite(length))
        return kDaeIdentity;
    x /= length;
    y /= length;
    z /= length;
    // The axis-angle formula for a unit axis, hence the divisions above. Axis 0 0 1 with 90
    // degrees gives c = 0, s = 1, t = 1, which takes the point (1, 0, 0) to (0, 1, 0).
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
    return {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, 0, t * x * y + s * z, t * y * y + c,
            t * y * z - s * x, 0,                 t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0,
            0,                 0,                 0,                 1};
}

void Report(const std::wstring& text)
{
    DaeErrText(text);
}

// The records' list on stderr; built only while the diagnostics are on.
void ReportRecords(const std::vector<dae_node>& records)
{
    if (DaeDiagnosticsOn())
        Report(DAE_ListToText(records));
}

// A walk frame: the node, its composed transform, the next child to visit.
struct NodeFrame {
    const Xml_E* node;
    // Already includes the node's own transforms, not just those of its parents.
    DaeMatrix matrix;
    size_t next;
    // How many instance_node links were followed to get here; a plain child node inherits its
    // parent's number.
    int instanceLevel;
};

// Each transform is multiplied on from the right in document order, so the one listed last acts on
// a point first. With translate 10 0 0 followed by scale 2 2 2, x = 1 becomes 2 and then 12.
DaeMatrix Composed(const Xml_E& node, const DaeMatrix& parent)
{
    DaeMatrix m = parent;
    for (const Xml_E& child : node.Children()) {
        const std::wstring& name = child.Name();
        if (name == L"matrix" || name == L"translate" || name == L"rotate" || name == L"scale")
            m = DAE_Multiply(m, DAE_ReadTransform(child));
    }
    return m;
}

// Looks only at the chain of nodes now open, which is what makes an instance circular. A node that
// was finished and popped may be instanced again.
bool OnStack(const std::vector<NodeFrame>& stack, const Xml_E* node)
{
    for (const NodeFrame& f : stack)
        if (f.node == node)
            return true;
    return false;
}

// Walks the whole subtree with its own stack instead of recursion, so deep nesting does not use up
// the call stack. It descends through elements of other names too.
void ReadIndexedNode(const Xml_E& e, DaeNodeIndex& index)
{
    std::vector<const Xml_E*> stack{&e};
    while (!stack.empty()) {
        const Xml_E* node = stack.back();
        stack.pop_back();
        if (node->Name() == L"node") {
            const std::wstring id = node->GetAttributeValue(L"id");
            // try_emplace leaves an existing entry alone, so of several nodes with the same id the
            // first in document order is the one found.
            if (!id.empty())
                index.try_emplace(id, node);
        }
        const std::vector<Xml_E>& children = node->Children();
        // Pushed in reverse so that they are popped in document order, on which the choice among
        // duplicate ids depends.
        for (size_t i = children.size(); i-- > 0;)
            stack.push_back(&children[i]);
    }
}

// The last one is wanted because ParseRoot overwrites doc.nodes for each library_nodes it meets:
// the index then describes the same library as the final list.
const Xml_E* LastChildNamed(const Xml_E& root, const wchar_t* name)
{
    const Xml_E* last = nullptr;
    for (const Xml_E& child : root.Children())
        if (child.Name() == name)
            last = &child;
    return last;
}

// The document from the root: readGeometries gives the list of a
// library_geometries child, resolve the element a child stands for.
template <typename ReadGeometries>
dae_COLLADA ParseRoot(const Xml_E& root, ReadGeometries readGeometries,
                      const std::function<const Xml_E*(const Xml_E&)>& resolve)
{
    dae_COLLADA doc;
    if (root.Name() != L"COLLADA")
        return doc;
    // Built ahead of the loop because library_visual_scenes may stand before library_nodes in the
    // file.
    DaeNodeIndex index;
    if (const Xml_E* library = LastChildNamed(root, L"library_nodes"))
        index = DAE_IndexLibraryNodes(*resolve(*library));
    // The name is taken from the child in the tree, the content from what it resolves to. A
    // repeated library replaces the result of the earlier one; the lists are not joined.
    for (const Xml_E& stand : root.Children()) {
        const std::wstring& name = stand.Name();
        const Xml_E* child = resolve(stand);
        if (name == L"library_geometries") {
            // Gets the child itself, not the resolved element: in a walked document it is the
            // single geometries that were handed out, not their library.
            doc.geometries = readGeometries(stand);
            continue;
        }
        if (name == L"asset")
            doc.asset = DAE_ReadAsset(*child);
        else if (name == L"library_images")
            doc.images = DAE_ReadImages(*child);
        else if (name == L"library_effects")
            doc.effects = DAE_ReadEffects(*child);
        else if (name == L"library_materials")
            doc.materials = DAE_ReadMaterials(*child);
        else if (name == L"library_nodes")
            doc.nodes = DAE_ReadLibraryNodes(*child, &index);
        else if (name == L"library_visual_scenes")
            doc.visual_scenes = DAE_ReadVisualScenes(*child, &index);
        else
            DAE_ReportElement(*child);
    }
    return doc;
}

// Names the single geometry and not library_geometries, so that meshes can be converted one at a
// time. A name added here reaches the elements list of ParseWalked and must be read through
// resolve.
const wchar_t* const kHandedOut[] = {L"asset",    L"library_images", L"library_effects",      L"library_materials",
                                     L"geometry", L"library_nodes",  L"library_visual_scenes"};

} // namespace

// The product a * b, row by row: applied to a point, b acts first and a second. Composed relies on
// this order.
DaeMatrix DAE_Multiply(const DaeMatrix& a, const DaeMatrix& b)
{
    DaeMatrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[size_t(r * 4 + k)] * b[size_t(k * 4 + c)];
            m[size_t(r * 4 + c)] = sum;
        }
    return m;
}

DaeMatrix DAE_ReadMatrix(const Xml_E& matrix)
{
    if (matrix.Name() != L"matrix")
        return kDaeIdentity;
    const std::vector<double> values = Doubles(matrix);
    // Starts as all zeros, not as the identity: a matrix with fewer than 16 numbers keeps zeros in
    // the rest, and numbers past the sixteenth are ignored.
    DaeMatrix m{};
    for (size_t i = 0; i < 16 && i < values.size(); ++i)
        m[i] = values[i];
    return m;
}

DaeMatrix DAE_ReadTransform(const Xml_E& element)
{
    const std::wstring& name = element.Name();
    if (name == L"matrix")
        return DAE_ReadMatrix(element);
    if (name != L"translate" && name != L"rotate" && name != L"scale")
        return kDaeIdentity;
    std::vector<double> v = Doubles(element);
    // Makes the indexing below valid for short text. Missing numbers count as 0, so a rotate
    // without an angle turns by nothing, while a scale with two numbers flattens z.
    v.resize(4, 0.0);
    if (name == L"translate")
        return Translation(v[0], v[1], v[2]);
    if (name == L"rotate")
        return Rotation(v[0], v[1], v[2], v[3]);
    return {v[0], 0, 0, 0, 0, v[1], 0, 0, 0, 0, v[2], 0, 0, 0, 0, 1};
}

dae_asset DAE_ReadAsset(const Xml_E& asset)
{
    dae_asset read;
    if (asset.Name() != L"asset")
        return read;
    if (const Xml_E* unit = asset.FindElementRef(L"unit")) {
        const double meter = ToDouble(unit->GetAttributeValue(L"meter").c_str());
        // A zero, negative or non-finite unit is ignored and the record keeps its default.
        if (meter > 0 && std::isfinite(meter))
            read.meter = meter;
    }
    if (const Xml_E* upAxis = asset.FindElementRef(L"up_axis")) {
        const std::wstring text = upAxis->Text();
        // The texts are compared exactly. Whatever is neither Y_UP nor X_UP counts as Z up, but
        // without an up_axis element the defaults stay.
        read.y_up = text == L"Y_UP" ? 1 : 0;
        read.up = text == L"Y_UP" ? L'Y' : text == L"X_UP" ? L'X' : L'Z';
    }
    Report(read.ToText() + L"\n");
    return read;
}

std::vector<dae_image> DAE_ReadImages(const Xml_E& library)
{
    std::vector<dae_image> images;
    if (library.Name() != L"library_images")
        return images;
    for (const Xml_E& child : library.Children()) {
        if (child.Name() != L"image")
            continue;
        dae_image image;
        image.id = child.GetAttributeValue(L"id");
        image.init_from = TextOf(child.FindElementRef(L"init_from"));
        // An image lacking either its id or its file text is left out, as it could not be looked
        // up or loaded.
        if (!image.id.empty() && !image.init_from.empty())
            images.push_back(std::move(image));
    }
    return images;
}

uint32_t DAE_ReadColor(const Xml_E& diffuse)
{
    const Xml_E* color = diffuse.FindElementRef(L"color");
    if (!color)
        return 0xFFC0C0C0;
    std::vector<double> v = Doubles(*color);
    // The same grey as the constant returned above: 0.75 * 256 = 192 = 0xC0, with full alpha. Only
    // the components missing at the end of the list are filled in.
    const double defaults[4] = {0.75, 0.75, 0.75, 1.0};
    for (size_t i = v.size(); i < 4; ++i)
        v.push_back(defaults[i]);
    return ColorByte(v[0]) | ColorByte(v[1]) << 8 | ColorByte(v[2]) << 16 | ColorByte(v[3]) << 24;
}

std::vector<dae_effect> DAE_ReadEffects(const Xml_E& library)
{
    std::vector<dae_effect> effects;
    if (library.Name() != L"library_effects")
        return effects;
    for (const Xml_E& child : library.Children()) {
        if (child.Name() != L"effect")
            continue;
        const Xml_E* profile = child.FindElementRef(L"profile_COMMON");
        if (!profile)
            continue;
        dae_effect effect;
        effect.id = child.GetAttributeValue(L"id");
        // When several children of the profile hold a diffuse, the last one sets the color. An
        // effect with none is still listed, with its default color.
        for (const Xml_E& part : profile->Children()) {
            if (const Xml_E* diffuse = part.FindElementRef(L"diffuse"))
                effect.color = DAE_ReadColor(*diffuse);
            // The image is the effect's first init_from, not the surface's.
            if (part.FindElementRef(L"surface"))
                effect.image = TextOf(child.FindElementRef(L"init_from"));
        }
        effects.push_back(std::move(effect));
    }
    return effects;
}

std::vector<dae_material> DAE_ReadMaterials(const Xml_E& library)
{
    std::vector<dae_material> materials;
    if (library.Name() != L"library_materials")
        return materials;
    for (const Xml_E& child : library.Children()) {
        if (child.Name() != L"material")
            continue;
        const Xml_E* instance = child.FindElementRef(L"instance_effect");
        const std::wstring url = instance ? Reference(instance->GetAttributeValue(L"url")) : std::wstring();
        // A material that names no effect is left out, so those in the list have a non-empty url.
        if (url.empty())
            continue;
        dae_material material;
        material.id = child.GetAttributeValue(L"id");
        material.url = url;
        materials.push_back(std::move(material));
    }
    return materials;
}

// The result decides whether the geometry counts, not the state of out: without a mesh out is
// untouched, but with a mesh that yields no polygon sets it is filled in and the result is still
// false.
bool DAE_ReadGeometry(const Xml_E& geometry, dae_geometry& out)
{
    const Xml_E* mesh = geometry.FindElementRef(L"mesh");
    if (!mesh)
        return false;
    out.id = geometry.GetAttributeValue(L"id");
    out.gons = DAE_ReadMesh(*mesh);
    return !out.gons.empty();
}

std::vector<dae_geometry> DAE_ReadGeometries(const Xml_E& library)
{
    std::vector<dae_geometry> geometries;
    if (library.Name() != L"library_geometries")
        return geometries;
    for (const Xml_E& child : library.Children()) {
        dae_geometry geometry;
        if (child.Name() == L"geometry" && DAE_ReadGeometry(child, geometry))
            geometries.push_back(std::move(geometry));
    }
    return geometries;
}

dae_node DAE_ReadInstanceGeometry(const Xml_E& instance)
{
    dae_node record;
    if (instance.Name() != L"instance_geometry")
        return record;
    const Xml_E* technique = instance.FindElementRef(L"technique_common");
    if (!technique)
        return record;
    // The record is filled only by an instance_material; an instance without one comes back as
    // constructed, and DAE_ReadNode tests for that with IsNull. With several materials, the last
    // one that has a target supplies both target and symbol, so the two belong together.
    for (const Xml_E& child : technique->Children()) {
        if (child.Name() != L"instance_material")
            continue;
        const std::wstring url = Reference(instance.GetAttributeValue(L"url"));
        if (url.empty())
            continue;
        record.url = url;
        const std::wstring target = Reference(child.GetAttributeValue(L"target"));
        if (!target.empty()) {
            record.target = target;
            record.symbol = child.GetAttributeValue(L"symbol");
        }
    }
    return record;
}

dae_node DAE_ReadInstanceNode(const Xml_E& instance)
{
    dae_node record;
    if (instance.Name() == L"instance_node")
        record.url = Reference(instance.GetAttributeValue(L"url"));
    return record;
}

// The index points into the given tree and owns nothing; the tree must outlive it and must not be
// changed meanwhile.
DaeNodeIndex DAE_IndexLibraryNodes(const Xml_E& libraryNodes)
{
    DaeNodeIndex index;
    for (const Xml_E& child : libraryNodes.Children())
        ReadIndexedNode(child, index);
    return index;
}

// Flattens a node tree into one record per usable instance_geometry, depth first in document
// order, following instance_node links as if the library node stood there as a child. An explicit
// stack takes the place of recursion.
std::vector<dae_node> DAE_ReadNode(const Xml_E& node, const DaeNodeIndex* libraryNodes, const DaeMatrix& parent,
                                   size_t* instancesLeft)
{
    size_t ownBudget = kDaeMaxInstances;
    // A reference, so that what is spent here is also taken from the caller's budget when one is
    // passed.
    size_t& left = instancesLeft ? *instancesLeft : ownBudget;
    std::vector<dae_node> records;
    if (node.Name() != L"node")
        return records;
    std::vector<NodeFrame> stack{{&node, Composed(node, parent), 0, 0}};
    while (!stack.empty()) {
        NodeFrame& top = stack.back();
        const std::vector<Xml_E>& children = top.node->Children();
        if (top.next >= children.size()) {
            stack.pop_back();
            continue;
        }
        // Advanced before anything is pushed, so that this frame goes on with the next child once
        // the pushed node is done.
        const Xml_E& child = children[top.next++];
        const std::wstring& name = child.Name();
        // Copies: a push below moves the frames.
        const DaeMatrix matrix = top.matrix;
        const int level = top.instanceLevel;
        if (name == L"node") {
            stack.push_back({&child, Composed(child, matrix), 0, level});
        } else if (name == L"instance_geometry") {
            dae_node record = DAE_ReadInstanceGeometry(child);
            if (record.IsNull())
                continue;
            // The id is that of the directly enclosing node. For geometry reached through an
            // instance_node this is the library node's id, while the matrix also holds the
            // transforms of the instancing nodes.
            record.id = top.node->GetAttributeValue(L"id");
            record.matrix = matrix;
            records.push_back(std::move(record));
        } else if (name == L"instance_node") {
            const std::wstring url = DAE_ReadInstanceNode(child).url;
            // The default iterator only fills the other branch; the test for a null index comes
            // first below, so it is neither compared nor dereferenced.
            const auto found = libraryNodes ? libraryNodes->find(url) : DaeNodeIndex::const_iterator();
            if (!libraryNodes || found == libraryNodes->end() || level >= kDaeMaxInstanceLevels || left == 0 ||
                OnStack(stack, found->second))
                continue;
            // The budget bounds the total work, which the cycle and level tests do not: if each of
            // 20 library nodes instances the next one twice, no cycle exists, yet the expansions
            // run to about a million. A skipped link costs nothing.
            --left;
            stack.push_back({found->second, Composed(*found->second, matrix), 0, level + 1});
        }
    }
    return records;
}

std::vector<dae_node> DAE_ReadVisualScenes(const Xml_E& library, const DaeNodeIndex* libraryNodes)
{
    std::vector<dae_node> records;
    if (library.Name() != L"library_visual_scenes")
        return records;
    // One budget for all scenes together; a fresh one per node would let the total grow with the
    // number of nodes.
    size_t instancesLeft = kDaeMaxInstances;
    for (const Xml_E& scene : library.Children()) {
        if (scene.Name() != L"visual_scene")
            continue;
        for (const Xml_E& node : scene.Children()) {
            // A child that is not a node gives an empty list, so no name test is needed here.
            std::vector<dae_node> read = DAE_ReadNode(node, libraryNodes, kDaeIdentity, &instancesLeft);
            records.insert(records.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        }
    }
    ReportRecords(records);
    return records;
}

std::vector<dae_node> DAE_ReadLibraryNodes(const Xml_E& library, const DaeNodeIndex* libraryNodes)
{
    std::vector<dae_node> records;
    if (library.Name() != L"library_nodes")
        return records;
    // Separate from the budget of the visual scenes, so expanding the library does not reduce what
    // the scenes may instance.
    size_t instancesLeft = kDaeMaxInstances;
    for (const Xml_E& node : library.Children()) {
        std::vector<dae_node> read = DAE_ReadNode(node, libraryNodes, kDaeIdentity, &instancesLeft);
        records.insert(records.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    }
    ReportRecords(records);
    return records;
}

dae_COLLADA DAE_Parse(const Xml_E& root)
{
    return ParseRoot(
        root, [](const Xml_E& library) { return DAE_ReadGeometries(library); },
        [](const Xml_E& e) { return &e; });
}

namespace {

// The walk of a document: the hand-out names and their taker in, the
// document with its stand-ins out.
using DaeWalk = std::function<Xml_E(const std::vector<std::wstring>& names, const std::function<void(Xml_E&&)>& take)>;

// DAE_Parse of the walked document (see DAE_ParseFile).
dae_COLLADA ParseWalked(const DaeWalk& walk)
{
    // Geometries become polygon sets as the walk hands them out; the other
    // handed-out elements are small and kept until the document stands.
    std::vector<Xml_E> elements;
    // The flag tells whether DAE_ReadGeometry accepted the geometry. Rejected ones are stored too,
    // and readGeometries skips them.
    std::vector<std::pair<bool, dae_geometry>> geometries;
    // Hand-outs asset, geometry, geometry, library_nodes give 0, 0, 1, 1. The number alone does
    // not tell which list it belongs to; the element's name has to decide.
    std::vector<int> slot; // hand-out number -> index in elements or geometries
    const std::vector<std::wstring> names(std::begin(kHandedOut), std::end(kHandedOut));
    const Xml_E root = walk(names, [&](Xml_E&& e) {
        if (e.Name() == L"geometry") {
            dae_geometry geometry;
            const bool kept = DAE_ReadGeometry(e, geometry);
            slot.push_back(int(geometries.size()));
            geometries.emplace_back(kept, std::move(geometry));
        } else {
            slot.push_back(int(elements.size()));
            elements.push_back(std::move(e));
        }
    });
    // Gives -1 for an ordinary element and for a number without a slot.
    const auto handedOut = [&](const Xml_E& stand) -> int {
        const int n = Xml_HandedOutIndex(stand);
        return n >= 0 && size_t(n) < slot.size() ? slot[size_t(n)] : -1;
    };
    const auto resolve = [&](const Xml_E& stand) -> const Xml_E* {
        // A geometry's slot counts in the other list and must not index elements. What was not
        // handed out, such as library_geometries, stands for itself. The pointers stay valid
        // because elements no longer grows once the walk is over.
        const int i = stand.Name() == L"geometry" ? -1 : handedOut(stand);
        return i >= 0 ? &elements[size_t(i)] : &stand;
    };
    const auto readGeometries = [&](const Xml_E& library) {
        std::vector<dae_geometry> list;
        for (const Xml_E& child : library.Children()) {
            const int i = child.Name() == L"geometry" ? handedOut(child) : -1;
            if (i >= 0 && geometries[size_t(i)].first)
                list.push_back(std::move(geometries[size_t(i)].second));
        }
        return list;
    };
    return ParseRoot(root, readGeometries, resolve);
}

} // namespace

dae_COLLADA DAE_ParseFile(const std::wstring& path)
{
    return ParseWalked([&path](const std::vector<std::wstring>& names, const std::function<void(Xml_E&&)>& take) {
        return Xml_WalkFile(path, names, take);
    });
}

dae_COLLADA DAE_ParseFilling(FillingBytes& bytes, bool& whole)
{
    // Cleared before the walk, which receives it by reference, so a value left from an earlier
    // call cannot be taken for this one's.
    whole = false;
    return ParseWalked([&](const std::vector<std::wstring>& names, const std::function<void(Xml_E&&)>& take) {
        return Xml_WalkFilling(bytes, names, take, whole);
    });
}

dae_COLLADA DAE_ParseBytes(const unsigned char* data, size_t size)
{
    return ParseWalked([&](const std::vector<std::wstring>& names, const std::function<void(Xml_E&&)>& take) {
        return Xml_WalkBytes(data, size, names, take);
    });
}
