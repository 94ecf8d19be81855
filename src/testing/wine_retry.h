// Starts that wine spoiled: now and then, in full runs under load, wine ends a program with exit
// code 1 before any of its code runs, writing nothing (not reproduced alone). A launcher logs a
// line before anything else, so for a launcher run with its log on, an empty log proves that case
// apart from every outcome of the program's own. Under the 32-bit emulator, a call of wine's
// client to its server can fail too ("wine client error:...", which names itself). The scenarios
// then make the start once more with wine's diagnostics on, count it and show it; a test that
// needs it twice fails.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

namespace testing_support {

/// Wine's diagnostics for a start made once more.
inline constexpr const char* kWineDiagnostics = "+seh,+loaddll,+process";

/// The summary of a build's spoiled starts, in the launcher tests' build folder, where
/// scripts/run-tests totals it.
inline constexpr const char* kWineRetrySummary = "wine-retries.txt";

/// Counts a spoiled start of the running test in `retries`: says so on standard error and adds
/// the line "`test`: `what`" to `summary` (the build's wine-retries.txt, which scripts/run-tests
/// totals). Returns whether the start may be made once more: the first time in a test; the
/// second time the test fails instead.
/// (Inline, as only test programs, which link GoogleTest, count.)
inline bool CountWineRetry(int& retries, const std::string& test, const std::string& what,
                           const std::filesystem::path& summary) {
  ++retries;
  std::cerr << "note: " << what << "; wine retries in this test: " << retries << "\n";
  // One line per retry, for scripts/run-tests to total when the run ends.
  const std::string line = test + ": " + what + "\n";
  int file = open(summary.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file >= 0) {
    EXPECT_EQ(write(file, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    close(file);
  }
  if (retries > 1) {
    ADD_FAILURE() << "wine spoiled a start " << retries
                  << " times in this test; one retry is allowed: " << what;
    return false;
  }
  return true;
}

/// Moves wine's diagnostics out of the standard error file `err` of a run made with them on, into
/// wine-diagnostics-`retries`.txt beside it, and shows them on standard error (long ones cut in
/// the middle). The program's own standard error stays in `err`.
void ShowWineDiagnostics(const std::filesystem::path& err, int retries);

}  // namespace testing_support
