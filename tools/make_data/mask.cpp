// Masks from rectangles, ellipses, polygons and lines, combined, grown and painted.
#include "mask.h"

#include "exact_math.h"

#include <algorithm>
#include <cmath>

namespace tovel::art {

// Builds shapes as on-off grids that are drawn into, combined, enlarged and finally painted
// through a shader. Drawing and combining change the mask in place, while growing, outlining,
// placing and scaling leave it alone and return a new one. Lines are drawn as polygons, an outline
// is the grown shape minus the original, and a flat colour is painted as a constant shader.
Mask::Mask(int width, int height)
    : width_(width), height_(height), bits_(static_cast<std::size_t>(width) * height, 0) {}

void Mask::AddRect(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) Set(x, y);
}

void Mask::AddRoundedRect(int x1, int y1, int x2, int y2, int radius) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            // Distance past the inner rectangle that holds the corner centres, 0 between them, so
            // only the corners are rounded. With radius 3 the corner pixel has 9 + 9 = 18 > 9 and
            // stays clear; one pixel further in on both axes, 4 + 4 = 8 is set.
            const int dx = std::max({x1 + radius - x, x - (x2 - radius), 0});
            const int dy = std::max({y1 + radius - y, y - (y2 - radius), 0});
            if (dx * dx + dy * dy <= radius * radius) Set(x, y);
        }
}

void Mask::AddEllipse(double cx, double cy, double rx, double ry) {
    // The loops reach a pixel beyond the radii because the casts cut towards zero; the test on
    // each pixel's centre decides what is set. Both radii must be nonzero.
    for (int y = static_cast<int>(cy - ry) - 1; y <= cy + ry + 1; ++y)
        for (int x = static_cast<int>(cx - rx) - 1; x <= cx + rx + 1; ++x) {
            const double u = (x + 0.5 - cx) / rx;
            const double v = (y + 0.5 - cy) / ry;
            if (u * u + v * v <= 1.0) Set(x, y);
        }
}

void Mask::AddPolygon(const std::vector<Point>& corners) {
    // Needs at least one corner.
    double top = corners[0].y, bottom = corners[0].y;
    for (const Point& p : corners) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    for (int y = static_cast<int>(std::floor(top)); y <= bottom; ++y) {
        const double sampleY = y + 0.5;
        std::vector<double> crossings;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Point& a = corners[i];
            const Point& b = corners[(i + 1) % corners.size()];
            // Counting an end on the sample row as above it makes a corner shared by two edges
            // count consistently, so crossings come in pairs. It also skips level edges, which
            // keeps the divisor from being 0.
            if ((a.y <= sampleY) != (b.y <= sampleY))
                crossings.push_back(a.x + (sampleY - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Each pair bounds a stretch inside the shape, and a pixel belongs to it if its centre
        // does: crossings at 2.3 and 5.6 set pixels 2 to 5.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
            for (int x = static_cast<int>(std::ceil(crossings[i] - 0.5));
                 x + 0.5 <= crossings[i + 1]; ++x)
                Set(x, y);
    }
}

void Mask::AddLine(Point from, Point to, double thickness) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    // The lower bound avoids dividing by 0 when both ends coincide; the four corners then coincide
    // too and nothing is drawn.
    const double length = std::max(Distance(dx, dy), 1e-9);
    // Half the thickness at right angles to the line: from (0, 0) to (10, 0) with thickness 4 this
    // is (0, 2), so the sides run at y = 2 and y = -2.
    const double nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
    AddPolygon({{from.x + nx, from.y + ny},
                {to.x + nx, to.y + ny},
                {to.x - nx, to.y - ny},
                {from.x - nx, from.y - ny}});
}

void Mask::Add(const Mask& other, int dx, int dy) {
    for (int y = 0; y < other.height_; ++y)
        for (int x = 0; x < other.width_; ++x)
            if (other.Get(x, y)) Set(x + dx, y + dy);
}

void Mask::Subtract(const Mask& other, int dx, int dy) {
    for (int y = 0; y < other.height_; ++y)
        for (int x = 0; x < other.width_; ++x)
            if (other.Get(x, y)) Set(x + dx, y + dy, false);
}

void Mask::Intersect(const Mask& other) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (!other.Get(x, y)) Set(x, y, false);
}

Mask Mask::Grown(int radius) const {
    // A separate mask, so that pixels just added are not grown again in the same pass.
    Mask grown(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (!Get(x, y)) continue;
            // The slack of radius / 2 makes small discs rounder: at radius 2 the limit is 5, which
            // lets in the offset (2, 1) but not (2, 2).
            for (int v = -radius; v <= radius; ++v)
                for (int u = -radius; u <= radius; ++u)
                    if (u * u + v * v <= radius * radius + radius / 2) grown.Set(x + u, y + v);
        }
    return grown;
}

Mask Mask::Outline(int radius) const {
    Mask ring = Grown(radius);
    ring.Subtract(*this);
    return ring;
}

Mask Mask::Placed(int width, int height, int dx, int dy) const {
    Mask placed(width, height);
    placed.Add(*this, dx, dy);
    return placed;
}

Mask Mask::Scale2x() const {
    Mask big(width_ * 2, height_ * 2);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const bool p = Get(x, y);
            const bool a = Get(x, y - 1), b = Get(x + 1, y), c = Get(x - 1, y), d = Get(x, y + 1);
            // A quarter takes its two adjoining neighbours' value when they agree and each differs
            // from the neighbour opposite it. For a clear pixel with only the ones above and to
            // the left set, just the top left quarter is set, which fills in the step of a
            // diagonal.
            big.Set(2 * x, 2 * y, (c == a && c != d && a != b) ? a : p);
            big.Set(2 * x + 1, 2 * y, (a == b && a != c && b != d) ? b : p);
            big.Set(2 * x, 2 * y + 1, (d == c && d != b && c != a) ? c : p);
            big.Set(2 * x + 1, 2 * y + 1, (b == d && b != a && d != c) ? d : p);
        }
    return big;
}

Mask Mask::ScaledBy(int factor) const {
    Mask big(width_ * factor, height_ * factor);
    for (int y = 0; y < big.height_; ++y)
        for (int x = 0; x < big.width_; ++x) big.Set(x, y, Get(x / factor, y / factor));
    return big;
}

Bounds BoundsOf(const Mask& mask) {
    // Starts inside out so that the first set pixel replaces all four limits. An empty mask keeps
    // these values, with right below left.
    Bounds b{mask.width(), mask.height(), -1, -1};
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.Get(x, y)) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

void Paint(Picture& picture, const Mask& mask, const Shader& shader, int dx, int dy) {
    // The shader is given picture coordinates, not the mask's, so a gradient or dither pattern
    // stays fixed to the screen wherever the mask is placed.
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.Get(x, y)) picture.Set(x + dx, y + dy, shader(x + dx, y + dy));
}

void Paint(Picture& picture, const Mask& mask, std::uint8_t color, int dx, int dy) {
    Paint(
        picture, mask, [color](int, int) { return color; }, dx, dy);
}

}  // namespace tovel::art
