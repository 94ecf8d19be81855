// A test-only driver for ostrel.exe: it starts the desktop app, presses its controls by sending
// them the messages a user's clicks send (found by their ids), answers the browse dialogs, saves
// pictures of both windows, and reports what it saw, one "key value" line each, on standard
// output. The host's test runs it under wine and checks the report.
//
//   ostrel_ui_driver <ostrel.exe> <jar> <icon> <output folder> [<project file>]
//
// With a project file it also opens the file, changes one setting of each kind in the settings
// window, edits the German message table the file holds and adds a French one, chooses both
// launchers, and saves over the file before it generates.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wide_win32.h"
#include "ui/settings_form.h"
#include "ui/win32/control_ids.h"

namespace {

using namespace control_ids;

void Report(const char* key, const std::string& value) {
  std::printf("%s %s\n", key, value.c_str());
  std::fflush(stdout);
}

[[noreturn]] void Fail(const std::string& what) {
  Report("failed", what);
  std::exit(2);
}

// Waits up to seconds for condition; false when it never held.
bool WaitFor(const std::function<bool()>& condition, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

std::wstring Text(HWND window) {
  // WM_GETTEXT crosses the process boundary; GetWindowText would not ask another process' edit.
  auto length = static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  auto got = static_cast<size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(got);
  return text;
}

HWND Control(HWND window, int id) {
  HWND control = GetDlgItem(window, id);
  if (control == nullptr) Fail("no control " + std::to_string(id));
  return control;
}

std::string Flag(bool value) {
  return value ? "1" : "0";
}

// Saves the window as the screen shows it, frame included, as a 24-bit BMP.
void SaveWindowPicture(HWND window, const std::wstring& file) {
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
  std::vector<char> pixels(stride * static_cast<DWORD>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = _wfopen(file.c_str(), L"wb");
  if (out == nullptr) Fail("cannot write " + platform::Narrow(file));
  std::fwrite(&header, sizeof header, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::fwrite(pixels.data(), 1, pixels.size(), out);
  std::fclose(out);
  Report("picture",
         platform::Narrow(file) + " " + std::to_string(width) + "x" + std::to_string(height));
}

// The top-level window of that class and caption that belongs to the process, or null. Windows of
// other programs in the same wine session never count.
HWND FindProcessWindow(DWORD processId, const wchar_t* className, const wchar_t* caption) {
  struct Search {
    DWORD processId;
    const wchar_t* className;
    const wchar_t* caption;
    HWND found;
  } search{processId, className, caption, nullptr};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        wchar_t text[128] = {};
        GetClassNameW(window, name, 64);
        GetWindowTextW(window, text, 128);
        if (owner == s->processId && lstrcmpW(name, s->className) == 0 &&
            lstrcmpW(text, s->caption) == 0) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits for the process' visible window of that class and caption.
HWND WaitForWindow(DWORD processId, const wchar_t* className, const wchar_t* caption) {
  HWND window = nullptr;
  if (!WaitFor(
          [&] {
            window = FindProcessWindow(processId, className, caption);
            return window != nullptr && IsWindowVisible(window);
          },
          30)) {
    Fail("no window " + platform::Narrow(caption));
  }
  return window;
}

// Presses a button the way a click does, without waiting for what the click starts.
void Press(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
}

// Answers the open-file dialog of that title with a file name, as a user typing it does.
void AnswerOpenDialog(DWORD processId, const std::wstring& title, const std::wstring& file) {
  HWND dialog = nullptr;
  if (!WaitFor(
          [&] {
            return (dialog = FindProcessWindow(processId, L"#32770", title.c_str())) != nullptr;
          },
          60)) {
    Fail("no dialog " + platform::Narrow(title));
  }
  // The dialog opens with the keyboard focus in its file name box.
  HWND name = nullptr;
  auto findName = [&] {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    DWORD threadId = GetWindowThreadProcessId(dialog, nullptr);
    if (!IsWindowVisible(dialog) || !GetGUIThreadInfo(threadId, &thread)) return false;
    wchar_t className[16] = {};
    name = thread.hwndFocus;
    return name != nullptr && IsChild(dialog, name) && GetClassNameW(name, className, 16) > 0 &&
           lstrcmpiW(className, L"Edit") == 0;
  };
  if (!WaitFor(findName, 30)) Fail("no file name box in " + platform::Narrow(title));
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  if (!WaitFor([&] { return !IsWindow(dialog); }, 30)) Fail("dialog stayed open");
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = platform::Narrow(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void WriteText(const std::wstring& file, const std::string& text) {
  FILE* out = _wfopen(file.c_str(), L"wb");
  if (out == nullptr) Fail("cannot write " + platform::Narrow(file));
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

// Types text into a control as a user does, after selecting what it holds; "\n" is Enter.
void TypeText(HWND control, const std::wstring& text) {
  SendMessageW(control, EM_SETSEL, 0, -1);
  SendMessageW(control, WM_CHAR, VK_BACK, 0);
  for (wchar_t c : text) SendMessageW(control, WM_CHAR, c == L'\n' ? VK_RETURN : c, 0);
}

// Chooses an item of a drop-down list as a user does: the list tells its window.
void Choose(HWND window, HWND list, int index) {
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

// Adds a language through the settings window's Add language, reporting under key what the tag
// window says of each tag typed before the last (its fault, and whether OK is enabled); the last
// tag is taken.
void AddLanguage(DWORD ostrelId, HWND settings, const std::vector<std::wstring>& tags,
                 const char* key) {
  Press(Control(settings, kAddLanguageBtn));
  HWND window = WaitForWindow(ostrelId, L"TLanguageForm", L"Add language");
  for (size_t i = 0; i < tags.size(); ++i) {
    TypeText(Control(window, kLanguageTag), tags[i]);
    if (i + 1 < tags.size()) {
      Report(key, platform::Narrow(Text(Control(window, kLanguageTagFault))) + " | " +
                      Flag(IsWindowEnabled(Control(window, IDOK))));
    }
  }
  Press(Control(window, IDOK));
  if (!WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, 30)) {
    Fail("the language window stayed open");
  }
}

// Opens the project file, changes one setting of each kind, edits the German message table the
// file holds and adds a French one, chooses both launchers and saves over the file, answering the
// question whether to replace it with yes.
void ChangeProject(DWORD ostrelId, HWND main, const std::wstring& project,
                   const std::wstring& icon) {
  Press(Control(main, kOpenProjectBtn));
  AnswerOpenDialog(ostrelId, L"Open project file", project);
  WaitFor([&] { return !Text(Control(main, kJarFile)).empty(); }, 30);
  Report("project-jar-field", platform::Narrow(Text(Control(main, kJarFile))));

  Press(Control(main, kSettingsBtn));
  HWND settings = nullptr;
  if (!WaitFor(
          [&] {
            settings = FindProcessWindow(ostrelId, L"TSettingsForm", L"Settings");
            return settings != nullptr && IsWindowVisible(settings);
          },
          30)) {
    Fail("no settings window");
  }
  auto field = [&](const char* id) {
    return Control(settings, kFieldBase + 4 * static_cast<int>(SettingsForm::Find(id)));
  };
  TypeText(field("jvm.min_version"), L"11");                        // text
  TypeText(field("app.icon"), icon);                                // path
  TypeText(field("jvm.options"), L"-Xmx512m\n-Dname=$(id) \"q\"");  // list
  TypeText(field("splash.timeout"), L"30");                         // number
  Choose(settings, field("app.single_instance"), 2);                // choice
  SendMessageW(field("output.console"), BM_CLICK, 0, 0);            // check box
  TypeText(field("version.company_name"), L"Ostrel \"Test\"");      // text a person reads
  TypeText(field("messages.default.no_java"), L"No Java here.");
  Choose(settings, Control(settings, kLanguageBox), 1);
  TypeText(field("messages.default.no_java"), L"Keine Java-Laufzeit\n(mindestens %s).");
  AddLanguage(ostrelId, settings, {L"de", L"fr"}, "project-language-de");
  TypeText(field("messages.default.load_jvm"), L"Impossible de charger la JVM : %s");
  Report("project-languages",
         std::to_string(SendMessageW(Control(settings, kLanguageBox), CB_GETCOUNT, 0, 0)));
  Report("project-settings-ok", Flag(IsWindowEnabled(Control(settings, IDOK))));
  Press(Control(settings, IDOK));
  if (!WaitFor([&] { return !IsWindow(settings) || !IsWindowVisible(settings); }, 30)) {
    Fail("the settings window stayed open");
  }
  Choose(main, Control(main, kTargetsBox), 2);

  Press(Control(main, kSaveProjectBtn));
  AnswerOpenDialog(ostrelId, L"Save project file", project);
  HWND question = nullptr;
  if (!WaitFor(
          [&] {
            return (question = FindProcessWindow(ostrelId, L"#32770", L"Korvane Ostrel")) !=
                   nullptr;
          },
          30)) {
    Fail("no question before replacing the project file");
  }
  Report("project-question", platform::Narrow(Text(GetDlgItem(question, 0xFFFF))));
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(question, IDYES)));
  if (!WaitFor([&] { return !IsWindow(question); }, 30)) Fail("the question stayed open");
  HWND box = nullptr;
  WaitFor([&] { return (box = FindProcessWindow(ostrelId, L"#32770", L"Error")) != nullptr; }, 2);
  if (box != nullptr) Fail("saving: " + platform::Narrow(Text(GetDlgItem(box, 0xFFFF))));
  Report("project-saved", "1");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr,
                 "usage: ostrel_ui_driver <ostrel.exe> <jar> <icon> <output folder> "
                 "[<project file>]\n");
    return 2;
  }
  const std::wstring program = argv[1];
  const std::wstring jar = argv[2];
  const std::wstring icon = argv[3];
  const std::wstring out = std::wstring(argv[4]) + L"\\";
  const std::wstring project = argc == 6 ? argv[5] : std::wstring();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    Fail("cannot start " + platform::Narrow(program));
  }
  CloseHandle(process.hThread);

  HWND main = nullptr;
  const DWORD ostrelId = process.dwProcessId;
  if (!WaitFor(
          [&] {
            return (main = FindProcessWindow(ostrelId, L"TOstrelForm", L"Korvane Ostrel")) !=
                   nullptr;
          },
          120)) {
    Fail("no main window");
  }
  // The console is made right after the main window, hidden; the main window is shown last.
  HWND console = nullptr;
  WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 60);
  if ((console = FindProcessWindow(ostrelId, L"TGenerateForm", L"Progress Console")) == nullptr) {
    Fail("no console window");
  }
  Report("console-visible-at-start", Flag(IsWindowVisible(console)));
  Report("step1-text", platform::Narrow(Text(Control(main, kStep1Text))));

  auto enabled = [&](int id) { return Flag(IsWindowEnabled(Control(main, id))); };
  Report("start-browse-generate", enabled(kBrowseJarBtn) + " " + enabled(kGenExeBtn));
  SendMessageW(Control(main, kConfirmExeJar), BM_CLICK, 0, 0);
  Report("confirmed-browse-generate", enabled(kBrowseJarBtn) + " " + enabled(kGenExeBtn));

  Press(Control(main, kBrowseJarBtn));
  AnswerOpenDialog(ostrelId, L"Select executable JAR file", jar);
  Press(Control(main, kBrowseIconBtn));
  AnswerOpenDialog(ostrelId, L"Open bitmap file", icon);
  Report("jar-field", platform::Narrow(Text(Control(main, kJarFile))));
  Report("icon-field", platform::Narrow(Text(Control(main, kIconFile))));
  Report("chosen-browse-generate", enabled(kBrowseJarBtn) + " " + enabled(kGenExeBtn));
  SetFocus(Control(main, kGenExeBtn));
  SaveWindowPicture(main, out + L"main.bmp");

  // The settings window: a bad value is named beside its field and keeps OK disabled until it is
  // fixed; a picture of each tab (the arrow keys move between them); Cancel.
  Press(Control(main, kSettingsBtn));
  HWND settings = nullptr;
  if (!WaitFor(
          [&] {
            settings = FindProcessWindow(ostrelId, L"TSettingsForm", L"Settings");
            return settings != nullptr && IsWindowVisible(settings);
          },
          30)) {
    Fail("no settings window");
  }
  const int timeout = kFieldBase + 4 * static_cast<int>(SettingsForm::Find("splash.timeout"));
  SendMessageW(Control(settings, timeout), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"soon"));
  Report("settings-bad-ok", Flag(IsWindowEnabled(Control(settings, IDOK))));
  Report("settings-bad-fault", platform::Narrow(Text(Control(settings, timeout + 2))));
  // A German message table with one message of its own; the others show what they fall back to.
  AddLanguage(ostrelId, settings, {L"de-XX", L"de-DE"}, "settings-language-bad");
  const int noJava =
      kFieldBase + 4 * static_cast<int>(SettingsForm::Find("messages.default.no_java"));
  TypeText(Control(settings, noJava), L"Keine passende Java-Laufzeit (mindestens %s) gefunden.");
  HWND tabs = Control(settings, kSettingsTabs);
  SetForegroundWindow(settings);
  const std::vector<FormTab> formTabs = SettingsForm::Tabs();
  Report("settings-tabs", std::to_string(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)));
  for (size_t i = 0; i < formTabs.size(); ++i) {
    if (i > 0) {
      SendMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
      SendMessageW(tabs, WM_KEYUP, VK_RIGHT, 0);
    }
    Report("settings-tab", std::to_string(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)));
    SaveWindowPicture(settings, out + L"settings-" + platform::Wide(formTabs[i].section) + L".bmp");
  }
  SendMessageW(Control(settings, timeout), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"30"));
  Report("settings-fixed-ok", Flag(IsWindowEnabled(Control(settings, IDOK))));
  Press(Control(settings, IDCANCEL));
  if (!WaitFor([&] { return !IsWindow(settings) || !IsWindowVisible(settings); }, 30)) {
    Fail("the settings window stayed open");
  }
  Report("after-settings-main", Flag(IsWindowEnabled(main)));
  if (!project.empty()) ChangeProject(ostrelId, main, project, icon);

  Press(Control(main, kGenExeBtn));
  // The run ends with the console's Dismiss enabled, or, when the JAR cannot be read, with an
  // error box over the main window and no console.
  HWND dismiss = Control(console, kDismissButton);
  HWND box = nullptr;
  if (!WaitFor(
          [&] {
            box = FindProcessWindow(ostrelId, L"#32770", L"Error");
            return box != nullptr || (IsWindowVisible(console) && IsWindowEnabled(dismiss));
          },
          240)) {
    Fail("the run did not end");
  }
  if (box != nullptr) {
    Report("error-box", platform::Narrow(Text(GetDlgItem(box, 0xFFFF))));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    if (!WaitFor([&] { return !IsWindow(box); }, 30)) Fail("the error box stayed open");
    Report("after-box-console-main",
           Flag(IsWindowVisible(console)) + " " + Flag(IsWindowEnabled(main)));
  } else {
    Report("main-enabled-after-run", Flag(IsWindowEnabled(main)));
    auto consoleEnabled = [&](int id) { return Flag(IsWindowEnabled(Control(console, id))); };
    Report("console-buttons", consoleEnabled(kDismissButton) + " " +
                                  consoleEnabled(kCopyClipboardBtn) + " " +
                                  consoleEnabled(kRunExe) + " " + consoleEnabled(kRunExe64));
    RECT mainRect{};
    RECT consoleRect{};
    GetWindowRect(main, &mainRect);
    GetWindowRect(console, &consoleRect);
    Report("centre-offset", std::to_string((consoleRect.left + consoleRect.right) -
                                           (mainRect.left + mainRect.right)) +
                                " " +
                                std::to_string((consoleRect.top + consoleRect.bottom) -
                                               (mainRect.top + mainRect.bottom)));
    WriteText(out + L"console.txt", platform::Narrow(Text(Control(console, kList))));
    SaveWindowPicture(console, out + L"console.bmp");

    if (IsWindowEnabled(Control(console, kCopyClipboardBtn))) {
      SendMessageW(Control(console, kCopyClipboardBtn), BM_CLICK, 0, 0);
      WriteText(out + L"clipboard.txt", ClipboardText());
    }
    SendMessageW(dismiss, BM_CLICK, 0, 0);
    Report("after-dismiss-console-main",
           Flag(IsWindowVisible(console)) + " " + Flag(IsWindowEnabled(main)));
  }
  SendMessageW(Control(main, kExitBtn), BM_CLICK, 0, 0);
  DWORD exitCode = 1;
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) Fail("ostrel did not end");
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  Report("exit-code", std::to_string(exitCode));
  return 0;
}
