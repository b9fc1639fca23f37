// lib3mf's writer as the 3MF benchmark's yardstick (its headers stay in
// Lib3mfWrite.cpp, away from the program's types).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One mesh object: points as x, y, z floats and triangles as index triples.
struct Lib3mfMesh {
    std::vector<float> points;
    std::vector<uint32_t> triangles;
};

// A lib3mf model of the meshes, one object and build item each; null when
// lib3mf refuses them. Freed with Lib3mfFree.
void* Lib3mfBuild(const std::vector<Lib3mfMesh>& meshes);
// Writes the model as a 3MF package to the system path; false on failure.
bool Lib3mfWrite(void* model, const std::string& path);
void Lib3mfFree(void* model);
