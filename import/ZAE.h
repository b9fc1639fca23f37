// The zae reader: a ZIP archive holding a COLLADA document.
#pragma once

#include "geometry/Gons.h"

// The archive unpacked into a fresh private folder under the import's
// archive bounds (a folder path used as it is), then the first top-level
// ".dae" in name order, without regard to case, read; other .dae files are
// not tried. That .dae is inflated into memory and read from there as the
// file it stands for (GonsA_FromArchiveFirstDAE); when that gives no model,
// the file is written and read through GonsA_FromFile. Empty for a missing
// path, an archive that does not unpack, no top-level .dae, or one that
// gives no model; the reason goes to the read's ReadFailureScope. The model is named after the unpacked .dae, so its
// textures resolve inside the unpacked folder.
GonsA GonsA_FromZAE(const wchar_t* path);
