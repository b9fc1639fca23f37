// The tool family's polyline files (efk, eud) as parts models: one part per
// polyline list, pen colours from the eight-colour cycle; eud polylines may
// be smoothed and groups of several polylines lofted into surfaces.
#pragma once

#include <string>

#include "geometry/CurveSampling.h"
#include "parts/PartsA.h"

// The efk file's lists as parts named after the path; a solid model without
// edges gets the import clean-up.
PartsA efk_To_PartsA(const std::wstring& path);
// The eud file's lists: mode 1 Cardinal splines, 2 B-splines, other values
// the points as they are; a negative mode is fixed by the first non-empty
// list (2 below 100 points, else 0). Then CleanUpSolidPartsA without force.
PartsA eud_To_PartsA(const std::wstring& path, int mode, int samples);
// Without force: 1 unchanged for a model flat on some axis or with edges, 0
// for one without 3D faces. Else (and always with force) joins faces, makes
// edges ('w') and clears face attributes; 1.
int CleanUpSolidPartsA(PartsA& model, bool force);
// Cardinal spline through the points (fewer than three: unchanged); a
// polyline whose first and last points are equal is closed. Each piece
// holds samples + 1 points (samples at least 2), so inner points repeat.
Vector3List CardinalSpline(const Vector3List& points, int samples, double tension);
// Cardinal splines across the rows, then along them (tension 0.5).
Vector3Lists CardinalSurface(const Vector3Lists& rows, int samples);
// The piece from p1 to p2 of samples + 1 points (Hermite basis).
Vector3List CardinalSegment(const Vector3<double>& p0, const Vector3<double>& p1, const Vector3<double>& p2,
                            const Vector3<double>& p3, int samples, double tension);
