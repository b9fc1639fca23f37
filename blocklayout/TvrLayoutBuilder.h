// The layout document behind the converter's TVR export.
#pragma once

#include <memory>

#include "conversion/TvrExport.h"

// A new, empty layout as the export's builder (the program's layout maker).
std::unique_ptr<TvrLayoutBuilder> MakeBlockLayBuilder();
