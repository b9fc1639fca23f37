// The web page of a polygon-set model: the eqa model file and the three.js
// page that shows it.
#pragma once

#include <string>

#include "geometry/Gons.h"
#include "meshio/ExportHeader.h"

// Writes the model as eqa beside the page (the path, given the extension
// "html" unless it ends "html" or "htm", any case), its texture files from
// elsewhere copied there (GonsA_CopyTexturesBeside), and then the page. False,
// nothing written, for a model without extent on every axis or with a NaN
// or infinite coordinate in its extent; false, and no
// page, when the eqa file could not be written; else the page writer's
// result.
bool GonsA_ToHTML(const GonsA& model, const std::wstring& pagePath, const ExportStamps& stamps = CurrentExportStamps());
