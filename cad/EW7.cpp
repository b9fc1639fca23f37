/*
 * Builds a tree of 3DS chunks from an XML element tree and turns it into a GonsA. Control runs
 * from GonsA_FromEW7 through EW7_ReadChunks to EW7_ToChunks, which finds the main element and
 * descends from there. Branching levels use tables that pair element names with readers, while
 * lists of vertices, texture coordinates and faces are read by loops of their own. A reader starts
 * from EW7_ChunkHeader for id and length, then adds its payload and children. One EW7_Cuts travels
 * by reference down the geometry branch and collects how many numbers did not fit 16 bits.
 */
#include "cad/EW7.h"

#include <cwctype>

#include "cad/Chunk3DSToGons.h"
#include "meshio/ReadThreads.h"
#include "meshio/TextureFiles.h"
#include "platform/CrtNumbers.h"
#include "system/LogMessage.h"
#include "system/StrTools.h"
#include "system/Xml_Read.h"

namespace {

const wchar_t kBlanks[] = L" \t\r\n";

std::vector<std::wstring> Tokens(const std::wstring& text)
{
    return SplitTokens(text, kBlanks);
}

// A decimal integer cut to 16 bits; a value outside 0..65535 counts as a cut.
uint16_t Cut16(const std::wstring& token, EW7_Cuts& cuts)
{
    const LONG v = WinWcstol(token.c_str(), nullptr, 10);
    if (v < 0 || v > 0xFFFF)
        ++cuts.values;
    // The cast keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535, both counted above.
    return uint16_t(v);
}

// The declared Count is stored as given; the readers neither compare it with the number of
// elements they find nor stop at it.
uint16_t CountOf(const Xml_E& e, EW7_Cuts& cuts)
{
    const ULONG v = WinWcstoul(e.GetAttributeValue(L"Count").c_str(), nullptr, 10);
    if (v > 0xFFFF)
        ++cuts.values;
    return uint16_t(v);
}

float FloatOf(const std::wstring& token)
{
    return float(WinWcstod(token.c_str()));
}

using Handler = Chunk_3DS (*)(const Xml_E&, EW7_Cuts&);
// Handlers share one signature, so a single table can mix readers that count cuts with readers
// that have nothing to count.
struct Route {
    const wchar_t* name;
    Handler handler;
};

// Each child by the first route of its name, else a plain chunk.
template <size_t N> void AddChildren(Chunk_3DS& chunk, const Xml_E& e, const Route (&routes)[N], EW7_Cuts& cuts)
{
    for (const Xml_E& child : e.Children()) {
        Handler handler = nullptr;
        for (const Route& r : routes)
            if (child.Name() == r.name)
                handler = r.handler;
        // A child without a route still becomes a chunk, so the order and number of children match
        // the XML.
        chunk.AddChild(handler ? handler(child, cuts) : EW7_PlainChunk(child));
    }
}

template <size_t N> Chunk_3DS WithChildren(const Xml_E& e, const Route (&routes)[N], EW7_Cuts& cuts)
{
    Chunk_3DS c = EW7_ChunkHeader(e);
    AddChildren(c, e, routes, cuts);
    return c;
}

// The kinds below the material and keyframer chunks hold no cut values.
template <size_t N> Chunk_3DS WithChildren(const Xml_E& e, const Route (&routes)[N])
{
    // Needed only to satisfy the handler signature; its count is dropped on return.
    EW7_Cuts none;
    return WithChildren(e, routes, none);
}

Chunk_3DS NamedByText(const Xml_E& e, EW7_Cuts&)
{
    Chunk_3DS c = EW7_ChunkHeader(e);
    c.SetName(e.GetText());
    return c;
}

Chunk_3DS ColorChunk(const Xml_E& e, EW7_Cuts&)
{
    Chunk_3DS c = EW7_ChunkHeader(e);
    const std::vector<std::wstring> t = Tokens(e.GetText());
    if (t.size() >= 3) {
        // Masking keeps a component from spilling into its neighbour: 256 becomes 0, and this is
        // not counted as a cut.
        const auto byte = [&](int i) { return uint32_t(WinWcstol(t[size_t(i)].c_str(), nullptr, 10)) & 0xFF; };
        // The first token lands in the lowest byte, so "255 128 0" gives 0x0080FF. With fewer than
        // three tokens the value is not set at all.
        c.SetValue32(byte(0) | byte(1) << 8 | byte(2) << 16);
    }
    return c;
}

// The first element of the name below root, depth first, without copying
// the subtree (a whole model lies below it).
const Xml_E* FindBelow(const Xml_E& root, const wchar_t* name)
{
    // An explicit stack keeps the search depth off the call stack. Children are pushed last to
    // first so that the first is popped first, which gives document order. The root's own name is
    // not tested, and the pointer returned is valid only as long as the tree under root.
    std::vector<const Xml_E*> stack;
    for (auto it = root.Children().rbegin(); it != root.Children().rend(); ++it)
        stack.push_back(&*it);
    while (!stack.empty()) {
        const Xml_E* e = stack.back();
        stack.pop_back();
        if (e->Name() == name)
            return e;
        for (auto it = e->Children().rbegin(); it != e->Children().rend(); ++it)
            stack.push_back(&*it);
    }
    return nullptr;
}

// These wrappers fit readers without a cut counter to the Handler signature.
Chunk_3DS MaterialChunk(const Xml_E& e, EW7_Cuts&) { return EW7_ReadMaterial(e); }
Chunk_3DS Diffuse(const Xml_E& e, EW7_Cuts&) { return EW7_ReadDiffuse(e); }
Chunk_3DS TexMap(const Xml_E& e, EW7_Cuts&) { return EW7_ReadTexMap(e); }
Chunk_3DS Keyframer(const Xml_E& e, EW7_Cuts&) { return EW7_ReadKeyframer(e); }
Chunk_3DS ObjectDesc(const Xml_E& e, EW7_Cuts&) { return EW7_ReadObjectDesc(e); }
Chunk_3DS Hierarchy(const Xml_E& e, EW7_Cuts&) { return EW7_ReadHierarchy(e); }


} // namespace

