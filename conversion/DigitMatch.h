// The merge's point test, P3::EqualDigits with 3 digits, with the digit
// texts formatted only where the values leave the answer open.
#pragma once

#include "system/P3.h"

// a.EqualDigits(b, 3) for every pair of points.
bool EqualDigits3(const P3& a, const P3& b);
