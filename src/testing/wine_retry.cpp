#include "testing/wine_retry.h"

#include <iostream>
#include <regex>
#include <sstream>
#include <vector>

#include "testing/scratch_folder.h"

namespace testing_support {

namespace {

// Whether a line of standard error is one of wine's diagnostics ("0024:trace:loaddll:...").
bool IsWineDiagnostic(const std::string& line) {
  static const std::regex form("[0-9a-f]{4,8}:(trace|warn|fixme|err):.*");
  return std::regex_match(line, form);
}

}  // namespace

void ShowWineDiagnostics(const std::filesystem::path& err, int retries) {
  std::istringstream text(ReadWholeFile(err.string()));
  std::string own, diagnostics;
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    if (IsWineDiagnostic(line)) {
      lines.push_back(line);
      diagnostics += line + "\n";
    } else {
      own += line + "\n";
    }
  }
  // The program's own standard error stays what the test reads; the diagnostics are kept whole
  // beside it and shown in the test's output, their middle left out when they are long.
  WriteWholeFile(err.string(), own);
  const std::filesystem::path kept =
      err.parent_path() / ("wine-diagnostics-" + std::to_string(retries) + ".txt");
  WriteWholeFile(kept.string(), diagnostics);
  constexpr size_t kHead = 60, kTail = 140;
  std::cerr << "note: wine's diagnostics (" << kWineDiagnostics << ") of the run made once more, "
            << lines.size() << " lines, kept whole in " << kept.string() << ":\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines.size() > kHead + kTail && i == kHead) {
      std::cerr << "[... " << lines.size() - kHead - kTail << " lines left out here ...]\n";
      i = lines.size() - kTail;
    }
    std::cerr << lines[i] << "\n";
  }
}

}  // namespace testing_support
