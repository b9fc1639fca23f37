// The layout's pattern unit check and display-data builds.
#include "blocklayout/BlockLay.h"

#include "blocklayout/PartsDisplay.h"

int BlockLay::CheckPatUnit()
{
    return CheckPartsPatUnit(GetBLInf(), GetFenceBL().GetPartUnit());
}

int BlockLay::MakeDisplayData()
{
    CheckPatUnit();
    BuildDisplayData(GetBLInf(), GetFilePath());
    SetDisplayDataReady();
    return 1;
}

int BlockLay::MakeDisplayDataParallel(int value)
{
    CheckPatUnit();
    return BuildDisplayDataParallel(GetBLInf(), value);
}
