#include "cad/Chunk3DSXml.h"

#include <utility>
#include <vector>

#include "cad/Chunk3DSFile.h"

namespace {

// The chunk's own element opened: attributes, text and small children; its
// chunks follow before the Close.
void OpenChunk(Xml_Sink& out, const Chunk_3DS& chunk)
{
    const Xml_E element = Chunk3DS_ToXmlElement(chunk);
    out.OpenWith(element);
    out.Text(element.GetText());
    for (const Xml_E& child : element.Children())
        out.Element(child);
}

} // namespace

void Chunk3DS_WriteXml(Xml_Sink& out, const Chunk_3DS& chunk)
{
    // Each entry: a chunk whose element is open and the next child to write.
    std::vector<std::pair<const Chunk_3DS*, size_t>> open;
    OpenChunk(out, chunk);
    open.emplace_back(&chunk, 0);
    while (!open.empty()) {
        auto& [parent, next] = open.back();
        if (next == parent->Children().size()) {
            out.Close();
            open.pop_back();
            continue;
        }
        const Chunk_3DS& child = parent->Children()[next++];
        OpenChunk(out, child);
        open.emplace_back(&child, 0);
    }
}

Xml_E Chunk3DS_ToXml(const Chunk_3DS& chunk)
{
    Xml_TreeSink tree;
    Chunk3DS_WriteXml(tree, chunk);
    return tree.Result();
}
