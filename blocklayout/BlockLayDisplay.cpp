// The layout's pattern unit check and display-data builds.
#include "blocklayout/BlockLay.h"

#include "blocklayout/PartsDisplay.h"
#include "platform/SettingsSnapshot.h"

int BlockLay::CheckPatUnit()
{
    return CheckPartsPatUnit(GetBLInf(), GetFenceBL().GetPartUnit());
}

int BlockLay::MakeDisplayData()
{
    // Every placed part reads the same settings again.
    const SettingsSnapshot settings;
    CheckPatUnit();
    BuildDisplayData(GetBLInf(), GetFilePath());
    SetDisplayDataReady();
    return 1;
}

int BlockLay::MakeDisplayDataParallel(int value)
{
    const SettingsSnapshot settings;
    CheckPatUnit();
    return BuildDisplayDataParallel(GetBLInf(), value);
}
