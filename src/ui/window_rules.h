// What the desktop app's windows decide, apart from drawing: the designed texts, the enabling rule,
// the handling of system commands and keyboard cues, and the console's clipboard text. Every front
// end (Qt, plain Win32) uses these, so that both windows behave alike on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace window_rules {

// The main window's texts.
inline constexpr const char* kMainCaption = "Korvane Ostrel";
inline constexpr const char* kVersionText = "Korvane Ostrel Version 5.2.9";
inline constexpr const char* kNoticeText = "Native Windows launchers for executable JAR files.";
inline constexpr const char* kLinkText = "Open the desktop app guide";
inline constexpr const char* kConfirmText =
    "I &confirm that the executable JAR file runs correctly";
inline constexpr const char* kJarFileText = "Executable JAR file:";
inline constexpr const char* kIconText = "Optional ICO file:";
/// The four lines of the Step 1 text (the third ends in a space).
inline constexpr const char* kStep1Lines[] = {
    "Korvane Ostrel generates an EXE launcher for any executable JAR file.", "",
    "Please ensure that  the executable JAR file runs correctly using \"javaw -jar app.jar\" "
    "before ",
    "going to the next step."};
inline constexpr const char* kJarDialogTitle = "Select executable JAR file";
inline constexpr const char* kIconDialogTitle = "Open bitmap file";
/// Description and pattern of each dialog's one filter.
inline constexpr const char* kJarFilterName = "Executable JAR file (*.jar)";
inline constexpr const char* kJarFilterPattern = "*.jar";
inline constexpr const char* kIconFilterName = "Icon (*.ico)";
inline constexpr const char* kIconFilterPattern = "*.ico";
/// The guide the link opens, relative to the installation folder.
inline constexpr const char* kGuidePath = "docs/desktop-app.md";

// The progress console's texts.
inline constexpr const char* kConsoleCaption = "Progress Console";
inline constexpr const char* kCannotLaunchText = "Cannot launch executable";

/// Enabled state of the main window's controls that depend on the confirmation box.
struct MainWindowControls {
  bool browseJar = false;
  bool jarFile = false;
  bool browseIcon = false;
  bool iconFile = false;
  bool generate = false;
  /// Open project, Save project, Settings and the choice of launchers.
  bool project = false;
  bool operator==(const MainWindowControls&) const = default;
};
/// The Step 2 controls and the project's follow the box; Generate also needs a JAR.
MainWindowControls EnablingRule(bool confirmed, bool jarChosen);

// The project's buttons and the choice of launchers beside Generate.
inline constexpr const char* kOpenProjectText = "Open p&roject...";
inline constexpr const char* kSaveProjectText = "&Save project...";
inline constexpr const char* kSettingsText = "Se&ttings...";
inline constexpr const char* kOpenProjectTitle = "Open project file";
inline constexpr const char* kSaveProjectTitle = "Save project file";
inline constexpr const char* kProjectFilterName = "Project file (*.toml)";
inline constexpr const char* kProjectFilterPattern = "*.toml";
/// The name Save project offers for a project that has no file yet.
inline constexpr const char* kProjectFileName = "app.ostrel.toml";
/// The question Save project asks before it replaces the file at path.
std::string ReplaceQuestion(const std::string& path);

/// Which launchers Generate builds, as the choice beside it lists them.
enum class Targets { X86, X64, Both };
inline constexpr const char* kTargetsTexts[] = {"32-bit", "64-bit", "32-bit and 64-bit"};
/// The choice that shows output.x86 and output.x64; neither (which the settings refuse) shows
/// the 32-bit launcher, the default.
Targets TargetsOf(bool x86, bool x64);
/// output.x86 and output.x64 for a choice.
void SetTargets(Targets targets, bool& x86, bool& x64);

