// The progress console: the window in which a generation run shows its lines, and from which the
// new launcher is started, the log copied, and the main window given back.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "project/console.h"
#include "ui/run_windows.h"

class QPlainTextEdit;
class QPushButton;

class TGenerateForm : public QWidget, public LineConsole, public ConsoleWindowView {
  Q_OBJECT

 public:
  /// Created hidden, owned by the main window.
  explicit TGenerateForm(QWidget* owner);
  ~TGenerateForm() override;

  QPlainTextEdit* List = nullptr;
  QWidget* BtnPanel = nullptr;
  QPushButton* DismissButton = nullptr;
  QPushButton* CopyClipboardBtn = nullptr;
  QPushButton* RunExe = nullptr;
  QPushButton* RunExe64 = nullptr;

  MainWindowView* CallerForm = nullptr;  // not owned
  std::string Exe32Path;
  std::string Exe64Path;

  /// Starts a program without waiting for it; false when it could not be started. Tests replace
  /// it to see what a Run button would start.
  std::function<bool(const QString& program, const QStringList& arguments,
                     const QString& workFolder)>
      StartProcess;
  /// The modal error box; tests replace it to answer it.
  std::function<void(const QString& text)> ShowError;

  /// Every line of the console, in order.
  const std::vector<std::string>& Lines() const { return lines_; }
  /// The text Copy to clipboard puts on the clipboard: every line followed by CR LF.
  QString ClipboardText() const;

  // ConsoleWindowView (Print comes from LineConsole: format, split, AddLine per line)
  ConsoleInterface* Console() override { return this; }
  void SetCallerForm(MainWindowView* caller) override { CallerForm = caller; }
  void SetExePaths(const std::string& exe32, const std::string& exe64) override;
  window_rules::WindowRect Geometry() const override;
  void MoveTo(int left, int top) override;
  void ClearLines() override;
  void SetButtons(const window_rules::ConsoleButtons& buttons) override;
  void SetBusyCursor(bool busy) override;
  void ShowAndRepaint() override;
  void FocusDismiss() override;
  // LineConsole
  void AddLine(const std::string& line) override;

 public slots:
  void DismissButtonClick();
  void CopyClipboardBtnClick();
  void RunExeClick();
  void RunExe64Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormCreate();
  void Launch(const std::string& path, bool is64);

  std::vector<std::string> lines_;
};

/// The program's one progress console.
extern TGenerateForm* GenerateForm;
