// The Windows platform under a real Windows API (wine64 here): names outside every ANSI code page
// through files, folders, processes and the registry.
#include <windows.h>
// windows.h names these after its own functions; the platform's own are meant below.
#undef DeleteFile
#undef ReplaceFile

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/pipe_name_win32.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "platform/wide_win32.h"

namespace {

// Byte escapes keep the names independent of the compiler's source character set. The first mixes
// letters from different pages: 1251 has the Cyrillic ones but no ü, 1252 the ü but no Cyrillic,
// so a detour through either would lose something.
const char* const kNames[] = {
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80 \xC3\xBC",  // Пример ü
    "\xE4\xB8\xAD",                                               // 中
    "plain"};

// A private folder in the user's temporary folder, removed with its contents at the end.
class Scratch {
 public:
  Scratch() : path_(platform::MakePrivateFolder(platform::TempFolder(), "ostrel-test-")) {}
  ~Scratch() { platform::RemoveFolderTree(path_); }
  const std::string& path() const { return path_; }
  // Makes one level only, so a nested name needs its parent made first. The result of the creation
  // is not checked here; a failure shows when the test first uses the folder.
  std::string Folder(const std::string& name) const {
    std::string folder = path_ + "\\" + name;
    CreateDirectoryW(platform::Wide(folder).c_str(), nullptr);
    return folder;
  }

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path) {
  // Binary mode leaves CR LF as it is on disk, which the check of text-mode output relies on. A
  // file that cannot be opened yields a marker text, so the comparison in the test fails with a
  // readable message.
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return "<cannot open>";
  std::string text;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Runs the helper beside the test program and collects its output. Failures come back as marker
// texts; exitCode is written only after the child has ended, so on those paths it keeps the
// caller's value.
std::string RunEcho(const std::vector<std::string>& arguments, const std::string& workFolder,
                    unsigned long& exitCode) {
  std::string helper = platform::InstallFolder() + "echo_arguments.exe";
  auto child = platform::ChildProcess::Start(helper, arguments, workFolder);
  if (!child) return "<not started>";
  std::string output;
  char buffer[4096];
  for (;;) {
    auto wait = child->WaitFor(200);
    if (wait == platform::ChildProcess::Wait::Failed) return "<wait failed>";
    // The pipe is drained before the Exited check, because output can still be waiting when the
    // child has ended; leaving first would lose its last part. Reading on every round also keeps a
    // talkative child from blocking on a full pipe.
    long n;
    while ((n = child->Read(buffer, sizeof buffer)) > 0) output.append(buffer, n);
    if (wait == platform::ChildProcess::Wait::Exited) break;
  }
  exitCode = child->ExitCode();
  return output;
}

TEST(WindowsFiles, KeepEveryLetterOfTheirNames) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  for (const char* name : kNames) {
    std::string folder = scratch.Folder(name);
    std::string file = folder + "\\" + name + ".jar";
    ASSERT_EQ(platform::WriteNewFile(file, "first"), 0u) << name;
    // The second write must be refused and must not touch the file: the contents stay "first",
    // whose 5 bytes the size and read checks below count on.
    EXPECT_EQ(platform::WriteNewFile(file, "second"), static_cast<uint32_t>(ERROR_ALREADY_EXISTS))
        << name;
    EXPECT_EQ(ReadAll(file), "first") << name;
    EXPECT_EQ(platform::Classify(folder), platform::PathKind::Folder);
    EXPECT_TRUE(platform::IsRegularFile(file));
    EXPECT_TRUE(platform::FileExists(file));
    uint64_t size = 0;
    EXPECT_TRUE(platform::FileSize(file, size));
    EXPECT_EQ(size, 5u);

    std::vector<std::pair<std::string, bool>> listed;
    EXPECT_EQ(
        platform::EnumerateFolder(
            folder, [&](const std::string& n, bool isFolder) { listed.emplace_back(n, isFolder); }),
        0u);
    // Exactly one entry also shows that "." and "..", which the system lists in every ordinary
    // folder, are not passed on.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].first, std::string(name) + ".jar");
    EXPECT_FALSE(listed[0].second);

    auto input = platform::InputFile::Open(file);
    ASSERT_TRUE(input) << name;
    char buffer[16];
    EXPECT_EQ(input->Read(buffer, sizeof buffer), 5);
    uint64_t ticks = 0;
    EXPECT_TRUE(input->LastWriteTime(ticks));
    // The ticks are 100-nanosecond steps since 1601, so the start of 1970 is already a large
    // number; a time counted from 1970 would fail here.
    EXPECT_GT(ticks, 116444736000000000ull);  // after 1970
    // Lets go of the input before the file is replaced, since Windows can refuse to replace or
    // delete a file that is still open.
    input.reset();

    // Replaced in one step; the replaced name then holds the new contents.
    std::string next = platform::MakeUniqueFile(folder + "\\", "next-");
    ASSERT_FALSE(next.empty());
    std::FILE* out = platform::OpenFile(next, "wt");
    ASSERT_NE(out, nullptr);
    // Three characters go in and four bytes reach the disk, because text mode puts a CR before the
    // line feed.
    std::fputs("a\nb", out);
    std::fclose(out);
    EXPECT_TRUE(platform::ReplaceFile(next, file));
    EXPECT_EQ(ReadAll(file), "a\r\nb");  // text mode writes Windows line ends
    EXPECT_TRUE(platform::SameFile(file, false, file, true));
    EXPECT_TRUE(platform::DeleteFile(file));
    // The second deletion must fail, which shows that the first one really removed the name.
    EXPECT_FALSE(platform::DeleteFile(file));
  }
}

TEST(WindowsFiles, ReportTheSystemsErrorAndItsText) {
  Scratch scratch;
  EXPECT_FALSE(platform::InputFile::Open(scratch.path() + "\\missing.jar"));
  // Read directly after the failed Open, before another call can put a different error in its
  // place.
  EXPECT_EQ(platform::LastError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
  std::string text = platform::ErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_GT(text.size(), 2u);
  // The system's message texts end in CR LF and ErrorText keeps that ending; the size check before
  // this makes sure that something precedes it.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_FALSE(platform::InputFile::Open(scratch.path()));  // a folder is no input file
}

TEST(WindowsFiles, RemoveAFolderTreeWithEverythingInIt) {
  std::string tree;
  {
    // The inner block ends the life of scratch, so its destructor has removed the tree before the
    // check below; the path is copied to tree because it is needed afterwards.
    Scratch scratch;
    tree = scratch.path();
    std::string inner = scratch.Folder(kNames[0]);
    ASSERT_EQ(platform::WriteNewFile(inner + "\\" + kNames[1], "x"), 0u);
    // Windows refuses to delete a read-only file, so the removal only succeeds if it deals with
    // the attribute first.
    SetFileAttributesW(platform::Wide(inner + "\\" + kNames[1]).c_str(), FILE_ATTRIBUTE_READONLY);
  }
  EXPECT_EQ(platform::Classify(tree), platform::PathKind::Missing);
}

// Windows names one file in more ways than POSIX: letter case, "/" for "\", and a file index
// that hard links share. A launcher not yet built is one file with any other spelling of its name.
TEST(WindowsFiles, SameFileSeesEverySpellingOfOneFile) {
  Scratch scratch;
  std::string folder = scratch.Folder(kNames[0]);
  std::string file = folder + "\\app.jar";
  ASSERT_EQ(platform::WriteNewFile(file, "x"), 0u);
  ASSERT_EQ(platform::WriteNewFile(folder + "\\other.jar", "y"), 0u);
  scratch.Folder(std::string(kNames[0]) + "\\sub");
  // A second name for the same file. No rewriting of the path text turns hard.exe into app.jar, so
  // that case can only match through the file's identity.
  ASSERT_TRUE(CreateHardLinkW(platform::Wide(folder + "\\hard.exe").c_str(),
                              platform::Wide(file).c_str(), nullptr));
  struct Case {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {file, folder + "\\APP.JAR", true},
      {file, folder + "/sub/../app.jar", true},
      {file, folder + "\\.\\app.jar", true},
      {file, folder + "\\hard.exe", true},
      {file, folder + "\\other.jar", false},
      {folder + "\\new.exe", folder + "\\NEW.EXE", true},
      {folder + "\\new.exe", folder + "\\sub\\..\\New.exe", true},
      {folder + "\\new.exe", folder + "\\new-x64.exe", false},
      {scratch.path() + "\\none\\a.exe", scratch.path() + "\\NONE\\.\\A.exe", true},
      {file, folder + "\\app.jar.exe", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SameFile(c.a, false, c.b, true), c.same) << c.a << " / " << c.b;
    // Each flag moves along with its path, so the swapped call asks the same question and must
    // give the same answer.
    EXPECT_EQ(platform::SameFile(c.b, true, c.a, false), c.same) << c.b << " / " << c.a;
  }

  // A positioned read leaves the file where Read had got to.
  ASSERT_EQ(platform::WriteNewFile(folder + "\\digits.jar", "0123456789"), 0u);
  // Declared after scratch and so destroyed before it: the file is let go before its folder is
  // removed.
  auto input = platform::InputFile::Open(folder + "\\digits.jar");
  ASSERT_TRUE(input);
  char buffer[8];
  // Takes "01" and leaves the position at 2. Of the 8 bytes then asked for at offset 6, only 4
  // exist in the 10-byte file; at offset 10 the answer is 0, the end and not an error. The last
  // Read continues at 2 and gets "234".
  EXPECT_EQ(input->Read(buffer, 2), 2);
  EXPECT_EQ(input->ReadAt(6, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(input->ReadAt(10, buffer, sizeof buffer), 0);
  EXPECT_EQ(input->Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "234");
}

TEST(WindowsPaths, AreFullAgainstTheGivenFolder) {
  struct Case {
    const char* folder;
    const char* path;
    const char* full;
  };
  // The folders and drives need not exist, as the full form is worked out from the text. In the
  // second row "C:\work\..\x\.\app.exe" loses "work" to ".." and the lone dot, leaving
  // "C:\x\app.exe".
  const Case cases[] = {
      {"C:\\work", "app.exe", "C:\\work\\app.exe"},
      {"C:\\work", "..\\x\\.\\app.exe", "C:\\x\\app.exe"},
      {"C:\\", "app.exe", "C:\\app.exe"},
      {"C:\\work", "D:\\other\\app.exe", "D:\\other\\app.exe"},
      {"C:\\work", "\\top\\app.exe", "C:\\top\\app.exe"},
      {"C:\\work", "sub/app.exe", "C:\\work\\sub\\app.exe"},
      {"C:\\work", "\xE4\xB8\xAD\\a.exe", "C:\\work\\\xE4\xB8\xAD\\a.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FullPathFrom(c.folder, c.path), c.full) << c.folder << " " << c.path;
  }
  EXPECT_TRUE(platform::IsFullPath("C:\\a"));
  EXPECT_TRUE(platform::IsFullPath("\\\\server\\share"));
  EXPECT_FALSE(platform::IsFullPath("a\\b"));
  EXPECT_FALSE(platform::IsFullPath("C:a"));
  // The last backslash is at index 7, so the name begins at 8. In the next check the colon at
  // index 1 ends the folder part, which gives 2.
  EXPECT_EQ(platform::FileNameStart("C:\\work\\app.jar"), 8u);
  EXPECT_EQ(platform::FileNameStart("D:app.jar"), 2u);
  std::string install = platform::InstallFolder();
  ASSERT_FALSE(install.empty());
  EXPECT_EQ(install.back(), '\\');
  // Needs the test program to be built under exactly this name, since the installation folder is
  // the one it runs from.
  EXPECT_TRUE(platform::FileExists(install + "ostrel_windows_tests.exe"));
}

TEST(WindowsProcess, PassesEveryArgumentUnchangedAndRunsInItsFolder) {
  Scratch scratch;
  std::string folder = scratch.Folder(kNames[0]);
  // Each argument strains the quoting in its own way: inner quotes, a backslash at the end that
  // could swallow a closing quote, an empty argument that must not vanish, and percent signs that
  // a command shell would expand.
  const std::vector<std::string> arguments = {"echo",   kNames[0], kNames[1],   "a \"quoted\" word",
                                              "tail\\", "",        "100%PATH%", "-@x"};
  // Starts at a value the child does not return, so the final check proves that the exit code was
  // really collected.
  unsigned long code = 99;
  std::string expected = folder + "\n";
  // Starts at 1 because the first argument is the child's own name and is not echoed.
  for (size_t i = 1; i < arguments.size(); ++i) expected += "[" + arguments[i] + "]\n";
  std::string output = RunEcho(arguments, folder, code);
  // The child writes in text mode: CR LF line ends.
  for (size_t at; (at = output.find("\r\n")) != std::string::npos;) output.erase(at, 1);
  EXPECT_EQ(output, expected);
  EXPECT_EQ(code, 0u);
}

TEST(WindowsProcess, CollectsStandardErrorAndTheExitCode) {
  unsigned long code = 0;
  // The empty folder leaves the child in the caller's current folder.
  std::string output = RunEcho({"echo", "stderr", "7"}, std::string(), code);
  EXPECT_NE(output.find("[stderr]"), std::string::npos) << output;
  EXPECT_EQ(code, 7u);
}

TEST(WindowsProcess, ReportsAProgramThatCannotStart) {
  auto failure = platform::ChildProcess::StartFailure::None;
  auto child = platform::ChildProcess::Start(platform::TempFolder() + "missing-\xE4\xB8\xAD.exe",
                                             {"x"}, std::string(), &failure);
  EXPECT_FALSE(child);
  // The failure belongs to the program and not to the pipe: the step named has to be the one that
  // went wrong.
  EXPECT_EQ(failure, platform::ChildProcess::StartFailure::Process);
}

TEST(WindowsProcess, NamesEachPipeAfterTheProcessThreadAndCounter) {
  unsigned long code = 0;
  // A child takes the counter's value before it is raised. With 10 here, the two names end in "_A"
  // and "_B" and the counter then stands at 12.
  uint32_t before = platform::PipeCounter();
  RunEcho({"echo"}, std::string(), code);
  std::string first = platform::LastPipeName();
  RunEcho({"echo"}, std::string(), code);
  std::string second = platform::LastPipeName();
  EXPECT_EQ(platform::PipeCounter(), before + 2);
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "\\\\.\\pipe\\KORVANE_%lX_%lX_",
                static_cast<unsigned long>(GetCurrentProcessId()),
                static_cast<unsigned long>(GetCurrentThreadId()));
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // tick count that follows cannot be foreseen and is left unchecked; only the last number is
  // compared again.
  EXPECT_EQ(first.rfind(prefix, 0), 0u) << first;
  char counter[16];
  std::snprintf(counter, sizeof counter, "_%X", before);
  EXPECT_EQ(first.substr(first.rfind('_')), counter);
  std::snprintf(counter, sizeof counter, "_%X", before + 1);
  EXPECT_EQ(second.substr(second.rfind('_')), counter);
}

TEST(WindowsProcess, FindsAProgramByNameWithItsExtension) {
  std::string found = platform::FindProgram("echo_arguments");
  // The name is given without ".exe" and comes back with it. The installation folder is searched
  // first, so a program of the same name on PATH does not disturb the result.
  EXPECT_EQ(found, platform::InstallFolder() + "echo_arguments.exe");
  EXPECT_EQ(platform::FindProgram("no-such-program-\xE4\xB8\xAD"), "");
}

TEST(WindowsSettings, ReadTheTraceFileFromTheRegistry) {
  HKEY key = nullptr;
  // Creates the key or opens one that already exists, so the test does not depend on earlier
  // settings.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tarnwick\\Korvane", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::wstring value = platform::Wide(std::string("C:\\") + kNames[0] + "\\trace.txt");
  // The size is in bytes and includes the terminating null, as the registry expects for REG_SZ.
  ASSERT_EQ(
      RegSetValueExW(key, L"TraceFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
      ERROR_SUCCESS);
  EXPECT_EQ(platform::ReadTraceFileSetting(), std::string("C:\\") + kNames[0] + "\\trace.txt");
  RegDeleteValueW(key, L"TraceFile");
  // With the value gone but its key still there, the setting must read as empty.
  EXPECT_EQ(platform::ReadTraceFileSetting(), "");
  RegCloseKey(key);
}

// A command line can hold a lone surrogate; it must not turn into U+FFFD, a letter of its own.
TEST(WindowsText, KeepsLoneSurrogatesVisibleInCommandLines) {
  struct Case {
    std::wstring wide;
    std::string narrow;
  };
  // A lone surrogate is encoded as three bytes like any other unit of its size: 0xD800 becomes ED
  // A0 80. A proper pair still becomes one four-byte letter, and a high surrogate at the very end
  // has no partner to look at. The literal before "b" is split because the hex escape would
  // otherwise take the b as another digit.
  const Case cases[] = {
      {L"plain \u00fc\U0001F600", "plain \xC3\xBC\xF0\x9F\x98\x80"},
      {std::wstring(L"a") + wchar_t(0xD800) + L"b",
       "a\xED\xA0\x80"
       "b"},
      {std::wstring(1, wchar_t(0xDFFF)) + L"\U0001F600" + wchar_t(0xD83D),
       "\xED\xBF\xBF\xF0\x9F\x98\x80\xED\xA0\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::NarrowKeepingLoneSurrogates(c.wide), c.narrow);
}

TEST(WindowsLocale, NamesTheSystemsLocaleAndUtf8) {
  // Here the id comes from the system itself, with no part played by locale variables in the
  // environment.
  EXPECT_EQ(platform::SystemDefaultLcid(), static_cast<uint32_t>(GetSystemDefaultLCID()));
  EXPECT_EQ(platform::NarrowCodePage(), 65001u);
}

}  // namespace
