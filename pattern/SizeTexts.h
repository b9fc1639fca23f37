// Candidate texts of a measured size, area, volume, cut count or price in
// the units and notations of grave-stone parts. Each builder returns its
// candidates one after the other, each ending in the blanks of its format.
#pragma once

#include "platform/CString.h"
#include "system/P3.h"

// W is the size's x, D its y, both in the unit code given (LenUnit codes).
CString SizeTextsM(const P3& size, int unit);
CString SizeTextsCm(const P3& size, int unit);
CString SizeTextsMm(const P3& size, int unit);
CString SizeTextsShaku(const P3& size, int unit);
CString SizeTextsSun(const P3& size, int unit);
CString SizeTextsBu(const P3& size, int unit);
// W x D in square metres (heibei notations, or plain m2) or in tsubo.
CString AreaTextsHeibei(const P3& size, int unit);
CString AreaTextsM2(const P3& size, int unit);
CString AreaTextsTsubo(const P3& size, int unit);
// Cubic metres with 7 to 0 decimals (again as ㎥ when the product setting
// "Draw"/"UseMMM" is on); cut counts as 切 and 才.
CString VolumeTexts(double value);
CString CutVolumeTexts(double value);
// Price candidates in 万, 千 and plain; empty for a price of 0 or less.
CString PriceTexts(int price);
