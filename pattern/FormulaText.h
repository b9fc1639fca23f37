// Small text operations on formula texts that keep generated formulas
// readable: a sum without zero operands, a difference that brackets its
// subtrahend only when needed, the difference of two formulas simplified
// for the shapes the converter makes. Tokens are those of SplitExpTokens.
// Every function accepts any text and never throws.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"

// a + "+" + b; a zero or empty operand is left out (b when a is empty or
// "0", also when b is empty or "0").
CString AddExp(const CString& a, const CString& b);
// a + "-" + b, b bracketed (BracketExp) unless it is a single product
// "x*y" of three tokens. a is never bracketed.
CString SubtractExp(const CString& a, const CString& b);
// e without blanks, in brackets when it has two or more tokens.
CString BracketExp(const CString& e);
// A text for b minus a, simplified when a is b minus operands, b is a plus
// an operand, or a and b are P-h*0.5 and P+h*0.5 (or /2); "0" for equal
// texts; else b + "-" + BracketExp(a).
CString SubtractFormula(const CString& a, const CString& b);

// The tokens of a formula as a plain vector (SplitExpTokens).
std::vector<std::wstring> FormulaTokens(const CString& formula);
// Three tokens, the first one character long and the second "*" (A*0.25).
bool IsProportionalText(const CString& formula);
