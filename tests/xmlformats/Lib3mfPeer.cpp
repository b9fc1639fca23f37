/*
 * Reads 3MF packages through lib3mf's C interface and hands the results to the tests in plain
 * standard types. One entry point walks the build items and lets Place descend through components,
 * combining transforms on the way down; the other reads in strict mode and reports success,
 * warnings and a triangle count. Both go from model to reader to reading before they query any
 * content. Instances sit in Held objects, so every early return releases them.
 */
#include "tests/xmlformats/Lib3mfPeer.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <cwchar>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace NMR;

namespace {

// Owns one lib3mf instance.
struct Held {
    // Filled by passing its address to a lib3mf call. Use a fresh Held for each instance:
    // refilling one loses the old pointer, and a copy would release the same instance twice.
    PLib3MFBase* p = nullptr;
    ~Held()
    {
        if (p)
            lib3mf_release(p);
    }
};

using Matrix = std::array<std::array<double, 4>, 3>;

// Each row holds three factors and, in column 3, the offset.
Matrix FromModel(const MODELTRANSFORM& t)
{
    Matrix m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = t.m_fFields[r][c];
    return m;
}

// outer after inner.
Matrix Then(const Matrix& inner, const Matrix& outer)
{
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // The unwritten fourth row is 0 0 0 1, so outer's offset enters column 3 only. With
            // inner moving x by 5 and outer doubling it and adding 1, the offset becomes 1 + 2 * 5
            // = 11.
            double s = c == 3 ? outer[r][3] : 0;
            for (int k = 0; k < 3; ++k)
                s += outer[r][k] * inner[k][c];
            m[r][c] = s;
        }
    return m;
}

// Appends the object's corners, with m taking its coordinates to the build's. On false, corners
// found before the failure stay in the list.
bool Place(PLib3MFModelObjectResource* object, const Matrix& m, std::vector<std::array<double, 3>>& corners, int depth)
{
    // Bounds the recursion: objects nested deeper than 32 levels add no corners and do not count
    // as a failure.
    if (depth > 32)
        return true;
    BOOL isMesh = false, isComponents = false;
    lib3mf_object_ismeshobject(object, &isMesh);
    lib3mf_object_iscomponentsobject(object, &isComponents);
    if (isMesh) {
        DWORD vertices = 0, triangles = 0;
        lib3mf_meshobject_getvertexcount(object, &vertices);
        lib3mf_meshobject_gettrianglecount(object, &triangles);
        for (DWORD t = 0; t < triangles; ++t) {
            MODELMESHTRIANGLE tri;
            if (lib3mf_meshobject_gettriangle(object, t, &tri) != LIB3MF_OK)
                return false;
            // Shared vertices are repeated for each triangle using them: a square of two triangles
            // yields six corners from four vertices.
            for (DWORD i : tri.m_nIndices) {
                MODELMESHVERTEX v;
                if (lib3mf_meshobject_getvertex(object, i, &v) != LIB3MF_OK)
                    return false;
                std::array<double, 3> p{};
                for (int r = 0; r < 3; ++r)
                    p[r] = m[r][0] * v.m_fPosition[0] + m[r][1] * v.m_fPosition[1] + m[r][2] * v.m_fPosition[2] +
                           m[r][3];
                corners.push_back(p);
            }
        }
    }
    if (isComponents) {
        DWORD count = 0;
        lib3mf_componentsobject_getcomponentcount(object, &count);
        for (DWORD c = 0; c < count; ++c) {
            // Declared inside the loop so that both are released before the next component, yet
            // inner stays alive throughout the recursive call.
            Held component, inner;
            MODELTRANSFORM t;
            if (lib3mf_componentsobject_getcomponent(object, c, &component.p) != LIB3MF_OK ||
                lib3mf_component_gettransform(component.p, &t) != LIB3MF_OK ||
                lib3mf_component_getobjectresource(component.p, &inner.p) != LIB3MF_OK)
                return false;
            // The component's own transform comes first, then everything above it. If it moves x
            // by 10 and m doubles, x = 1 lands at 22; the reverse order would give 12.
            if (!Place(inner.p, Then(FromModel(t), m), corners, depth + 1))
                return false;
        }
    }
    return true;
}

} // namespace

