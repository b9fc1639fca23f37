// A direction's axis code and direction class found at once.
#pragma once

#include "system/P3.h"

struct AxisCodeAndClass {
    int axisCode;
    int directionClass;
};

// {AxisCodeD(v), DirectionClassD(v)}, the unit vector made once.
AxisCodeAndClass AxisCodeAndClassD(const Vector3<double>& v);
