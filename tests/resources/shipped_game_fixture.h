#pragma once
// The resource tests' fixture with the source tree's game folder as the
// working folder, so the game's own files are read where they lie
// (ZYN2_SOURCE_DIR names another tree); nothing is written there.

#include <cstdlib>
#include <filesystem>

#include "resource_fixture.h"

namespace zyn::resources {

class ShippedGameTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        const char* variable = std::getenv("ZYN2_SOURCE_DIR");
        const char* source = variable ? variable : ZYN_SOURCE_DIR;
        std::filesystem::current_path(std::filesystem::path(source) / "game");
    }
};

}  // namespace zyn::resources
