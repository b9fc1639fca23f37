// Hand-written COLLADA documents for the reader's tests: one triangle
// geometry "g" (points (0,0,0), (1,0,0), (0,1,0), normal (0,0,1), material
// attribute "s"), a red effect, a textured effect, and the scene given.
#pragma once

#include <string>

#include "system/Xml_Read.h"

namespace daefix {

// The element tree of a document of ASCII text.
inline Xml_E Parse(const std::string& text)
{
    // Each char becomes one wchar_t with no decoding, which is right for ASCII alone: a two-byte
    // UTF-8 letter would arrive as two wrong characters.
    return Xml_ParseDocument(std::wstring(text.begin(), text.end()));
}

// The '#' is written here, so url and target are bare ids: Instance("g") refers to "#g". The
// defaults fit Document: symbol "s" matches the material attribute of its triangles and target "m"
// is the material with the red effect, while "mt" selects the textured one.
inline std::string Instance(const std::string& url, const std::string& symbol = "s", const std::string& target = "m")
{
    return R"(<instance_geometry url="#)" + url + R"("><bind_material><technique_common><instance_material symbol=")" +
           symbol + R"(" target="#)" + target + R"("/></technique_common></bind_material></instance_geometry>)";
}

// An empty argument leaves its element out altogether instead of writing an empty one, so
// Asset("", "") makes the reader use its own defaults for axis and unit.
inline std::string Asset(const std::string& up, const std::string& meter)
{
    std::string a = "<asset>";
    if (!meter.empty())
        a += R"(<unit meter=")" + meter + R"(" name="u"/>)";
    if (!up.empty())
        a += "<up_axis>" + up + "</up_axis>";
    return a + "</asset>";
}

// sceneNodes and libraryNodes are pasted in as raw markup, so they must be well formed, and their
// ids should differ from the fixed ones (g, m, mt, red, tex, scene and so on), because references
// are resolved by id.
inline std::string Document(const std::string& asset, const std::string& sceneNodes, const std::string& libraryNodes = "")
{
    // The triangle's p holds pairs of point and normal: "0 0 1 0 2 0" is points 0, 1, 2, each with
    // normal 0. With no libraryNodes the library_nodes element is left out.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">)" +
           asset + R"(
<library_images><image id="img"><init_from>a.png</init_from></image></library_images>
<library_effects>
  <effect id="red"><profile_COMMON><technique sid="t"><lambert><diffuse><color>1 0 0 1</color></diffuse></lambert></technique></profile_COMMON></effect>
  <effect id="tex"><profile_COMMON><newparam sid="surf"><surface type="2D"><init_from>img</init_from></surface></newparam>
    <newparam sid="samp"><sampler2D><source>surf</source></sampler2D></newparam>
    <technique sid="t"><lambert><diffuse><texture texture="samp" texcoord="uv"/></diffuse></lambert></technique></profile_COMMON></effect>
</library_effects>
<library_materials>
  <material id="m"><instance_effect url="#red"/></material>
  <material id="mt"><instance_effect url="#tex"/></material>
</library_materials>
<library_geometries><geometry id="g"><mesh>
  <source id="g-pos"><float_array id="g-pos-a" count="9">0 0 0 1 0 0 0 1 0</float_array>
    <technique_common><accessor source="#g-pos-a" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="g-nrm"><float_array id="g-nrm-a" count="3">0 0 1</float_array>
    <technique_common><accessor source="#g-nrm-a" count="1" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="g-v"><input semantic="POSITION" source="#g-pos"/></vertices>
  <triangles count="1" material="s"><input semantic="VERTEX" source="#g-v" offset="0"/>
    <input semantic="NORMAL" source="#g-nrm" offset="1"/><p>0 0 1 0 2 0</p></triangles>
</mesh></geometry></library_geometries>
)" + (libraryNodes.empty() ? std::string() : "<library_nodes>" + libraryNodes + "</library_nodes>\n") +
           R"(<library_visual_scenes><visual_scene id="scene">)" + sceneNodes + R"(</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// Z up in millimetres: the reader's output coordinates are the file's.
inline std::string Plain(const std::string& sceneNodes, const std::string& libraryNodes = "")
{
    // At 0.001 metre a unit is one millimetre, so a point written as 1 0 0 should come out as (1,
    // 0, 0).
    return Document(Asset("Z_UP", "0.001"), sceneNodes, libraryNodes);
}

} // namespace daefix
