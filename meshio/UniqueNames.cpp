/*
 * Builds the names under which a model's sets are written. The material naming rules run on sets
 * that carry only material data, and the resulting names are read back by position, so each step
 * has to keep the order of the sets. XmlIdNames is a separate pass over finished names: it makes
 * each one a legal identifier and then distinct.
 */
#include "meshio/UniqueNames.h"

#include <unordered_set>

#include "meshio/GonsOps.h"
#include "system/NumberText.h"

std::vector<std::wstring> GonsA_UniqueNames(const GonsA& model)
{
    // The naming reads the materials alone: sets without lists name alike.
    GonsA materials;
    materials.reserve(model.size());
    for (const Gons1& set : model) {
        Gons1 bare;
        // Only the Material base is assigned, so the set's points and faces are not copied.
        static_cast<Material&>(bare) = set;
        materials.push_back(std::move(bare));
    }
    std::vector<std::wstring> names;
    names.reserve(model.size());
    for (const Gons1& set : GonsA_UniqueName(std::move(materials)))
        names.push_back(set.GetName());
    return names;
}

d3D_PgonsA PgonsA_Materials(const d3D_PgonsA& model)
{
    d3D_PgonsA materials;
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        materials.Add(d3D_Pgons1::d3D_Pgons1_Set({}, set.GetColor(), set.GetTexture(), set.GetName()));
    }
    return materials;
}

std::vector<std::wstring> PgonsA_Names(const d3D_PgonsA& materials)
{
    std::vector<std::wstring> names;
    names.reserve(size_t(materials.GetCount()));
    for (int i = 0; i < materials.GetCount(); ++i)
        names.push_back(materials.ElementAt(i).GetName());
    return names;
}

std::vector<std::wstring> PgonsA_UniqueNames(const d3D_PgonsA& model)
{
    d3D_PgonsA materials = PgonsA_Materials(model);
    materials.MakeMaterialNamesUnique();
    return PgonsA_Names(materials);
}

namespace {

// XML 1.0's name characters without the colon.
bool IsNameStart(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(wchar_t c)
{
    return IsNameStart(c) || c == L'-' || c == L'.' || (c >= L'0' && c <= L'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

std::wstring XmlIdName(const std::wstring& name)
{
    std::wstring id = name;
    for (wchar_t& c : id)
        if (!IsNameChar(c))
            c = L'_';
    // empty() is tested first because front() needs a character. Digits, "-" and "." pass the loop
    // above as inner characters, so the first one is checked again here.
    if (id.empty() || !IsNameStart(id.front()))
        id.insert(id.begin(), L'_');
    return id;
}

std::vector<std::wstring> XmlIdNames(std::vector<std::wstring> names)
{
    std::unordered_set<std::wstring> taken;
    for (size_t i = 0; i < names.size(); ++i) {
        // Replacement comes before the duplicate check, since different names can become equal: "a
        // b" and "a_b" both give "a_b".
        names[i] = XmlIdName(names[i]);
        // "a", "a" gives "a", "a_002". If the numbered name is taken too, the number is added
        // again: "a", "a_003", "a" ends with "a_003_003".
        while (!taken.insert(names[i]).second)
            names[i] += L"_" + IntToWStrPad0(int(i + 1), 10, 3);
    }
    return names;
}
