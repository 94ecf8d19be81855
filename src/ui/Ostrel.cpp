#include "ui/Ostrel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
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

#include "platform/paths.h"
#include "ui/Generate.h"
#include "ui/WindowBehaviour.h"
#include "ui/window_rules.h"

TOstrelForm* OstrelForm = nullptr;
std::string LastBrowseDir;

namespace {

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
  rule->setAutoFillBackground(true);
  QPalette palette = rule->palette();
  palette.setColor(QPalette::Window, Qt::black);
  rule->setPalette(palette);
  return rule;
}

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

QFileDialog* MakeDialog(QWidget* parent, const char* name, const QString& title,
                        const QString& filter) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setObjectName(name);
  dialog->setNameFilter(filter);
  dialog->setFileMode(QFileDialog::ExistingFile);  // the file must exist
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setOption(QFileDialog::ReadOnly, false);  // no read-only box; the dialog is resizable
  return dialog;
}

}  // namespace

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
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 2;
  SetFittedDesignFont(this, {{QString(window_rules::kConfirmText).remove('&'), 281.0 - indicator},
                             {window_rules::kJarFileText, 100},
                             {window_rules::kIconText, 100},
                             {window_rules::kVersionText, 225, true},
                             {line3, 445}});
  setFixedSize(497, 466);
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
  BrowseJarBtn = MakeButton(this, "BrowseJarBtn", "Br&owse", 400, 323, 75, 23);
  IconLabel = MakeLabel(this, "IconLabel", window_rules::kIconText, 24, 360, 79, 13, false);
  IconFile = MakeField(this, "IconFile", 356);
  BrowseIconBtn = MakeButton(this, "BrowseIconBtn", "Bro&wse", 400, 355, 75, 23);

  Step3Label = MakeLabel(this, "Step3Label", "Step 3", 24, 392, 0, 0, true);
  Panel3 = MakeRule(this, "Panel3", 408);
  GenExeBtn = MakeButton(this, "GenExeBtn", "&Generate launcher", 24, 424, 153, 25);
  ExitBtn = MakeButton(this, "ExitBtn", "&Exit", 400, 426, 75, 23);

  OpenExeJarDialog = MakeDialog(this, "OpenExeJarDialog", window_rules::kJarDialogTitle,
                                window_rules::kJarFilterName);
  OpenIconDialog = MakeDialog(this, "OpenIconDialog", window_rules::kIconDialogTitle,
                              window_rules::kIconFilterName);

  setTabOrder(ConfirmExeJar, JarFile);
  setTabOrder(JarFile, BrowseJarBtn);
  setTabOrder(BrowseJarBtn, IconFile);
  setTabOrder(IconFile, BrowseIconBtn);
  setTabOrder(BrowseIconBtn, GenExeBtn);
  setTabOrder(GenExeBtn, ExitBtn);

  connect(ConfirmExeJar, &QCheckBox::clicked, this, &TOstrelForm::ConfirmExeJarClick);
  connect(BrowseJarBtn, &QPushButton::clicked, this, &TOstrelForm::BrowseJarBtnClick);
  connect(BrowseIconBtn, &QPushButton::clicked, this, &TOstrelForm::BrowseIconBtnClick);
  connect(GenExeBtn, &QPushButton::clicked, this, &TOstrelForm::GenExeBtnClick);
  connect(ExitBtn, &QPushButton::clicked, this, &TOstrelForm::ExitBtnClick);

  RunDialog = [](QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
  };
  ShowError = [this](const QString& text) { QMessageBox::critical(this, "Error", text); };
  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  FormCreate();
}

TOstrelForm::~TOstrelForm() = default;

void TOstrelForm::FormCreate() {
  UseSystemFontFace(this);
  // The taskbar button is this window's own: Qt has no hidden application window to hide.
}

void TOstrelForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TOstrelForm::FormShow() {
  ApplyEnablingRule();
}

bool TOstrelForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CompanyLink && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    CompanyLinkClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TOstrelForm::ApplyEnablingRule() {
  window_rules::MainWindowControls enabled =
      window_rules::EnablingRule(ConfirmExeJar->isChecked(), !JarFile->text().isEmpty());
  BrowseJarBtn->setEnabled(enabled.browseJar);
  JarFile->setEnabled(enabled.jarFile);
  BrowseIconBtn->setEnabled(enabled.browseIcon);
  IconFile->setEnabled(enabled.iconFile);
  GenExeBtn->setEnabled(enabled.generate);
}

void TOstrelForm::ConfirmExeJarClick() {
  ApplyEnablingRule();
}

void TOstrelForm::Browse(QFileDialog& dialog, QLineEdit& field) {
  // Empty leaves the starting folder to the dialog (the current folder).
  if (!LastBrowseDir.empty()) dialog.setDirectory(QString::fromUtf8(LastBrowseDir));
  dialog.selectFile(QString());
  QString chosen = RunDialog(dialog);
  if (chosen.isEmpty()) return;
  field.setText(chosen);
  LastBrowseDir = FolderPart(field.text().toUtf8().toStdString());
  ApplyEnablingRule();
}

void TOstrelForm::BrowseJarBtnClick() {
  Browse(*OpenExeJarDialog, *JarFile);
}

void TOstrelForm::BrowseIconBtnClick() {
  Browse(*OpenIconDialog, *IconFile);
}

void TOstrelForm::GenExeBtnClick() {
  RunRequest request;
  request.jarPath = JarFile->text().toUtf8().toStdString();
  request.iconPath = IconFile->text().toUtf8().toStdString();
  try {
    RunWindows windows(*this, *GenerateForm);
    RunGeneration(request, windows);
  } catch (const std::exception& failure) {
    // Not one of the run's own failures; the run has left Dismiss usable.
    ShowError(QString::fromUtf8(failure.what()));
  }
}

QUrl TOstrelForm::LinkTarget() {
  return QUrl::fromLocalFile(QString::fromUtf8(platform::InstallFolder()) +
                             window_rules::kGuidePath);
}

void TOstrelForm::CompanyLinkClick() {
  OpenUrl(LinkTarget());
}

void TOstrelForm::ExitBtnClick() {
  QApplication::quit();
}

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

void TOstrelForm::SetBusyCursor(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

window_rules::WindowRect TOstrelForm::Geometry() const {
  QRect r = frameGeometry();
  return window_rules::WindowRect{r.x(), r.y(), r.width(), r.height()};
}

void TOstrelForm::ShowMessageBox(const std::string& text) {
  ShowError(QString::fromUtf8(text));
}
