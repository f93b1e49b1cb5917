#include "harness.hpp"

#include <gtest/gtest.h>

// The harness itself: the program runs in the given folder, with its own environment.
TEST(Harness, RunsTheProgramAndCollectsItsOutput) {
    harness::WorkDir dir;
    const auto result = harness::run_program({.input = "", .cwd = dir.path()});
    EXPECT_FALSE(result.timed_out);
    EXPECT_GE(result.status, 0);
    EXPECT_TRUE(std::filesystem::exists(harness::program_path()));
}
