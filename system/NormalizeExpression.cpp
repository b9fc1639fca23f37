/*
 * Names are rewritten before blanks go; the caller's text is replaced.
 */
#include "system/NormalizeExpression.h"

#include "calc/Exp16Token.h"
#include "system/StrToolsCS.h"

int NormalizeExpressionText(CString& text)
{
    text = RemoveSpacesCS(Exp_LowerFuncNames(text));
    return 1;
}
