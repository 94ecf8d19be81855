// The two windows under Qt's offscreen platform, driven the way a user drives them: clicks on the
// real widgets, answers to the browse dialogs, a real generation run with the staged toolchain.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "platform/paths.h"
#include "run/report_failure.h"
#include "testing/resource_file.h"
#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/wine_program.h"
#include "ui/Generate.h"
#include "ui/Ostrel.h"
#include "ui/Settings.h"

namespace fs = std::filesystem;

namespace {

// RecordErrorBox is a free function with no test object at hand, so it reaches the running test's
// boxes_ through this pointer. SetUp sets it and TearDown clears it; while it is null the text is
// dropped.
std::vector<QString>* g_errorBoxes = nullptr;
void RecordErrorBox(const std::string& text) {
  if (g_errorBoxes) g_errorBoxes->push_back(QString::fromStdString(text));
}

// Binary mode keeps line ends as given. The stream closes on return, so a program started next
// finds the whole file.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A real JAR made by the JDK's jar tool; mainClass empty leaves Main-Class out.
fs::path MakeJar(const fs::path& folder, const std::string& name, const std::string& mainClass) {
  fs::create_directories(folder / "content");
  WriteFile(folder / "content" / "readme.txt", "content\n");
  // The line break after the class name is needed: a manifest's last line is not read properly
  // without one.
  WriteFile(folder / "manifest.mf", mainClass.empty() ? "" : "Main-Class: " + mainClass + "\n");
  // The cd happens in the shell that system() starts, so the test's own current folder stays as it
  // is. With "cfm" the JAR's name has to come before the manifest's.
  std::string command =
      "cd '" + folder.string() + "' && jar cfm '" + name + "' manifest.mf -C content . 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  // The inputs go away again, so the folder holds nothing but the JAR when a test looks at what a
  // run produced.
  fs::remove_all(folder / "content");
  fs::remove(folder / "manifest.mf");
  return folder / name;
}

// What one browse dialog was set up with, noted at the moment it would have opened. An empty
// folder means that nothing had been chosen before.
struct DialogCall {
  QString title;
  QStringList filters;
  QString folder;
  bool mustExist = false;
};

// Owns both windows and replaces the points where they would wait for a person or start a program.
// Dialogs take their results from answers_ in order, so a test fills it before it clicks;
// dialogCalls_, boxes_ and starts_ keep what the windows asked for.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
    // A generation run makes the JAR's folder the current one, so the old folder is noted here and
    // restored in TearDown.
    savedFolder_ = platform::CurrentFolder();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each test works in a folder of its own name. It is emptied at the start, not at the end, so
    // a launcher from an earlier run cannot pass for a new one and the files stay for a look after
    // a failure.
    folder_ = fs::path(OSTREL_BINARY_DIR) / "test-work" / "ui" / info->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);

    // This global outlives the windows; without clearing it the first dialog of a test would open
    // in the previous test's folder.
    LastBrowseDir.clear();
    main_ = std::make_unique<TOstrelForm>();
    console_ = std::make_unique<TGenerateForm>(main_.get());
    OstrelForm = main_.get();
    GenerateForm = console_.get();

    // The dialogs and boxes answer from the test; everything else is the real widget.
    main_->RunDialog = [this](QFileDialog& dialog) {
      // The dialog is the real one, already set up by the form. Its folder is noted only if one
      // was chosen before, because QFileDialog otherwise reports a default that depends on where
      // the test runs.
      dialogCalls_.push_back({dialog.windowTitle(), dialog.nameFilters(),
                              LastBrowseDir.empty() ? QString() : dialog.directory().path(),
                              dialog.fileMode() == QFileDialog::ExistingFile});
      // With no answer left the dialog counts as cancelled, so a dialog the test did not expect
      // changes nothing.
      QString answer = answers_.empty() ? QString() : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return answer;
    };
    main_->ShowError = [this](const QString& text) { boxes_.push_back(text); };
    console_->ShowError = [this](const QString& text) { boxes_.push_back(text); };
    // Kept before it is replaced, for the test that really runs the launcher. The replacement
    // notes the command and reports success.
    realStart_ = console_->StartProcess;
    console_->StartProcess = [this](const QString& program, const QStringList& arguments,
                                    const QString& folder) {
      starts_.push_back(program + " " + arguments.join(' ') + " in " + folder);
      return true;
    };
    g_errorBoxes = &boxes_;
    // Messages that do not come through the windows' own ShowError end up in the same list, so an
    // empty boxes_ covers both ways.
    SetErrorBoxHandler(&RecordErrorBox);
    main_->show();
  }

  void TearDown() override {
    g_errorBoxes = nullptr;
    // The globals are cleared before the windows go, so they never point at a deleted one.
    GenerateForm = nullptr;
    OstrelForm = nullptr;
    // The console goes first: the main window is its Qt parent and would delete it too, and the
    // pointer here would then delete it a second time.
    console_.reset();
    main_.reset();
    platform::SetCurrentFolder(savedFolder_);
    platform::SetInstallFolderForTesting(std::string());
  }

  // Sends the real mouse events, so a disabled button does not react, just as for a user. Some
  // tests rely on that.
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // Checks the box, chooses the JAR (and the icon) through the dialogs, presses Generate.
  void GenerateFrom(const fs::path& jar, const std::string& icon = std::string()) {
    // Only when unchecked: a test may have checked the box already to choose an icon, and a second
    // click would clear it and disable Browse.
    if (!main_->ConfirmExeJar->isChecked()) Click(main_->ConfirmExeJar);
    // The answer has to be queued first, because the dialog runs inside the click.
    answers_.push_back(QString::fromStdString(jar.string()));
    Click(main_->BrowseJarBtn);
    if (!icon.empty()) {
      answers_.push_back(QString::fromStdString(icon));
      Click(main_->BrowseIconBtn);
    }
    // The tests read files and buttons straight after this, so the run has to be over when the
    // click returns.
    Click(main_->GenExeBtn);
  }

  // One digit for each button in the order Dismiss, Copy, Run 32-bit, Run 64-bit. A good 32-bit
  // run gives "1110", a failed one "1000".
  std::string ButtonStates() const {
    std::string s;
    for (QPushButton* b : {console_->DismissButton, console_->CopyClipboardBtn, console_->RunExe,
                           console_->RunExe64})
      s += b->isEnabled() ? '1' : '0';
    return s;
  }

  fs::path folder_;
  std::string savedFolder_;
  std::unique_ptr<TOstrelForm> main_;
  std::unique_ptr<TGenerateForm> console_;
  std::vector<DialogCall> dialogCalls_;
  std::vector<QString> answers_;  // what the next dialogs return; empty means cancel
  std::vector<QString> boxes_;
  std::vector<QString> starts_;
  std::function<bool(const QString&, const QStringList&, const QString&)> realStart_;
};

