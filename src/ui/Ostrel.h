// The main window: confirm that the JAR runs, choose the JAR and an optional icon, generate.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "ui/run_windows.h"
#include "ui/settings_form.h"

class QCheckBox;
class QComboBox;
class TSettingsForm;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TOstrelForm : public QWidget, public MainWindowView {
  Q_OBJECT

 public:
  TOstrelForm();
  ~TOstrelForm() override;

  QLabel* AppImage = nullptr;
  QLabel* AppVersionLabel = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* CompanyLink = nullptr;
  QLabel* Step1Label = nullptr;
  QFrame* Panel1 = nullptr;
  QPlainTextEdit* Step1Text = nullptr;
  QCheckBox* ConfirmExeJar = nullptr;
  QLabel* Step2Label = nullptr;
  QFrame* Panel2 = nullptr;
  QLabel* JarFileLabel = nullptr;
  QLineEdit* JarFile = nullptr;
  QPushButton* BrowseJarBtn = nullptr;
  QLabel* IconLabel = nullptr;
  QLineEdit* IconFile = nullptr;
  QPushButton* BrowseIconBtn = nullptr;
  QLabel* Step3Label = nullptr;
  QFrame* Panel3 = nullptr;
  QPushButton* GenExeBtn = nullptr;
  QPushButton* ExitBtn = nullptr;
  /// Which launchers Generate builds (window_rules::kTargetsTexts).
  QComboBox* TargetsBox = nullptr;
  QPushButton* OpenProjectBtn = nullptr;
  QPushButton* SaveProjectBtn = nullptr;
  QPushButton* SettingsBtn = nullptr;
  QFileDialog* OpenExeJarDialog = nullptr;
  QFileDialog* OpenIconDialog = nullptr;
  QFileDialog* OpenProjectDialog = nullptr;
  QFileDialog* SaveProjectDialog = nullptr;

  /// Every setting Generate uses; the JAR and icon fields and the choice of launchers show
  /// three of them.
  SettingsForm Settings;

  /// Runs a browse dialog modally; the chosen file's full path, or empty when cancelled. Tests
  /// replace it to answer the dialog.
  std::function<QString(QFileDialog& dialog)> RunDialog;
  /// The modal error box; tests replace it to answer it.
  std::function<void(const QString& text)> ShowError;
  /// Asks a yes-or-no question in a modal box; true for yes. Tests replace it to answer it.
  std::function<bool(const QString& text)> AskYesNo;
  /// Runs the settings window modally; its result (QDialog::Accepted for OK). Tests replace it to
  /// work the window.
  std::function<int(TSettingsForm& window)> RunSettings;
  /// Opens a URL with the desktop's default handler; tests replace it.
  std::function<void(const QUrl& url)> OpenUrl;

  /// What the link label opens: the user guide staged beside the program.
  static QUrl LinkTarget();

  // MainWindowView
  void SetEnabled(bool enabled) override;
  void SetBusyCursor(bool busy) override;
  window_rules::WindowRect Geometry() const override;
  void ShowMessageBox(const std::string& text) override;

 public slots:
  void ConfirmExeJarClick();
  void BrowseJarBtnClick();
  void BrowseIconBtnClick();
  void GenExeBtnClick();
  void CompanyLinkClick();
  void ExitBtnClick();
  void OpenProjectBtnClick();
  void SaveProjectBtnClick();
  void SettingsBtnClick();
  void TargetsBoxChange(int index);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void ApplyEnablingRule();
  void Browse(QFileDialog& dialog, QLineEdit& field, const char* key);
  /// The JAR and icon fields and the choice of launchers from Settings.
  void ShowSettings();
};

/// The program's main window.
extern TOstrelForm* OstrelForm;
/// The folder of the file chosen last in either browse dialog; empty at start.
extern std::string LastBrowseDir;
