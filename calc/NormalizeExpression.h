// Normalisation of text typed into an input field, and of an expression.
#pragma once

#include "platform/CString.h"

// Function names rewritten to the calculator's lower-case names, every
// blank removed and the text trimmed. Returns 1.
int NormalizeExpressionText(CString& text);

// The typed text cleaned (CleanInputText) into output (when given), then by
// mode: 6 nothing more, 0 emptied, 1 to 4 NormalizeExpressionText. Returns 1
// for those modes and 0 for any other (the output then holds the cleaned
// text). *hadControl and *replaced as CleanInputText sets them.
int NormalizeInputText(const CString& input, CString* output, int mode, int* hadControl = nullptr,
                       int* replaced = nullptr);
