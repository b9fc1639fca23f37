// The value texts of patterns and part information: numbers with the
// decimals of the product settings (section "Dec"), and formulas with the
// operator words of section "Draw". Settings are read at every call.
#pragma once

#include "platform/CString.h"

// "%.*f" with the decimals of "角度" (3), "切数" (3), "敷地" (3), "寸法" (2)
// and "体積" (5).
CString FormatAngleValue(double value);
CString FormatCutCountValue(double value);
CString FormatSiteValue(double value);
CString FormatSizeValue(double value);
CString FormatVolumeValue(double value);

// The formula with each of + - * / ( ) . replaced by its word ("Exp_たす"
// and its sisters), all of it full-width when "Exp他を全角" is set.
CString FormulaDisplayText(const CString& formula);
