// Settings in a private store, the run's TVR answers reset and the layout
// builder the program sets at start, for tests of the converter's TVR road.
#pragma once

#include "blocklayout/TvrLayoutBuilder.h"
#include "blocklayout/TvrVersion.h"
#include "conversion/TvrExport.h"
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
};
