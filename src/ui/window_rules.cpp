/*
 * Pure functions that turn flags, strings, key data and sizes into what the windows show or do.
 * They keep no state between calls and make no windowing calls, so a front end gathers the inputs,
 * asks here and applies the answer itself. TargetsOf and SetTargets translate in opposite
 * directions between two flags and one choice, and HiddenLanguageFaults builds its sentence from
 * the names LanguageTitle gives.
 */
#include "ui/window_rules.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace window_rules {

MainWindowControls EnablingRule(bool confirmed, bool jarChosen) {
  return MainWindowControls{.browseJar = confirmed,
                            .jarFile = confirmed,
                            .browseIcon = confirmed,
                            .iconFile = confirmed,
                            .generate = confirmed && jarChosen,
                            .project = confirmed};
}

Targets TargetsOf(bool x86, bool x64) {
  if (x64) return x86 ? Targets::Both : Targets::X64;
  return Targets::X86;
}

// Each flag is cleared only by the opposite single choice, so Both sets the two of them. A pair
// with neither flag set, read by TargetsOf and written back here, returns with x86 set.
void SetTargets(Targets targets, bool& x86, bool& x64) {
  x86 = targets != Targets::X64;
  x64 = targets != Targets::X86;
}

std::string ReplaceQuestion(const std::string& path) {
  return path + " already exists. Do you want to replace it?";
}

std::string SectionTitle(const std::string& section) {
  static const std::pair<const char*, const char*> kTitles[] = {
      {"app", "Application"},   {"output", "Output"},    {"jvm", "JVM"},
      {"runtime", "Runtime"},   {"embed", "Embedding"},  {"splash", "Splash"},
      {"windows", "Windows"},   {"service", "Service"},  {"version", "Version"},
      {"messages", "Messages"}, {"reserved", "Reserved"}};
  for (const auto& [name, title] : kTitles) {
    if (section == name) return title;
  }
  // A section missing from the table still gets a readable tab.
  return section;
}

std::vector<std::string> SettingsTabOrder(const std::vector<std::string>& sections) {
  std::vector<std::string> order;
  bool messages = false;
  for (const std::string& section : sections) {
    if (section == "messages") {
      // Only noted here, since "version" may still follow; the place is settled once the order is
      // complete.
      messages = true;
    } else if (std::find(order.begin(), order.end(), section) == order.end()) {
      order.push_back(section);
    }
  }
  if (messages) {
    auto version = std::find(order.begin(), order.end(), "version");
    // insert puts the tab before the given position, hence version + 1. Without a version tab the
    // messages go last, and end() must not be advanced. For example app, messages, version,
    // reserved gives app, version, messages, reserved.
    order.insert(version == order.end() ? order.end() : version + 1, "messages");
  }
  return order;
}

bool SettingsOkEnabled(const std::vector<std::string>& faults) {
  // An empty list counts as free of faults, so OK is then enabled.
  return std::all_of(faults.begin(), faults.end(),
                     [](const std::string& fault) { return fault.empty(); });
}

std::string LanguageTitle(const std::string& tag) {
  return tag == "default" ? "Default (every language)" : tag;
}

bool RemoveLanguageEnabled(size_t shownLanguage) {
  return shownLanguage != 0;
}

bool AddLanguageOkEnabled(const std::string& tag, const std::string& fault) {
  return !tag.empty() && fault.empty();
}

std::string HiddenLanguageFaults(const std::vector<std::string>& tags) {
  if (tags.empty()) return std::string();
  std::string names;
  for (const std::string& tag : tags) names += (names.empty() ? "" : ", ") + LanguageTitle(tag);
  return "A message has a fault in " + names + ": choose the language to see it.";
}

SysCommandAction SysCommandFor(uint64_t commandParameter) {
  // Masking clears the low four bits before the comparison: 0xF122 becomes 0xF120 and counts as
  // restore.
  switch (commandParameter & 0xFFF0) {
    case 0xF020:  // SC_MINIMIZE
      return SysCommandAction::Minimize;
    case 0xF120:  // SC_RESTORE
      return SysCommandAction::Restore;
    default:
      return SysCommandAction::None;
  }
}

std::vector<uint32_t> KeyboardCuesFor(unsigned keyCode, uint32_t keyData) {
  constexpr unsigned kTab = 9;
  constexpr uint32_t kShowFocus = 0x10002;  // MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS)
  constexpr uint32_t kShowAccel = 0x20002;  // MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL)
  std::vector<uint32_t> cues;
  if (keyCode == kTab) cues.push_back(kShowFocus);
  // Tested apart from Tab, so one key press can yield both cues, focus first.
  if ((keyData & (1u << 29)) != 0) cues.push_back(kShowAccel);
  return cues;
}

void CentreOver(const WindowRect& mainWindow, const WindowRect& console, int& left, int& top) {
  // A console larger than the main window gets a negative offset and sticks out on both sides;
  // nothing is clamped to the screen.
  left = mainWindow.left + (mainWindow.width - console.width) / 2;
  top = mainWindow.top + (mainWindow.height - console.height) / 2;
}

RunWindowsState RunWindowsFor(RunStage stage, bool has64) {
  switch (stage) {
    case RunStage::Building:
      return RunWindowsState{.busy = true, .buttons = {}, .focusDismiss = false};
    case RunStage::Succeeded:
      return RunWindowsState{
          .buttons = {.dismiss = true, .copy = true, .run32 = true, .run64 = has64},
          .focusDismiss = true};
    case RunStage::Failed:
      break;
  }
  // Reached for Failed, whatever has64 says; the fields not named keep their false defaults.
  return RunWindowsState{.buttons = {.dismiss = true}};
}

std::string ClipboardText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Step1Text(std::string_view lineEnd) {
  std::string text;
  for (size_t i = 0; i < std::size(kStep1Lines); ++i) {
    // The line end goes before each line but the first, so the text does not end in one.
    if (i > 0) text += lineEnd;
    text += kStep1Lines[i];
  }
  return text;
}

double FittedPointSize(double designPoints, const std::vector<MeasuredText>& texts) {
  double scale = 1.0;
  for (const MeasuredText& text : texts) {
    // Only texts too wide for their room lower the scale, so the size never grows. The tightest
    // text decides, taking width as proportional to point size.
    if (text.width > text.designedWidth) scale = std::min(scale, text.designedWidth / text.width);
  }
  // Scaling by 4 around floor rounds down to quarters: 9 points at scale 0.9 give 8.1, then 32.4,
  // 32 and 8.0. The minimum is applied last, so at 7 points a text may still exceed its room.
  return std::max(7.0, std::floor(designPoints * scale * 4) / 4);
}

}  // namespace window_rules
