// The names a writer gives the sets, without copying the sets' lists.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"

// The material names of GonsA_UniqueName(model), in set order.
std::vector<std::wstring> GonsA_UniqueNames(const GonsA& model);
