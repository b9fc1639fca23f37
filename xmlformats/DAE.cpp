/*
 * Makes the tab-separated diagnostic text of the COLLADA value objects, one line per list element,
 * and holds their plain id and url setters.
 */
#include "xmlformats/DAE.h"

#include <ios>

#include "system/NumberText.h"

namespace {

template <typename T> std::wstring ListText(const std::vector<T>& list)
{
    std::wstring text;
    for (const T& item : list) {
        // Chosen at compile time, so Material needs no ToText and the other types need no KeyText.
        if constexpr (std::is_same_v<T, Material>)
            text += item.KeyText();
        else
            text += item.ToText();
        text += L"\r\n";
    }
    return text;
}

} // namespace

bool dae_ID::SetID(const std::wstring& value)
{
    id = value;
    return true;
}

bool dae_URL::SetURL(const std::wstring& value)
{
    url = value;
    return true;
}

std::wstring dae_asset::ToText() const
{
    // Fixed notation keeps the zeros: a unit of 0.0254 reads 0.025400.
    return DoubleToWStrFmt(meter, 0, 6, std::ios_base::fixed);
}

std::wstring dae_effect::ToText() const
{
    // The default colour 0xFF4080C0 reads ff4080c0; the padding keeps eight digits when the top
    // byte is zero.
    return id + L"\t" + IntToWStrPad0(int(color), 16, 8) + L"\t" + image;
}

std::wstring DAE_ListToText(const std::vector<Material>& list) { return ListText(list); }
std::wstring DAE_ListToText(const std::vector<dae_effect>& list) { return ListText(list); }
std::wstring DAE_ListToText(const std::vector<dae_geometry>& list) { return ListText(list); }
std::wstring DAE_ListToText(const std::vector<dae_image>& list) { return ListText(list); }
std::wstring DAE_ListToText(const std::vector<dae_material>& list) { return ListText(list); }
std::wstring DAE_ListToText(const std::vector<dae_node>& list) { return ListText(list); }
