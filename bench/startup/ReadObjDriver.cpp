// Start-up driver: reads the OBJ file named by its one argument through the
// program's reader and prints the count of parts. It links the mesh readers'
// library alone, so its process time is the start cost of a read.
#include <cstdio>

#include "meshio/OBJ.h"
#include "platform/SysPath.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const GonsA model = GonsA_FromOBJ(FromSysPath(argv[1]).c_str());
    std::printf("%d\n", int(model.size()));
    return model.size() > 0 ? 0 : 1;
}
