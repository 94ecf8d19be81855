// The launcher names the build gives a JAR, as one table: the naming function's test and the
// checks of ostrelc build and of the desktop app's run all go through it, so the front ends agree.
#pragma once

namespace testing_support {

struct TargetNameCase {
  const char* folder;  // the JAR's folder below the test's own; may hold dots
  const char* jar;     // the JAR's file name
  const char* exe;     // the 32-bit launcher's name
  const char* exe64;   // the 64-bit launcher's name
};

inline constexpr TargetNameCase kTargetNameCases[] = {
    {"", "app.jar", "app.exe", "app-x64.exe"},
    {"", "App.JAR", "App.exe", "App-x64.exe"},              // the extension in any letter case
    {"", "app.tar.jar", "app.tar.exe", "app.tar-x64.exe"},  // only the last extension
    {"", "app", "app.exe", "app-x64.exe"},                  // no extension
    {"v1.2", "app", "app.exe", "app-x64.exe"},              // a dot in the folder is no extension
    {"", "app.", "app.exe", "app-x64.exe"},                 // an empty extension
    {"", ".jar", ".jar.exe", ".jar-x64.exe"},  // a name made only of a dot and a word keeps it
    {"", "..jar", "..jar.exe", "..jar-x64.exe"},
    {"", ".hidden.jar", ".hidden.exe", ".hidden-x64.exe"},
    {"", "-x $(id) 'q'.jar", "-x $(id) 'q'.exe", "-x $(id) 'q'-x64.exe"},
};

}  // namespace testing_support
