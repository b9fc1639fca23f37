/*
 * Keeps one pen, brush and hatch record for each thread and fills it from plain numbers.
 * SetCurrentPBH begins the calling thread's record, writes pen and brush, then adds the units and,
 * for an own hatch, its details. The other two setters only adjust arguments and pass on to it,
 * and EndCurrentPBH brings back the reset values.
 */
#include "draw2d/LOG_PBH.h"

bool LOG_PBH::Begin()
{
    if (!m_f.begun) {
        m_f.begun = 1;
        return true;
    }
    // End clears the begun flag through Reset, so the inner Begin takes the branch above and the
    // recursion stops after one level.
    End();
    Begin();
    return false;
}

bool LOG_PBH::End()
{
    if (!m_f.begun)
        return false;
    Reset();
    return true;
}

bool LOG_PBH::Reset()
{
    m_f = Fields{};
    return true;
}

LOG_PBH& CurrentLogPBH()
{
    // One per thread: drawing loops elsewhere in the program run on several
    // threads.
    thread_local LOG_PBH current;
    return current;
}

bool SetCurrentPBHOwnStyle(int penStyle, int penWidth, COLORREF penColor, int ownStyle, int unitWidth,
                           int unitLength, int brushStyle, COLORREF brushColor, int hatchCode, int hatchWidth,
                           int hatchAngle, double hatchInterval, LOGPEN* outPen, LOGBRUSH* outBrush)
{
    // Own style 12 replaces pen style 0, while own style 3 leaves it at 0.
    if (ownStyle >= 10)
        penStyle = ownStyle;
    return SetCurrentPBH(penStyle, penWidth, penColor, unitWidth, unitLength, brushStyle, brushColor, hatchCode,
                         hatchWidth, hatchAngle, hatchInterval, outPen, outBrush);
}

bool SetCurrentPBH(int penStyle, int penWidth, COLORREF penColor, int unitWidth, int unitLength, int brushStyle,
                   COLORREF brushColor, int hatchCode, int hatchWidth, int hatchAngle, double hatchInterval,
                   LOGPEN* outPen, LOGBRUSH* outBrush)
{
    LOG_PBH& current = CurrentLogPBH();
    // On a record already begun this also drops the hatch values of the previous call, so a call
    // without an own hatch finds code 1 again.
    current.Begin();
    LOGPEN& pen = outPen ? *outPen : *current.PenRecord();
    LOGBRUSH& brush = outBrush ? *outBrush : *current.BrushRecord();
    // Both are cleared first because the lines below leave lopnWidth.y alone, and a caller's
    // record may hold anything.
    pen = LOGPEN{};
    brush = LOGBRUSH{};
    pen.lopnStyle = UINT(penStyle);
    pen.lopnWidth.x = penWidth;
    pen.lopnColor = penColor;
    brush.lbStyle = UINT(brushStyle);
    brush.lbColor = brushColor;
    brush.lbHatch = uintptr_t(hatchCode);
    *current.PenRecord() = pen;
    *current.BrushRecord() = brush;
    // Own styles are drawn by the program with a solid platform pen.
    if (penStyle >= 10)
        pen.lopnStyle = PS_SOLID;
    current.SetUnitWidth(unitWidth);
    current.SetUnitLength(unitLength);
    if (brushStyle == int(BS_HATCHED) && hatchCode >= 10) {
        // Own hatches are drawn by the program over a plain brush.
        brush.lbHatch = 0;
        current.SetHatchColor(brushColor);
        current.SetHatchCode(hatchCode);
        current.SetHatchWidth(hatchWidth);
        current.SetHatchAngle(hatchAngle);
        current.SetHatchInterval(hatchInterval);
    }
    return true;
}

bool SetCurrentPBHNoUnits(int penStyle, int penWidth, COLORREF penColor, int brushStyle, COLORREF brushColor,
                          int hatchCode, int hatchWidth, int hatchAngle, double hatchInterval, LOGPEN* outPen,
                          LOGBRUSH* outBrush)
{
    return SetCurrentPBH(penStyle, penWidth, penColor, 0, 0, brushStyle, brushColor, hatchCode, hatchWidth,
                         hatchAngle, hatchInterval, outPen, outBrush);
}

bool EndCurrentPBH()
{
    CurrentLogPBH().End();
    return true;
}
