// The records' recalculations against the layout document.
#include "blocklayout/BlockLay.h"
#include "blocklayout/FenceBL.h"
#include "blocklayout/ParamBL.h"
#include "blocklayout/Size3BL.h"
#include "blocklayout/VertBL.h"

namespace {

// The lambda holds a reference to the layout, so the lookup must not outlive it.
LayoutPointLookup PointsOf(const BlockLay& layout)
{
    return [&layout](int part, int point, P3& out) { return layout.FindPointPos(part, point, out); };
}

} // namespace

// Formulas are evaluated with the variables of the last ParamBL recalculation.
int VertBL::Recalc(BlockLay& layout)
{
    return Recalc(layout.GetParamBL().GetVarCnv(), PointsOf(layout));
}

int Size3BL::Refresh(BlockLay& layout, Size3D& dimension)
{
    // A copy of the fence data; the view's lambdas, however, refer to the live layout and serve
    // this call alone.
    const FenceBL fence = layout.GetFenceBL();
    Size3Layout view;
    view.partBox = fence.GetPartBox();
    view.partUnit = fence.GetPartUnit();
    view.joint = fence.GetJoint();
    view.partCount = layout.GetPartCount();
    view.find = PointsOf(layout);
    view.part = [&layout](int i) { return layout.GetPart(i); };
    return Refresh(view, dimension);
}
