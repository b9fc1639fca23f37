// Settings in a private store, the run's TVR answers reset and the layout
// builder the program sets at start, for tests of the converter's TVR road.
#pragma once

#include "blocklayout/TvrLayoutBuilder.h"
#include "blocklayout/TvrVersion.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/TvrExport.h"
#include "parts/Parts1.h"
#include "tests/system/SettingsFixture.h"

class TvrRoadFixture : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetTvrRunSettings();
        SetTvrLayoutMaker(MakeBlockLayBuilder);
    }
    void TearDown() override
    {
        SetTvrLayoutMaker(nullptr);
        ResetTvrRunSettings();
        SettingsFixture::TearDown();
    }
    // The two parts written as a layout (unit mm) by the converter's export,
    // their patterns beside it; the file's path.
    std::wstring ExportTwoParts(const Parts1& a, const Parts1& b, const char* file)
    {
        PartsA_C3M model;
        model.Add(a);
        model.Add(b);
        model.SetUnit(2);
        const std::wstring path = m_env.Wide(file);
        EXPECT_TRUE(model.Export(path.c_str()));
        return path;
    }
};
