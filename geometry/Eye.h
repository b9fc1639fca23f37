#pragma once

#include <string>

#include "geometry/MatrixD.h"
#include "system/P3.h"

// An eye: position relative to the view centre, projection kind ('P' parallel,
// '2' two-point perspective without tilt, '3' three-point perspective), the
// preset code letter ('o' when no preset matches, derived on every change of
// position or kind) and the view centre. View coordinates: x across, y depth
// away from the eye, z up; a projected point is (view x, view z).
class EyeV {
public:
    P3 m_pos{0, 0, 1};
    int m_kind = 'P';
    int m_code = 'n';
    P3 m_center{};

    EyeV() = default;
    static EyeV EyeV_Pos(const P3& pos, int kind, const P3& center);
    // Position and centre cleared, then SetPreset.
    static EyeV EyeV_Preset(int code);

    void Set(const P3& pos, int kind, const P3& center);
    // Position of the preset (of "StdR" for an unknown letter), kind 'P',
    // code = the letter, centre kept.
    bool SetPreset(int code);
    // False and unchanged unless the text is one of the 23 names exactly.
    bool SetPresetName(const std::wstring& name);
    // 'o' unless kind is 'P' and the unit position equals a preset's exactly.
    void DeriveCode();

    // Position, kind and centre exactly equal; the code is not compared.
    bool IsEqual(const EyeV& o) const;
    bool IsDifferent(const EyeV& o) const { return !IsEqual(o); }
    P3 EyePoint() const { return m_pos + m_center; }

    // Angle of (|y|, z) from the horizontal, -pi/2..pi/2; 0 when y and z are 0.
    double Elevation() const;
    // Turned about the vertical axis through the centre (radians).
    EyeV RotateH(double angle) const;
    // Tilted by delta (radians), the elevation held within +-89 degrees
    // (+-75 for kind '2').
    EyeV RotateV(double delta) const;
    // 2 atan2(r, e): r the distance from the centre to the farthest box corner,
    // e the distance from the position to that corner.
    double FieldOfView(const Box3& box) const;
};

// '2' and '3' stay; any other character gives 'P'.
int EyeKindOf(int kind);

// An eye with its 4 x 4 row-vector transform from model to view coordinates.
// Only BuildMatrix (and the setters that call it) updates the transform.
class EyeM : public EyeV {
public:
    MatrixD m_transform;

    // The default eye with its transform.
    EyeM();
    EyeM(const EyeM& other);
    EyeM& operator=(const EyeM& other);

    static EyeM EyeM_Copy(const EyeV& eye);
    static EyeM EyeM_Pos(const P3& pos, int kind, const P3& center);
    static EyeM EyeM_PosVal(P3 pos, int kind, P3 center);
    static EyeM EyeM_PresetCenter(int code, const P3& center);

    // Value setters; the transform is not rebuilt.
    EyeV SetEyeV(const EyeV& eye);
    EyeV SetPos(const P3& pos);
    void SetKind(int kind);

    // Setters that rebuild the transform.
    bool Assign(const EyeM& other);
    bool SetPosKind(const P3& pos, int kind);
    bool SetPosKindXYZ(double x, double y, double z, int kind);
    bool SetPresetCode(int code);
    bool SetCenter(double x, double y, double z);
    bool SetCenterMid(double x0, double y0, double z0, double x1, double y1, double z1);

    // Translation, turn about Z, tilt about X (not for '2'), perspective step
    // (not for 'P'). False, transform kept, when a matrix cannot be made.
    bool BuildMatrix();

    // The view point (view x, view z); depth optionally. The axis presets
    // project directly, others through the transform.
    P2 ProjectPoint(double x, double y, double z, double* depth = nullptr) const;
    // (view x, depth, view z) of the row (x, y, z, 1) through the transform,
    // as ProjectRows gives it for one row.
    P3 ProjectRow(const P3& p) const { return TransformDivided(p.x, p.y, p.z); }
    // out row i = (view x, depth, view z) of the n x 4 row i. False when rows
    // are not 4 wide or out cannot be made n x 3.
    bool ProjectRows(const MatrixD& rows, MatrixD& out) const;
    // 2D extent of the eight projected box corners.
    bool ProjectBox(const P3& min, const P3& max, Box2& out) const;
    bool ProjectBoxCoords(double x0, double y0, double z0, double x1, double y1, double z1, Box2& out) const;
    bool ProjectBoxMax(const P3& max, Box2& out) const;
    bool ProjectBoxXYZ(double x, double y, double z, Box2& out) const;

private:
    // (X, Y, Z) / W of the row (x, y, z, w) times the transform; a zero W
    // becomes the smallest normal float.
    P3 TransformDivided(double x, double y, double z, double w = 1.0) const;
};
