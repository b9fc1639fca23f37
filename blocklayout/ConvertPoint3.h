// Three coordinates from one length unit into another.
#pragma once

// x, y and z converted from unit code `from` to `to` with one converter (one
// shaku = 0.30303 m); unknown codes leave them unchanged.
void ConvertPoint3(double& x, double& y, double& z, int from, int to);