Chunk_3DS EW7_ChunkHeader(const Xml_E& e)
{
    std::wstring id = e.GetAttributeValue(L"ew7_id");
    // An explicit ew7_id wins; otherwise the id comes from the element name without its first
    // character.
    if (id.empty())
        id = e.Name().size() > 1 ? e.Name().substr(1) : std::wstring();
    // Only leading hex digits are converted: "_4D4D_MAIN3DS" yields "4D4D" and so 0x4D4D. The
    // limit of eight digits keeps the number within 32 bits before the cast to 16.
    size_t n = 0;
    while (n < id.size() && n < 8 && std::iswxdigit(wint_t(id[n])))
        ++n;
    Chunk_3DS c(uint16_t(WinWcstoul(id.substr(0, n).c_str(), nullptr, 16)));
    // The length is copied from the attribute, not computed from the children read.
    c.SetLength(WinWcstoul(e.GetAttributeValue(L"ew7_len").c_str(), nullptr, 10));
    return c;
}

Chunk_3DS EW7_PlainChunk(const Xml_E& e)
{
    // Only id and length survive; the element's text and children are not carried over.
    return EW7_ChunkHeader(e);
}

Chunk_3DS EW7_ReadEdit(const Xml_E& e, EW7_Cuts& cuts)
{
    static const Route routes[] = {{L"_AFFF_MATERIAL", MaterialChunk}, {L"_4000_OBJECT", EW7_ReadObject}};
    return WithChildren(e, routes, cuts);
}

Chunk_3DS EW7_ReadMaterial(const Xml_E& e)
{
    static const Route routes[] = {
        {L"_A000_MAT_NAME01", NamedByText}, {L"_A020_MAT_DIFFUSE", Diffuse}, {L"_A200_MAT_TEXMAP", TexMap}};
    return WithChildren(e, routes);
}

Chunk_3DS EW7_ReadDiffuse(const Xml_E& e)
{
    static const Route routes[] = {{L"_0011_COL_TRU", ColorChunk}};
    return WithChildren(e, routes);
}

Chunk_3DS EW7_ReadTexMap(const Xml_E& e)
{
    static const Route routes[] = {{L"_A300_MAT_MAPNAME", NamedByText}};
    return WithChildren(e, routes);
}

Chunk_3DS EW7_ReadObject(const Xml_E& e, EW7_Cuts& cuts)
{
    static const Route routes[] = {{L"_4100_TRIMESH", EW7_ReadTrimesh}};
    Chunk_3DS c = EW7_ChunkHeader(e);
    // An object's name is an attribute, whereas material and map names are element text.
    c.SetName(e.GetAttributeValue(L"Name"));
    AddChildren(c, e, routes, cuts);
    return c;
}

Chunk_3DS EW7_ReadTrimesh(const Xml_E& e, EW7_Cuts& cuts)
{
    static const Route routes[] = {{L"_4110_VERTEXL", EW7_ReadVertexList},
                                   {L"_4140_MAPPINGCOORS", EW7_ReadMappingCoords},
                                   {L"_4120_FACEL", EW7_ReadFaceList}};
    return WithChildren(e, routes, cuts);
}

Chunk_3DS EW7_ReadVertexList(const Xml_E& e, EW7_Cuts& cuts)
{
    Chunk_3DS c = EW7_ChunkHeader(e);
    c.SetValue16(CountOf(e, cuts));
    for (const Xml_E& child : e.Children()) {
        if (child.Name() != L"vPosition")
            continue;
        const std::vector<std::wstring> t = Tokens(child.GetText());
        // A position with too few numbers becomes the origin instead of being skipped, because
        // faces refer to vertices by position in this list and later ones would shift.
        c.PointsRef().push_back(t.size() >= 3 ? Vector3<float>{FloatOf(t[0]), FloatOf(t[1]), FloatOf(t[2])}
                                              : Vector3<float>{0, 0, 0});
    }
    return c;
}

