// The channel textures of the AMF writers: one table per texture image with
// the ids of its red, green, blue and alpha planes and the "texture"
// elements that carry them, and the run-wide id counter both AMF writers
// draw object and texture ids from unless their caller hands in another.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "system/IdCounter.h"
#include "system/Xml_E.h"

class d3D_PgonsA;

// The texture table of one texture image. Copied and moved by value.
class AMF_Textures {
public:
    void SetFileName(const std::wstring& name) { m_fileName = name; }
    void SetRId(const std::wstring& id) { m_ids[0] = id; }
    void SetGId(const std::wstring& id) { m_ids[1] = id; }
    void SetBId(const std::wstring& id) { m_ids[2] = id; }
    void SetAId(const std::wstring& id) { m_ids[3] = id; }
    const std::wstring& GetFileName() const { return m_fileName; }
    const std::wstring& GetRId() const { return m_ids[0]; }
    const std::wstring& GetGId() const { return m_ids[1]; }
    const std::wstring& GetBId() const { return m_ids[2]; }
    const std::wstring& GetAId() const { return m_ids[3]; }
    // The "texture" elements in document order.
    const std::vector<Xml_E>& Elements() const { return m_elements; }
    std::vector<Xml_E>& Elements() { return m_elements; }

private:
    std::wstring m_fileName;
    std::wstring m_ids[4];
    std::vector<Xml_E> m_elements;
};

// The ids of the run ("1" first), shared by both AMF writers.
IdCounter& AMF_RunIds();

// The table of the BMP file (i_DIB::FromBMP). A picture with pixels: four
// ids drawn from ids (red, green, blue, alpha), the rows taken top down as four byte
// planes and one "texture" element per plane ("id", "width", "height", the
// plane in Base64 as text); the alpha element only when the picture carries
// alpha (i_DIB::HasAlpha), else the alpha id is emptied again. A file that
// does not load: no ids and one "texture" element with "TextureFileName".
AMF_Textures AMF_WriteTextures(const std::wstring& fileName, IdCounter& ids = AMF_RunIds());

// The BMP file of the texture name holds a picture with pixels.
bool AMF_IsTextureBMP(const std::wstring& fileName);

// One table per set, in order, whose material names a texture that
// AMF_IsTextureBMP accepts; sets sharing a file get a table each.
std::vector<AMF_Textures> PgonsA_ToAMF_Textures(const d3D_PgonsA& model, IdCounter& ids = AMF_RunIds());
// One table per name, in order (AMF_WriteTextures), for names already
// checked with AMF_IsTextureBMP.
std::vector<AMF_Textures> AMF_WriteTextureList(const std::vector<std::wstring>& fileNames,
                                               IdCounter& ids = AMF_RunIds());

// The tables by file name: Find gives the first table whose file name
// equals the texture name exactly, null when none does. The tables must
// outlive the lookup.
class AMF_TextureLookup {
public:
    explicit AMF_TextureLookup(const std::vector<AMF_Textures>& tables);
    const AMF_Textures* Find(const std::wstring& texture) const;

private:
    std::unordered_map<std::wstring, const AMF_Textures*> m_first;
};
