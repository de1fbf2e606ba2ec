// Whole printouts compared with their golden files in tests/<folder>/golden
// (tests/documents/golden unless a folder is named); PALVOR_UPDATE_GOLDEN=1
// writes the files instead.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

inline std::string GoldenPath(const char* name, const char* folder = "documents") {
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    return std::string(src ? src : ".") + "/tests/" + folder + "/golden/" + name;
}

inline void ExpectGolden(const std::string& text, const char* name, const char* folder = "documents") {
    const std::string path = GoldenPath(name, folder);
    if (std::getenv("PALVOR_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(golden, text) << name;
}
