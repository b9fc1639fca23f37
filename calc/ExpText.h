// Expression and number texts: splitting a formula into tokens, replacing a
// variable name, grouping digits, trimming decimals and evaluating the
// bracketed parts of a text, on the first calculator's tokenizer and
// formatting. No function throws.
#pragma once

#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/P3.h"

// The tokens of the expression (first calculator's tokenizer; blanks, tabs
// and line feeds are left out, "==" is "=", a call is its name and "(").
// Returns 1.
int SplitExpTokens(const CString& expression, CStringArray& tokens);
// out is the expression with every token equal to name (case-sensitive)
// replaced, the tokens joined without blanks; true when a token was
// replaced, false (out the expression unchanged) otherwise.
bool ExpReplaceToken(const CString& expression, const CString& name, const CString& replacement, CString& out);
// The same, keeping the text between the tokens as it stands (blanks
// included): "W * 2" with W renamed gives "W2 * 2".
bool ExpReplaceTokenKeepText(const CString& expression, const CString& name, const CString& replacement,
                             CString& out);
// The separator put between groups of group characters of the integer part
// (counted from its right end), after any sign or mark before the first
// digit. Texts over 1000 characters come back unchanged.
CString GroupDigits(const CString& text, int group, char separator);
// TrimZeroDecimalsInPlace applied to a copy.
CString TrimZeroDecimals(const CString& text, int count, int fill);
// Every bracketed part, innermost first, replaced by its value (degrees; a
// part that does not evaluate counts 0), then every number rewritten with
// the width, precision and fill. Texts of 1000 characters or more come back
// unchanged.
CString EvalBracketsText(const CString& text, int width, int precision, int fill);
// Every number token written with the width, precision and fill, trailing
// zeros trimmed.
CString FormatNumbersText(const CString& text, int width, int precision, int fill);
// One pass of EvalBracketsText over text; false when there was no bracket
// pair to evaluate.
bool EvalInnermostBracket(std::wstring& text, int fill);

// True when the box has no size: maximum minus minimum exactly 0 on all axes.
bool IsZeroBox(const Box3& box);
