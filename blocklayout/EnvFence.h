// The settings section "Fence" of the product profile: the defaults of a new
// layout's management information. Readers give the default when a key is
// missing; writers give the profile's result of the write. Doubles go
// through the profile's double form (the key with its suffix).
#pragma once

#include "system/EnvKAVO.h"

class EnvFence : public EnvKAVO {
public:
    // The product profile (KAVO_ProfileName).
    EnvFence();

    // "部材間口" (100.0), "部材奥行" (100.0), "部材高さ" (0.0), "部材単位" (0x7fff).
    double PartWidth();
    double PartDepth();
    double PartHeight();
    int PartUnit();
    // "敷地間口" (1.0), "敷地奥行" (1.0), "敷地高さ" (0.0), "敷地単位" (0x7fff).
    double SiteWidth();
    double SiteDepth();
    double SiteHeight();
    int SiteUnit();
    // "切数3000" and "切数目地" are read by EnvKAVO::FenceCut3000 and
    // EnvKAVO::FenceCutJoint.

    int SetPartWidth(double value);
    int SetPartDepth(double value);
    int SetPartHeight(double value);
    int SetPartUnit(int unit);
    int SetSiteWidth(double value);
    int SetSiteDepth(double value);
    int SetSiteHeight(double value);
    int SetSiteUnit(int unit);
    int SetFenceCut3000(int value);
    int SetFenceCutJoint(int value);
};
