/*
 * Lays out the main window at fixed coordinates and turns its clicks into edits of one settings
 * form, a generation run or a child dialog. Settings is the state that counts: the JAR and icon
 * fields and the launcher choice only mirror it. Browse and TargetsBoxChange write a choice into
 * it, and ShowSettings copies it back to the controls after a project is opened or saved or the
 * settings window is accepted. Browse and ShowSettings end in ApplyEnablingRule, which decides
 * what may be used next. GenExeBtnClick builds from Settings alone and needs GenerateForm to exist
 * by then.
 */
#include "ui/Ostrel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <exception>

#include "platform/files.h"
#include "platform/paths.h"
#include "project/project.h"
#include "ui/Generate.h"
#include "ui/Settings.h"
#include "ui/WindowBehaviour.h"
#include "ui/qt_text.h"
#include "ui/window_rules.h"

TOstrelForm* OstrelForm = nullptr;
// Shared by the JAR, icon and open-project dialogs, so each starts where the last one ended.
// Saving a project sets it too, but that dialog starts from the project's own folder.
std::string LastBrowseDir;

namespace {

// A width of 0 lets the label take the size of its text. The bold font has to be set before that,
// because bold text is wider and adjustSize measures with the current font.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
                  int height, bool bold) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QFont font = label->font();
  font.setBold(bold);
  label->setFont(font);
  if (width > 0) {
    label->setGeometry(x, y, width, height);
  } else {
    label->move(x, y);
    label->adjustSize();
  }
  return label;
}

// A one-pixel black line: a panel without bevel, single border, coloured black.
QFrame* MakeRule(QWidget* parent, const char* name, int y) {
  auto* rule = new QFrame(parent);
  rule->setObjectName(name);
  rule->setGeometry(24, y, 450, 1);
  // A child widget paints no background of its own by default, so without this the black Window
  // colour would not show.
  rule->setAutoFillBackground(true);
  QPalette palette = rule->palette();
  palette.setColor(QPalette::Window, Qt::black);
  rule->setPalette(palette);
  return rule;
}

// Both fields share one left edge and width, so they line up. They are read-only: their text
// changes only through Browse and ShowSettings, which keeps it in step with Settings.
QLineEdit* MakeField(QWidget* parent, const char* name, int y) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setGeometry(128, y, 268, 21);
  field->setReadOnly(true);
  return field;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x, int y,
                        int width, int height) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(x, y, width, height);
  return button;
}

// The dialogs live as long as the window and are reused, so the callers reset the folder and
// selected name before each run.
QFileDialog* MakeDialog(QWidget* parent, const char* name, const QString& title,
                        const QString& filter, bool save = false) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setObjectName(name);
  dialog->setNameFilter(filter);
  // Opened: the file must exist. Saved: any name; the window asks before replacing a file.
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // SaveProjectBtnClick puts the question itself, through AskYesNo; with the dialog's own check
  // left on, the user would be asked twice.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, save);
  dialog->setOption(QFileDialog::ReadOnly, false);  // no read-only box; the dialog is resizable
  return dialog;
}

using qt_text::Q;
using qt_text::S;

}  // namespace

