// How the layout's records ask for the position of a point of a placed part
// (part -1: the layout's drawing geometry) without holding the layout.
#pragma once

#include <functional>

#include "system/P3.h"

// True with the position in out when the part and its point exist; out is
// left alone otherwise.
using LayoutPointLookup = std::function<bool(int part, int point, P3& out)>;
