// The title image of a model file read into parts: an EMF in the title-image
// cache, drawn over a contrasting or flat background box from an eye chosen
// by the model's shape.
#pragma once

#include <string>

#include "parts/PartsA.h"
#include "platform/CString.h"

// WritePartsTitleEMF into the cache name of the path; that name.
CString PartsTitleEMF(const std::wstring& path, const PartsA& model);
// Draws the model into the EMF at 1000 by 1000 (aspect kept) with the model
// file's modification time; the EMF name.
CString WritePartsTitleEMF(const std::wstring& path, const std::wstring& emf, const PartsA& model);
