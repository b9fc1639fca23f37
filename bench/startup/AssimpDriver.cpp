// Start-up yardstick: assimp's raw import of the file named by its one
// argument, prints the count of meshes.
#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const aiScene* scene = aiImportFile(argv[1], 0);
    const unsigned meshes = scene ? scene->mNumMeshes : 0;
    std::printf("%u\n", meshes);
    aiReleaseImport(scene);
    return meshes > 0 ? 0 : 1;
}
