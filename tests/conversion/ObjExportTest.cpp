// The converter's OBJ road: "obj" and "eqa" through PartsA_C3D::Export,
// "tej" through PartsA_C3M::Export's scaled copy.
#include <gtest/gtest.h>

#include <string>

#include "conversion/PartsA_C3D.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/OBJ.h"
#include "parts/Parts1.h"
#include "platform/SysPath.h"
#include "tests/common/FaceMeshes.h"
#include "tests/common/Scratch.h"

namespace {

// The twelve-triangle unit cube in the unit of the code.
PartsA_C3M Cube(WORD unit)
{
    PartsA_C3M model;
    model.SetName(L"Bench");
    model.SetUnit(unit);
    Parts1 cube = meshes::CubeTriangles();
    cube.SetName(L"cube");
    model.Add(cube);
    return model;
}

} // namespace

// Each extension writes a file that the drawing-side reader takes back as the
// cube: 12 triangles over 8 corners within the box written (millimetres for
// "tej": a cube of 1 cm is 10 across); "obj" has its library beside it, the
// others hold their own.
TEST(ObjExport, ConverterWritesFilesTheReaderTakesBack)
{
    TempFolder folder;
    struct Case {
        const wchar_t* name;
        WORD unit;
        bool productRoad;
        double across;
        const wchar_t* library;
    } const cases[] = {
        {L"cube.obj", 2, false, 1, L"cube.mtl"},
        {L"cube.eqa", 2, false, 1, nullptr},
        {L"cube.tej", 3, true, 10, nullptr},
    };
    for (const Case& c : cases) {
        const std::wstring path = folder / c.name;
        PartsA_C3M model = Cube(c.unit);
        const bool written = c.productRoad ? model.Export(path.c_str()) : model.PartsA_C3D::Export(path.c_str());
        ASSERT_TRUE(written) << path;
        EXPECT_EQ(c.library != nullptr, SysFileExists(ToSysPath(folder / (c.library ? c.library : L"none"))));
        const d3D_PgonsA sets = PgonsA_FromOBJ(path.c_str());
        ASSERT_EQ(1, sets.GetCount()) << path;
        const d3D_Pgons1 set = sets.GetAt(0);
        EXPECT_EQ(12, set.GetCount()) << path;
        const Box3 box = set.GetExtent();
        EXPECT_NEAR(c.across, box.max.x - box.min.x, 1e-9) << path;
        EXPECT_NEAR(c.across, box.max.y - box.min.y, 1e-9) << path;
        EXPECT_NEAR(c.across, box.max.z - box.min.z, 1e-9) << path;
    }
}

// A place that cannot be written gives false on every road.
TEST(ObjExport, UnwritablePlaceIsReported)
{
    TempFolder folder;
    for (const wchar_t* name : {L"missing\\cube.obj", L"missing\\cube.eqa", L"missing\\cube.tej"})
        EXPECT_FALSE(Cube(2).Export((folder / name).c_str())) << name;
}
