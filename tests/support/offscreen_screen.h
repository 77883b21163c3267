// The screen of the dialog test programs: the offscreen platform's own is 800 x 800, smaller than
// the windows a desktop shows whole, so the tests run on a 1920 x 1080 one, and a test of a
// smaller screen narrows the work area (ui::SetWorkAreaAnswer).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace test_support {

// Unless QT_QPA_PLATFORM names another platform (or offscreen with options of its own), the
// offscreen platform with one 1920 x 1080 screen, described in `file`. Call before the
// application is made.
inline void UseOffscreenScreen(const std::filesystem::path& file) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && std::string_view(platform) != "offscreen") return;
    std::ofstream(file, std::ios::trunc)
        << R"({"screens": [{"name": "offscreen", "x": 0, "y": 0, "width": 1920, )"
        << R"("height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})"
        << "\n";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.string()).c_str(), 1);
}

}  // namespace test_support