TEST_F(FormsTest, ComponentsHaveTheirCaptionsPlacesAndSizes) {
  EXPECT_EQ(main_->windowTitle(), "Korvane Ostrel");
  EXPECT_EQ(main_->size(), QSize(497, 498));
  // Equal limits mean that the user cannot resize the window, which the fixed places below depend
  // on.
  EXPECT_EQ(main_->minimumSize(), main_->maximumSize());
  EXPECT_FALSE(main_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(console_->windowTitle(), "Progress Console");
  EXPECT_EQ(console_->size(), QSize(631, 457));
  // The console is created along with the main window but stays hidden until a run starts.
  EXPECT_FALSE(console_->isVisible());
  EXPECT_EQ(console_->parentWidget(), main_.get());  // owned: no taskbar button, stays above

  struct Case {
    QWidget* widget;
    QRect place;
    QString caption;
  } cases[] = {
      {main_->AppImage, {0, 0, 497, 80}, ""},
      {main_->AppVersionLabel, {24, 96, 225, 13}, "Korvane Ostrel Version 5.2.9"},
      {main_->ConfirmExeJar,
       {24, 266, 281, 17},
       "I &confirm that the executable JAR file runs correctly"},
      {main_->JarFileLabel, {24, 328, 95, 13}, "Executable JAR file:"},
      {main_->JarFile, {128, 324, 268, 21}, ""},
      {main_->BrowseJarBtn, {400, 323, 75, 23}, "Br&owse"},
      {main_->IconLabel, {24, 360, 79, 13}, "Optional ICO file:"},
      {main_->IconFile, {128, 356, 268, 21}, ""},
      {main_->BrowseIconBtn, {400, 355, 75, 23}, "Bro&wse"},
      {main_->GenExeBtn, {24, 424, 153, 25}, "&Generate launcher"},
      {main_->ExitBtn, {400, 426, 75, 23}, "&Exit"},
      {main_->TargetsBox, {185, 425, 130, 23}, ""},
      {main_->OpenProjectBtn, {24, 460, 110, 23}, "Open p&roject..."},
      {main_->SaveProjectBtn, {140, 460, 110, 23}, "&Save project..."},
      {main_->SettingsBtn, {256, 460, 110, 23}, "Se&ttings..."},
      {main_->Panel1, {24, 184, 450, 1}, ""},
      {main_->Step1Text, {24, 200, 449, 57}, ""},
      {console_->List, {0, 0, 631, 416}, ""},
      {console_->DismissButton, {102, 8, 75, 25}, "&Dismiss"},
      {console_->CopyClipboardBtn, {183, 8, 113, 25}, "&Copy to clipboard"},
      {console_->RunExe, {302, 8, 110, 25}, "&Run 32-bit EXE"},
      {console_->RunExe64, {418, 8, 110, 25}, "Run &64-bit EXE"},
  };
  for (const Case& c : cases) {
    // The loop covers many widgets with the same checks, so a failure needs the widget's name.
    SCOPED_TRACE(c.widget->objectName().toStdString());
    EXPECT_EQ(c.widget->geometry(), c.place);
    // For a label an empty caption in the table means that its text is not compared. Buttons are
    // compared in each case.
    if (auto* label = qobject_cast<QLabel*>(c.widget); label && !c.caption.isEmpty()) {
      EXPECT_EQ(label->text(), c.caption);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
      // The captions hold the & that marks the access key, since text() returns it too. Moving an
      // & is therefore a change this test sees.
      EXPECT_EQ(button->text(), c.caption);
    }
  }
  EXPECT_EQ(main_->Step1Text->toPlainText(),
            "Korvane Ostrel generates an EXE launcher for any executable JAR file.\n\n"
            "Please ensure that  the executable JAR file runs correctly using \"javaw -jar "
            "app.jar\" before \ngoing to the next step.");
  EXPECT_TRUE(main_->AppVersionLabel->font().bold());
  EXPECT_TRUE(main_->CompanyLink->font().underline());
}

TEST_F(FormsTest, EnablingRuleFollowsTheBoxAndTheJarField) {
  fs::path jar = MakeJar(folder_, "app.jar", "Main");
  // The steps run in order on one window, and each starts from the state the last one left. The
  // first "check" gives "111101", as Generate still lacks a JAR; the last gives "111111" at once,
  // because the field kept its path.
  struct Step {
    const char* action;
    const char* states;  // BrowseJarBtn JarFile BrowseIconBtn IconFile GenExeBtn ExitBtn
  } steps[] = {
      {"shown", "000001"},   {"check", "111101"}, {"choose jar", "111111"},
      {"uncheck", "000001"}, {"check", "111111"},
  };
  for (const Step& step : steps) {
    std::string action = step.action;
    // Both words are the same click on the box; they differ only to make a failure readable.
    if (action == "check" || action == "uncheck") Click(main_->ConfirmExeJar);
    if (action == "choose jar") {
      answers_.push_back(QString::fromStdString(jar.string()));
      Click(main_->BrowseJarBtn);
    }
    std::string states;
    for (QWidget* w :
         std::initializer_list<QWidget*>{main_->BrowseJarBtn, main_->JarFile, main_->BrowseIconBtn,
                                         main_->IconFile, main_->GenExeBtn, main_->ExitBtn})
      states += w->isEnabled() ? '1' : '0';
    EXPECT_EQ(states, step.states) << action;
    EXPECT_TRUE(main_->CompanyLink->isEnabled());
  }
  EXPECT_EQ(main_->JarFile->text().toStdString(), jar.string());  // kept while unchecked
}

TEST_F(FormsTest, DialogsShareTheFolderOfTheLastChoiceAndCancelChangesNothing) {
  fs::create_directories(folder_ / "jars");
  fs::create_directories(folder_ / "icons");
  fs::path jar = MakeJar(folder_ / "jars", "app.jar", "Main");
  WriteFile(folder_ / "icons" / "app.ico", "icon");
  Click(main_->ConfirmExeJar);

  // Four answers for four clicks, in this order. The two empty ones are cancelled dialogs.
  answers_ = {QString::fromStdString(jar.string()),
              QString::fromStdString((folder_ / "icons" / "app.ico").string()), QString(),
              QString()};
  Click(main_->BrowseJarBtn);   // chosen: the JAR
  Click(main_->BrowseIconBtn);  // opens in the JAR's folder; chosen: the icon
  Click(main_->BrowseJarBtn);   // opens in the icon's folder; cancelled
  Click(main_->BrowseIconBtn);  // cancelled

  ASSERT_EQ(dialogCalls_.size(), 4u);
  EXPECT_EQ(dialogCalls_[0].title, "Select executable JAR file");
  EXPECT_EQ(dialogCalls_[0].filters, QStringList{"Executable JAR file (*.jar)"});
  EXPECT_EQ(dialogCalls_[0].folder, "");  // nothing chosen yet: the system's choice
  EXPECT_EQ(dialogCalls_[1].title, "Open bitmap file");
  EXPECT_EQ(dialogCalls_[1].filters, QStringList{"Icon (*.ico)"});
  EXPECT_EQ(dialogCalls_[1].folder.toStdString(), (folder_ / "jars").string());
  // The third dialog is for a JAR but opens in the icon's folder: the folder belongs to the last
  // choice, not to the kind of file.
  EXPECT_EQ(dialogCalls_[2].folder.toStdString(), (folder_ / "icons").string());
  for (const DialogCall& call : dialogCalls_) EXPECT_TRUE(call.mustExist);

  EXPECT_EQ(main_->JarFile->text().toStdString(), jar.string());
  EXPECT_EQ(main_->IconFile->text().toStdString(), (folder_ / "icons" / "app.ico").string());
  // A cancelled dialog leaves the shared folder alone as well as the two fields.
  EXPECT_EQ(LastBrowseDir, (folder_ / "icons").string());
}

TEST_F(FormsTest, PrintSplitsTextIntoConsoleLines) {
  // CR LF, a lone CR and a lone LF each end one line. An empty line in the middle is kept, a break
  // at the very end adds none, and an empty text gives no line. In the last case the %s inside the
  // argument must come out as it is, so text already filled in is not used as a format again.
  struct Case {
    const char* format;
    const char* argument;
    std::vector<std::string> lines;
  } cases[] = {
      {"%s", "first\r\n\r\nsecond", {"first", "", "second"}},
      {"%s", "mixed\rends\nhere\r\n", {"mixed", "ends", "here"}},
      {"%s", "", {}},
      {"Writing %s\n", "C:\\100%s\\app.exe", {"Writing C:\\100%s\\app.exe"}},
  };
  for (const Case& c : cases) {
    // Print appends, so without this the lines of the earlier cases would be compared as well.
    console_->ClearLines();
    static_cast<ConsoleInterface*>(console_.get())->Print(c.format, c.argument);
    EXPECT_EQ(console_->Lines(), c.lines) << c.argument;
    // The widget has to show the same lines, with a break between them but none at the end:
    // "first", "", "second" becomes "first\n\nsecond".
    EXPECT_EQ(
        console_->List->toPlainText().toStdString(), c.lines.empty() ? std::string() : [&] {
          std::string joined;
          for (size_t i = 0; i < c.lines.size(); ++i) joined += (i ? "\n" : "") + c.lines[i];
          return joined;
        }());
  }
}

TEST_F(FormsTest, SuccessfulRunLeavesDismissFocusedCopyAndRunEnabled) {
  fs::path jar = MakeJar(folder_, "app.jar", "org.example.Main");
  GenerateFrom(jar);

  // The text after << is evaluated only on a failure, when there is at least one box, so front()
  // is not called on an empty list.
  ASSERT_TRUE(boxes_.empty()) << boxes_.front().toStdString();
  EXPECT_TRUE(console_->isVisible());
  // The main window stays disabled until Dismiss, so a second run cannot start while the console
  // shows the first.
  EXPECT_FALSE(main_->isEnabled());
  EXPECT_EQ(ButtonStates(), "1110") << QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(console_->focusWidget(), console_->DismissButton);
  EXPECT_TRUE(fs::is_regular_file(folder_ / "app.exe"));
  EXPECT_EQ(console_->Exe32Path, (folder_ / "app.exe").string());
  // Only the 32-bit launcher is chosen by default, so there is no second path and the last digit
  // above is 0.
  EXPECT_EQ(console_->Exe64Path, "");
  EXPECT_EQ(platform::CurrentFolder(), folder_.string());
  ASSERT_FALSE(console_->Lines().empty());

  // Copy: every line followed by CR LF.
  Click(console_->CopyClipboardBtn);
  QString expected;
  for (const std::string& line : console_->Lines())
    expected += QString::fromStdString(line) + "\r\n";
  EXPECT_EQ(QApplication::clipboard()->text(), expected);

  // Run 32-bit, twice: two instances, through wine, in the JAR's folder.
  Click(console_->RunExe);
  Click(console_->RunExe);
  ASSERT_EQ(starts_.size(), 2u);
  EXPECT_TRUE(starts_[0].endsWith(
      QString::fromStdString("wine " + (folder_ / "app.exe").string() + " in " + folder_.string())))
      << starts_[0].toStdString();
  EXPECT_EQ(starts_[1], starts_[0]);
  EXPECT_TRUE(boxes_.empty());

  // No way around Dismiss: closing the console is refused; Enter presses Dismiss.
  EXPECT_FALSE(console_->close());
  EXPECT_TRUE(console_->isVisible());
  console_->RunExe->clearFocus();  // Enter with no button focused goes to the default one
  // The key goes to the window and not to a button, so it is the default button that has to
  // answer.
  QTest::keyClick(console_.get(), Qt::Key_Return);
  EXPECT_FALSE(console_->isVisible());
  EXPECT_TRUE(main_->isEnabled());
}

// Run 32-bit for real: each click starts the launcher the run built through `wine`, and it runs
// the JAR's main class with the 32-bit test runtime bundled beside it (the launcher scenarios'
// stand-in jvm.dll, as the real Windows runtime at hand is 64-bit). It runs in the wine prefix of
// the scenarios' pool that ctest hands it (CTEST_RESOURCE_GROUP_0_WINE_PREFIX=id:K,slots:1), or
// in the pool's first one when run by hand.
TEST_F(FormsTest, RunButtonStartsTheThirtyTwoBitLauncherUnderWine) {
  const char* group = std::getenv("CTEST_RESOURCE_GROUP_0_WINE_PREFIX");
  // By hand the variable is missing and the first prefix is used. The text keeps the form of the
  // real value, so the same code takes both apart.
  std::string slot = group ? std::string(group) : "id:0,";
  ASSERT_EQ(slot.rfind("id:", 0), 0u) << slot;
  // For "id:3,slots:1" the comma is at 4, so 4 - 3 = 1 character is taken from position 3: "3".
  slot = slot.substr(3, slot.find(',') - 3);
  // The slot becomes the name of a folder, so anything but digits stops the test before a path is
  // made of it.
  ASSERT_TRUE(!slot.empty() && slot.find_first_not_of("0123456789") == std::string::npos) << slot;
  const fs::path prefix = fs::path(OSTREL_WINE_PREFIXES) / slot;
  ASSERT_EQ(testing_support::Shell(testing_support::ShellQuote(OSTREL_MAKE_WINE_PREFIX) + " " +
                                   testing_support::ShellQuote(prefix.string()) +
                                   " " OSTREL_WINE64 " '" OSTREL_WINE32 "'"),
            0);
  fs::path record = folder_ / "record.txt";
  // The launcher is a Windows program and needs a Windows path. Wine shows the root folder as
  // drive Z:, so /tmp/record.txt becomes Z:\tmp\record.txt.
  std::string windowsRecord = "Z:" + record.string();
  for (char& c : windowsRecord) c = c == '/' ? '\\' : c;
  // These objects live to the end of the test, so the variables are still set when the launchers
  // start and while the test waits for them.
  testing_support::EnvironmentGuard environment[] = {
      {"WINEPREFIX", prefix.c_str()},
      {"WINEDEBUG", "-all"},
      {"WINEDLLOVERRIDES", testing_support::kWineDllOverrides},
      {"OSTREL_FAKE_JVM_RECORD", windowsRecord.c_str()}};
  // The runtime is laid out as a real one, with jvm.dll under bin/server and a release file naming
  // its version. It has to be complete before a launcher starts and looks for it.
  fs::create_directories(folder_ / "jre" / "bin" / "server");
  fs::copy_file(OSTREL_FAKE_DIR "jvm32.dll", folder_ / "jre" / "bin" / "server" / "jvm.dll");
  WriteFile(folder_ / "jre" / "release", "JAVA_VERSION=\"17\"\n");
  GenerateFrom(MakeJar(folder_, "app.jar", "org.example.Main"));
  ASSERT_EQ(ButtonStates(), "1110") << QApplication::clipboard()->text().toStdString();

  // From here on a click starts a real process; starts_ no longer grows.
  console_->StartProcess = realStart_;
  Click(console_->RunExe);
  Click(console_->RunExe);
  EXPECT_TRUE(boxes_.empty());
  // Counts the lines that are exactly "main", one for each launcher that got as far as the main
  // class. While there is no record yet the count is 0.
  auto mainCalls = [&] {
    std::ifstream in(record);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line == "main";
    return count;
  };
  // At most 1200 waits of 100 ms, 120 s in all, ending as soon as both launchers have reported.
  // qWait keeps handling the windows' events meanwhile.
  for (int i = 0; i < 1200 && mainCalls() < 2; ++i) QTest::qWait(100);
  std::ifstream in(record);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(mainCalls(), 2) << "two launchers should have run the main class within 120 s; "
                               "scripts/enable-i386-emulation says whether 32-bit programs "
                               "start here. Record:\n"
                            << text;
  // The class is looked up with slashes where the manifest has dots.
  EXPECT_NE(text.find("findclass org/example/Main\n"), std::string::npos) << text;
}

TEST_F(FormsTest, FailedRunLeavesOnlyDismissAndTheMainWindowDisabled) {
  fs::path jar = MakeJar(folder_, "app.jar", "Main");
  // A file the resource compiler cannot read as an icon: only the build itself finds that out.
  fs::path icon = folder_ / "text.ico";
  WriteFile(icon, "This is plain text and no icon at all.\n");
  // The icon's Browse button is disabled until the box is checked, so this comes first.
  // GenerateFrom then finds it checked and leaves it so.
  Click(main_->ConfirmExeJar);
  answers_ = {QString::fromStdString(icon.string())};
  Click(main_->BrowseIconBtn);
  GenerateFrom(jar);

  EXPECT_TRUE(console_->isVisible());
  EXPECT_EQ(ButtonStates(), "1000");
  EXPECT_FALSE(main_->isEnabled());
  ASSERT_GE(console_->Lines().size(), 3u);
  // The closing line has to be the last one, while the reason may stand anywhere before it and is
  // searched for.
  EXPECT_EQ(console_->Lines().back(), "Project generation failed.");
  EXPECT_NE(std::find(console_->Lines().begin(), console_->Lines().end(),
                      "Unable to read from file: " + icon.string()),
            console_->Lines().end());
  // A failure during the build is told in the console alone; a box as well would report it twice.
  EXPECT_TRUE(boxes_.empty());

  // The Run buttons are disabled; had they been pressed, nothing would start.
  Click(console_->RunExe);
  EXPECT_TRUE(starts_.empty());
  // Nor can the main window be closed before Dismiss gives it back.
  EXPECT_FALSE(main_->close());
  EXPECT_TRUE(main_->isVisible());

  Click(console_->DismissButton);
  EXPECT_FALSE(console_->isVisible());
  EXPECT_TRUE(main_->isEnabled());
}

TEST_F(FormsTest, JarWithoutMainClassGetsABoxAndNoConsole) {
  // The empty class name leaves Main-Class out of the manifest, so there is nothing a launcher
  // could start.
  fs::path jar = MakeJar(folder_, "library.jar", "");
  GenerateFrom(jar);

  // The JAR is read before the console opens, so the user gets one box and keeps the main window.
  EXPECT_EQ(boxes_, std::vector<QString>{"Unable to parse executable JAR file."});
  EXPECT_FALSE(console_->isVisible());
  EXPECT_TRUE(main_->isEnabled());
}

TEST_F(FormsTest, RunButtonWithoutALauncherSaysItCannotLaunch) {
  console_->SetExePaths((folder_ / "missing.exe").string(), std::string());
  // No run has taken place: the buttons are enabled by hand to reach the case where a launcher has
  // gone since it was built.
  console_->SetButtons(window_rules::ConsoleButtons{true, true, true, true});
  Click(console_->RunExe);
  Click(console_->RunExe64);  // no 64-bit path at all
  EXPECT_EQ(boxes_, (std::vector<QString>{"Cannot launch executable", "Cannot launch executable"}));
  EXPECT_TRUE(starts_.empty());
}

TEST_F(FormsTest, LinkOpensTheInstalledGuide) {
  std::vector<QUrl> opened;
  // Takes the address in place of the desktop, so no browser or viewer opens during the test.
  main_->OpenUrl = [&](const QUrl& url) { opened.push_back(url); };
  QTest::mouseClick(main_->CompanyLink, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].isLocalFile());
  // It is not enough that the link is a local file: the guide must really be in the installed
  // folder.
  EXPECT_TRUE(fs::is_regular_file(opened[0].toLocalFile().toStdString()))
      << opened[0].toString().toStdString();
}

