// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Reading back what `ex-sony show` wrote.
#include "tests/picture/picture_files.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <sstream>

// Turns what a run left on disk into values a test can compare. Text from FileText goes through
// ParseXml to DrawnBoxes, while ReadPng decodes an image by itself and reports failure in its
// error field. FileText gives an empty string for a file it cannot open.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sorting makes the result independent of drawing order. A rect that lacks one of these attributes
// makes at() throw.
std::vector<DrawnBox> DrawnBoxes(const XmlDocument& svg) {
    std::vector<DrawnBox> boxes;
    for (const XmlElement* rect : svg.Find("rect", "class", "edit")) {
        DrawnBox box;
        box.event = std::stoi(rect->attributes.at("data-event"));
        box.channel = rect->attributes.at("data-channel");
        box.recordIn = rect->attributes.at("data-record-in");
        box.recordOut = rect->attributes.at("data-record-out");
        box.reel = rect->attributes.at("data-reel");
        boxes.push_back(box);
    }
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

Png ReadPng(const std::string& path) {
    Png png;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        png.error = image.message;
        return png;
    }
    // Set after the header is read, because that call fills in the file's own format; libpng then
    // converts to three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        png.error = image.message;
        return png;
    }
    png.width = int(image.width);
    png.height = int(image.height);
    png.pixels.reserve(bytes.size() / 3);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        png.pixels.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    }
    return png;
}
