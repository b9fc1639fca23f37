// lib3mf as a peer of the 3MF reader's tests (its headers stay in
// Lib3mfPeer.cpp, away from the program's types).
#pragma once

#include <array>
#include <string>
#include <vector>

// The corners of the triangles lib3mf places: every build item's object in
// order, a mesh object's triangles in order, then its components in order,
// each corner's point through the item's and the components' transforms.
// False when lib3mf refuses the package.
bool Lib3mfPlacedCorners(const std::string& path, std::vector<std::array<double, 3>>& corners);

// What lib3mf's reader in strict mode (every warning an error) makes of a
// package: whether it read it, its warnings (one a line), and the triangles
// of its mesh objects.
struct Lib3mfStrictRead {
    bool read = false;
    std::string warnings;
    size_t triangles = 0;
};
Lib3mfStrictRead Lib3mfReadStrict(const std::string& path);