TEST_F(FormsTest, ExitAndClosingTheMainWindowEndTheMessageLoop) {
  // A loop that does not end fails the test instead of hanging it.
  QTimer guard;
  guard.setSingleShot(true);
  // 99 is a code the windows do not use here, so a loop ended by the guard differs from one that
  // ended by itself with 0.
  QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(99); });

  guard.start(5000);
  // The click has to come from inside the loop. Made before exec() it would find no loop to end,
  // and the guard would have to stop the one started after it.
  QTimer::singleShot(0, [this] { Click(main_->ExitBtn); });
  EXPECT_EQ(QApplication::exec(), 0);

  // The first loop ended with the window gone, so it is shown again before it can be closed.
  // Starting the guard again gives the second loop its full 5 seconds.
  main_->show();
  guard.start(5000);
  QTimer::singleShot(0, [this] { main_->close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// A file that cannot be opened gives an empty string, so a test that compares contents also has to
// check that there are some.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Brings the settings window's tab that holds the control to the front, as a user would.
QWidget* OnItsTab(TSettingsForm& window, const char* id) {
  // The control is found by the id its key has in the project file. Its page is brought forward
  // before any click or key is sent to it, and the control is returned so that the call can stand
  // inside another.
  QWidget* control = window.Control(id);
  for (int i = 0; i < window.Tabs->count(); ++i) {
    if (window.Tabs->widget(i)->isAncestorOf(control)) window.Tabs->setCurrentIndex(i);
  }
  return control;
}

// Sends real keys, so the window checks the value after each one as it does for a user. The first
// key replaces the selected old text; an empty text sends no key and would leave the old one in
// place.
void TypeInto(QWidget* control, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->selectAll();
    QTest::keyClicks(line, text);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
    box->selectAll();
    // Return is pressed between the lines and not after the last: "a\nb" is typed as a, Return, b.
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(box, Qt::Key_Return);
      QTest::keyClicks(box, lines[i]);
    }
  } else {
    ADD_FAILURE() << "no text control: " << control->objectName().toStdString();
  }
}

