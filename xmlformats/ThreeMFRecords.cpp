#include "xmlformats/ThreeMFRecords.h"

#include "platform/CrtNumbers.h"
#include "system/Brackets.h"
#include "system/NumberText.h"

namespace {

// The index of the first record of each id, in list order.
template <class R> std::unordered_map<std::wstring, size_t> FirstOfEachId(const std::vector<R>& records)
{
    std::unordered_map<std::wstring, size_t> first;
    first.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        first.try_emplace(records[i].GetId(), i);
    return first;
}

} // namespace

void tMF_Materials::SetColors(std::vector<tMF_Color> colors)
{
    m_colors = std::move(colors);
    m_colorOfId = FirstOfEachId(m_colors);
}

void tMF_Materials::SetMaterials(std::vector<tMF_Material> materials)
{
    m_materials = std::move(materials);
    m_materialOfId = FirstOfEachId(m_materials);
}

tMF_Color tMF_Materials::FindColor(const std::wstring& id) const
{
    const auto it = m_colorOfId.find(id);
    return it == m_colorOfId.end() ? tMF_Color() : m_colors[it->second];
}

tMF_Color tMF_Materials::ColorOfMaterial(std::wstring id) const
{
    const auto it = m_materialOfId.find(id);
    return it == m_materialOfId.end() ? tMF_Color() : FindColor(m_materials[it->second].GetColorId());
}

IdCounter& tMF_RunIds()
{
    static IdCounter ids;
    return ids;
}

uint32_t tMF_HexToColor(const std::wstring& hex)
{
    uint32_t color = 0;
    for (size_t pair = 0; pair < 4; ++pair) {
        const size_t at = pair * 2;
        uint32_t byte = 0xFF;
        if (at < hex.size()) {
            const std::wstring digits = hex.substr(at, 2);
            byte = uint32_t(WinWcstoul(digits.c_str(), nullptr, 16)) & 0xFF;
        }
        color |= byte << (8 * pair);
    }
    return color;
}

std::wstring tMF_ColorToHex(uint32_t color)
{
    std::wstring text = L"#";
    for (int pair = 0; pair < 4; ++pair)
        text += IntToWStrPad0(int((color >> (8 * pair)) & 0xFF), 16, 2);
    return text;
}

std::wstring tMF_ColorValue(uint32_t color)
{
    // A COLORREF's top byte 00 is an ordinary colour, which readers take as
    // opaque only with the alpha pair "ff".
    return tMF_ColorToHex((color >> 24) == 0 ? color | 0xFF000000 : color);
}

std::wstring tMF_TextureRef(const std::wstring& id)
{
    return L"tex(" + id + L")";
}

std::wstring tMF_TextureRefId(const std::wstring& value)
{
    return value.size() < 3 ? std::wstring() : StripAllBrackets(value.substr(3));
}

std::wstring tMF_TexturePath(const std::vector<tMF_Texture>& textures, const std::wstring& id)
{
    for (const tMF_Texture& t : textures)
        if (t.GetId() == id)
            return t.GetPath();
    return {};
}
