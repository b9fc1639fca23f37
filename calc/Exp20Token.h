// Tokens of the second formula calculator and the preparation of a formula
// text for its two-level operator-precedence conversion: every function
// argument and every call after an operator becomes its own bracketed group,
// every leading minus a subtraction from zero. Nothing here throws; a text
// that cannot be made sense of is passed on and fails when evaluated.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "system/StrTools.h"

// Token codes of the second calculator that are no character code.
constexpr int kExpTokUnknown = 0xffff;

// One row of the second calculator's name table.
struct VarC20NameRow {
    std::wstring name;
    int code;
};

// The function names of the first calculator's table (lower case, without
// bracket; no pi sign, no length-unit functions), then the seven
// two-character operators, a blank row (0xffff) and an end row (empty name).
const std::vector<VarC20NameRow>& VarC20NameTable();

// True for * + - / < = > ^.
bool IsExpOperatorChar(wchar_t c);

// The prepared text; a text without any of ",()-" comes back unchanged.
std::wstring Exp_Normalize(const std::wstring& text);
// The tokens of the text (white space removed, brackets balanced).
WStrVec Exp_Tokenize(const std::wstring& text);
// Code of a token: 0 number, 1 variable, 2 pi, character codes of the
// one-character operators, 193-195, 209, 210, function codes, 0xffff for an
// unknown token (written to the standard error stream, at most a few
// hundred lines per run).
int Exp_TokenCode(const std::wstring& token);
// Code of a function or two-character operator name; 0xffff when missing,
// shorter than 2 or starting with "@" or an upper-case letter.
int Exp_FuncCode(const std::wstring& name);
// Starts with "@", "$" or an upper-case letter.
bool Exp_IsVarName(const std::wstring& token);

// Building blocks of the preparation.
bool Exp_NoFuncAfterOp(const std::wstring& text);
std::wstring Exp_ZeroBeforeUnaryMinus(const std::wstring& text);
// Braces become brackets; a missing bracket run is added at the end (")")
// or the start ("("), at most 15 of them.
std::wstring Exp_BalanceBrackets(const std::wstring& text);
std::wstring Exp_BracketArg(const std::wstring& argument);
std::wstring Exp_BracketArgsAfter(const std::wstring& text);
std::wstring Exp_BracketArgsBefore(const std::wstring& text);
std::wstring Exp_BracketArgs(const std::wstring& text);
// Start and end (one past the closing bracket) of the first closed call
// whose "(" lies after position from; (-1, -1) when none.
std::pair<int, int> Exp_FindCall(const std::wstring& text, int from);
WStrVec Exp_SplitCalls(const std::wstring& text);
WStrVec Exp_PrepareParts(const std::wstring& text);
std::wstring Exp_PrepareCalls(const std::wstring& text);
