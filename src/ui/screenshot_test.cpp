// The windows on a real X server: the test starts its own Xvfb on a free display, drives a real
// generation run, and saves what a user sees to docs/screenshots/ (main-window.png,
// progress-console.png, settings-SECTION.png for each tab of the settings window) so the guide
// shows the windows as they are.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "run/report_failure.h"
#include "testing/virtual_display.h"
#include "ui/Generate.h"
#include "ui/Ostrel.h"
#include "ui/Settings.h"

namespace fs = std::filesystem;

namespace {

QStringList* g_boxes = nullptr;
void RecordErrorBox(const std::string& text) {
  if (g_boxes) *g_boxes << QString::fromStdString(text);
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string StagedIcon() {
  for (const auto& entry : fs::recursive_directory_iterator(OSTREL_STAGE_DIR "res")) {
    if (entry.path().extension() == ".ico") return entry.path().string();
  }
  return std::string();
}

// Waits until the window system has shown and drawn the window.
void Settle(QWidget& window) {
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
  QTest::qWait(300);
}

// The picture must be the window at its size and not one flat colour.
void ExpectPicture(const fs::path& file, QSize size) {
  QImage image(QString::fromStdString(file.string()));
  ASSERT_FALSE(image.isNull()) << file;
  EXPECT_EQ(image.size(), size) << file;
  QRgb first = image.pixel(0, 0);
  int differing = 0;
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7) differing += image.pixel(x, y) != first;
  EXPECT_GT(differing, 100) << file;
}

TEST(Screenshots, BothWindowsAsAUserSeesThem) {
  platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
  std::string savedFolder = platform::CurrentFolder();
  // A fixed folder outside the build, so the pictures do not change with the build folder.
  fs::path work = fs::temp_directory_path() / "ostrel-screenshots" / "hello";
  fs::remove_all(work);
  fs::create_directories(work / "content");
  WriteFile(work / "content" / "readme.txt", "hello\n");
  WriteFile(work / "manifest.mf", "Main-Class: org.example.hello.Main\nClass-Path: lib/util.jar\n");
  std::string jarCommand =
      "cd '" + work.string() + "' && jar cfm hello.jar manifest.mf -C content . 2>&1";
  ASSERT_EQ(std::system(jarCommand.c_str()), 0);
  ASSERT_FALSE(StagedIcon().empty());
  std::string icon = (work / "hello.ico").string();
  fs::copy_file(StagedIcon(), icon);

  TOstrelForm mainWindow;
  TGenerateForm console(&mainWindow);
  OstrelForm = &mainWindow;
  GenerateForm = &console;
  QStringList answers = {QString::fromStdString((work / "hello.jar").string()),
                         QString::fromStdString(icon)};
  mainWindow.RunDialog = [&](QFileDialog&) { return answers.takeFirst(); };
  // A box would wait for a click nobody gives: record it and let the test fail instead.
  QStringList boxes;
  mainWindow.ShowError = [&](const QString& text) { boxes << text; };
  console.ShowError = [&](const QString& text) { boxes << text; };
  g_boxes = &boxes;
  SetErrorBoxHandler(&RecordErrorBox);
  mainWindow.move(100, 80);
  mainWindow.show();
  Settle(mainWindow);
  QTest::mouseClick(mainWindow.ConfirmExeJar, Qt::LeftButton);
  QTest::mouseClick(mainWindow.BrowseJarBtn, Qt::LeftButton);
  QTest::mouseClick(mainWindow.BrowseIconBtn, Qt::LeftButton);
  mainWindow.GenExeBtn->setFocus();
  QTest::qWait(200);

  fs::path shots = fs::path(OSTREL_SOURCE_DIR) / "docs" / "screenshots";
  fs::create_directories(shots);
  ASSERT_TRUE(mainWindow.grab().save(QString::fromStdString((shots / "main-window.png").string())));

  // Each tab of the settings window, with a few values set.
  std::vector<fs::path> tabShots;
  fs::path languageShot;
  QSize languageShotSize;
  mainWindow.RunSettings = [&](TSettingsForm& window) {
    window.move(120, 60);
    window.show();
    Settle(window);
    static_cast<QLineEdit*>(window.Control("jvm.min_version"))->setText("11");
    static_cast<QLineEdit*>(window.Control("splash.timeout"))->setText("soon");  // marked
    // A German message table, added through its window (pictured with a tag it refuses), with one
    // message of its own; the others show the texts they fall back to.
    window.RunLanguageDialog = [&](TLanguageDialog& dialog) {
      dialog.move(300, 200);
      dialog.show();
      Settle(dialog);
      dialog.Tag->setText("de-XX");
      QTest::qWait(150);
      EXPECT_FALSE(dialog.OkBtn->isEnabled());
      languageShot = shots / "settings-add-language.png";
      EXPECT_TRUE(dialog.grab().save(QString::fromStdString(languageShot.string())));
      languageShotSize = dialog.size();
      dialog.Tag->setText("de-DE");
      dialog.accept();
      return dialog.result();
    };
    QTest::mouseClick(window.AddLanguageBtn, Qt::LeftButton);
    static_cast<QPlainTextEdit*>(window.Control("messages.default.no_java"))
        ->setPlainText("Keine passende Java-Laufzeit (mindestens %s) gefunden.");
    const std::vector<FormTab> tabs = SettingsForm::Tabs();
    for (int i = 0; i < window.Tabs->count(); ++i) {
      window.Tabs->setCurrentIndex(i);
      QTest::qWait(150);
      tabShots.push_back(shots / ("settings-" + tabs[static_cast<size_t>(i)].section + ".png"));
      EXPECT_TRUE(window.grab().save(QString::fromStdString(tabShots.back().string())));
    }
    EXPECT_FALSE(window.OkBtn->isEnabled());
    window.reject();
    return window.result();
  };
  QTest::mouseClick(mainWindow.SettingsBtn, Qt::LeftButton);
  EXPECT_EQ(tabShots.size(), SettingsForm::Tabs().size());
  for (const fs::path& shot : tabShots) ExpectPicture(shot, QSize(800, 540));
  ASSERT_FALSE(languageShot.empty());
  ExpectPicture(languageShot, languageShotSize);

  QTest::mouseClick(mainWindow.GenExeBtn, Qt::LeftButton);
  g_boxes = nullptr;
  ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
  ASSERT_TRUE(console.isVisible());
  EXPECT_EQ(console.RunExe->isEnabled(), true) << console.ClipboardText().toStdString();
  Settle(console);
  ASSERT_TRUE(
      console.grab().save(QString::fromStdString((shots / "progress-console.png").string())));

  ExpectPicture(shots / "main-window.png", QSize(497, 498));
  ExpectPicture(shots / "progress-console.png", QSize(631, 457));

  QTest::mouseClick(console.DismissButton, Qt::LeftButton);
  GenerateForm = nullptr;
  OstrelForm = nullptr;
  platform::SetCurrentFolder(savedFolder);
  platform::SetInstallFolderForTesting(std::string());
  fs::remove_all(work.parent_path());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testing_support::VirtualDisplay display;
  if (!display.Start()) {
    std::fprintf(stderr, "Xvfb could not be started on a free display\n");
    return 1;
  }
  qputenv("DISPLAY", QByteArray::fromStdString(display.Name()));
  qputenv("QT_QPA_PLATFORM", "xcb");
  int result = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Korvane Ostrel");
    result = RUN_ALL_TESTS();
  }
  display.Stop();
  return result;
}
