// The settings window: every key of the project file on the tab of its section, drawn once from
// the settings form (ui/settings_form.h), so that a key added to the key table appears here with
// no code of its own. Each value is checked as it is typed; OK stays disabled while any is bad.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "ui/settings_form.h"

class QDialogButtonBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QTabWidget;

class TSettingsForm : public QDialog {
  Q_OBJECT

 public:
  /// A window editing a copy of form; Form() is the edited copy.
  TSettingsForm(QWidget* owner, const SettingsForm& form);
  ~TSettingsForm() override;

  QTabWidget* Tabs = nullptr;
  QDialogButtonBox* Buttons = nullptr;
  QPushButton* OkBtn = nullptr;
  /// The control of each field of SettingsForm::Fields(), and the label beside it that names its
  /// fault (hidden while there is none).
  std::vector<QWidget*> Controls;
  std::vector<QLabel*> FaultLabels;

  /// Runs a browse dialog modally; the chosen path, or empty when cancelled. Tests replace it.
  std::function<QString(QFileDialog& dialog)> RunDialog;

  const SettingsForm& Form() const { return form_; }
  /// The control of the field with this id.
  QWidget* Control(const std::string& id) const;
  QLabel* FaultLabel(const std::string& id) const;

 private:
  QWidget* MakeControl(size_t field, QWidget* page);
  void Changed(size_t field, const std::string& text);
  void Browse(size_t field);
  void ShowFaults();

  SettingsForm form_;
};