// A user's whole round: open a project file, change one setting of each kind in the settings
// window, choose both launchers, save over the file, generate. The launchers are the bytes
// `ostrelc build` makes of the saved file, apart from the link's time stamp and checksum.
TEST_F(FormsTest, OpenedSettingsSavedAndGeneratedBuildWhatOstrelcBuildsOfTheFile) {
  fs::path jar = MakeJar(folder_, "app.jar", "org.example.Main");
  // The build really compiles this icon, so it has to be a proper one and not a few bytes of text.
  fs::copy_file(OSTREL_STAGE_DIR "res/icon.ico", folder_ / "app.ico");
  const fs::path project = folder_ / "app.ostrel.toml";
  WriteFile(project,
            "[app]\njar = \"app.jar\"\n[jvm]\noptions = [\"-Xmx256m\"]\n"
            "[messages.de-DE]\nno_java = \"Keine Java-Laufzeit.\"\n");

  Click(main_->ConfirmExeJar);
  answers_ = {QString::fromStdString(project.string())};
  Click(main_->OpenProjectBtn);
  ASSERT_TRUE(boxes_.empty()) << boxes_.front().toStdString();
  // The file says "app.jar" and the main window shows the full path, taken from the project file's
  // folder.
  EXPECT_EQ(main_->JarFile->text().toStdString(), jar.string());
  EXPECT_EQ(main_->IconFile->text().toStdString(), "");
  EXPECT_EQ(main_->TargetsBox->currentText().toStdString(), "32-bit");

  bool okWhileBad = true;
  std::string faultShown;
  std::vector<std::string> languages;
  std::string tagFault;
  bool tagOkWhileBad = true;
  // Called in place of the modal run with the window the form has built. It works the controls,
  // ends with a click on OK and passes on the result, by which the form decides whether to take
  // the values over.
  main_->RunSettings = [&](TSettingsForm& window) {
    window.show();
    // The settings window has its own browse dialog, so the fixture's answers_ are not used for
    // it.
    window.RunDialog = [&](QFileDialog&) {
      return QString::fromStdString((folder_ / "app.ico").string());
    };
    EXPECT_EQ(window.Tabs->count(), 11);
    // Text, path (through Browse), list, number, choice, check box, text a person reads.
    TypeInto(OnItsTab(window, "jvm.min_version"), "11");
    // The Browse button beside a path field is named after the field's id with ".browse" added.
    Click((OnItsTab(window, "app.icon"), window.findChild<QPushButton*>("app.icon.browse")));
    TypeInto(OnItsTab(window, "jvm.options"), "-Xmx512m\n-Dname=$(id) \"q\"");
    TypeInto(OnItsTab(window, "splash.timeout"), "3x");
    // Read while "3x" is still in the field; the next line of typing replaces it with a good
    // number.
    okWhileBad = window.OkBtn->isEnabled();
    // isHidden() asks about the label itself, so the answer does not depend on which tab is in
    // front.
    faultShown = !window.FaultLabel("splash.timeout")->isHidden()
                     ? window.FaultLabel("splash.timeout")->text().toStdString()
                     : "";
    TypeInto(OnItsTab(window, "splash.timeout"), "30");
    auto* instance = static_cast<QComboBox*>(OnItsTab(window, "app.single_instance"));
    instance->setCurrentText("front");
    Click(static_cast<QCheckBox*>(OnItsTab(window, "output.console")));
    TypeInto(OnItsTab(window, "version.company_name"), "Ostrel \"Test\"");
    TypeInto(OnItsTab(window, "messages.default.no_java"), "No Java here.");
    // The German table the file holds, edited; a French one added through its window, where a
    // second table for German is refused.
    window.LanguageBox->setCurrentIndex(1);
    // These two controls serve each language: changing the language changes their text, not the
    // widgets, so the pointers stay good for the rest of the function.
    auto* noJava = static_cast<QPlainTextEdit*>(window.Control("messages.default.no_java"));
    auto* loadJvm = static_cast<QPlainTextEdit*>(window.Control("messages.default.load_jvm"));
    EXPECT_EQ(noJava->toPlainText().toStdString(), "Keine Java-Laufzeit.");
    // Neither the German nor the default table has this message, so the built-in text is shown.
    EXPECT_EQ(loadJvm->placeholderText().toStdString(), "Unable to load JVM: %s");
    TypeInto(noJava, "Keine Java-Laufzeit\n(mindestens %s).");
    window.RunLanguageDialog = [&](TLanguageDialog& dialog) {
      // The file already has de-DE, and "de" means the same language, so the tag is refused
      // although it is spelled differently.
      TypeInto(dialog.Tag, "de");
      tagFault = dialog.Fault->isHidden() ? "" : dialog.Fault->text().toStdString();
      tagOkWhileBad = dialog.OkBtn->isEnabled();
      TypeInto(dialog.Tag, "fr");
      EXPECT_TRUE(dialog.Fault->isHidden());
      Click(dialog.OkBtn);
      return dialog.result();
    };
    // The click runs the function above and, once that returns, shows the new French table, whose
    // fields are empty.
    Click(window.AddLanguageBtn);
    EXPECT_EQ(noJava->toPlainText().toStdString(), "");
    EXPECT_EQ(noJava->placeholderText().toStdString(), "No Java here.");  // the default table's
    TypeInto(loadJvm, "Impossible de charger la JVM : %s");
    for (int i = 0; i < window.LanguageBox->count(); ++i) {
      languages.push_back(window.LanguageBox->itemText(i).toStdString());
    }
    EXPECT_TRUE(window.RemoveLanguageBtn->isEnabled());
    EXPECT_TRUE(window.OkBtn->isEnabled());
    Click(window.OkBtn);
    return window.result();
  };
  Click(main_->SettingsBtn);
  EXPECT_FALSE(okWhileBad);
  EXPECT_EQ(faultShown, "must be a whole number");
  EXPECT_EQ(tagFault, "a second message set for the same language");
  EXPECT_FALSE(tagOkWhileBad);
  EXPECT_EQ(languages, (std::vector<std::string>{"Default (every language)", "de-DE", "fr"}));
  // The icon was chosen in the settings window, and the main window has to follow it.
  EXPECT_EQ(main_->IconFile->text().toStdString(), (folder_ / "app.ico").string());

  main_->TargetsBox->setFocus();
  // Two steps down from "32-bit" reach the entry for both, past the one between them.
  QTest::keyClick(main_->TargetsBox, Qt::Key_Down);
  QTest::keyClick(main_->TargetsBox, Qt::Key_Down);
  EXPECT_EQ(main_->TargetsBox->currentText().toStdString(), "32-bit and 64-bit");

  // Replacing the file is asked first; no leaves it as it was.
  std::vector<QString> questions;
  bool replace = false;
  main_->AskYesNo = [&](const QString& text) {
    questions.push_back(text);
    return replace;
  };
  const std::string before = ReadFile(project);
  // The file name is asked for each time, so the refused save has used up its answer and the
  // second one needs its own.
  answers_ = {QString::fromStdString(project.string())};
  Click(main_->SaveProjectBtn);
  EXPECT_EQ(ReadFile(project), before);
  replace = true;
  answers_ = {QString::fromStdString(project.string())};
  Click(main_->SaveProjectBtn);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].toStdString(),
            project.string() + " already exists. Do you want to replace it?");
  ASSERT_TRUE(boxes_.empty()) << boxes_.front().toStdString();
  const std::string saved = ReadFile(project);
  // Each line stands for one change made above. The German text is on one line in the file, its
  // line break written as \n.
  for (const char* line : {"min_version = \"11\"", "single_instance = \"front\"", "console = true",
                           "timeout = 30", "x64 = true", "no_java = \"No Java here.\"",
                           "[messages.de-DE]\nno_java = \"Keine Java-Laufzeit\\n(mindestens %s).\"",
                           "[messages.fr]\nload_jvm = \"Impossible de charger la JVM : %s\""}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  }

  Click(main_->GenExeBtn);
  ASSERT_TRUE(boxes_.empty()) << boxes_.front().toStdString();
  // Both launchers were built, so both Run buttons are enabled.
  EXPECT_EQ(ButtonStates(), "1111") << QApplication::clipboard()->text().toStdString();
  Click(console_->RunExe64);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_TRUE(starts_[0].contains(QString::fromStdString((folder_ / "app-x64.exe").string())))
      << starts_[0].toStdString();
  // Both files are read now because the command-line build below writes to the same names.
  const std::string app32 = ReadFile(folder_ / "app.exe");
  const std::string app64 = ReadFile(folder_ / "app-x64.exe");

  std::string command =
      "'" OSTREL_STAGE_DIR "ostrelc' build '" + project.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const auto& [name, fromApp] :
       {std::pair{"app.exe", app32}, std::pair{"app-x64.exe", app64}}) {
    std::string fromCli = testing_support::WithoutLinkStamp(ReadFile(folder_ / name));
    // Two missing files would compare as equal, so an empty one has to fail first.
    ASSERT_FALSE(fromCli.empty()) << name;
    // Compared with == inside EXPECT_TRUE, so a difference does not print two whole programs.
    EXPECT_TRUE(fromCli == testing_support::WithoutLinkStamp(fromApp)) << name;
  }
  // The saved settings reached the launcher: its configuration (UTF-16) holds the options.
  std::string option;
  // A zero byte after each ASCII character gives UTF-16 with the low byte first. The options are
  // joined with a space; the second one holds a space and is put in quotes, with its own quotes
  // doubled.
  for (char c : std::string("-Xmx512m \"-Dname=$(id) \"\"q\"\"\"")) option += std::string{c, '\0'};
  EXPECT_NE(app64.find(option), std::string::npos);
  // And the French table its message.
  std::string french;
  // Only the plain ASCII start of the message is searched for, as the loop can encode nothing
  // else.
  for (char c : std::string("Impossible de charger la JVM")) french += std::string{c, '\0'};
  EXPECT_NE(app64.find(french), std::string::npos);
}

