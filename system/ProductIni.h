// Strings of the product's INI file ("KAVO").
#pragma once

#include "platform/CString.h"

// The value read straight from the product's INI file; def when missing.
CString ReadKAVOIniString(const wchar_t* section, const wchar_t* key, const wchar_t* def);
// The path of the product's INI file, resolved again when the INI base
// folder changed.
CString KAVOIniPath();