// The font size is chosen before any child exists, since children start from their parent's font.
// The replaceable functions are assigned near the end, so a replacement has to be installed after
// construction.
TOstrelForm::TOstrelForm() : QWidget(nullptr) {
  setObjectName("OstrelForm");
  // Caption buttons: system menu and minimise only; the window manager draws the frame, so the
  // client area is what is held fixed.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(window_rules::kMainCaption);
  setWindowIcon(AppIcon());
  // The texts whose designed widths leave the least room decide the font size.
  QString line3 = window_rules::kStep1Lines[2];
  // The check box is 281 wide in all, but its text gets only what the box and the gap leave. With
  // a 13 pixel indicator and 6 pixels of spacing this is 13 + 6 + 2 = 21, leaving 260 for the
  // text. The mnemonic's & is removed because it is not drawn.
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 2;
  SetFittedDesignFont(this, {{QString(window_rules::kConfirmText).remove('&'), 281.0 - indicator},
                             {window_rules::kJarFileText, 100},
                             {window_rules::kIconText, 100},
                             {window_rules::kVersionText, 225, true},
                             {line3, 445}});
  // The coordinates below count on this size: the lowest row of buttons ends at 460 + 23 = 483, 15
  // pixels above the bottom edge.
  setFixedSize(497, 498);
  move(425, 226);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  AppImage = new QLabel(this);
  AppImage->setObjectName("AppImage");
  AppImage->setGeometry(0, 0, 497, 80);
  AppImage->setScaledContents(true);
  AppImage->setPixmap(BannerPicture(497, 80));

  AppVersionLabel =
      MakeLabel(this, "AppVersionLabel", window_rules::kVersionText, 24, 96, 225, 13, true);
  Label2 = MakeLabel(this, "Label2", window_rules::kNoticeText, 24, 112, 0, 0, false);
  CompanyLink = MakeLabel(this, "CompanyLink", window_rules::kLinkText, 24, 128, 233, 13, false);
  {
    QFont font = CompanyLink->font();
    font.setUnderline(true);
    CompanyLink->setFont(font);
    QPalette blue = CompanyLink->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    CompanyLink->setPalette(blue);
    CompanyLink->setCursor(Qt::PointingHandCursor);
    // A plain QLabel has no clicked signal, so eventFilter catches the mouse release instead.
    CompanyLink->installEventFilter(this);
  }

  Step1Label = MakeLabel(this, "Step1Label", "Step 1", 24, 168, 0, 0, true);
  Panel1 = MakeRule(this, "Panel1", 184);
  Step1Text = new QPlainTextEdit(this);
  Step1Text->setObjectName("Step1Text");
  Step1Text->setGeometry(24, 200, 449, 57);
  Step1Text->setReadOnly(true);
  Step1Text->setFrameShape(QFrame::NoFrame);
  Step1Text->setFocusPolicy(Qt::NoFocus);
  Step1Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Step1Text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Step1Text->setTextInteractionFlags(Qt::NoTextInteraction);
  // Without the document's default margin the text starts at the same left edge, 24, as the labels
  // and can use all 449 pixels.
  Step1Text->document()->setDocumentMargin(0);
  Step1Text->setPlainText(QString::fromStdString(window_rules::Step1Text("\n")));
  ConfirmExeJar = new QCheckBox(window_rules::kConfirmText, this);
  ConfirmExeJar->setObjectName("ConfirmExeJar");
  ConfirmExeJar->setGeometry(24, 266, 281, 17);

  Step2Label = MakeLabel(this, "Step2Label", "Step 2", 24, 296, 0, 0, true);
  Panel2 = MakeRule(this, "Panel2", 312);
  JarFileLabel =
      MakeLabel(this, "JarFileLabel", window_rules::kJarFileText, 24, 328, 95, 13, false);
  JarFile = MakeField(this, "JarFile", 324);
  // The & stands before a different letter in the two browse captions, giving Alt+O here and Alt+W
  // for the icon, so each has its own key.
  BrowseJarBtn = MakeButton(this, "BrowseJarBtn", "Br&owse", 400, 323, 75, 23);
  IconLabel = MakeLabel(this, "IconLabel", window_rules::kIconText, 24, 360, 79, 13, false);
  IconFile = MakeField(this, "IconFile", 356);
  BrowseIconBtn = MakeButton(this, "BrowseIconBtn", "Bro&wse", 400, 355, 75, 23);

  Step3Label = MakeLabel(this, "Step3Label", "Step 3", 24, 392, 0, 0, true);
  Panel3 = MakeRule(this, "Panel3", 408);
  GenExeBtn = MakeButton(this, "GenExeBtn", "&Generate launcher", 24, 424, 153, 25);
  ExitBtn = MakeButton(this, "ExitBtn", "&Exit", 400, 426, 75, 23);
  TargetsBox = new QComboBox(this);
  TargetsBox->setObjectName("TargetsBox");
  // The items must stand in the order of window_rules::Targets, because ShowSettings and
  // TargetsBoxChange cast between the item index and that enum.
  for (const char* text : window_rules::kTargetsTexts) TargetsBox->addItem(text);
  TargetsBox->setGeometry(185, 425, 130, 23);
  OpenProjectBtn =
      MakeButton(this, "OpenProjectBtn", window_rules::kOpenProjectText, 24, 460, 110, 23);
  SaveProjectBtn =
      MakeButton(this, "SaveProjectBtn", window_rules::kSaveProjectText, 140, 460, 110, 23);
  SettingsBtn = MakeButton(this, "SettingsBtn", window_rules::kSettingsText, 256, 460, 110, 23);

  OpenExeJarDialog = MakeDialog(this, "OpenExeJarDialog", window_rules::kJarDialogTitle,
                                window_rules::kJarFilterName);
  OpenIconDialog = MakeDialog(this, "OpenIconDialog", window_rules::kIconDialogTitle,
                              window_rules::kIconFilterName);
  OpenProjectDialog = MakeDialog(this, "OpenProjectDialog", window_rules::kOpenProjectTitle,
                                 window_rules::kProjectFilterName);
  SaveProjectDialog = MakeDialog(this, "SaveProjectDialog", window_rules::kSaveProjectTitle,
                                 window_rules::kProjectFilterName, true);

  // Each call starts from the widget the one before ended on, which makes a single chain. It is
  // needed because creation order differs: Exit is created before TargetsBox but comes after it
  // here.
  setTabOrder(ConfirmExeJar, JarFile);
  setTabOrder(JarFile, BrowseJarBtn);
  setTabOrder(BrowseJarBtn, IconFile);
  setTabOrder(IconFile, BrowseIconBtn);
  setTabOrder(BrowseIconBtn, GenExeBtn);
  setTabOrder(GenExeBtn, TargetsBox);
  setTabOrder(TargetsBox, ExitBtn);
  setTabOrder(ExitBtn, OpenProjectBtn);
  setTabOrder(OpenProjectBtn, SaveProjectBtn);
  setTabOrder(SaveProjectBtn, SettingsBtn);

  connect(ConfirmExeJar, &QCheckBox::clicked, this, &TOstrelForm::ConfirmExeJarClick);
  connect(BrowseJarBtn, &QPushButton::clicked, this, &TOstrelForm::BrowseJarBtnClick);
  connect(BrowseIconBtn, &QPushButton::clicked, this, &TOstrelForm::BrowseIconBtnClick);
  connect(GenExeBtn, &QPushButton::clicked, this, &TOstrelForm::GenExeBtnClick);
  connect(ExitBtn, &QPushButton::clicked, this, &TOstrelForm::ExitBtnClick);
  connect(OpenProjectBtn, &QPushButton::clicked, this, &TOstrelForm::OpenProjectBtnClick);
  connect(SaveProjectBtn, &QPushButton::clicked, this, &TOstrelForm::SaveProjectBtnClick);
  connect(SettingsBtn, &QPushButton::clicked, this, &TOstrelForm::SettingsBtnClick);
  // activated is emitted for a choice by the user, not for setCurrentIndex, so ShowSettings can
  // set the box without writing back into Settings.
  connect(TargetsBox, &QComboBox::activated, this, &TOstrelForm::TargetsBoxChange);

  RunDialog = [](QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
  };
  ShowError = [this](const QString& text) { QMessageBox::critical(this, "Error", text); };
  // Any answer but Yes, closing the box included, counts as no.
  AskYesNo = [this](const QString& text) {
    return QMessageBox::question(this, window_rules::kMainCaption, text) == QMessageBox::Yes;
  };
  RunSettings = [](TSettingsForm& window) { return window.exec(); };
  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  FormCreate();
}

