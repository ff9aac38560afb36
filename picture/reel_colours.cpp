// SPDX-License-Identifier: Apache-2.0
// ex-sony pictures
// The colour a reel is drawn in.
#include "picture/reel_colours.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace picture {

namespace {

// Twelve colours that stay apart side by side and carry white text; further reels take hues
// a golden angle apart, so that no two reels of a long list share a colour by accident.
constexpr std::array<const char*, 12> kPalette = {
    "#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#e377c2", "#8c564b",
    "#17becf", "#bcbd22", "#ff7f0e", "#3949ab", "#00897b", "#ad1457",
};

std::string FromHsl(double hue, double saturation, double lightness) {
    const double c = (1 - std::fabs(2 * lightness - 1)) * saturation;
    const double h = hue / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = c, g = x;
    } else if (h < 2) {
        r = x, g = c;
    } else if (h < 3) {
        g = c, b = x;
    } else if (h < 4) {
        g = x, b = c;
    } else if (h < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    const double m = lightness - c / 2;
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", int(std::lround((r + m) * 255)),
                  int(std::lround((g + m) * 255)), int(std::lround((b + m) * 255)));
    return text;
}

}  // namespace

std::string ReelColour(size_t index) {
    if (index < kPalette.size()) {
        return kPalette[index];
    }
    const double hue = std::fmod(double(index - kPalette.size()) * 137.508, 360.0);
    const double lightness = index % 2 == 0 ? 0.38 : 0.46;
    return FromHsl(hue, 0.65, lightness);
}

}  // namespace picture
