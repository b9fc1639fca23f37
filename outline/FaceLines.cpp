/*
 * Turns first-list faces of parts into line elements, and converts a model into polygon sets cut
 * into triangles. RegisterFaceLines changes the model it is given, while PartsA_ToGonsA only reads
 * it and builds each set through Parts1_ToGons1. That conversion takes the first-list faces as
 * lines by itself, so it does not need RegisterFaceLines to have run.
 */
#include "outline/FaceLines.h"

#include "meshio/Triangulate.h"
#include "parts/PartsA.h"
#include "system/Message.h"

namespace {

// Adds the open chain of each first-list face of the part as lines.
void AddFace0Lines(Parts1& part)
{
    const int faces = part.GetFace0Count();
    for (int f = 0; f < faces; ++f) {
        const P3A points = part.GetFace0Polygon(f);
        // Starting at 1 gives each point its predecessor: A, B, C yields A-B and B-C, and a face
        // of one point or none yields nothing.
        for (int k = 1; k < points.GetSize(); ++k)
            part.AddLine(points.GetAt(k - 1), points.GetAt(k));
    }
}

GonsLine VertexLine(const SmallIntArray& vertices)
{
    GonsLine line;
    line.reserve(size_t(vertices.GetSize()));
    for (INT_PTR k = 0; k < vertices.GetSize(); ++k)
        line.push_back(vertices[k]);
    return line;
}

} // namespace

int RegisterFaceLines(PartsA& model)
{
    // Lines added by one call make the next return here, so outlines are not registered twice.
    if (model.GetLineCount() > 0 || model.GetFace0Count() == 0)
        return 1;
    const int count = model.GetCount();
    Message progress(L"線の登録 ...");
    progress.SetRange(count, 0x8000);
    // Each iteration touches only its own part; the list is not resized.
#pragma omp parallel for schedule(static)
    for (int i = 0; i < count; ++i) {
        progress.Step();
        Parts1 copy = model.GetAt(i);
        AddFace0Lines(copy);
        model.At(i) = copy;
    }
    return 1;
}

Gons1 Parts1_ToGons1(const Parts1& part)
{
    Gons1 set; // light grey
    Vector3List points;
    points.reserve(size_t(part.GetVertexCount()));
    // No vertex is skipped, because the lines and faces below use the part's vertex numbers as
    // point indices.
    for (int i = 0; i < part.GetVertexCount(); ++i) {
        const P3 v = part.GetVertex(i);
        points.push_back({v.x, v.y, v.z});
    }
    GonsLineList lines;
    for (int i = 0; i < part.GetLineCount(); ++i) {
        const Line1 l = part.GetLine(i);
        lines.push_back({l.m_vertex1, l.m_vertex2});
    }
    for (int i = 0; i < part.GetFace0Count(); ++i)
        lines.push_back(VertexLine(part.GetFace0(i).m_vertices));
    GonsFaceList faces;
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        const Face f = part.GetFace(i);
        // Tested before StartFace, so that a face too short to fill is never opened.
        if (f.m_vertices.GetSize() <= 2)
            continue;
        faces.StartFace();
        for (INT_PTR k = 0; k < f.m_vertices.GetSize(); ++k)
            faces.AddCorner({f.m_vertices[k], -1, -1});
    }
    set.SetPoints(std::move(points));
    set.SetLines(std::move(lines));
    set.SetFaces(std::move(faces));
    return Gons1_Triangulate(std::move(set));
}

GonsA PartsA_ToGonsA(const PartsA& model)
{
    GonsA sets;
    sets.reserve(size_t(model.GetCount()));
    for (int i = 0; i < model.GetCount(); ++i) {
        const Parts1 part = model.GetAt(i);
        Gons1 set = Parts1_ToGons1(part);
        set.SetColor(int(part.GetPenColor()));
        sets.push_back(std::move(set));
    }
    sets.SetName(model.GetName());
    return sets;
}