// The settings window.
inline constexpr const char* kSettingsCaption = "Settings";
inline constexpr const char* kBrowseText = "Browse...";
/// A section's tab title ("app": "Application"); a section without one its own name.
std::string SectionTitle(const std::string& section);
/// The settings window's tabs from the sections of the form's fields in their order: each section
/// once, where it first appears, the messages' tab right after the version's, as the project file
/// lists them.
std::vector<std::string> SettingsTabOrder(const std::vector<std::string>& sections);
/// OK is enabled while no field has a fault.
bool SettingsOkEnabled(const std::vector<std::string>& faults);

// The choice of language above the messages' fields, and the window that adds a language.
inline constexpr const char* kLanguageText = "&Language:";
inline constexpr const char* kAddLanguageText = "&Add language...";
inline constexpr const char* kRemoveLanguageText = "Re&move language";
inline constexpr const char* kAddLanguageCaption = "Add language";
inline constexpr const char* kLanguageTagText = "Language &tag (such as de-DE or fr):";
/// How the choice names a message table: the default table as "Default (every language)", a
/// language by its tag.
std::string LanguageTitle(const std::string& tag);
/// Remove language is enabled while a language's table is shown, never for the default table.
bool RemoveLanguageEnabled(size_t shownLanguage);
/// The add-language window's OK is enabled once a tag is typed that has no fault.
bool AddLanguageOkEnabled(const std::string& tag, const std::string& fault);
/// What is said beside the choice of languages that are not shown and hold a bad message; "" for
/// none.
std::string HiddenLanguageFaults(const std::vector<std::string>& tags);

/// What a WM_SYSCOMMAND asks of the main window.
enum class SysCommandAction { None, Minimize, Restore };
/// Minimise and restore act on the main window itself; every other command is left to the
/// window's default handling. The four low bits of the command are the system's own.
SysCommandAction SysCommandFor(uint64_t commandParameter);

/// The first parameters of the WM_UPDATEUISTATE messages a key press sends to the active window,
/// in order: Tab shows focus rectangles (0x10002), a key pressed with Alt held (bit 29 of the key
/// data) shows the accelerator underlines (0x20002).
std::vector<uint32_t> KeyboardCuesFor(unsigned keyCode, uint32_t keyData);

/// Outer geometry of a window in screen coordinates (frame included).
struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
/// Where the console goes: centred over the main window on their outer sizes.
void CentreOver(const WindowRect& mainWindow, const WindowRect& console, int& left, int& top);

/// Enabled state of the console's four buttons.
struct ConsoleButtons {
  bool dismiss = false;
  bool copy = false;
  bool run32 = false;
  bool run64 = false;
  bool operator==(const ConsoleButtons&) const = default;
};
/// The stages of a generation run the windows show; the main window stays disabled through all of
/// them, until Dismiss.
enum class RunStage { Building, Succeeded, Failed };
/// What the windows show at a stage.
struct RunWindowsState {
  bool busy = false;          // both windows show the busy cursor
  ConsoleButtons buttons;     // the console's buttons
  bool focusDismiss = false;  // Dismiss takes the focus
  bool operator==(const RunWindowsState&) const = default;
};
/// While building every button is disabled and the cursors are busy; a built run enables every
/// button (Run 64-bit EXE only with a 64-bit launcher) and focuses Dismiss; a failed run leaves
/// Dismiss alone usable.
RunWindowsState RunWindowsFor(RunStage stage, bool has64);

/// What Copy to clipboard puts on the clipboard: every line followed by CR LF.
std::string ClipboardText(const std::vector<std::string>& lines);

/// The Step 1 text as one text, its lines joined by the given line end.
std::string Step1Text(std::string_view lineEnd);

/// A designed text and the width the design gives it, measured in the font to be used.
struct MeasuredText {
  double width;          // the text's width in that font at designPoints
  double designedWidth;  // the room the design gives it
};
/// The designed point size, or smaller (never below 7) when a text would not fit its room, in
/// steps of a quarter point rounded down.
double FittedPointSize(double designPoints, const std::vector<MeasuredText>& texts);

}  // namespace window_rules
