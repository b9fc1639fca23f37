// The manifest of a .zae archive, which names its COLLADA file.
#pragma once

#include <string>

// Writes "manifest.xml" beside the COLLADA file: the declaration line
// <?xml version="1.0" encoding="utf-8"?> and "<dae_root>" + the file name
// (escaped) + "</dae_root>", each line ended by CR LF, UTF-8 without a
// byte-order mark; an earlier manifest is replaced. False when it cannot
// be written.
bool ZAE_WriteManifest(const std::wstring& daePath);
