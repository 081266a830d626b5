// The view maths of the graphical display: layout, world to screen and back, zoom, pan, fitting
// and the automatic view that follows the beam.
#include <gtest/gtest.h>

#include "display/ViewMaths.h"
#include "physics/Simulation.h"

using namespace trakona;

namespace {

const ScreenLayout kLayout = ScreenLayout::of(1000, 700, 20);

Box boxOf(Vec3 a, Vec3 b) {
    Box box;
    box.include(a);
    box.include(b);
    return box;
}

TEST(ScreenLayout, StatusViewsMessagesAndHintsTileTheScreen) {
    EXPECT_EQ(kLayout.status.y, 0);
    EXPECT_EQ(kLayout.top.y, kLayout.status.y + kLayout.status.h);
    EXPECT_EQ(kLayout.side.y, kLayout.top.y + kLayout.top.h);
    // The messages have their own strip under the views, so they never cover the machine.
    EXPECT_EQ(kLayout.messages.y, kLayout.side.y + kLayout.side.h);
    EXPECT_GE(kLayout.messages.h, ScreenLayout::kMessageLines * 20);
    EXPECT_EQ(kLayout.hints.y, kLayout.messages.y + kLayout.messages.h);
    EXPECT_EQ(kLayout.hints.y + kLayout.hints.h, 700);
    EXPECT_GT(kLayout.top.h, kLayout.side.h); // 3 : 2
    for (const auto& r : {kLayout.status, kLayout.top, kLayout.side, kLayout.messages, kLayout.hints})
        EXPECT_EQ(r.w, 1000);
    // A screen too small for the text still gets views of positive height.
    const ScreenLayout tiny = ScreenLayout::of(100, 30, 20);
    EXPECT_GT(tiny.top.h, 0);
    EXPECT_GT(tiny.side.h, 0);
}

TEST(View, WorldToScreenAndBack) {
    View v;
    v.centreZ = 2, v.centreT[0] = 0.1, v.centreT[1] = -0.2, v.scale = 50;
    const ScreenRect& top = kLayout.top;
    // The centre is the middle of the view; z grows to the right, x (top) and y (side) upwards.
    const Pixel c = v.toScreen({0.1, 5, 2}, Plane::Top, top);
    EXPECT_DOUBLE_EQ(c.x, top.x + top.w / 2.0);
    EXPECT_DOUBLE_EQ(c.y, top.y + top.h / 2.0);
    const Pixel p = v.toScreen({0.3, 0, 3}, Plane::Top, top);
    EXPECT_DOUBLE_EQ(p.x - c.x, 50);
    EXPECT_DOUBLE_EQ(p.y - c.y, -10);
    const Pixel s = v.toScreen({9, 0.8, 2}, Plane::Side, kLayout.side);
    EXPECT_DOUBLE_EQ(s.y, kLayout.side.y + kLayout.side.h / 2.0 - 50);
    for (const Plane plane : {Plane::Top, Plane::Side}) {
        double z = 0, t = 0;
        const Pixel q = v.toScreen({0.25, -0.4, 1.5}, plane, kLayout.view(plane));
        v.toWorld(q.x, q.y, plane, kLayout.view(plane), z, t);
        EXPECT_NEAR(z, 1.5, 1e-12);
        EXPECT_NEAR(t, plane == Plane::Top ? 0.25 : -0.4, 1e-12);
    }
}

TEST(View, ZoomKeepsThePointUnderThePointer) {
    struct Case {
        double factor, px, py;
        Plane plane;
    };
    for (const Case& c : {Case{1.25, 100, 200, Plane::Top}, Case{0.8, 900, 150, Plane::Top},
                          Case{3, 10, 600, Plane::Side}, Case{0.5, 500, 500, Plane::Side}}) {
        View v;
        v.centreZ = 1, v.scale = 80;
        const ScreenRect& vp = kLayout.view(c.plane);
        double z0 = 0, t0 = 0, z1 = 0, t1 = 0;
        v.toWorld(c.px, c.py, c.plane, vp, z0, t0);
        const double otherCentre = v.centreT[1 - static_cast<int>(c.plane)];
        v.zoomAbout(c.factor, c.px, c.py, c.plane, vp);
        v.toWorld(c.px, c.py, c.plane, vp, z1, t1);
        EXPECT_NEAR(z1, z0, 1e-12);
        EXPECT_NEAR(t1, t0, 1e-12);
        EXPECT_DOUBLE_EQ(v.scale, 80 * c.factor);
        EXPECT_DOUBLE_EQ(v.centreT[1 - static_cast<int>(c.plane)], otherCentre);
    }
    View v;
    v.zoomAbout(1e12, 0, 0, Plane::Top, kLayout.top);
    EXPECT_EQ(v.scale, View::kMaxScale);
    v.zoomAbout(1e-30, 0, 0, Plane::Top, kLayout.top);
    EXPECT_EQ(v.scale, View::kMinScale);
}

TEST(View, PanMovesThePictureByPixels) {
    View v;
    v.scale = 40;
    const Vec3 p{0.2, 0.1, 1};
    const Pixel before = v.toScreen(p, Plane::Side, kLayout.side);
    const Pixel topBefore = v.toScreen(p, Plane::Top, kLayout.top);
    v.panPixels(30, -12, Plane::Side);
    const Pixel after = v.toScreen(p, Plane::Side, kLayout.side);
    EXPECT_NEAR(after.x - before.x, 30, 1e-9);
    EXPECT_NEAR(after.y - before.y, -12, 1e-9);
    // The top view moves along z with it, but not across.
    const Pixel topAfter = v.toScreen(p, Plane::Top, kLayout.top);
    EXPECT_NEAR(topAfter.x - topBefore.x, 30, 1e-9);
    EXPECT_NEAR(topAfter.y, topBefore.y, 1e-9);
}

TEST(View, FitShowsTheWholeBoxInBothViews) {
    const Box box = boxOf({-0.4, -0.1, -1}, {0.6, 0.3, 7});
    const View v = View::fit(box, kLayout, 0.05);
    for (const Plane plane : {Plane::Top, Plane::Side}) {
        const ScreenRect& vp = kLayout.view(plane);
        for (const Vec3& corner : {box.min, box.max}) {
            const Pixel p = v.toScreen(corner, plane, vp);
            EXPECT_GE(p.x, vp.x + 0.05 * vp.w - 1e-9);
            EXPECT_LE(p.x, vp.x + 0.95 * vp.w + 1e-9);
            EXPECT_GE(p.y, vp.y + 0.05 * vp.h - 1e-9);
            EXPECT_LE(p.y, vp.y + 0.95 * vp.h + 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ(v.centreZ, 3);
    EXPECT_DOUBLE_EQ(v.centreT[0], 0.1);
    EXPECT_DOUBLE_EQ(v.centreT[1], 0.1);
    // The length fills the width: 8 m over 90 % of 1000 pixels.
    EXPECT_DOUBLE_EQ(v.scale, 900.0 / 8);
    // A point gets the minimum span instead of an infinite scale; an empty box the default view.
    const View point = View::fit(boxOf({0, 0, 1}, {0, 0, 1}), kLayout, 0.05, 0.1);
    EXPECT_DOUBLE_EQ(point.scale, std::min(kLayout.top.h, kLayout.side.h) * 0.9 / 0.1);
    EXPECT_DOUBLE_EQ(View::fit(Box{}, kLayout).scale, View().scale);
}

TEST(View, ApproachEasesTowardsTheTarget) {
    View a, b;
    a.centreZ = 0, a.scale = 10;
    b.centreZ = 4, b.centreT[0] = 2, b.scale = 1000;
    View half = a;
    half.approach(b, 0.5);
    EXPECT_DOUBLE_EQ(half.centreZ, 2);
    EXPECT_DOUBLE_EQ(half.centreT[0], 1);
    EXPECT_NEAR(half.scale, 100, 1e-9); // geometric: as many zoom steps either way
    View none = a, all = a;
    none.approach(b, 0);
    all.approach(b, 1.5); // clamped to 1
    EXPECT_DOUBLE_EQ(none.centreZ, 0);
    EXPECT_DOUBLE_EQ(all.centreZ, 4);
    EXPECT_NEAR(all.scale, 1000, 1e-9);
}

TEST(AutoView, FollowsTheActiveBeam) {
    Beam beam;
    Particle p;
    p.pos = {0.01, 0, 5};
    beam.particles.push_back(p);
    p.pos = {-0.01, 0.02, 5.2};
    beam.particles.push_back(p);
    p.pos = {3, 3, -40}; // lost: behind the active prefix, not followed
    p.state = ParticleState::Stopped;
    beam.particles.push_back(p);
    beam.active = 2;
    const Box b = activeBeamBox(beam);
    EXPECT_EQ(b.min.z, 5);
    EXPECT_EQ(b.max.z, 5.2);
    EXPECT_EQ(b.min.x, -0.01);

    const Box machine = boxOf({-1, -1, 0}, {1, 1, 100});
    const View v = autoViewTarget(b, machine, kLayout, 1.5, 0.4);
    EXPECT_DOUBLE_EQ(v.centreZ, 5.1);
    // A bunch shorter than 1.5 m is shown 1.5 m long (with 8 % margins), not blown up.
    EXPECT_NEAR(v.scale, std::min({kLayout.top.w * 0.84 / 1.5, kLayout.top.h * 0.84 / 0.4, kLayout.side.h * 0.84 / 0.4}),
                1e-9);
    // Without active particles the whole machine is shown.
    const View all = autoViewTarget(Box{}, machine, kLayout);
    EXPECT_DOUBLE_EQ(all.centreZ, 50);
    EXPECT_DOUBLE_EQ(all.scale, View::fit(machine, kLayout).scale);
}

} // namespace
