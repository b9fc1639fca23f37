// The files of a model's web page, written into the dated work folder and
// uploaded: the model as eqa, its three.js page, its thumbnail picture and
// copies under the page name, with the model's textures beside the eqa file.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"

// Writes the page set and uploads it: the textures, then the other files
// with an index, then the pages and pictures with an index. True only when
// all three went up.
bool UploadModelPages(const std::wstring& modelPath, const GonsA& model, const std::wstring& pageName);
// The page set of the model (names from the model path's file name): the
// 7-bit eqa file, the page, the thumbnail, and under the page name (the
// user's 7-bit name + ".htm" when empty) copies of thumbnail and page. The
// page refers to its library by bare names (FlattenPageLibrary); the
// textures and those library files are uploaded on the way, and whether
// they all went is told through texturesSent when given.
std::vector<std::wstring> MakeModelPageSet(const GonsA& model, const std::wstring& modelPath,
                                           const std::wstring& pageName, bool* texturesSent = nullptr);
// The model's texture images copied beside the eqa file under 7-bit names
// that never collide (a "tga" replaced by its png, jpg or bmp sibling, else
// converted to BMP), each material pointed at the copy of its own source. A
// material naming no image file keeps its colour alone (one log line).
GonsA CopyTexturesForPage(const GonsA& model, const std::wstring& eqaPath);
// Every set packed / given normals at the angle, sets shared out over
// threads; the same result on one thread or many.
GonsA GonsA_PackParallel(GonsA model);
GonsA GonsA_CalcNormalParallel(GonsA model, uint16_t angle);
// The model as a page shows it: packed, given normals at 30 degrees, packed
// again.
GonsA GonsA_PrepareForPage(GonsA model);
