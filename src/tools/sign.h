// Authenticode signing of a built launcher with the installation's osslsigncode.
#pragma once

#include <string>

struct SignRequest {
  std::string certificate;   // PKCS#12 file, full path
  std::string passwordFile;  // file holding the password (not empty); empty: password below
  std::string password;      // used when passwordFile is empty; empty: the certificate has none
  std::string timestampUrl;  // empty: no time stamp
};

/// Signs the executable with a SHA-256 digest. The signed file is written beside it under a
/// temporary name and put in its place only when signing succeeded, so on failure the executable
/// is left exactly as it was. The password never appears on a command line: it is read from a
/// file (the user's, or a private temporary one that is removed again); an empty password is not
/// handed on at all. The signer is the only program that sees the password. Throws RuntimeException
/// with the tool's own report when signing fails.
void SignExecutable(const std::string& exePath, const SignRequest& request);
