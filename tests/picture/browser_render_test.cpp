// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The demo's picture opened in a real browser: headless Chromium renders the SVG to PNG,
// which must be as wide as the picture says, not blank, and drawn across its width. Skipped
// where Chromium is not installed.
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "tests/cli/program_fixture.h"
#include "tests/picture/picture_files.h"

namespace {

namespace fs = std::filesystem;

std::string FindChromium() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
            if (access(candidate.c_str(), X_OK) == 0) {
                return candidate.string();
            }
        }
        start = end + 1;
    }
    return "";
}

using BrowserRender = ProgramTest;

TEST_F(BrowserRender, ChromiumDrawsTheDemoAcrossItsWidth) {
    const std::string chromium = FindChromium();
    if (chromium.empty()) {
        GTEST_SKIP() << "chromium is not installed";
    }
    const std::string svg = Path("demo.svg");
    const ProgramRun run = Run({"show", std::string(EXSONY_SOURCE_DIR) + "/examples/demo.json",
                                "-o", svg, "--width", "900"});
    ASSERT_EQ(run.status, 0) << run.err;
    const XmlDocument document = ParseXml(FileText(svg));
    ASSERT_EQ(document.error, "");
    const int width = std::stoi(document.elements.front().attributes.at("width"));
    const int height = int(std::stod(document.elements.front().attributes.at("height")));
    EXPECT_EQ(width, 900);

    const std::string png = Path("demo.png");
    const fs::path profile = host_.dir() / "chromium-profile";
    fs::create_directories(profile);
    std::string command = "'" + chromium +
                          "' --headless --disable-gpu --no-first-run "
                          "--disable-background-networking --disable-component-update "
                          "--disable-sync --hide-scrollbars";
    if (geteuid() == 0) {
        command += " --no-sandbox";  // Chromium's sandbox refuses to run as root
    }
    command += " '--user-data-dir=" + profile.string() + "' '--screenshot=" + png +
               "' --window-size=" + std::to_string(width) + "," + std::to_string(height) +
               " 'file://" + svg + "' > '" + Path("chromium.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << FileText(Path("chromium.log"));

    const Png image = ReadPng(png);
    ASSERT_EQ(image.error, "");
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    // Not blank: the reels' colours are there, and the boxes reach the right-hand side of the
    // axis (the last edit ends where the window does).
    std::set<uint32_t> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GE(colours.size(), 8u);
    const auto coloured = [&image](int x, int y) {
        const uint32_t pixel = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
        const int r = int(pixel >> 16), g = int(pixel >> 8 & 0xff), b = int(pixel & 0xff);
        return std::max({r, g, b}) - std::min({r, g, b}) > 60 || std::max({r, g, b}) < 40;
    };
    int leftColumns = 0, rightColumns = 0;
    for (int x = 0; x < image.width; ++x) {
        bool any = false;
        for (int y = 0; y < image.height && !any; ++y) {
            any = coloured(x, y);
        }
        if (any && x < image.width / 10) {
            ++leftColumns;
        }
        if (any && x >= image.width * 9 / 10) {
            ++rightColumns;
        }
    }
    EXPECT_GT(leftColumns, 0);
    EXPECT_GT(rightColumns, 0);
}

}  // namespace
