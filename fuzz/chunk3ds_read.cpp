// 3DS bytes through the chunk parser: the tree, its model and the XML
// element of every chunk. Every set indexes only its own points, and no
// chunk's lists outgrow the bytes they were read from.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cad/Chunk3DSFile.h"
#include "cad/Chunk3DSToGons.h"
#include "fuzz/common/MeshFuzz.h"

namespace {

// Decoded bytes of the subtree: every item was read from bytes of its own.
size_t DecodedBytes(const Chunk_3DS& c)
{
    size_t n = c.Points().size() * 12 + c.TexCoords().size() * 8 + c.Faces().size() * 8 + c.Data().size();
    for (const Chunk_3DS& child : c.Children())
        n += DecodedBytes(child);
    return n;
}

size_t ChunkCount(const Chunk_3DS& c)
{
    size_t n = 1;
    for (const Chunk_3DS& child : c.Children())
        n += ChunkCount(child);
    return n;
}

void ElementsOfAll(const Chunk_3DS& c)
{
    const Xml_E e = Chunk3DS_ToXmlElement(c);
    FuzzCheck(!e.Name().empty());
    for (const Chunk_3DS& child : c.Children())
        ElementsOfAll(child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Chunk_3DS tree = Chunk3DS_FromBytes(data, size);
    FuzzCheck(size >= 6 || tree.IsID(0xFFFF));
    FuzzCheck(DecodedBytes(tree) <= size);
    // Every chunk below the main one holds a header of its own.
    FuzzCheck(ChunkCount(tree) <= size / 6 + 1);
    ElementsOfAll(tree);
    const GonsA model = Chunk3DS_ToGonsA(tree);
    FuzzCheck(GonsA_IndicesInside(model));
    return 0;
}
