// Shapes as masks: a set of pixels that is built from primitives, combined, grown and
// then painted into a picture with a shader that picks each pixel's colour.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "canvas.h"

namespace tovel::art {

struct Point {
    double x = 0, y = 0;
};

class Mask {
  public:
    Mask(int width = kWidth, int height = kHeight);

    int width() const { return width_; }
    int height() const { return height_; }
    bool Get(int x, int y) const {
        return x >= 0 && x < width_ && y >= 0 && y < height_ && bits_[y * width_ + x];
    }
    void Set(int x, int y, bool on = true) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) bits_[y * width_ + x] = on;
    }

    void AddRect(int x1, int y1, int x2, int y2);                     // corners inclusive
    void AddRoundedRect(int x1, int y1, int x2, int y2, int radius);  // corners inclusive
    void AddEllipse(double cx, double cy, double rx, double ry);
    void AddPolygon(const std::vector<Point>& corners);  // even-odd rule
    void AddLine(Point from, Point to, double thickness);
    void Add(const Mask& other, int dx = 0, int dy = 0);
    void Subtract(const Mask& other, int dx = 0, int dy = 0);
    void Intersect(const Mask& other);

    // Every pixel within radius of a set pixel (a disc), or the pixels that grow around it.
    Mask Grown(int radius) const;
    Mask Outline(int radius) const;
    // The same shape on a canvas of another size, shifted by (dx, dy).
    Mask Placed(int width, int height, int dx, int dy) const;
    // Twice the size with diagonals smoothed (the EPX rule), for large lettering.
    Mask Scale2x() const;
    Mask ScaledBy(int factor) const;  // blocky

  private:
    int width_, height_;
    std::vector<std::uint8_t> bits_;
};

struct Bounds {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
};
Bounds BoundsOf(const Mask& mask);

using Shader = std::function<std::uint8_t(int x, int y)>;

void Paint(Picture& picture, const Mask& mask, const Shader& shader, int dx = 0, int dy = 0);
void Paint(Picture& picture, const Mask& mask, std::uint8_t color, int dx = 0, int dy = 0);

}  // namespace tovel::art
