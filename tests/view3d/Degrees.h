// Radians per degree, for angles written in degrees.
#pragma once

#include <numbers>

inline constexpr double kDeg = std::numbers::pi / 180;