TOstrelForm::~TOstrelForm() = default;

void TOstrelForm::FormCreate() {
  UseSystemFontFace(this);
  // The taskbar button is this window's own: Qt has no hidden application window to hide.
}

// Runs again whenever the window is shown, restoring it from minimised included. That does no
// harm, as the rule only reads the current controls and sets the enabled states afresh.
void TOstrelForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TOstrelForm::FormShow() {
  ApplyEnablingRule();
}

bool TOstrelForm::eventFilter(QObject* watched, QEvent* event) {
  // The type test has to come before the cast, which is valid only for mouse events. Returning
  // true ends the handling of the release; other events go on to the label.
  if (watched == CompanyLink && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    CompanyLinkClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The rule depends on two inputs, the check box and whether the JAR field has text. setText and
// setChecked do not lead here by themselves, so code that changes either one must call this
// afterwards. Exit and the link are left out and stay usable.
void TOstrelForm::ApplyEnablingRule() {
  window_rules::MainWindowControls enabled =
      window_rules::EnablingRule(ConfirmExeJar->isChecked(), !JarFile->text().isEmpty());
  BrowseJarBtn->setEnabled(enabled.browseJar);
  JarFile->setEnabled(enabled.jarFile);
  BrowseIconBtn->setEnabled(enabled.browseIcon);
  IconFile->setEnabled(enabled.iconFile);
  GenExeBtn->setEnabled(enabled.generate);
  TargetsBox->setEnabled(enabled.project);
  OpenProjectBtn->setEnabled(enabled.project);
  SaveProjectBtn->setEnabled(enabled.project);
  SettingsBtn->setEnabled(enabled.project);
}

void TOstrelForm::ShowSettings() {
  // The fields show full paths, as the browse dialogs give them.
  auto fullPath = [this](const char* key) {
    const std::string& text = Settings.Text(SettingsForm::Find(key));
    return text.empty() ? QString() : Q(platform::FullPathFrom(Settings.Folder(), text));
  };
  JarFile->setText(fullPath("app.jar"));
  IconFile->setText(fullPath("app.icon"));
  window_rules::Targets targets =
      window_rules::TargetsOf(Settings.Text(SettingsForm::Find("output.x86")) == "true",
                              Settings.Text(SettingsForm::Find("output.x64")) == "true");
  TargetsBox->setCurrentIndex(static_cast<int>(targets));
  ApplyEnablingRule();
}

// Both keys are written on every choice, so going from two launchers to one also switches the
// other off. The words must be exactly "true" and "false", since ShowSettings compares with
// "true".
void TOstrelForm::TargetsBoxChange(int index) {
  bool x86 = true;
  bool x64 = false;
  window_rules::SetTargets(static_cast<window_rules::Targets>(index), x86, x64);
  Settings.SetText(SettingsForm::Find("output.x86"), x86 ? "true" : "false");
  Settings.SetText(SettingsForm::Find("output.x64"), x64 ? "true" : "false");
}

void TOstrelForm::OpenProjectBtnClick() {
  if (!LastBrowseDir.empty()) OpenProjectDialog->setDirectory(Q(LastBrowseDir));
  OpenProjectDialog->selectFile(QString());
  QString chosen = RunDialog(*OpenProjectDialog);
  if (chosen.isEmpty()) return;
  // Remembered before the project is read, so after a failed open the next dialog still starts in
  // this folder. On such a failure the fields are not refilled.
  LastBrowseDir = FolderPart(S(chosen));
  try {
    Settings.Open(S(chosen));
  } catch (const ProjectFileError& error) {
    ShowError(Q(error.what()));
    return;
  }
  ShowSettings();
}

void TOstrelForm::SaveProjectBtnClick() {
  std::string offered = Settings.ProjectPath();
  // A project that has no file yet is offered the default name in the settings' folder: for the
  // folder /work that is /work, the separator and kProjectFileName.
  if (offered.empty()) {
    offered = Settings.Folder() + platform::kPathSeparator + window_rules::kProjectFileName;
  }
  SaveProjectDialog->setDirectory(Q(FolderPart(offered)));
  SaveProjectDialog->selectFile(Q(offered));
  QString chosen = RunDialog(*SaveProjectDialog);
  if (chosen.isEmpty()) return;
  std::string path = S(chosen);
  // Whatever already exists at the path brings up the question, a folder as well as a file.
  // Answering no gives up the save; the dialog does not come back.
  if (platform::Classify(path) != platform::PathKind::Missing) {
    if (!AskYesNo(Q(window_rules::ReplaceQuestion(path)))) return;
  }
  try {
    Settings.Save(path);
  } catch (const ProjectFileError& error) {
    ShowError(Q(error.what()));
    return;
  }
  LastBrowseDir = FolderPart(path);
  // The fields show paths resolved against Settings.Folder(), so they are filled again in case the
  // save changed that folder or the stored paths.
  ShowSettings();
}

void TOstrelForm::SettingsBtnClick() {
  // The window edits its own copy of Settings, so Cancel needs no undoing; after OK the whole copy
  // replaces the original.
  TSettingsForm window(this, Settings);
  if (RunSettings(window) != QDialog::Accepted) return;
  Settings = window.Form();
  ShowSettings();
}

void TOstrelForm::ConfirmExeJarClick() {
  ApplyEnablingRule();
}

// The choice goes to two places: the field, which the enabling rule reads, and the setting named
// by key, which the build reads. Leaving out the second would show a file that Generate does not
// use. A cancelled dialog changes nothing.
void TOstrelForm::Browse(QFileDialog& dialog, QLineEdit& field, const char* key) {
  // Empty leaves the starting folder to the dialog (the current folder).
  if (!LastBrowseDir.empty()) dialog.setDirectory(QString::fromUtf8(LastBrowseDir));
  dialog.selectFile(QString());
  QString chosen = RunDialog(dialog);
  if (chosen.isEmpty()) return;
  field.setText(chosen);
  LastBrowseDir = FolderPart(field.text().toUtf8().toStdString());
  Settings.SetText(SettingsForm::Find(key), S(chosen));
  ApplyEnablingRule();
}

void TOstrelForm::BrowseJarBtnClick() {
  Browse(*OpenExeJarDialog, *JarFile, "app.jar");
}

void TOstrelForm::BrowseIconBtnClick() {
  Browse(*OpenIconDialog, *IconFile, "app.icon");
}

void TOstrelForm::GenExeBtnClick() {
  // The run of `ostrelc build` on the saved settings: the same launcher, byte for byte.
  BuildSettings settings;
  // Turning the form into build settings can throw, so it is done before the console or the run is
  // touched.
  try {
    settings = Settings.Settings();
  } catch (const ProjectFileError& error) {
    ShowError(Q(error.what()));
    return;
  }
  RunRequest request;
  request.jarPath = settings.jarPath;
  request.iconPath = settings.project.AppIcon;
  request.build64 = settings.build64;
  // Holds settings by reference, so settings must outlive the run. The settings are applied first,
  // so that the test sees the class name they may bring. With a class name present, the result is
  // true if executable is true or a main class was set; with executable false and no main class
  // set it is false.
  auto configure = [&settings](Project& project, bool executable) {
    ApplyBuildSettings(settings, project);
    return !project.AppClass.empty() && (executable || settings.mainClass.has_value());
  };
  // An exception must not leave a slot and pass through Qt's event loop, so whatever else the run
  // throws ends in the error box here.
  try {
    RunWindows windows(*this, *GenerateForm);
    RunGeneration(request, windows, configure);
  } catch (const std::exception& failure) {
    // Not one of the run's own failures; the run has left Dismiss usable.
    ShowError(QString::fromUtf8(failure.what()));
  }
}

QUrl TOstrelForm::LinkTarget() {
  // fromLocalFile takes the text as a plain path, so a space or a # in the install folder stays
  // part of the path and is not read as URL syntax.
  return QUrl::fromLocalFile(QString::fromUtf8(platform::InstallFolder()) +
                             window_rules::kGuidePath);
}

void TOstrelForm::CompanyLinkClick() {
  OpenUrl(LinkTarget());
}

void TOstrelForm::ExitBtnClick() {
  QApplication::quit();
}

// Order matters: setEnabled hands the state down to the children, so enabling the owned windows
// first would be undone. A window can be enabled while its parent is not, whereas ordinary
// children such as the browse buttons stay disabled with the form.
void TOstrelForm::SetEnabled(bool enabled) {
  setEnabled(enabled);
  // Disabling a widget disables its owned windows too; the console must stay usable while the
  // main window waits for its Dismiss.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) child->setEnabled(true);
  }
}

void TOstrelForm::closeEvent(QCloseEvent* event) {
  // A disabled window takes no input, closing included: the console's Dismiss comes first.
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

// There is no counting: one call with false ends any number of calls with true. The link keeps its
// hand cursor throughout, because it has one of its own.
void TOstrelForm::SetBusyCursor(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

window_rules::WindowRect TOstrelForm::Geometry() const {
  // frameGeometry takes in the title bar and borders, so the result can be larger than the 497 by
  // 498 client area.
  QRect r = frameGeometry();
  return window_rules::WindowRect{r.x(), r.y(), r.width(), r.height()};
}

// Goes through ShowError, so a replacement for that also receives the messages of a run.
void TOstrelForm::ShowMessageBox(const std::string& text) {
  ShowError(QString::fromUtf8(text));
}
