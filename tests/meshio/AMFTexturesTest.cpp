#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <set>

#include "geometry/d3D_Polygons.h"
#include "image/i_DIB.h"
#include "meshio/AMFTextures.h"
#include "system/TextEncoding.h"
#include "platform/SysPath.h"
#include "tests/common/Scratch.h"

namespace {

// A 2 x 2 picture, bottom row first as the DIB holds it.
std::wstring Write2x2(const TempFolder& dir, const wchar_t* name, std::array<uint32_t, 4> pixels)
{
    i_DIB picture;
    picture.Create(2, 2);
    for (int i = 0; i < 4; ++i)
        picture.Pixels()[i] = pixels[i];
    const std::wstring path = dir / name;
    EXPECT_TRUE(SaveDIB_BMP32(picture, path));
    return path;
}

std::vector<BYTE> Decoded(const Xml_E& texture)
{
    const std::wstring text = texture.GetText();
    return Base64Decode(ByteVec(text.begin(), text.end()));
}

class AMFTexturesTest : public testing::Test {
protected:
    TempFolder m_dir;
    IdCounter m_ids;
};

d3D_Pgons1 TexturedSet(const std::wstring& texture)
{
    d3D_Pgons1 set;
    set.SetTexture(texture);
    return set;
}

} // namespace

// The planes run from the picture's top row down, one channel each; the
// alpha plane only when the picture carries alpha, its id drawn anyway.
TEST_F(AMFTexturesTest, PlanesIdsAndAlpha)
{
    struct Case {
        const wchar_t* name;
        std::array<uint32_t, 4> pixels; // bottom row first
        size_t elements;
        std::vector<BYTE> red, green, blue, alpha;
    } const cases[] = {
        {L"opaque.bmp", {0xFF010203, 0xFF040506, 0xFF0A0B0C, 0xFF0D0E0F}, 3,
         {0x0A, 0x0D, 0x01, 0x04}, {0x0B, 0x0E, 0x02, 0x05}, {0x0C, 0x0F, 0x03, 0x06}, {}},
        {L"alpha.bmp", {0x80010203, 0xFF040506, 0x000A0B0C, 0x400D0E0F}, 4,
         {0x0A, 0x0D, 0x01, 0x04}, {0x0B, 0x0E, 0x02, 0x05}, {0x0C, 0x0F, 0x03, 0x06}, {0x00, 0x40, 0x80, 0xFF}},
    };
    int next = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const std::wstring path = Write2x2(m_dir, c.name, c.pixels);
        const AMF_Textures table = AMF_WriteTextures(path, m_ids);
        EXPECT_EQ(path, table.GetFileName());
        EXPECT_EQ(std::to_wstring(next), table.GetRId());
        EXPECT_EQ(std::to_wstring(next + 1), table.GetGId());
        EXPECT_EQ(std::to_wstring(next + 2), table.GetBId());
        EXPECT_EQ(c.elements == 4 ? std::to_wstring(next + 3) : L"", table.GetAId());
        next += 4;
        ASSERT_EQ(c.elements, table.Elements().size());
        const std::vector<BYTE>* planes[] = {&c.red, &c.green, &c.blue, &c.alpha};
        for (size_t k = 0; k < c.elements; ++k) {
            const Xml_E& texture = table.Elements()[k];
            EXPECT_EQ(L"texture", texture.GetName());
            EXPECT_EQ(std::to_wstring(next - 4 + int(k)), texture.GetAttributeValue(L"id"));
            EXPECT_EQ(L"2", texture.GetAttributeValue(L"width"));
            EXPECT_EQ(L"2", texture.GetAttributeValue(L"height"));
            EXPECT_EQ(*planes[k], Decoded(texture));
        }
    }
    EXPECT_EQ(std::to_wstring(next), m_ids.Next());
}

TEST_F(AMFTexturesTest, AFileThatDoesNotLoadGetsItsNameAndNoIds)
{
    WriteSysFile(ToSysPath(m_dir / L"bad.bmp"), "BM not a picture");
    for (const std::wstring& name : {m_dir / L"bad.bmp", m_dir / L"missing.bmp"}) {
        const AMF_Textures table = AMF_WriteTextures(name, m_ids);
        EXPECT_EQ(L"", table.GetRId() + table.GetGId() + table.GetBId() + table.GetAId());
        ASSERT_EQ(1u, table.Elements().size());
        EXPECT_EQ(name, table.Elements()[0].GetAttributeValue(L"TextureFileName"));
    }
    EXPECT_EQ(L"1", m_ids.Next());
}

// Only sets whose texture loads as a BMP give a table; a shared file gives
// one table per set, with ids of its own; the lookup finds the first.
TEST_F(AMFTexturesTest, DrawingSideTablesSkipUnusableTexturesAndRepeatShared)
{
    const std::wstring wood = Write2x2(m_dir, L"wood.bmp", {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    WriteSysFile(ToSysPath(m_dir / L"photo.png"), "\x89PNG");
    d3D_PgonsA model;
    for (const std::wstring& texture : {wood, std::wstring(), m_dir / L"missing.bmp", m_dir / L"photo.png", wood})
        model.Add(TexturedSet(texture));
    const std::vector<AMF_Textures> tables = PgonsA_ToAMF_Textures(model, m_ids);
    ASSERT_EQ(2u, tables.size());
    EXPECT_EQ(L"1", tables[0].GetRId());
    EXPECT_EQ(L"5", tables[1].GetRId());
    const AMF_TextureLookup lookup(tables);
    EXPECT_EQ(&tables[0], lookup.Find(wood));
    EXPECT_EQ(nullptr, lookup.Find(m_dir / L"photo.png"));
}

TEST_F(AMFTexturesTest, IdsStayUniqueAcrossThreads)
{
    std::vector<std::vector<std::wstring>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& ids : drawn)
        threads.emplace_back([this, &ids] {
            for (int i = 0; i < 1000; ++i)
                ids.push_back(m_ids.Next());
        });
    for (std::thread& t : threads)
        t.join();
    std::set<std::wstring> all;
    for (const auto& ids : drawn)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(4000u, all.size());
    EXPECT_TRUE(all.count(L"1") && all.count(L"4000"));
}

// Without a counter of their own the tables draw from the run's, which
// goes on from write to write; a copy of it goes on from where it stood.
TEST_F(AMFTexturesTest, TablesDrawFromTheRunsIdsByDefault)
{
    const std::wstring path = Write2x2(m_dir, L"wood.bmp", {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    IdCounter expected = AMF_RunIds();
    for (int k = 0; k < 2; ++k) {
        const AMF_Textures table = AMF_WriteTextures(path);
        EXPECT_EQ(expected.Next(), table.GetRId()) << k;
        EXPECT_EQ(expected.Next(), table.GetGId()) << k;
        EXPECT_EQ(expected.Next(), table.GetBId()) << k;
        expected.Next(); // the alpha id, emptied again for an opaque picture
        EXPECT_EQ(L"", table.GetAId()) << k;
    }
}
