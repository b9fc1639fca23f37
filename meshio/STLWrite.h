// STL files written from polygon sets: the sets become a solid of facets
// (GonsA_ToSTL), which goes out as binary or ASCII STL by the output name.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/Gons.h"
#include "meshio/STL.h"

// The facet attribute of a part's colour (red in the low byte): bit 15 set,
// the top five bits of red, green and blue in bits 10-14, 5-9 and 0-4; a
// part at an odd position has its lowest bit flipped, so neighbouring parts
// of one colour still differ and no field carries into the next.
uint16_t STL_PartAttribute(int color, size_t position);

// A solid with an empty name: for every part in order, every face of three
// or more corners one facet of its first three corners (a corner naming no
// point reads the zero point), the normal (Q - P) x (R - P) made unit when
// it has length (else 0 0 0), the part's attribute. Faces of fewer corners
// are skipped. Progress "GonsA_ToSTL ...".
STL_solid GonsA_ToSTL(const GonsA& model);

// True when STL_Save writes the path as ASCII: an extension other than
// "stl", or a name ending ".a.stl", in any case.
bool STL_IsAsciiName(const std::wstring& path);
// STL_Write_ASCII or STL_Write_Binary as STL_IsAsciiName says; its result.
bool STL_Save(const STL_solid& solid, const std::wstring& path);
// "solid " and the name, per facet " facet normal", "  outer loop", three
// "   vertex" lines, "  endloop", " endfacet", then "endsolid" (numbers with
// up to 15 decimals), UTF-8 CR LF lines streamed through the safe-replace
// writer. Progress "STL_Write_ASCII ...". False, the old file whole, when
// it cannot be written.
bool STL_Write_ASCII(const STL_solid& solid, const std::wstring& path);
// The 80-byte header (the name's UTF-8 cut or zero-padded), the facet count
// and 50 bytes per facet (normal, three corners as little-endian floats,
// the attribute), through the safe-replace writer. Progress
// "STL_Write_Binary ...". False, the old file whole, when the file cannot
// be opened, a write fails or the replacement fails.
bool STL_Write_Binary(const STL_solid& solid, const std::wstring& path);

// The model triangulated (To_Triangulate), then GonsA_ToSTL and STL_Save;
// the save's result.
bool GonsA_SaveSTL(GonsA model, const std::wstring& path);
