// The COLLADA document as value objects, one list per library: what the
// reader keeps of a document and the conversion into polygon sets works
// from. Objects refer to one another by id strings; a stored reference has
// lost its first character (the "#"), so it compares directly with ids.
// Geometries are held as polygon sets, read while the document is read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/Material.h"
#include "geometry/PointList.h"

// Row-major 4 x 4: the first four values are the first row.
using DaeMatrix = std::array<double, 16>;
inline constexpr DaeMatrix kDaeIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class dae_ID {
public:
    dae_ID() = default;
    // Copied and moved member by member (a geometry moves its sets).
    dae_ID(const dae_ID&) = default;
    dae_ID(dae_ID&&) noexcept = default;
    dae_ID& operator=(const dae_ID&) = default;
    dae_ID& operator=(dae_ID&&) noexcept = default;
    virtual ~dae_ID() = default;
    virtual std::wstring GetID() const { return id; }
    // Assigns the id; true.
    virtual bool SetID(const std::wstring& value);
    // True when the id is empty.
    virtual bool IsEmpty() const { return id.empty(); }
    // The id.
    virtual std::wstring ToText() const { return id; }

    std::wstring id;
};

class dae_URL : public dae_ID {
public:
    // True when the id and the url are both empty.
    bool IsEmpty() const override { return id.empty() && url.empty(); }
    // Id, tab, url.
    std::wstring ToText() const override { return id + L"\t" + url; }
    virtual std::wstring GetURL() const { return url; }
    // Assigns the url; true.
    virtual bool SetURL(const std::wstring& value);

    std::wstring url;
};

class dae_asset {
public:
    virtual ~dae_asset() = default;
    // The unit in fixed notation with six decimals.
    virtual std::wstring ToText() const;

    double meter = 1.0;
    // 1 for Y up ("Y_UP"): the conversion turns such a model to Z up; also
    // in the diagnostic text.
    int32_t y_up = 1;
    // 'X', 'Y' or 'Z': the up axis the conversion turns to Z.
    wchar_t up = L'Y';
};

class dae_VxA : public dae_ID {
public:
    Vector3List values3;
    Vector2List values2;
};

class dae_V3A : public dae_ID, public Vector3List {};
class dae_V2A : public dae_ID, public Vector2List {};

class dae_image : public dae_ID {
public:
    // Id, tab, init_from.
    std::wstring ToText() const override { return id + L"\t" + init_from; }
    std::wstring GetFile() const { return init_from; }

    std::wstring init_from;
};

inline constexpr uint32_t kDaeEffectColor = 0xFF4080C0;

class dae_effect : public dae_ID {
public:
    // Id, tab, colour as eight lower-case hex digits, tab, image.
    std::wstring ToText() const override;
    std::wstring GetImage() const { return image; }

    uint32_t color = kDaeEffectColor;
    std::wstring image;
};

class dae_material : public dae_URL {};

class dae_geometry : public dae_ID {
public:
    GonsA gons;
};

// One record per instance_geometry or instance_node: the id of the node that
// holds it, the instanced id (url), the transform composed down to it, and
// the bound material's symbol and target.
class dae_node : public dae_URL {
public:
    // The url text, tab, target.
    std::wstring ToText() const override { return dae_URL::ToText() + L"\t" + target; }
    std::wstring GetSymbol() const { return symbol; }
    std::wstring GetTarget() const { return target; }
    // Id, url, symbol and target all empty (the matrix does not count).
    bool IsNull() const { return id.empty() && url.empty() && symbol.empty() && target.empty(); }

    DaeMatrix matrix = kDaeIdentity;
    std::wstring symbol;
    std::wstring target;
};

// The whole document; copies copy everything, the polygon sets included.
struct dae_COLLADA {
    dae_asset asset;
    std::vector<dae_image> images;
    std::vector<dae_effect> effects;
    std::vector<dae_material> materials;
    std::vector<dae_geometry> geometries;
    std::vector<dae_node> nodes;
    std::vector<dae_node> visual_scenes;
};

// The ToText of every element (Material::KeyText for materials), each
// followed by CR LF, in order; empty for an empty list.
std::wstring DAE_ListToText(const std::vector<Material>& list);
std::wstring DAE_ListToText(const std::vector<dae_effect>& list);
std::wstring DAE_ListToText(const std::vector<dae_geometry>& list);
std::wstring DAE_ListToText(const std::vector<dae_image>& list);
std::wstring DAE_ListToText(const std::vector<dae_material>& list);
std::wstring DAE_ListToText(const std::vector<dae_node>& list);
