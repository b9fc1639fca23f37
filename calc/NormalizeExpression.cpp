/*
 * Cleans typed text first and then lets the mode decide whether it becomes a calculator
 * expression.
 */
#include "calc/NormalizeExpression.h"

#include "calc/Exp16Token.h"
#include "system/SmallUtils.h"
#include "system/StrToolsCS.h"

int NormalizeExpressionText(CString& text)
{
    text = RemoveSpacesCS(Exp_LowerFuncNames(text));
    return 1;
}

int NormalizeInputText(const CString& input, CString* output, int mode, int* hadControl, int* replaced)
{
    CString local;
    CString& out = output ? *output : local;
    out = CleanInputText(input, mode, hadControl, replaced);
    if (mode == 6)
        return 1;
    // The cleaning has already run by now, so hadControl and replaced were passed on although the
    // text is dropped.
    if (mode == 0) {
        out.Empty();
        return 1;
    }
    if (mode >= 1 && mode <= 4)
        return NormalizeExpressionText(out);
    return 0;
}
