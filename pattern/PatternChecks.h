// Free functions of the pattern checks and the pieces the checks share.
#pragma once

#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "platform/CString.h"
#include "platform/Collections.h"

class MaPat;

// The start and end point of every line of every part appended; true when
// any was (false for no output or no parts).
bool PartsA_LineEndPoints(const PartsA& parts, P3A* out);
// Each text of the parts' second text lists read as a decimal number minus
// 1 (-1 for a text that is no number); 0 for no output or no parts.
int PartsA_TextNumbers(const PartsA& parts, CArray<int, int>* out);
// Faces, variables, size lines, vertices and edges present (the first
// missing kind reported), a reference-vertex count and a unit set; 1 when
// all are, else 0 after the report.
int MaPat_CheckRecords(const MaPat& pattern);

// Picked vertices in order without negative or unknown ones, repeats of
// the previous one or of its place, and (when asked) protected ones.
CArray<int, int> FilterPickedVertices(const MaPat& pattern, const CArray<int, int>& found, bool skipProtected);
// The display kind of a new edge between two faces: 'l' when one is
// missing, else by their angle 'e' (flat), 'w' (below 10 degrees) or 'N'.
char EdgeKindByFaces(MaPat& pattern, int left, int right);
// The palette colour of a "MaPat\DrawColor" key of the application profile.
COLORREF CheckColor(const wchar_t* key, int def);
// A marker part in that colour: pen only, or pen and solid brush.
Parts1 CheckMarker(const wchar_t* key, int def, bool filled);
// The entries of a check list as indexes.
CArray<int, int> ToIntList(const CDWordArray& list);
