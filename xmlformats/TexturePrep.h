// The texture files that travel with a model written from drawing-side
// polygon sets: converted or copied to where the written model expects them
// (beside the output, or in a dated work folder of their own), the sets'
// materials pointed at the results.
#pragma once

#include <string>
#include <vector>

class d3D_PgonsA;

// The texture step before the model is written to outputPath, by its
// extension (lower case). "amf": the textures become 32-bit BMP files in a
// new "Export.AMF" time folder below the work folder, those of more than
// 512 pixels in width plus height fitted into 256 x 256; the result is true
// whatever happened. "3mf": PgonsA_CopyTexture as PNG into a new
// "Export.png" time folder. Any other: PgonsA_CopyTexture as PNG beside the
// output. The time folders stay after the export.
bool PgonsA_PrepareTextures(d3D_PgonsA& model, const std::wstring& outputPath);

// Converts (type one of the texture image types, as IsTextureImageExt) or
// copies (no type or another) the model's texture files
// (PgonsA_GetTextureFiles) into the output path's folder (the path itself
// when it names a folder), under TextureCopyNames with the type as
// extension; a source that does not load or copy writes nothing. Each set
// with a face is then pointed at the target of its texture, when both
// exist. False, with nothing done, when that folder does not exist.
bool PgonsA_CopyTexture(d3D_PgonsA& model, const std::wstring& outputPath, const std::wstring& type = {});

// Appends to files the texture file of each set with a face, in order, when
// it is a regular image file (IsCopyableTexture) not yet in files: the
// texture name itself when that exists, else CopyTextureCached of it.
// Always 1.
int PgonsA_GetTextureFiles(const d3D_PgonsA& model, std::vector<std::wstring>& files);

// The file to use for a texture name: when the name is a regular image file
// it is copied into the temporary texture cache (TextureCopy::CopyTexture),
// then TextureCopy::ResolvePath of the name. Answers are kept for the run
// and given again while the named file and the answer keep their size and
// modification time (and stay missing when they were). Safe to call from
// several threads.
std::wstring CopyTextureCached(const std::wstring& name);
// Tests: forgets every kept answer.
void CopyTextureCachedReset();
