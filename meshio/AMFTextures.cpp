/*
 * Turns texture pictures into AMF texture elements and finds a picture's table again by file name.
 * A picture that loads is split into grey planes, one element each, with ids drawn from the
 * caller's counter; one that does not load gets a single element with its file name and draws no
 * ids. Lists keep the order of the names, and a repeated name gets a table each time, of which the
 * lookup gives the first.
 */
#include "meshio/AMFTextures.h"

#include <cstdint>

#include "geometry/d3D_Polygons.h"
#include "image/i_DIB.h"
#include "system/TextEncoding.h"

namespace {

// The plane of the byte at the shift of every pixel, in pixel order.
std::vector<BYTE> Plane(const std::vector<uint32_t>& pixels, int shift)
{
    std::vector<BYTE> plane(pixels.size());
    // The cast keeps the low eight bits after the shift: for the pixel 0x80FF4020 the shifts 16,
    // 8, 0 and 24 give 0xFF, 0x40, 0x20 and 0x80.
    for (size_t i = 0; i < pixels.size(); ++i)
        plane[i] = BYTE(pixels[i] >> shift);
    return plane;
}

Xml_E TextureElement(const std::wstring& id, int width, int height, const std::vector<BYTE>& plane)
{
    Xml_E texture(L"texture");
    texture.AddAttribute(L"id", id);
    texture.AddAttribute(L"width", std::to_wstring(width));
    texture.AddAttribute(L"height", std::to_wstring(height));
    // One grey plane a colour channel, as the format describes a texture.
    texture.AddAttribute(L"depth", L"1");
    texture.AddAttribute(L"type", L"grayscale");
    // Base64 is ASCII: held one byte a character.
    const ByteVec text = Base64Encode(plane.data(), plane.size());
    texture.SetText(Xml_Text::FromLatin1({reinterpret_cast<const char*>(text.data()), text.size()}));
    return texture;
}

} // namespace

IdCounter& AMF_RunIds()
{
    // One counter for the whole run, so a later file written with it goes on from the ids already
    // given.
    static IdCounter ids;
    return ids;
}

AMF_Textures AMF_WriteTextures(const std::wstring& fileName, IdCounter& ids)
{
    AMF_Textures table;
    table.SetFileName(fileName);
    i_DIB picture = i_DIB::FromBMP(fileName);
    if (picture.IsEmpty()) {
        Xml_E texture(L"texture");
        texture.AddAttribute(L"TextureFileName", fileName);
        table.Elements().push_back(std::move(texture));
        return table;
    }
    const bool alpha = picture.HasAlpha();
    // The planes run from the picture's top row down.
    picture = FlipDIBVertical(picture);
    const int width = picture.Width();
    const int height = picture.Height();
    table.SetRId(ids.Next());
    table.SetGId(ids.Next());
    table.SetBId(ids.Next());
    // Drawn even without alpha and cleared below, so each loaded picture uses up four ids.
    table.SetAId(ids.Next());
    const std::vector<uint32_t>& pixels = picture.Pixels();
    table.Elements().push_back(TextureElement(table.GetRId(), width, height, Plane(pixels, 16)));
    table.Elements().push_back(TextureElement(table.GetGId(), width, height, Plane(pixels, 8)));
    table.Elements().push_back(TextureElement(table.GetBId(), width, height, Plane(pixels, 0)));
    if (alpha)
        table.Elements().push_back(TextureElement(table.GetAId(), width, height, Plane(pixels, 24)));
    else
        table.SetAId(L"");
    return table;
}

bool AMF_IsTextureBMP(const std::wstring& fileName)
{
    return !fileName.empty() && !i_DIB::FromBMP(fileName).IsEmpty();
}

std::vector<AMF_Textures> AMF_WriteTextureList(const std::vector<std::wstring>& fileNames, IdCounter& ids)
{
    std::vector<AMF_Textures> tables;
    tables.reserve(fileNames.size());
    for (const std::wstring& name : fileNames)
        tables.push_back(AMF_WriteTextures(name, ids));
    return tables;
}

std::vector<AMF_Textures> PgonsA_ToAMF_Textures(const d3D_PgonsA& model, IdCounter& ids)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < model.GetCount(); ++i) {
        const std::wstring texture = model.ElementAt(i).GetTexture();
        // Parts without a loadable picture are left out, so a table's place in the result is not
        // its part's index.
        if (AMF_IsTextureBMP(texture))
            names.push_back(texture);
    }
    return AMF_WriteTextureList(names, ids);
}

AMF_TextureLookup::AMF_TextureLookup(const std::vector<AMF_Textures>& tables)
{
    // The map holds pointers into the given list, which must outlive the lookup and stay unchanged
    // meanwhile.
    for (const AMF_Textures& table : tables)
        m_first.emplace(table.GetFileName(), &table); // keeps the first of a name
}

const AMF_Textures* AMF_TextureLookup::Find(const std::wstring& texture) const
{
    const auto found = m_first.find(texture);
    return found == m_first.end() ? nullptr : found->second;
}
