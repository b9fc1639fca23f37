// Fixed build, program and clock stamps for the export tests.
#pragma once

#include <gtest/gtest.h>

#include "meshio/ExportHeader.h"

class ExportStampsFixture : public testing::Test {
protected:
    ExportStampsFixture()
    {
        const ExportStamps fixed{L"2023/11/01 13:18:33", L"/opt/quelt/bin/quelt", L"2026/12/14 14:20:05"};
        SetExportStampsForTests(&fixed);
    }
    ~ExportStampsFixture() override { SetExportStampsForTests(nullptr); }
};
