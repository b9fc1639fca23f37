// Edges rebuilt from the 3D faces with their kinds ('N' shown, 'h' soft, 'e'
// flat), face attributes cleared, and face outlines turned into lines.
#pragma once

#include "parts/Parts.h"
#include "parts/PartsA.h"

// Per part: Parts::MakeEdges, then (mode 'w') Parts_SetEdgeModes 'h', then
// Parts_SetEdgeModes with the mode. 1.
int PartsA_MakeEdges(PartsA& model, int mode);
// The kinds of the part's edges by the mode ('N': every edge 'N'; 'h': by
// the normals of the two faces; 'w': soft edges between faces of different
// direction classes shown where they run along an axis or a coordinate
// plane, or next to a quadrilateral with a normal in a coordinate plane,
// which is logged, all lines of one call under one hold of the log); the
// display copy gets the same. Other modes change nothing. 1.
int Parts_SetEdgeModes(Parts& part, int mode);
// Per part: display copy deleted, Parts::MakeEdges, Parts_SetEdgeModes 'h'. 1.
int PartsA_RemakeEdges(PartsA& model);
// Every 3D face's attribute 0. 1.
int Parts_ClearFaceAttr(Parts& part);
int PartsA_ClearFaceAttr(PartsA& model);
// A part without lines and edges gets one line per side of each 3D face. 1.
int Parts_FacesToLines(Parts& part);
int PartsA_FacesToLines(PartsA& model);
