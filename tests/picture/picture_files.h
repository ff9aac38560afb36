// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Reading back what `ex-sony show` wrote: the file's text, the edit boxes of an SVG, and a
// PNG's size and pixels.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "tests/picture/svg_elements.h"

std::string FileText(const std::string& path);

/// One edit box as the picture's data attributes give it.
struct DrawnBox {
    int event = 0;
    std::string channel;
    std::string recordIn, recordOut;
    std::string reel;

    auto Tied() const { return std::tie(event, channel, recordIn, recordOut, reel); }
    bool operator<(const DrawnBox& other) const { return Tied() < other.Tied(); }
    bool operator==(const DrawnBox& other) const { return Tied() == other.Tied(); }
};

/// The rects of class "edit", sorted.
std::vector<DrawnBox> DrawnBoxes(const XmlDocument& svg);

struct Png {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
    std::string error;             // empty when it was read
};

Png ReadPng(const std::string& path);