Chunk_3DS EW7_ReadMappingCoords(const Xml_E& e, EW7_Cuts& cuts)
{
    Chunk_3DS c = EW7_ChunkHeader(e);
    c.SetValue16(CountOf(e, cuts));
    for (const Xml_E& child : e.Children()) {
        if (child.Name() != L"tPosition")
            continue;
        const std::vector<std::wstring> t = Tokens(child.GetText());
        // The same placeholder rule keeps later texture coordinates at their own index.
        c.TexCoordsRef().push_back(t.size() >= 2 ? Vector2<float>{FloatOf(t[0]), FloatOf(t[1])} : Vector2<float>{0, 0});
    }
    return c;
}

Chunk_3DS EW7_ReadFaceList(const Xml_E& e, EW7_Cuts& cuts)
{
    Chunk_3DS c = EW7_ChunkHeader(e);
    c.SetValue16(CountOf(e, cuts));
    for (const Xml_E& child : e.Children()) {
        if (child.Name() == L"vIndex") {
            const std::vector<std::wstring> t = Tokens(child.GetText());
            Chunk_3DS::Face f{0, 0, 0, 0};
            // A short vIndex stays as face 0, 0, 0, so the face numbers listed in the material
            // elements still point at the right faces.
            if (t.size() >= 3)
                f = {Cut16(t[0], cuts), Cut16(t[1], cuts), Cut16(t[2], cuts), 0};
            c.FacesRef().push_back(f);
        } else if (child.Name() == L"_4130_MATERIAL") {
            c.AddChild(EW7_ReadFaceMaterial(child, cuts));
        }
    }
    return c;
}

Chunk_3DS EW7_ReadFaceMaterial(const Xml_E& e, EW7_Cuts& cuts)
{
    Chunk_3DS c = EW7_ChunkHeader(e);
    c.SetName(e.GetAttributeValue(L"Name"));
    c.SetValue16(CountOf(e, cuts));
    // Each token is one face index, and the list grows by what the text holds, whatever Count
    // says.
    for (const std::wstring& t : Tokens(e.GetText()))
        c.IndexListRef().push_back(Cut16(t, cuts));
    return c;
}

Chunk_3DS EW7_ReadKeyframer(const Xml_E& e)
{
    static const Route routes[] = {{L"_B002_KEYF_OBJDES", ObjectDesc}};
    return WithChildren(e, routes);
}

Chunk_3DS EW7_ReadObjectDesc(const Xml_E& e)
{
    static const Route routes[] = {{L"_B010_KEYF_OBJHIERARCH", Hierarchy}};
    return WithChildren(e, routes);
}

Chunk_3DS EW7_ReadHierarchy(const Xml_E& e)
{
    Chunk_3DS c = EW7_ChunkHeader(e);
    c.SetName(e.GetAttributeValue(L"Name"));
    const std::vector<std::wstring> t = Tokens(e.GetText());
    const auto word = [&](size_t i, uint16_t missing) {
        return i < t.size() ? uint16_t(WinWcstoul(t[i].c_str(), nullptr, 10)) : missing;
    };
    // Exactly three words are stored. A missing third word becomes 0xFFFF, the same value that
    // "-1" gives after the cast; a missing first or second becomes 0.
    c.SetIndexList({word(0, 0), word(1, 0), word(2, 0xFFFF)});
    return c;
}

Chunk_3DS EW7_ToChunks(const Xml_E& root, EW7_Cuts* cuts)
{
    static const Route routes[] = {{L"_3D3D_EDIT3DS", EW7_ReadEdit}, {L"_B000_KEYF3DS", Keyframer}};
    // On this return and the next the chunk is empty and the caller's cuts are left untouched.
    if (root.Name() != L"e_xml_3DS")
        return Chunk_3DS();
    const Xml_E* main = FindBelow(root, L"_4D4D_MAIN3DS");
    if (!main)
        return Chunk_3DS();
    // Counting into a local means the caller's counter is replaced by this conversion's total, not
    // added to.
    EW7_Cuts counted;
    Chunk_3DS c = EW7_ChunkHeader(*main);
    AddChildren(c, *main, routes, counted);
    if (cuts)
        *cuts = counted;
    return c;
}

Chunk_3DS EW7_ReadChunks(const wchar_t* path, EW7_Cuts* cuts)
{
    // A null path is read as an empty one.
    return EW7_ToChunks(Xml_ReadFile(path ? path : L""), cuts);
}

GonsA GonsA_FromEW7(const wchar_t* path)
{
    // Declared first, so it lives until the function returns and spans both the reading and the
    // texture step.
    const FileReadThreads threads(path);
    EW7_Cuts cuts;
    Chunk3DSDrops drops;
    GonsA result = Chunk3DS_ToGonsA(EW7_ReadChunks(path, &cuts), &drops);
    // One summary line is logged per file, and only when something was cut or dropped.
    if (cuts.values || drops.faces || drops.indices)
        WriteLogLine(L"ew7: " + std::to_wstring(cuts.values) + L" values cut to 16 bits, " +
                     std::to_wstring(drops.faces) + L" faces and " + std::to_wstring(drops.indices) +
                     L" material face indices dropped  " + std::wstring(path ? path : L""));
    result.SetName(path ? path : L"");
    GonsA_ResolveTexturesInPlace(result);
    return result;
}
