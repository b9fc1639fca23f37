/*
 * Settles how a colour, and a pen, brush and hatch given in millimetres, come out on a device
 * context. ColorForOutput asks IsMonochromeOutput first and considers darkening only for a device
 * that passes that test. SelectMetricParts gathers its parts into one record and hands it to
 * SelectMetricPBH, which does the conversion to pixels. The monochrome answer comes from the
 * device's colour count or, failing that, from a profile key per technology.
 */
#include "draw2d/OutputDevice.h"

#include <cwchar>

#include "draw2d/LOG_PBH.h"
#include "platform/CDC.h"
#include "platform/Monitors.h"
#include "system/DeviceCaps.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

namespace {

const wchar_t* TechnologyName(int technology)
{
    static const wchar_t* const kNames[] = {L"ベクタ プロッタ", L"ラスタ ディスプレイ", L"ラスタ プリンタ",
                                            L"ラスタ カメラ",   L"文字ストリーム",      L"メタファイル",
                                            L"ディスプレイ ファイル"};
    return technology >= 0 && technology < 7 ? kNames[technology] : L"その他";
}

CString MonochromeKey(int technology)
{
    // Technology 2 gives "IsMonochrome_02_ラスタ プリンタ"; the name is part of the stored key, so
    // rewording it in the table loses the setting saved under it.
    wchar_t number[24];
    std::swprintf(number, 24, L"_%02d_", technology);
    return CString(L"IsMonochrome") + number + TechnologyName(technology);
}

} // namespace

bool IsMonochromeOutput(CDC* dc)
{
    if (!HasAttribute(dc))
        return false;
    // NUMCOLORS is -1 on devices of more than 8 bits per pixel; as unsigned that is a huge count
    // and does not pass for monochrome.
    if (unsigned(dc->GetDeviceCaps(NUMCOLORS)) <= 2)
        return true;
    const int technology = dc->GetDeviceCaps(TECHNOLOGY);
    const CString key = MonochromeKey(technology);
    Env product(KAVO_ProfileName());
    const int value = product.GetInt(L"Output", key, 0);
    // Per thread, as the drawing record is.
    thread_local unsigned calls = 0;
    if (++calls % 1000 == 0)
        product.WriteInt(L"Output", key, value);
    return value != 0;
}

COLORREF ColorForOutput(CDC* dc, COLORREF color)
{
    if (IsMonochromeOutput(dc))
        return 0;
    if (!HasAttribute(dc) || dc->GetDeviceCaps(TECHNOLOGY) != DT_RASPRINTER)
        return color;
    if (GetProductInt(L"Output", L"ColorDarken", 1) == 0)
        return color;
    COLORREF out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const COLORREF byte = (color >> shift) & 0xFF;
        // 0xC86432 becomes 0x646432: only the blue byte, 200, reaches 128 and is halved to 100.
        out |= (byte >= 128 ? byte >> 1 : byte) << shift;
    }
    return out;
}

bool SelectMetricPBH(CDC* dc, const MetricPBH& m, LOGPEN* outPen, LOGBRUSH* outBrush)
{
    const int penWidth = MillimeterToPixelMean(dc, m.GetWidth());
    return SetCurrentPBH(m.GetStyle(), penWidth, m.GetColor(), MillimeterToPixelMean(dc, m.GetUnitWidth()),
                         MillimeterToPixelMean(dc, m.GetUnitLength()), m.Brush().GetStyle(), m.Brush().GetColor(),
                         m.GetHatch(), penWidth, m.GetAngle(), m.GetInterval(), outPen, outBrush);
}

bool SelectMetricParts(CDC* dc, const MetricP& pen, const MetricB& brush, const MetricH& hatch, LOGPEN* outPen,
                       LOGBRUSH* outBrush)
{
    MetricPBH m;
    m.CopyFromParts(pen, brush, hatch);
    return SelectMetricPBH(dc, m, outPen, outBrush);
}
