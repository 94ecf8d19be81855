// The settings window: every key of the project file on the tab of its section, drawn once from
// the settings form (ui/settings_form.h), so that a key added to the key table appears here with
// no code of its own. Each value is checked as it is typed; OK stays disabled while any is bad.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "ui/settings_form.h"

class QComboBox;
class QDialogButtonBox;
class QFileDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

/// The window that asks for the tag of a language to add, checked as it is typed.
class TLanguageDialog : public QDialog {
  Q_OBJECT

 public:
  /// Checks the tag against form's tables.
  TLanguageDialog(QWidget* owner, const SettingsForm& form);

  QLineEdit* Tag = nullptr;
  /// Names why the tag cannot be taken; hidden while it can.
  QLabel* Fault = nullptr;
  QPushButton* OkBtn = nullptr;

 private:
  void Check();

  const SettingsForm& form_;
};

class TSettingsForm : public QDialog {
  Q_OBJECT

 public:
  /// A window editing a copy of form; Form() is the edited copy.
  TSettingsForm(QWidget* owner, const SettingsForm& form);
  ~TSettingsForm() override;

  QTabWidget* Tabs = nullptr;
  QDialogButtonBox* Buttons = nullptr;
  QPushButton* OkBtn = nullptr;
  /// Above the messages' fields: the message table they show, and its buttons; the label names
  /// the languages not shown that hold a bad message.
  QComboBox* LanguageBox = nullptr;
  QPushButton* AddLanguageBtn = nullptr;
  QPushButton* RemoveLanguageBtn = nullptr;
  QLabel* LanguageFault = nullptr;
  /// The control of each field of SettingsForm::Fields(), and the label beside it that names its
  /// fault (hidden while there is none).
  std::vector<QWidget*> Controls;
  std::vector<QLabel*> FaultLabels;

  /// Runs a browse dialog modally; the chosen path, or empty when cancelled. Tests replace it.
  std::function<QString(QFileDialog& dialog)> RunDialog;
  /// Runs the add-language window modally; its result. Tests replace it.
  std::function<int(TLanguageDialog& dialog)> RunLanguageDialog;

  const SettingsForm& Form() const { return form_; }
  /// The control of the field with this id.
  QWidget* Control(const std::string& id) const;
  QLabel* FaultLabel(const std::string& id) const;

 private:
  QWidget* MakeControl(size_t field, QWidget* page);
  void MakeLanguageRow(QWidget* page, QGridLayout* grid, int& row);
  void Changed(size_t field, const std::string& text);
  void FillLanguages();
  void ShowMessages();
  void AddLanguage();
  void RemoveLanguage();
  void Browse(size_t field);
  void ShowFaults();

  SettingsForm form_;
  bool filling_ = false;  // controls are being filled in, not changed by the user
};
