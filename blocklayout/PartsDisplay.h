// Work over every placed part of a layout: the pattern unit check and the
// build of the display data. A placed part in a composite (its composite
// number set) is a linked copy: its geometry comes from the composite's head
// (the part whose composite id equals that number), after the heads.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class BLInf;
class DaverErf;

// Every valid record's pattern brought to the part unit (reloaded when the
// unit or the pattern differs), in a parallel loop; the progress
// "CheckPatUnit ..." over all entries is stepped once per part checked. 1.
int CheckPartsPatUnit(BLInf& parts, WORD unit);

// The linked copy's geometry built afresh and turned with its head's
// rotation and mirrors.
void BuildFromSource(DaverErf& linked, const DaverErf& source);

// Each valid record's pattern takes the layout path; the records that are
// no linked copy build their geometry, then every valid linked copy of a
// valid head is built from it. Progress "表示データ生成中．．．". 1.
int BuildDisplayData(BLInf& parts, const CString& layoutPath);
// The valid records that are no linked copy and have no display data yet
// build it in a parallel loop (with the derived geometries when
// derived is non-zero); then, on the calling thread, each valid linked copy
// without display data is built from the first valid head of its composite
// (a linked copy has no derived geometries of its own).
// One progress step per build. 1.
int BuildDisplayDataParallel(BLInf& parts, int derived);
