/*
 * Flattens each polygon set into records that carry coordinates instead of indices. GonsA_ToPLF
 * handles one set at a time through Gons1_ToPLF, which starts with the records of the lines and
 * appends those of the faces, once or twice. Lines and faces treat an index that names no point
 * differently, so the two conversions are not interchangeable.
 */
#include "meshio/GonsToPLF.h"

PLF_Sets GonsA_ToPLF(const GonsA& model, bool withOutlines)
{
    PLF_Sets sets;
    for (const Gons1& set : model) {
        PLF_List records = Gons1_ToPLF(set, withOutlines);
        // Because an empty list is skipped, a place in the result need not equal the set's number
        // in the model.
        if (!records.empty())
            sets.push_back(std::move(records));
    }
    return sets;
}

PLF_List Gons1_ToPLF(const Gons1& set, bool withOutlines)
{
    PLF_List records = Lines_ToPLF(set.Points(), set.Lines());
    auto append = [&records](PLF_List more) {
        records.insert(records.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    if (withOutlines)
        append(Faces_ToPLF(set.Points(), set.Faces(), L'L'));
    append(Faces_ToPLF(set.Points(), set.Faces(), L'F'));
    return records;
}

PLF_List Faces_ToPLF(const Vector3List& points, const GonsFaceList& faces, uint16_t kind)
{
    PLF_List records;
    records.reserve(faces.size());
    for (GonsFaceCRef face : faces) {
        Vector3List corners;
        corners.reserve(face.size() + 1);
        // Corners (0, -1, 2, 3) give three points, so a record can be shorter than its face.
        for (const GonsCorner& c : face)
            if (c.x >= 0 && size_t(c.x) < points.size())
                corners.push_back(points[size_t(c.x)]);
        if (kind == L'L')
            corners = ClosePolyline3(corners);
        records.emplace_back(kind, Double4ListFromVector3(corners));
    }
    return records;
}

PLF_List Lines_ToPLF(const Vector3List& points, const GonsLineList& lines)
{
    PLF_List records;
    for (const GonsLine& line : lines) {
        if (line.empty())
            continue;
        Vector3List polyline;
        polyline.reserve(line.size());
        // Every index gives a point here, so polyline[0] exists for the test below; the line {5,
        // 5} gives an L record with point 5 twice, then a P record.
        for (int i : line)
            polyline.push_back(Vector3At(points, i));
        records.emplace_back(L'L', Double4ListFromVector3(polyline));
        if (line.size() == 2 && line[0] == line[1])
            records.emplace_back(L'P', Double4ListFromVector3({polyline[0]}));
    }
    return records;
}
