// The geometry of the machine views: the screen is split into a status bar, a top view (world z
// to the right, world x up) and a side view (world z to the right, world y up) that share one
// scale and one z centre, so an element appears at the same column in both. A View maps world
// points to pixels and back, zooms about a pixel, pans by pixels, fits a box, and eases towards
// the beam for the automatic view.
#pragma once

#include "physics/Machine.h"
#include "physics/Vec3.h"

namespace trakona {

// Which view: the transverse world axis shown upwards is x (top view) or y (side view).
enum class Plane { Top = 0, Side = 1 };

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct Pixel {
    double x = 0, y = 0;
};

// Where things go on a screen of width × height pixels with text lines of lineHeight pixels:
// two status lines at the top, then the views (top view above, side view below, 3 : 2), a strip
// of kMessageLines message lines under them, and one line of key hints at the bottom. Messages
// never cover the machine.
struct ScreenLayout {
    static constexpr int kMessageLines = 3;
    ScreenRect status, top, side, messages, hints;
    static ScreenLayout of(int width, int height, int lineHeight);
    const ScreenRect& view(Plane p) const { return p == Plane::Top ? top : side; }
};

// The transverse coordinate a plane shows.
inline double transverse(const Vec3& world, Plane p) {
    return p == Plane::Top ? world.x : world.y;
}

class View {
public:
    double centreZ = 0;                // m, at the middle of both views
    double centreT[2] = {0, 0};        // m: x at the middle of the top view, y of the side view
    double scale = 100;                // pixels per metre

    static constexpr double kMinScale = 1e-2; // 1 pixel per 100 m
    static constexpr double kMaxScale = 1e6;  // 1 pixel per micrometre

    Pixel toScreen(const Vec3& world, Plane p, const ScreenRect& vp) const;
    // The world z and transverse coordinate under a pixel.
    void toWorld(double px, double py, Plane p, const ScreenRect& vp, double& z, double& t) const;
    // Scales by `factor` keeping the world point under (px, py) of plane p where it is.
    void zoomAbout(double factor, double px, double py, Plane p, const ScreenRect& vp);
    // Moves the picture by (dx, dy) pixels in plane p (right and down positive).
    void panPixels(double dx, double dy, Plane p);
    // The view showing the whole box in both views with `margin` (a fraction of each view) free
    // on every side; spans below minSpan metres count as minSpan.
    static View fit(const Box& box, const ScreenLayout& layout, double margin = 0.05, double minSpan = 0.1);
    // Moves a fraction (0..1) of the way to the target: centres linearly, scale geometrically.
    void approach(const View& target, double fraction);
};

// The box of the beam's active particles; empty when none is active.
struct Beam;
Box activeBeamBox(const Beam& beam);

// The automatic view's target: the box of the active beam, grown to at least `minZ` metres
// along z and `minT` metres across, fitted to the layout. Without active particles the machine's
// box is shown.
View autoViewTarget(const Box& beam, const Box& machine, const ScreenLayout& layout, double minZ = 1.5,
                    double minT = 0.4);

} // namespace trakona
