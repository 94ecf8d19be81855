#include "tools/sign.h"

#include <cstdio>
#include <optional>

#include "platform/files.h"
#include "platform/process.h"
#include "project/failure.h"
#include "project/project.h"
#include "tools/run_tool.h"
#include "tools/temporary_file.h"

namespace {

// One argument for a command line split by the Windows rules: in double quotes, with quotes and
// the backslashes before them escaped, so any text arrives as it is.
std::string Argument(const std::string& text) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// A file name beside the target that no other run uses.
std::string SiblingName(const std::string& path, const char* purpose) {
  uint8_t guid[16];
  platform::NewGuid(guid);
  char hex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", guid[i]);
  return path + "." + purpose + "-" + hex;
}

}  // namespace

void SignExecutable(const std::string& exePath, const SignRequest& request) {
  // The program's own name comes first: the signer's start-up code takes the first word as its
  // name, and "sign" is its first argument.
  std::string commandLine = "osslsigncode.exe sign -pkcs12 " + Argument(request.certificate);
  std::optional<TemporaryFile> privatePassword;
  if (!request.passwordFile.empty()) {
    commandLine += " -readpass " + Argument(request.passwordFile);
  } else if (!request.password.empty()) {
    std::string passwordFile = SiblingName(platform::TempFolder() + "ostrel", "password");
    if (!platform::CreatePrivateFile(passwordFile, request.password)) {
      throw RuntimeException("The signing password could not be written to a private file in " +
                             platform::TempFolder() + ".");
    }
    privatePassword.emplace(passwordFile);
    commandLine += " -readpass " + Argument(passwordFile);
  }
  // An empty password: the signer is given none, which opens a certificate without one (it
  // refuses an empty password file).
  commandLine += " -h sha256";
  if (!request.timestampUrl.empty()) commandLine += " -ts " + Argument(request.timestampUrl);

  TemporaryFile signedFile(SiblingName(exePath, "signing"));
  commandLine += " -in " + Argument(exePath) + " -out " + Argument(signedFile.Path());

  std::string tool = Project::ToolPath("w32", "osslsigncode.exe");
  std::string output;
  int32_t result = RunTool(tool.c_str(), commandLine, nullptr, output);
  if (result != 0) {
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    throw RuntimeException("Signing " + exePath + " failed (osslsigncode exit code " +
                           std::to_string(result) +
                           "); the unsigned launcher is left as it was.\n" + output);
  }
  if (!platform::ReplaceFile(signedFile.Path(), exePath)) {
    throw RuntimeException("The signed launcher could not replace " + exePath +
                           "; the unsigned launcher is left as it was.");
  }
  signedFile.Release();
}
