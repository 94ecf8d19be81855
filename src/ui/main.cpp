// ostrel: the desktop application. It takes no command-line arguments and keeps no settings.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "project/project.h"
#include "run/report_failure.h"
#include "ui/Generate.h"
#include "ui/Ostrel.h"

namespace {

// Qt does not catch exceptions that leave an event handler; this application does, shows the
// failure's message in a box and carries on, as a desktop program's message loop should.
class OstrelApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
      QMessageBox::critical(activeWindow(), applicationName(), QString::fromUtf8(failure.what()));
    } catch (...) {
      QMessageBox::critical(activeWindow(), applicationName(), QString());
    }
    return false;
  }
};

void ShowErrorBoxInWindow(const std::string& text) {
  // The box's text buffer holds 1,023 characters; longer texts are cut there.
  QMessageBox::critical(QApplication::activeWindow(), "Error",
                        QString::fromUtf8(text.substr(0, 1023)));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    OstrelApplication app(argc, argv);
    // The application name is also the title; no display name, so titles stay as designed.
    QApplication::setApplicationName("Korvane Ostrel");
    SetErrorBoxHandler(&ShowErrorBoxInWindow);

    TOstrelForm mainWindow;
    OstrelForm = &mainWindow;
    TGenerateForm console(&mainWindow);  // hidden until the first run
    GenerateForm = &console;

    mainWindow.show();
    app.exec();
    GenerateForm = nullptr;
    OstrelForm = nullptr;
  } catch (const std::exception& failure) {
    QMessageBox::critical(nullptr, "Korvane Ostrel", QString::fromUtf8(failure.what()));
  }
  return 0;
}