bool Lib3mfPlacedCorners(const std::string& path, std::vector<std::array<double, 3>>& corners)
{
#if defined(__SANITIZE_ADDRESS__)
    // lib3mf leaves a libzip entry of every package open: its leak, not ours.
    __lsan::ScopedDisabler notOurs;
#endif
    Held model, reader, items;
    // The order is binding, as each call uses a handle or content that an earlier one supplied; ||
    // stops at the first failure.
    if (lib3mf_createmodel(&model.p) != LIB3MF_OK || lib3mf_model_queryreader(model.p, "3mf", &reader.p) != LIB3MF_OK ||
        lib3mf_reader_readfromfileutf8(reader.p, path.c_str()) != LIB3MF_OK ||
        lib3mf_model_getbuilditems(model.p, &items.p) != LIB3MF_OK)
        return false;
    BOOL next = false;
    // The iterator starts before the first item, so it must be moved once before getcurrent.
    while (lib3mf_builditemiterator_movenext(items.p, &next) == LIB3MF_OK && next) {
        Held item, object;
        MODELTRANSFORM t;
        if (lib3mf_builditemiterator_getcurrent(items.p, &item.p) != LIB3MF_OK ||
            lib3mf_builditem_getobjectresource(item.p, &object.p) != LIB3MF_OK ||
            lib3mf_builditem_getobjecttransform(item.p, &t) != LIB3MF_OK)
            return false;
        if (!Place(object.p, FromModel(t), corners, 0))
            return false;
    }
    return true;
}

Lib3mfStrictRead Lib3mfReadStrict(const std::string& path)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler notOurs;
#endif
    Lib3mfStrictRead result;
    Held model, reader, objects;
    // Strict mode has to be on before the file is read. A failure here returns the defaults: not
    // read, no warnings, no triangles.
    if (lib3mf_createmodel(&model.p) != LIB3MF_OK || lib3mf_model_queryreader(model.p, "3mf", &reader.p) != LIB3MF_OK ||
        lib3mf_reader_setstrictmodeactive(reader.p, true) != LIB3MF_OK)
        return result;
    // Kept instead of returned at once, because the warnings are wanted for a refused package too.
    result.read = lib3mf_reader_readfromfileutf8(reader.p, path.c_str()) == LIB3MF_OK;
    DWORD count = 0;
    lib3mf_reader_getwarningcount(reader.p, &count);
    for (DWORD i = 0; i < count; ++i) {
        DWORD code = 0;
        wchar_t text[512] = {};
        ULONG needed = 0;
        lib3mf_reader_getwarning(reader.p, i, &code, text, 512, &needed);
        // Copied character by character into narrow chars, which keeps ASCII text intact.
        result.warnings += std::to_string(code) + " " + std::string(text, text + std::wcslen(text)) + "\n";
    }
    if (!result.read) {
        DWORD code = 0;
        LPCSTR message = nullptr;
        lib3mf_getlasterror(model.p, &code, &message);
        // The message may still be null, and a std::string must not be built from a null pointer.
        result.warnings += "error " + std::to_string(code) + " " + (message ? message : "") + "\n";
        return result;
    }
    if (lib3mf_model_getmeshobjects(model.p, &objects.p) != LIB3MF_OK)
        return result;
    BOOL next = false;
    // Counts each mesh object once, however often the build places it: a 12-triangle cube placed
    // twice adds 12 here but 72 corners in Lib3mfPlacedCorners.
    while (lib3mf_resourceiterator_movenext(objects.p, &next) == LIB3MF_OK && next) {
        Held object;
        DWORD triangles = 0;
        if (lib3mf_resourceiterator_getcurrent(objects.p, &object.p) == LIB3MF_OK &&
            lib3mf_meshobject_gettrianglecount(object.p, &triangles) == LIB3MF_OK)
            result.triangles += triangles;
    }
    return result;
}
