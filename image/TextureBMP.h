// Texture images made 32-bit BMP files of a bounded size, for the writers
// whose formats carry textures as BMP pictures.
#pragma once

#include <string>

// Pictures whose width plus height exceeds kTextureBMPLimitSum are fitted
// into kTextureBMPSide x kTextureBMPSide, the aspect kept.
constexpr int kTextureBMPSide = 256;
constexpr int kTextureBMPLimitSum = 512;

// The image file at source (the platform's coder, then the own codecs)
// saved at target as a 32-bit BMP, fitted as above. Source and target may
// name one file. False, the target untouched, when the source does not
// load or the save fails.
bool ConvertTextureToBMP32(const std::wstring& source, const std::wstring& target);
