// Starts that wine spoiled: now and then, in full runs under load, wine ends a program with exit
// code 1 before any of its code runs, writing nothing (not reproduced alone). A launcher logs a
// line before anything else, so for a launcher run with its log on, an empty log proves that case
// apart from every outcome of the program's own. The scenarios then make the start once more
// with wine's diagnostics on, count it and show it; a test that needs it twice fails.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

/// Wine's diagnostics for a start made once more.
inline constexpr const char* kWineDiagnostics = "+seh,+loaddll,+process";

/// Counts a spoiled start of the running test in `retries`: says so on standard error and adds
/// the line "`test`: `what`" to `summary` (the build's wine-retries.txt, which scripts/run-tests
/// totals). Returns whether the start may be made once more: the first time in a test; the
/// second time the test fails instead.
bool CountWineRetry(int& retries, const std::string& test, const std::string& what,
                    const std::filesystem::path& summary);

/// Moves wine's diagnostics out of the standard error file `err` of a run made with them on, into
/// wine-diagnostics-`retries`.txt beside it, and shows them on standard error (long ones cut in
/// the middle). The program's own standard error stays in `err`.
void ShowWineDiagnostics(const std::filesystem::path& err, int retries);

}  // namespace testing_support
