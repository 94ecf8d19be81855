// The windows' decisions, without any window: the same answers for every front end.
#include "ui/window_rules.h"

#include <gtest/gtest.h>

namespace window_rules {
namespace {

TEST(EnablingRule, StepTwoFollowsTheBoxAndGenerateAlsoNeedsAJar) {
  struct Case {
    bool confirmed;
    bool jarChosen;
    MainWindowControls expected;
  };
  const MainWindowControls none;
  // Generate is left out and so stays false: this is the state with the box ticked but no JAR
  // chosen.
  const MainWindowControls stepTwo{
      .browseJar = true, .jarFile = true, .browseIcon = true, .iconFile = true, .project = true};
  MainWindowControls all = stepTwo;
  all.generate = true;
  // All four combinations of the two flags; a chosen JAR without the confirmation must enable
  // nothing.
  for (const Case& c : {Case{false, false, none}, Case{false, true, none},
                        Case{true, false, stepTwo}, Case{true, true, all}}) {
    EXPECT_EQ(EnablingRule(c.confirmed, c.jarChosen), c.expected)
        << c.confirmed << " " << c.jarChosen;
  }
}

TEST(Targets, TheChoiceShowsAndSetsBothKeys) {
  struct Case {
    bool x86;
    bool x64;
    Targets targets;
  };
  for (const Case& c : {Case{true, false, Targets::X86}, Case{false, true, Targets::X64},
                        Case{true, true, Targets::Both}}) {
    EXPECT_EQ(TargetsOf(c.x86, c.x64), c.targets);
    // Start from the opposite of the expected values, so that a flag SetTargets failed to write
    // would be noticed.
    bool x86 = !c.x86;
    bool x64 = !c.x64;
    SetTargets(c.targets, x86, x64);
    EXPECT_EQ(x86, c.x86);
    EXPECT_EQ(x64, c.x64);
  }
  EXPECT_EQ(TargetsOf(false, false), Targets::X86);  // refused by the settings; shown as default
}

TEST(SettingsTabs, EachSectionOnceWithTheMessagesAfterTheVersion) {
  // In the input "reserved" stands between the version and the messages, so the messages must move
  // ahead of it. The repeated "app" and "messages" each give one tab, and the unknown "added"
  // keeps its place.
  EXPECT_EQ(
      SettingsTabOrder(
          {"app", "app", "output", "version", "reserved", "messages", "messages", "added"}),
      (std::vector<std::string>{"app", "output", "version", "messages", "reserved", "added"}));
  // Without a version tab to follow, the messages come last.
  EXPECT_EQ(SettingsTabOrder({"app", "messages"}), (std::vector<std::string>{"app", "messages"}));
  EXPECT_EQ(SectionTitle("embed"), "Embedding");
  EXPECT_EQ(SectionTitle("added"), "added");  // a new section shows up under its own name
  // One fault among several fields is enough to disable OK.
  EXPECT_TRUE(SettingsOkEnabled({"", ""}));
  EXPECT_FALSE(SettingsOkEnabled({"", "must be a whole number"}));
}

TEST(SysCommand, OnlyMinimiseAndRestoreAreHandledWhateverTheLowBits) {
  struct Case {
    uint64_t parameter;
    SysCommandAction expected;
  };
  // 0xF02F and 0xF122 carry low bits that must be ignored. 0xF030 differs from 0xF020 just above
  // them, so a mask that cleared more bits would confuse maximise with minimise.
  for (const Case& c :
       {Case{0xF020, SysCommandAction::Minimize}, Case{0xF02F, SysCommandAction::Minimize},
        Case{0xF120, SysCommandAction::Restore}, Case{0xF122, SysCommandAction::Restore},
        Case{0xF030, SysCommandAction::None},     // maximise
        Case{0xF060, SysCommandAction::None},     // close
        Case{0xF100, SysCommandAction::None}}) {  // key menu (Alt alone)
    EXPECT_EQ(SysCommandFor(c.parameter), c.expected) << std::hex << c.parameter;
  }
}

TEST(KeyboardCues, TabShowsFocusAltShowsAcceleratorsBothInThatOrder) {
  constexpr uint32_t alt = 1u << 29;
  struct Case {
    unsigned key;
    uint32_t data;
    std::vector<uint32_t> expected;
  };
  // The key data holds other bits besides bit 29, and they must not matter: 0x2E0001 alone gives
  // no cue for C, while the same data with the Alt bit gives the accelerator cue. Tab with Alt
  // gives both, and the order of the vector is compared too.
  for (const Case& c : {Case{9, 0, {0x10002}}, Case{'C', alt | 0x2E0001, {0x20002}},
                        Case{9, alt, {0x10002, 0x20002}}, Case{'C', 0x2E0001, {}},
                        Case{0x12, 0x20380001, {0x20002}}}) {  // Alt itself, held
    EXPECT_EQ(KeyboardCuesFor(c.key, c.data), c.expected) << c.key << " " << std::hex << c.data;
  }
}

TEST(RunWindows, BusyWhileBuildingThenTheButtonsOfTheEnd) {
  struct Case {
    RunStage stage;
    bool has64;
    RunWindowsState expected;
  };
  const ConsoleButtons none;
  // The bare button lists follow the field order dismiss, copy, run32, run64. Building and Failed
  // are given has64 = true to show that a 64-bit launcher enables nothing before success.
  for (const Case& c : {
           Case{RunStage::Building, true, {.busy = true, .buttons = none}},
           Case{RunStage::Succeeded,
                false,
                {.buttons = {true, true, true, false}, .focusDismiss = true}},
           Case{RunStage::Succeeded,
                true,
                {.buttons = {true, true, true, true}, .focusDismiss = true}},
           Case{RunStage::Failed, true, {.buttons = {.dismiss = true}}},
       }) {
    // RunStage is a scoped enum, so it needs the cast to be printed.
    EXPECT_EQ(RunWindowsFor(c.stage, c.has64), c.expected)
        << static_cast<int>(c.stage) << " " << c.has64;
  }
}

TEST(CentreOver, CentresOnOuterSizesTruncatingTowardZero) {
  // The second case tells truncation from rounding down, which would give -67 instead of -66. In
  // the third, the height leaves 49 / 2 = 24, so top is 20 + 24 = 44. The console's own left and
  // top play no part in the result.
  struct Case {
    WindowRect main, console;
    int left, top;
  } cases[] = {
      {{425, 226, 505, 500}, {0, 0, 637, 486}, 359, 233},  // (505-637)/2 = -66
      {{0, 0, 505, 500}, {0, 0, 638, 487}, -66, 6},        // -133/2 truncates to -66
      {{10, 20, 100, 100}, {0, 0, 50, 51}, 35, 44},
  };
  for (const Case& c : cases) {
    int left = 0;
    int top = 0;
    CentreOver(c.main, c.console, left, top);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
  }
}

TEST(ClipboardText, EveryLineEndsInCrLfAndEmptyLinesStay) {
  EXPECT_EQ(ClipboardText({}), "");
  // The empty line leaves a bare CR LF, the last line ends in one as well, and the non-ASCII text
  // passes through unchanged.
  EXPECT_EQ(ClipboardText({"one", "", "Привет ü"}), "one\r\n\r\nПривет ü\r\n");
}

TEST(Step1Text, FourLinesWithTheDoubleSpaceAndTrailingSpaceKept) {
  // The two line ends in a row come from the empty second line; none follows the last line.
  EXPECT_EQ(Step1Text("\r\n"),
            "Korvane Ostrel generates an EXE launcher for any executable JAR file.\r\n\r\n"
            "Please ensure that  the executable JAR file runs correctly using \"javaw -jar "
            "app.jar\" before \r\ngoing to the next step.");
}

TEST(FittedPointSize, ShrinksToTheNarrowestRoomInQuarterPointsButNotBelowSeven) {
  struct Case {
    std::vector<MeasuredText> texts;
    double expected;
  };
  // A text that fits, even exactly as 200 in 200, leaves the 8 points alone. In the third case 105
  // in 100 alone would give 7.5, so 7.25 shows that the smaller scale wins. 200 in 100 would need
  // 4 points and is raised to 7, and an empty list keeps the designed size.
  for (const Case& c :
       {Case{{{100, 120}, {200, 200}}, 8.0}, Case{{{110, 100}}, 7.25},  // 8 / 1.1 = 7.27
        Case{{{110, 100}, {105, 100}}, 7.25},                           // the tightest decides
        Case{{{200, 100}}, 7.0},                                        // never below 7
        Case{{}, 8.0}}) {
    EXPECT_DOUBLE_EQ(FittedPointSize(8, c.texts), c.expected);
  }
}

}  // namespace
}  // namespace window_rules
