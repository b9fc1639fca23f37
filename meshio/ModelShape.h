// Whether a model read shows anything: the test its reader makes before
// telling why a file gave nothing.
#pragma once

#include "geometry/Gons.h"

// Whether some set holds a line, or a face of three corners or more each
// naming one of its points.
bool GonsA_HoldsShape(const GonsA& model);
