#ifndef TOPOSORT_TEST_SUPPORT_H
#define TOPOSORT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

// Collects everything written to std::cout while a test runs.
class CapturedOutput : public ::testing::Test {
 protected:
  void SetUp() override { saved = std::cout.rdbuf(captured.rdbuf()); }
  void TearDown() override { std::cout.rdbuf(saved); }

  // What was written since the last call.
  std::string take() {
    std::string text = captured.str();
    captured.str("");
    return text;
  }

 private:
  std::ostringstream captured;
  std::streambuf* saved = nullptr;
};

#endif  // TOPOSORT_TEST_SUPPORT_H
