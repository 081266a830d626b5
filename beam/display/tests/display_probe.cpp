// Checks a screenshot of the display against the geometry of a known machine, for the
// end-to-end test. It finds the two views by their background, rebuilds the view that shows the
// whole machine box (the display's first view when auto view is off), and reads probe lines from
// standard input:
//   size W H                          the picture's size
//   part top|side Z T NAME            a pixel of that part's colour within 2 pixels of (Z, T)
//   nopart top|side Z T NAME          no such pixel there
//   particles top|side SPECIES Z0 Z1 T0 T1
//                                     at least one pixel of the species' colour in the view, all
//                                     of them within z in [Z0, Z1] and T in [T0, T1]
//   lost top|side SPECIES Z0 Z1 T0 T1 a cross of the species' colour (a lost particle) centred
//                                     within z in [Z0, Z1] and T in [T0, T1]
//   text top|side|messages            message text (the bright text colour) in that area; the
//                                     message strip is everything under the side view
//   notext top|side|messages          none there
// Arguments: the PNG and the machine box (zmin zmax xmin xmax ymin ymax). Prints one line per
// failed probe; exits 1 when any failed.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <png.h>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "display/ElementDrawing.h"
#include "display/Palette.h"
#include "display/PngFile.h"
#include "display/ViewMaths.h"

using namespace trakona;

namespace {

// The picture as RGB; none when it cannot be read.
std::optional<RgbImage> readPng(const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    RgbImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

// The rows of the column x = 1 that hold the view background, as the two views' rectangles.
bool findViews(const RgbImage& img, ScreenLayout& layout) {
    int runs = 0, start = -1;
    ScreenRect found[2];
    for (int y = 0; y <= img.height && runs < 2; ++y) {
        const bool inView = y < img.height && near(img.at(1, y), kViewBackground);
        if (inView && start < 0) start = y;
        if (!inView && start >= 0) {
            found[runs++] = {0, start, img.width, y - start + 1}; // the display leaves the last row black
            start = -1;
        }
    }
    layout.top = found[0];
    layout.side = found[1];
    return runs == 2;
}

Part partNamed(const std::string& name) {
    for (int i = 0; i < kPartCount; ++i)
        if (name == partName(static_cast<Part>(i))) return static_cast<Part>(i);
    for (int i = 0; i < kPartCount; ++i) // the first word is enough ("solenoid", "RF", ...)
        if (std::string(partName(static_cast<Part>(i))).rfind(name, 0) == 0) return static_cast<Part>(i);
    std::cerr << "unknown part " << name << "\n";
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "usage: display_probe picture.png zmin zmax xmin xmax ymin ymax < probes\n";
        return 2;
    }
    const auto img = readPng(argv[1]);
    if (!img) {
        std::cout << "cannot read " << argv[1] << "\n";
        return 1;
    }
    Box box;
    box.include(Vec3{std::atof(argv[4]), std::atof(argv[6]), std::atof(argv[2])});
    box.include(Vec3{std::atof(argv[5]), std::atof(argv[7]), std::atof(argv[3])});
    ScreenLayout layout;
    if (!findViews(*img, layout)) {
        std::cout << "the two views are not in the picture\n";
        return 1;
    }
    const View view = View::fit(box, layout);
    int failures = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string what, planeName;
        if (!(in >> what)) continue;
        if (what == "size") {
            int w = 0, h = 0;
            in >> w >> h;
            if (img->width != w || img->height != h) {
                std::cout << "size " << img->width << "x" << img->height << ", expected " << w << "x" << h << "\n";
                ++failures;
            }
            continue;
        }
        in >> planeName;
        const Plane plane = planeName == "side" ? Plane::Side : Plane::Top;
        const ScreenRect vp = layout.view(plane);
        if (what == "text" || what == "notext") {
            const int stripY = layout.side.y + layout.side.h;
            const ScreenRect area = planeName == "messages" ? ScreenRect{0, stripY, img->width, img->height - stripY} : vp;
            int seen = 0;
            for (int y = area.y; y < area.y + area.h; ++y)
                for (int x = area.x; x < area.x + area.w; ++x)
                    seen += near(img->at(x, y), kText);
            if ((seen > 0) != (what == "text")) {
                std::cout << line << ": " << seen << " pixels of text\n";
                ++failures;
            }
        } else if (what == "part" || what == "nopart") {
            double z = 0, t = 0;
            std::string name;
            in >> z >> t >> name;
            const Rgb colour = partColour(partNamed(name), true);
            const Vec3 world = plane == Plane::Top ? Vec3{t, 0, z} : Vec3{0, t, z};
            const Pixel p = view.toScreen(world, plane, vp);
            bool seen = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int x = static_cast<int>(std::lround(p.x)) + dx, y = static_cast<int>(std::lround(p.y)) + dy;
                    if (x >= 0 && y >= 0 && x < img->width && y < img->height && near(img->at(x, y), colour)) seen = true;
                }
            if (seen != (what == "part")) {
                std::cout << line << ": " << (seen ? "found" : "not found") << " at pixel " << p.x << "," << p.y << "\n";
                ++failures;
            }
        } else if (what == "lost") {
            int sp = 0;
            double z0 = 0, z1 = 0, t0 = 0, t1 = 0;
            in >> sp >> z0 >> z1 >> t0 >> t1;
            const Rgb colour = speciesColour(sp, true);
            const auto is = [&](int x, int y) {
                return x >= vp.x && y >= vp.y && x < vp.x + vp.w && y < vp.y + vp.h && near(img->at(x, y), colour);
            };
            int crosses = 0;
            for (int y = vp.y; y < vp.y + vp.h; ++y)
                for (int x = vp.x; x < vp.x + vp.w; ++x) {
                    // A dot is 3 pixels square; only a cross reaches 2 pixels out along both diagonals.
                    if (!is(x, y) || !is(x - 2, y - 2) || !is(x + 2, y + 2) || !is(x - 2, y + 2) || !is(x + 2, y - 2))
                        continue;
                    double z = 0, t = 0;
                    view.toWorld(x, y, plane, vp, z, t);
                    if (z >= z0 && z <= z1 && t >= t0 && t <= t1) ++crosses;
                }
            if (crosses == 0) {
                std::cout << line << ": no cross there\n";
                ++failures;
            }
        } else if (what == "particles") {
            int sp = 0;
            double z0 = 0, z1 = 0, t0 = 0, t1 = 0;
            in >> sp >> z0 >> z1 >> t0 >> t1;
            const Rgb colour = speciesColour(sp, true);
            int inside = 0, outside = 0;
            for (int y = vp.y; y < vp.y + vp.h; ++y)
                for (int x = vp.x; x < vp.x + vp.w; ++x) {
                    if (!near(img->at(x, y), colour)) continue;
                    double z = 0, t = 0;
                    view.toWorld(x, y, plane, vp, z, t);
                    // A dot is 3 pixels wide, a cross 7: allow that much around the range.
                    const double slack = 4 / view.scale;
                    (z >= z0 - slack && z <= z1 + slack && t >= t0 - slack && t <= t1 + slack ? inside : outside)++;
                }
            if (inside == 0 || outside > 0) {
                std::cout << line << ": " << inside << " pixels inside, " << outside << " outside\n";
                ++failures;
            }
        } else {
            std::cerr << "unknown probe " << what << "\n";
            return 2;
        }
    }
    return failures ? 1 : 0;
}
