// Normalisation of an expression typed into an input field.
#pragma once

#include "platform/CString.h"

// Function names rewritten to the calculator's lower-case names, every
// blank removed and the text trimmed. Returns 1.
int NormalizeExpressionText(CString& text);
