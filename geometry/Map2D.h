#pragma once

#include "platform/WinGdiTypes.h"
#include "system/P3.h"

// Maps a world rectangle onto a device rectangle with a uniform scale, axis
// signs, offsets, a pan and an optional rotation about the device centre.
// A world point (wx, wy) goes to X = scale signX wx + (dev x0 + offsetX),
// Y = scale signY wy + (dev y0 - offsetY). Callers pass a client rectangle as
// (left, bottom, right, top) so that world y grows upwards on the screen.
class Map2D {
public:
    struct WorldRect {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const WorldRect&) const = default;
    };
    struct DeviceRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const DeviceRect&) const = default;
    };

    double m_scale = 1.0;
    double m_signX = 1.0;
    double m_signY = 1.0;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    WorldRect m_world{0, 0, 100, 100};
    DeviceRect m_device{0, 0, 640, 400};
    DeviceRect m_prevDevice{};
    double m_panX = 0.0;
    double m_panY = 0.0;
    int m_rotated = 0;
    double m_rotation = 0.0;
    double m_rotationRad = 0.0;
    double m_sin = 0.0;
    double m_cos = 1.0;

    // Device (0, 0)-(640, 400), world (0, 0)-(100, 100), fitted.
    Map2D();
    static Map2D Map2D_Size(int w, int h);
    static Map2D Map2D_Device(int x0, int y0, int x1, int y1);
    static Map2D Map2D_Rects(int x0, int y0, int x1, int y1, double wx0, double wy0, double wx1, double wy1);
    static Map2D Map2D_SizeWorld(int w, int h, double wx0, double wy0, double wx1, double wy1);

    // Both rectangles set, then fitted. A RECT record gives (left, top, right, bottom) in that order.
    bool SetRects(int x0, int y0, int x1, int y1, double wx0, double wy0, double wx1, double wy1);
    bool SetRects(int w, int h, double wx0, double wy0, double wx1, double wy1);
    bool SetRects(const RECT& device, double wx0, double wy0, double wx1, double wy1);
    bool SetRects(const RECT& device, const Box2& world);
    bool SetRects(const RECT& device, const P2& w0, const P2& w1);
    bool SetRects(int w, int h, const Box2& world);
    bool SetRects(int w, int h, const P2& w0, const P2& w1);
    bool SetWorld(double x0, double y0, double x1, double y1);
    bool SetWorld(const Box2& world);
    bool SetDevice(int x0, int y0, int x1, int y1);
    bool SetDevice(const RECT& device);
    void SetScaleOffsets(double scale, double offsetX, double offsetY);

    // Fits the world into the device with the fit margin. A world of zero width
    // or height is first widened so that the scale stays finite.
    bool Fit();
    bool Refit() { return Fit(); }
    // Scale with an anchor: 0 centres, 1..4 pin a device corner to a world corner.
    bool SetScale(double scale, int anchor);
    // Offsets from scale and pan.
    void Recompute();
    void PanToCenter(int px, int py);
    void ZoomAt(int px, int py, double factor);
    void ZoomInAt(int px, int py);
    void ZoomOutAt(int px, int py);
    void ZoomIn();
    void ZoomOut();
    void ZoomToRect(int x0, int y0, int x1, int y1);
    void ZoomToRect(const POINT& a, const POINT& b);
    void ZoomToRect(const RECT& r);

    // Rotation about the device centre; the angle is taken times signY.
    bool SetRotation(double degrees);

    bool IsEqual(const Map2D& other) const;
    // The angle hatch fills and texts are drawn at: the rotation times the
    // vertical axis sign while the rotation is on, else 0.
    double GetAngle() const { return m_rotated ? m_rotation * m_signY : 0.0; }

    // World point to device point by the mapping above; with the rotation
    // on, the point is turned about the device centre (integer-halved)
    // before both coordinates are truncated toward zero and pinned to the
    // int range (NaN gives 0).
    POINT ToDevice(double wx, double wy) const;

    // Program-wide settings: fit margin (< 2), zoom-in (> 1) and zoom-out (< 1) factors.
    // SetZoomFactors stops at the first refusal, leaving earlier ones set.
    static bool SetZoomFactors(double margin, double zoomIn, double zoomOut);
    static bool SetFitMargin(double margin);
    static bool SetZoomInFactor(double factor);
    static bool SetZoomOutFactor(double factor);
    static double FitMargin();
    static double ZoomInFactor();
    static double ZoomOutFactor();

private:
    void DeviceCentre(int& cx, int& cy) const;
    void WorldCentre(double& cx, double& cy) const;
};
