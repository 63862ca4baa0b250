#pragma once
// A throw-away asset folder for tests that load assets from files, and the few bytes of a PNG
// that the sprite loader reads.

#include "engine/scene/Resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// A fresh "<tmp>/kart-<tag>-<pid>-<test>/assets" folder, made the resource root; returns the
// root (the folder above "assets").
inline std::filesystem::path makeTempAssetRoot(const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("kart-" + tag + "-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "assets");
    engine::Resources::setRootFolder(root);
    return root;
}

// Writes `content` to "assets/<relative>" under `root`, making its folders.
inline void writeAsset(const std::filesystem::path& root, const std::string& relative, const std::string& content) {
    const std::filesystem::path file = root / "assets" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// The PNG signature and an IHDR chunk (CRC left as zeros: it is not read).
inline std::string pngHeader(uint32_t width, uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    auto be = [&bytes](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be(13);
    bytes += "IHDR";
    be(width);
    be(height);
    bytes += std::string("\x08\x06\x00\x00\x00", 5);
    be(0);
    return bytes;
}

}  // namespace testing_support
