/*
 * Splits the screen and maps between world coordinates and pixels for the two machine views.
 * ScreenLayout::of stacks the status bar, the views, the messages and the hints from top to
 * bottom. View converts in both directions using a z centre and a scale that both planes share,
 * plus one transverse centre per plane indexed by the Plane value. fit and autoViewTarget derive a
 * view from a box, and approach eases the current view towards such a target one call at a time.
 */
#include "display/ViewMaths.h"

#include <algorithm>
#include <cmath>

#include "physics/Simulation.h"

namespace trakona {

ScreenLayout ScreenLayout::of(int width, int height, int lineHeight) {
    ScreenLayout l;
    const int statusH = 2 * lineHeight + 6;
    const int hintsH = lineHeight + 4;
    const int messagesH = kMessageLines * lineHeight + 4;
    l.status = {0, 0, width, statusH};
    // Hints go at the bottom, but never above the status bar on a short screen; the messages
    // likewise sit just above the hints.
    l.hints = {0, std::max(statusH, height - hintsH), width, hintsH};
    l.messages = {0, std::max(statusH, l.hints.y - messagesH), width, messagesH};
    // The views get what remains between the status bar and the messages, at least 2 pixels; for
    // example, 600 px high with 16 px lines gives status 38, hints at 580, messages at 528, views
    // 490, split into top 294 and side 196.
    const int viewsH = std::max(2, l.messages.y - statusH);
    const int topH = viewsH * 3 / 5;
    l.top = {0, statusH, width, topH};
    l.side = {0, statusH + topH, width, viewsH - topH};
    return l;
}

Pixel View::toScreen(const Vec3& world, Plane p, const ScreenRect& vp) const {
    const int i = static_cast<int>(p);
    // Screen y grows downwards, so the transverse offset is subtracted; the view's centre lands on
    // the middle of the viewport.
    return {vp.x + vp.w / 2.0 + (world.z - centreZ) * scale, vp.y + vp.h / 2.0 - (transverse(world, p) - centreT[i]) * scale};
}

void View::toWorld(double px, double py, Plane p, const ScreenRect& vp, double& z, double& t) const {
    const int i = static_cast<int>(p);
    // The exact inverse of toScreen for the same plane and viewport.
    z = centreZ + (px - vp.x - vp.w / 2.0) / scale;
    t = centreT[i] - (py - vp.y - vp.h / 2.0) / scale;
}

void View::zoomAbout(double factor, double px, double py, Plane p, const ScreenRect& vp) {
    double z = 0, t = 0;
    toWorld(px, py, p, vp, z, t);
    // The clamp keeps the scale in range; at a limit the zoom stops, but the point under the
    // cursor still stays put.
    const double s = std::clamp(scale * factor, kMinScale, kMaxScale);
    const int i = static_cast<int>(p);
    // Keep (z, t) under (px, py): centre = point − offset / new scale.
    centreZ = z - (px - vp.x - vp.w / 2.0) / s;
    centreT[i] = t + (py - vp.y - vp.h / 2.0) / s;
    // The other view keeps its transverse centre; its picture scales about its middle.
    scale = s;
}

void View::panPixels(double dx, double dy, Plane p) {
    // Dragging right moves the centre left by dx/scale metres; dragging down raises the transverse
    // centre because screen y points down.
    centreZ -= dx / scale;
    centreT[static_cast<int>(p)] += dy / scale;
}

View View::fit(const Box& box, const ScreenLayout& layout, double margin, double minSpan) {
    View v;
    // An empty box gives the default view: centres at 0 and 100 pixels per metre.
    if (box.empty()) return v;
    const double zSpan = std::max(box.max.z - box.min.z, minSpan);
    const double xSpan = std::max(box.max.x - box.min.x, minSpan);
    const double ySpan = std::max(box.max.y - box.min.y, minSpan);
    // The fraction of each view left for the box, at least 0.1; a margin of 0.05 keeps 0.9.
    const double keep = std::max(0.1, 1 - 2 * margin);
    // The tightest of the three fits wins: z against the top view's width, x against its height,
    // and y against the side view's height.
    const double s = std::min({layout.top.w * keep / zSpan, layout.top.h * keep / xSpan, layout.side.h * keep / ySpan});
    v.scale = std::clamp(s, kMinScale, kMaxScale);
    v.centreZ = (box.min.z + box.max.z) / 2;
    v.centreT[0] = (box.min.x + box.max.x) / 2;
    v.centreT[1] = (box.min.y + box.max.y) / 2;
    return v;
}

void View::approach(const View& target, double fraction) {
    const double f = std::clamp(fraction, 0.0, 1.0);
    centreZ += (target.centreZ - centreZ) * f;
    for (int i = 0; i < 2; ++i)
        centreT[i] += (target.centreT[i] - centreT[i]) * f;
    // The scale moves geometrically: going halfway from 100 to 400 px/m gives 200.
    scale *= std::pow(target.scale / scale, f);
}

Box activeBeamBox(const Beam& beam) {
    Box b;
    // Only the first beam.active particles count, capped at the size of the particle array.
    for (std::size_t i = 0; i < beam.active && i < beam.particles.size(); ++i)
        b.include(beam.particles[i].pos);
    return b;
}

View autoViewTarget(const Box& beam, const Box& machine, const ScreenLayout& layout, double minZ, double minT) {
    // With no active particles, falls back to the whole machine with the default margin.
    if (beam.empty()) return View::fit(machine, layout);
    Box b = beam;
    const auto grow = [](double& lo, double& hi, double span) {
        // Pads each axis equally on both sides up to the minimum span; a 0.5 m z extent with minZ
        // 1.5 gains 0.5 m on each side.
        const double extra = std::max(0.0, span - (hi - lo)) / 2;
        lo -= extra, hi += extra;
    };
    grow(b.min.z, b.max.z, minZ);
    grow(b.min.x, b.max.x, minT);
    grow(b.min.y, b.max.y, minT);
    // A wider margin (0.08) than the default keeps the beam away from the edges of the views.
    return View::fit(b, layout, 0.08);
}

} // namespace trakona
