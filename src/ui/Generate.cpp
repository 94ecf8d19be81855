#include "ui/Generate.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextCursor>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "ui/WindowBehaviour.h"
#include "ui/window_rules.h"

TGenerateForm* GenerateForm = nullptr;

namespace {

// Windows programs start through Wine here: "wine" for 32-bit launchers, "wine64" for 64-bit
// ones (Debian keeps wine64 outside PATH).
QString WineFor(bool is64) {
  if (!is64) return QStandardPaths::findExecutable("wine");
  QString onPath = QStandardPaths::findExecutable("wine64");
  if (!onPath.isEmpty()) return onPath;
  return QFileInfo("/usr/lib/wine/wine64").isExecutable() ? "/usr/lib/wine/wine64" : QString();
}

}  // namespace

TGenerateForm::TGenerateForm(QWidget* owner) : QWidget(nullptr) {
  setObjectName("GenerateForm");
  OwnedWindowParams(this, owner);
  setWindowTitle(window_rules::kConsoleCaption);
  SetDesignFont(this);
  setFixedSize(631, 457);

  List = new QPlainTextEdit(this);
  List->setObjectName("List");
  List->setGeometry(0, 0, 631, 416);
  List->setReadOnly(true);
  List->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  List->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  List->setFocusPolicy(Qt::NoFocus);

  BtnPanel = new QWidget(this);
  BtnPanel->setObjectName("BtnPanel");
  BtnPanel->setGeometry(0, 416, 631, 41);

  auto button = [this](const char* name, const QString& caption, int x, int width) {
    auto* b = new QPushButton(caption, BtnPanel);
    b->setObjectName(name);
    b->setGeometry(x, 8, width, 25);
    return b;
  };
  DismissButton = button("DismissButton", "&Dismiss", 102, 75);
  CopyClipboardBtn = button("CopyClipboardBtn", "&Copy to clipboard", 183, 113);
  RunExe = button("RunExe", "&Run 32-bit EXE", 302, 110);
  RunExe64 = button("RunExe64", "Run &64-bit EXE", 418, 110);
  DismissButton->setDefault(true);
  DismissButton->setAutoDefault(true);
  setTabOrder(DismissButton, CopyClipboardBtn);
  setTabOrder(CopyClipboardBtn, RunExe);
  setTabOrder(RunExe, RunExe64);

  connect(DismissButton, &QPushButton::clicked, this, &TGenerateForm::DismissButtonClick);
  connect(CopyClipboardBtn, &QPushButton::clicked, this, &TGenerateForm::CopyClipboardBtnClick);
  connect(RunExe, &QPushButton::clicked, this, &TGenerateForm::RunExeClick);
  connect(RunExe64, &QPushButton::clicked, this, &TGenerateForm::RunExe64Click);

  StartProcess = [](const QString& program, const QStringList& arguments,
                    const QString& workFolder) {
    std::vector<std::string> args{program.toStdString()};
    for (const QString& argument : arguments) args.push_back(argument.toStdString());
    return platform::StartDetached(program.toStdString(), args, workFolder.toStdString());
  };
  ShowError = [this](const QString& text) { QMessageBox::critical(this, "Error", text); };

  FormCreate();
}

TGenerateForm::~TGenerateForm() = default;

void TGenerateForm::FormCreate() {
  UseSystemFontFace(this);
}

void TGenerateForm::closeEvent(QCloseEvent* event) {
  // The window has no close button; a window manager's close (Alt+F4) must not leave the main
  // window disabled for good. The way back is Dismiss.
  event->ignore();
}

void TGenerateForm::keyPressEvent(QKeyEvent* event) {
  // Dismiss is the default button: Enter presses the focused button, or Dismiss otherwise.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* target = focused != nullptr ? focused : DismissButton;
    if (target->isEnabled()) target->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TGenerateForm::SetExePaths(const std::string& exe32, const std::string& exe64) {
  Exe32Path = exe32;
  Exe64Path = exe64;
}

window_rules::WindowRect TGenerateForm::Geometry() const {
  QRect r = frameGeometry();
  return window_rules::WindowRect{r.x(), r.y(), r.width(), r.height()};
}

void TGenerateForm::MoveTo(int left, int top) {
  move(left, top);
}

void TGenerateForm::ClearLines() {
  lines_.clear();
  List->clear();
}

void TGenerateForm::SetButtons(const window_rules::ConsoleButtons& buttons) {
  // Dismiss last: once it is usable, the other buttons already show the run's end.
  CopyClipboardBtn->setEnabled(buttons.copy);
  RunExe->setEnabled(buttons.run32);
  RunExe64->setEnabled(buttons.run64);
  DismissButton->setEnabled(buttons.dismiss);
}

void TGenerateForm::SetBusyCursor(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

void TGenerateForm::ShowAndRepaint() {
  show();
  raise();
  // The run keeps the thread until it ends. Let the window system map the window and draw it
  // once now; user input stays queued, so nothing can start while the run works.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  repaint();
}

void TGenerateForm::AddLine(const std::string& line) {
  lines_.push_back(line);
  List->appendPlainText(QString::fromUtf8(line));
}

void TGenerateForm::FocusDismiss() {
  DismissButton->setFocus();
}

QString TGenerateForm::ClipboardText() const {
  return QString::fromUtf8(window_rules::ClipboardText(lines_));
}

void TGenerateForm::DismissButtonClick() {
  hide();
  if (CallerForm == nullptr) return;
  CallerForm->SetEnabled(true);
  if (auto* caller = dynamic_cast<QWidget*>(CallerForm)) {
    caller->activateWindow();
    caller->setFocus();
  }
}

void TGenerateForm::CopyClipboardBtnClick() {
  QApplication::clipboard()->setText(ClipboardText());
}

void TGenerateForm::RunExeClick() {
  Launch(Exe32Path, false);
}

void TGenerateForm::RunExe64Click() {
  Launch(Exe64Path, true);
}

void TGenerateForm::Launch(const std::string& path, bool is64) {
  // Started in the current folder (the JAR's folder since the last run); not waited for, so
  // every click starts another instance.
  QString exe = QString::fromUtf8(path);
  QString wine = WineFor(is64);
  bool started = !path.empty() && QFileInfo(exe).isFile() && !wine.isEmpty() &&
                 StartProcess(wine, {exe}, QString::fromUtf8(platform::CurrentFolder()));
  if (!started) ShowError(window_rules::kCannotLaunchText);
}
