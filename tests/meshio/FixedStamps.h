// Fixed build, program and clock stamps for the export tests, handed to the
// writers in place of this build's and this moment's.
#pragma once

#include "meshio/ExportHeader.h"

inline const ExportStamps kFixedStamps{L"2023/11/01 13:18:33", L"/opt/quelt/bin/quelt", L"2026/12/14 14:20:05"};
