// The 3MF resource records carried between a model document and the polygon
// sets, the two text forms of a 3MF colour ("#RRGGBB[AA]" and a texture
// reference "tex(<id>)"), and the run-wide id counter of the 3MF writers.
// Ids are compared as exact, case-sensitive texts.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/PointList.h"
#include "system/IdCounter.h"

// One texture resource: its id and its path as the document gives it.
class tMF_Texture {
public:
    std::wstring GetId() const { return m_id; }
    std::wstring GetPath() const { return m_path; }
    void SetId(const std::wstring& id) { m_id = id; }
    void SetPath(const std::wstring& path) { m_path = path; }

private:
    std::wstring m_id;
    std::wstring m_path;
};

// One texture-coordinate group: id, coordinates (u, v) in document order and
// the path of the texture it names.
class tMF_Texture2d {
public:
    std::wstring GetId() const { return m_id; }
    Vector2List GetCoords() const { return m_coords; }
    const Vector2List& Coords() const { return m_coords; }
    std::wstring GetPath() const { return m_path; }
    void SetId(const std::wstring& id) { m_id = id; }
    void SetCoords(Vector2List coords) { m_coords = std::move(coords); }
    void SetPath(const std::wstring& path) { m_path = path; }

private:
    std::wstring m_id;
    Vector2List m_coords;
    std::wstring m_path;
};

// One colour resource: id, colour (red in the lowest byte, alpha highest)
// and text (read: the path a texture reference names; written: the
// reference itself). A new record is white 0x00FFFFFF with empty texts.
class tMF_Color {
public:
    std::wstring GetId() const { return m_id; }
    uint32_t GetColor() const { return m_color; }
    std::wstring GetText() const { return m_text; }
    void SetId(const std::wstring& id) { m_id = id; }
    void SetColor(uint32_t color) { m_color = color; }
    void SetText(const std::wstring& text) { m_text = text; }
    // Takes the other's values over; the other is left as it was moved.
    void MoveFrom(tMF_Color&& other) { *this = std::move(other); }

private:
    std::wstring m_id;
    uint32_t m_color = 0x00FFFFFF;
    std::wstring m_text;
};

// One material resource: id, colour id and name.
class tMF_Material {
public:
    std::wstring GetId() const { return m_id; }
    std::wstring GetColorId() const { return m_colorId; }
    std::wstring GetName() const { return m_name; }
    void SetId(const std::wstring& id) { m_id = id; }
    void SetColorId(const std::wstring& id) { m_colorId = id; }
    void SetName(const std::wstring& name) { m_name = name; }

private:
    std::wstring m_id;
    std::wstring m_colorId;
    std::wstring m_name;
};

// The resources of one resources element as its objects need them. The
// setters replace a member wholesale; lookups by id go through an index of
// the first record of each id, built by the setters.
class tMF_Materials {
public:
    tMF_Materials() = default;

    // The colour of the first material of the id (FindColor of its colour
    // id); a new record when no material has the id.
    tMF_Color ColorOfMaterial(std::wstring id) const;
    // A copy of the first colour of the id; a new record when none has it
    // (an empty id finds only a colour with an empty id).
    tMF_Color FindColor(const std::wstring& id) const;
    void SetTextures(std::vector<tMF_Texture> textures) { m_textures = std::move(textures); }
    void SetColors(std::vector<tMF_Color> colors);
    void SetMaterials(std::vector<tMF_Material> materials);
    void SetTexture2d(tMF_Texture2d group) { m_texture2d = std::move(group); }
    std::vector<tMF_Texture> GetTextures() const { return m_textures; }
    tMF_Texture2d GetTexture2d() const { return m_texture2d; }
    const tMF_Texture2d& Texture2d() const { return m_texture2d; }
    const std::vector<tMF_Color>& Colors() const { return m_colors; }
    const std::vector<tMF_Material>& Materials() const { return m_materials; }

private:
    std::vector<tMF_Texture> m_textures;
    std::vector<tMF_Color> m_colors;
    std::vector<tMF_Material> m_materials;
    tMF_Texture2d m_texture2d;
    std::unordered_map<std::wstring, size_t> m_colorOfId;
    std::unordered_map<std::wstring, size_t> m_materialOfId;
};

// The ids of the run ("1" first), which the 3MF writers draw from unless
// their caller hands in another counter.
IdCounter& tMF_RunIds();

// The colour of a hex text without its "#": four pairs of characters at 0, 2,
// 4 and 6, each read in base 16 as wcstoul reads (a pair starting with a
// non-digit gives 0; the low eight bits count), a pair without characters
// 0xFF; first pair lowest. "ff0000" gives 0xFF0000FF.
uint32_t tMF_HexToColor(const std::wstring& hex);
// "#" and the four bytes of the colour, lowest first, as two lower-case hex
// digits each: 0x00C0C0C0 gives "#c0c0c000".
std::wstring tMF_ColorToHex(uint32_t color);
// The value a writer gives a material colour (a COLORREF): tMF_ColorToHex
// with the alpha pair "ff" for a top byte 00 (0x00C0C0C0 gives
// "#c0c0c0ff"); any other top byte as it stands (-1 gives "#ffffffff").
std::wstring tMF_ColorValue(uint32_t color);
// The written texture reference "tex(" + id + ")".
std::wstring tMF_TextureRef(const std::wstring& id);
// The texture id a reference names: the first three characters dropped, the
// rest through StripAllBrackets; empty for fewer than three characters.
std::wstring tMF_TextureRefId(const std::wstring& value);
// The path of the first texture of the id in the list; empty when none.
std::wstring tMF_TexturePath(const std::vector<tMF_Texture>& textures, const std::wstring& id);
