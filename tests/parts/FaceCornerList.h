// The vertex indices of a face, in its order.
#pragma once

#include <vector>

#include "geometry/PartElements.h"

inline std::vector<int> Corners(const Face& f) { return std::vector<int>(f.m_vertices.begin(), f.m_vertices.end()); }
