// The document body that both COLLADA writers share (DAEWrite.h): the
// libraries, cameras and scene around one set at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xmlformats/DAEWrite.h"

// The cameras' frame of the written model's box: its centre, its diagonal
// L and the right and left eye offsets from the centre, (7, 6, 10) and
// (-7, 6, 10) made unit and times 3 L.
struct DaeFrame {
    P3 center;
    double diagonal = 0;
    P3 right;
    P3 left;
};
DaeFrame DaeFrameOf(const Box3& box);

// What a writer fixes of its document.
struct DaeDocument {
    DaeForm form = DaeForm::Gons;
    // Gons: one comment per line; Pgons: each entry split at CR LF.
    std::vector<std::wstring> header;
    // The comment after n for a set without faces.
    std::wstring faceless;
    DaeFrame frame;
    double xfov = 0; // degrees, both cameras
};

// One prepared set: turned and scaled, its name made unique, and the
// texture name as written (empty: untextured).
struct DaeSet {
    Gons1 set;
    std::wstring name;
    std::wstring texture;
};
using DaeSetSource = std::function<DaeSet(size_t)>;

// "asset" with created and modified alone.
Xml_E DaeAssetTimes();
// The sources in the writer's number form (a Pgons position or normal
// source stays an element of count 0 when empty).
void DaeSource3(Xml_Sink& out, const std::wstring& id, const Vector3List& vectors, DaeForm form);
void DaeSource2(Xml_Sink& out, const std::wstring& id, const Vector2List& vectors, DaeForm form);
// The whole document of count sets, set i taken from next(i) in order;
// every element is closed at the end.
void DaeWriteDocument(Xml_Sink& out, const DaeDocument& doc, size_t count, const DaeSetSource& next);