TEST_F(FormsTest, AProjectFileWithAnErrorGivesTheBoxWithFileAndLine) {
  fs::path jar = MakeJar(folder_, "app.jar", "org.example.Main");
  const fs::path project = folder_ / "app.ostrel.toml";
  WriteFile(project, "[app]\njar = \"app.jar\"\nsingle_instance = \"twice\"\n");
  Click(main_->ConfirmExeJar);
  // The first answer is for the JAR and the second for the project file, in the order of the two
  // clicks. With the JAR chosen first, a failed open has something it could wrongly replace.
  answers_ = {QString::fromStdString(jar.string()), QString::fromStdString(project.string())};
  Click(main_->BrowseJarBtn);
  Click(main_->OpenProjectBtn);
  EXPECT_EQ(boxes_,
            std::vector<QString>{QString::fromStdString(
                project.string() +
                ":3: app.single_instance: must be one of \"off\", \"message\", \"front\"")});
  EXPECT_EQ(main_->JarFile->text().toStdString(), jar.string());  // the form as it was
  // The refused file must not become the current project, or a later save would be aimed at it.
  EXPECT_EQ(main_->Settings.ProjectPath(), "");
}

TEST(Program, StartsWithItsMainWindowAndRunsUntilClosed) {
  QProcess program;
  program.setProcessChannelMode(QProcess::MergedChannels);
  // This starts the staged program as a process of its own, which takes over the platform setting
  // made in main() and so needs no screen either.
  program.start(OSTREL_STAGE_DIR "ostrel", {});
  ASSERT_TRUE(program.waitForStarted(5000));
  // Still running after a while: it started up and waits in its message loop.
  EXPECT_FALSE(program.waitForFinished(1500)) << program.readAll().toStdString();
  // The program would wait for its user for ever, so it is ended here. Waiting afterwards lets it
  // finish before the QProcess object goes.
  program.kill();
  program.waitForFinished(5000);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QApplication, which picks its platform while it is constructed. A value set
  // by the caller is kept, so the windows can be watched on a real screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt allows no widget without this object, so it is made before the first test and lives until
  // the last is done.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
