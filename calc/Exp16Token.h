// Tokenizer of the first formula calculator and the function table of the
// formula language.
#pragma once

#include "platform/CString.h"

// Token codes besides the character codes of one-character tokens.
enum Exp16TokenCode : int {
    kTokNumber = 0,
    kTokVariable = 1,
    kTokPi = 2,
    kTokLessEqual = 0xC1,
    kTokGreaterEqual = 0xC2,
    kTokNotEqual = 0xC3,
    kTokAnd = 0xD1,
    kTokOr = 0xD2,
};

// One row of the function table: the name matched (upper case or an alias),
// the canonical lower-case name (functions end with "(") and the token code.
struct FormulaFuncRow {
    const wchar_t* match;
    const wchar_t* name;
    int code;
};

// 152 function rows, a row with the match name " " and code 0xFFFF, then an
// end row with an empty match name.
extern const FormulaFuncRow FormulaFuncTable[];

// True for the codes of the function rows (pi excluded).
bool IsFormulaFuncCode(int code);

// Reads the token at pos (blanks and tabs before it skipped), writes its text
// into token (at most size - 1 characters and a terminator; a longer number
// or name is cut) and returns its code; pos moves past the token. At the end
// of the text: code 0, an empty token and pos one past the terminator.
// pos must lie within the text (0 to its length).
int Exp16_NextToken(const wchar_t* text, int& pos, wchar_t* token, int size);

// Length of the variable name starting at text: "@", "$" or an upper-case
// letter, up to the first of "+-*/^()<>=!&|", line feed or blank; 0 when no
// name starts there.
int Exp16_VarNameLen(const wchar_t* text);

// The text trimmed, its blanks removed, and every function written in upper
// case or as an alias (matched without regard to case at an upper-case
// letter) replaced by its canonical name.
CString Exp_LowerFuncNames(const CString& text);
