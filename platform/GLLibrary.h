// Mesa's off-screen OpenGL library, loaded at the first OpenGL or OSMesa
// call of the process (GLLibrary.cpp holds the entry points).
#pragma once

#include <string>

// Loads the library when no call has yet; true when it is loaded.
bool GLLibraryLoaded();
// Why it could not be loaded; empty when it was.
const std::string& GLLibraryFailure();
