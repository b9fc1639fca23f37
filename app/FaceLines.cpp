#include "app/FaceLines.h"

#include "parts/PartsA.h"
#include "system/Message.h"

namespace {

// Adds the open chain of each first-list face of the part as lines.
void AddFace0Lines(Parts1& part)
{
    const int faces = part.GetFace0Count();
    for (int f = 0; f < faces; ++f) {
        const P3A points = part.GetFace0Polygon(f);
        for (int k = 1; k < points.GetSize(); ++k)
            part.AddLine(points.GetAt(k - 1), points.GetAt(k));
    }
}

} // namespace

int RegisterFaceLines(PartsA& model)
{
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
