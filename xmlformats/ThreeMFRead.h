// The 3MF reader: a package (ZIP) or a bare model document read into polygon
// sets, millimetres, with colours, texture names and texture coordinates.
// The document is walked as a stream: vertices and triangles go straight
// into arrays, only the small resource elements are held as elements.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "system/Xml_E.h"
#include "xmlformats/ThreeMFRecords.h"

// The model of the package or document at the path, named after the path
// with its flag set; an empty GonsA (no sets, no name) when the file is no
// 3MF model, cannot be read, or its archive is refused. Bad vertex indices
// drop their triangle, bad texture indices become -1 (one log line).
GonsA GonsA_From3MF(const wchar_t* path);
// The same with the package's inflated bytes bounded by maxBytes (and the
// engine's bound); inflated (when given) receives the bytes inflated.
GonsA GonsA_From3MFBounded(const wchar_t* path, uint64_t maxBytes, uint64_t* inflated);

// The model part of an unpacked package: the target of the first root
// relationship of the 3D-model type in "_rels\.rels" when it lies inside the
// package and exists; else the first "*.model" below the folder in name
// order; empty when there is none.
std::wstring tMF_StartPart(const std::wstring& packageRoot);

// Which vocabulary element names belong to under the namespace prefixes in
// scope: the core model ("model", "object", ... also unprefixed) or the
// materials extension (under any prefix bound to its namespace, and under
// an undeclared "m").
class tMF_Names {
public:
    enum Space { kOther, kCore, kMaterial };
    // Opens the scope of an element: its xmlns declarations.
    void Enter(const Xml_E& tag);
    // Closes the scope of the last Enter.
    void Leave();
    // The space of a qualified name; local receives the part after the prefix.
    Space SpaceOf(const std::wstring& qname, std::wstring_view* local = nullptr) const;
    bool Is(const std::wstring& qname, Space space, std::wstring_view local) const;
    // The namespace bound to the prefix ("" the default); empty when none.
    std::wstring UriOf(std::wstring_view prefix) const;
    // The namespace of a qualified name's prefix; empty when none is bound.
    std::wstring UriOfName(const std::wstring& qname) const;

private:
    // The space a namespace names by itself.
    static Space SpaceOfUri(std::wstring_view uri);
    struct Binding {
        std::wstring prefix, uri;
        size_t depth;
        Space space; // of the namespace alone (kOther when neither)
    };
    std::vector<Binding> m_bindings;
    size_t m_depth = 0;
};

// The resource elements, each with the names in scope where it stands.
// id and path ("" when missing).
tMF_Texture tMF_texture_To(const Xml_E& e);
// id, and the value: "#..." a hex colour, any other non-empty text a texture
// reference whose path comes from the textures read so far.
tMF_Color tMF_color_To(const Xml_E& e, const std::vector<tMF_Texture>& textures);
// id, colour id ("colorid") and name.
tMF_Material tMF_material_To(const Xml_E& e);
// One colour per "color" child of the materials space whose attribute
// "color" begins with "#", numbered "0", "1", ... in order.
std::vector<tMF_Color> tMF_colorgroup_To(const Xml_E& e, const tMF_Names& names);
// Id, the path of the first texture of its "texid", and the (u, v) of its
// "tex2coord" children.
tMF_Texture2d tMF_texture2dgroup_To(const Xml_E& e, const std::vector<tMF_Texture>& textures,
                                    const tMF_Names& names);

// A row-vector 3 x 4 transform: rows 0..2 the axes, row 3 the translation.
using tMF_Transform = std::array<double, 12>;
// The identity.
tMF_Transform tMF_Identity();
// The attribute text of twelve numbers; the identity when it does not hold
// exactly twelve.
tMF_Transform tMF_ParseTransform(const std::wstring& text);
// first then second.
tMF_Transform tMF_Combine(const tMF_Transform& first, const tMF_Transform& second);
Vector3<double> tMF_Apply(const tMF_Transform& t, const Vector3<double>& p);
