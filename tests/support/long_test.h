// Marks a test that runs the simulation for millions of drawings.
#pragma once

#include <gtest/gtest.h>

// TEST(suite, name) named suite.Long<name>: tests/CMakeLists.txt gives every
// test so named the label `long`, which keeps it out of the sanitizer builds
// (minutes each there). The mark is made where the test is defined, so a
// renamed test keeps its label.
#define TALMORVEN_LONG_TEST(suite, name) TEST(suite, Long##name)
