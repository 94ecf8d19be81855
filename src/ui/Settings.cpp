/*
 * Builds a tabbed editor for a settings form from the field table, together with the small dialog
 * that asks for a new language tag. A field's index ties everything together: the same number
 * selects its specification, its control and its fault label. An edit runs through Changed into
 * the window's own copy of the form, and ShowFaults then refreshes the red texts and the OK
 * button. The message fields are refilled whenever another language is shown, with filling_ set so
 * that this does not count as typing. The caller takes the edited form only after the dialog is
 * accepted.
 */
#include "ui/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/paths.h"
#include "ui/WindowBehaviour.h"
#include "ui/qt_text.h"
#include "ui/window_rules.h"

namespace {

using qt_text::Q;
using qt_text::S;

// A text box of a few lines, for a list or a text a person reads.
QPlainTextEdit* MakeParagraph(QWidget* page, int lines) {
  auto* edit = new QPlainTextEdit(page);
  // Tab moves on to the next field instead of typing a tab character, which keeps the keyboard
  // order of the window working.
  edit->setTabChangesFocus(true);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFontMetrics metrics(edit->font());
  // Leaves 10 pixels for the frame and margins: three lines with a spacing of 16 give 16 * 3 + 10
  // = 58.
  edit->setFixedHeight(metrics.lineSpacing() * lines + 10);
  return edit;
}

// A label naming a fault in red, hidden while there is none.
QLabel* MakeFaultLabel(QWidget* page, const std::string& name) {
  auto* fault = new QLabel(page);
  fault->setObjectName(Q(name));
  // A long fault wraps downwards instead of widening the page.
  fault->setWordWrap(true);
  QPalette red = fault->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  fault->setPalette(red);
  fault->hide();
  return fault;
}

// An empty text means no fault. A hidden label takes no room in the layout, so the rows close up.
void ShowFault(QLabel* label, const std::string& fault) {
  label->setText(Q(fault));
  label->setVisible(!fault.empty());
}

}  // namespace

// Only checks a tag against the form. Adding the language is left to the caller, which reads Tag
// after the dialog is accepted.
TLanguageDialog::TLanguageDialog(QWidget* owner, const SettingsForm& form)
    : QDialog(owner), form_(form) {
  setObjectName("LanguageDialog");
  setWindowTitle(window_rules::kAddLanguageCaption);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(window_rules::kLanguageTagText, this);
  layout->addWidget(label);
  Tag = new QLineEdit(this);
  Tag->setObjectName("LanguageTag");
  label->setBuddy(Tag);
  layout->addWidget(Tag);
  Fault = MakeFaultLabel(this, "LanguageTag.fault");
  layout->addWidget(Fault);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OkBtn = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  // Checks the button again, so that an accepted signal raised by another route than a click
  // cannot let a refused tag through.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (OkBtn->isEnabled()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(Tag, &QLineEdit::textChanged, this, &TLanguageDialog::Check);
  resize(360, sizeHint().height());
  UseSystemFontFace(this);
  // The empty field has sent no textChanged yet, so without this call OK would start out enabled
  // for a tag nobody has checked.
  Check();
}

void TLanguageDialog::Check() {
  std::string tag = S(Tag->text());
  std::string fault = form_.LanguageFault(tag);
  ShowFault(Fault, fault);
  OkBtn->setEnabled(window_rules::AddLanguageOkEnabled(tag, fault));
}

TSettingsForm::TSettingsForm(QWidget* owner, const SettingsForm& form)
    : QDialog(owner), form_(form) {
  setObjectName("SettingsForm");
  setWindowTitle(window_rules::kSettingsCaption);
  setModal(true);
  resize(800, 540);

  auto* layout = new QVBoxLayout(this);
  Tabs = new QTabWidget(this);
  Tabs->setObjectName("Tabs");
  layout->addWidget(Tabs);
  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->setObjectName("Buttons");
  OkBtn = Buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  const std::vector<FieldSpec>& fields = SettingsForm::Fields();
  // Both lists run parallel to Fields() and are filled tab by tab. ShowFaults uses every label
  // without a null test, so each field has to appear on some tab.
  Controls.assign(fields.size(), nullptr);
  FaultLabels.assign(fields.size(), nullptr);
  // Carried over from tab to tab, so the keyboard order is one chain through the whole window.
  QWidget* previous = nullptr;
  for (const FormTab& tab : SettingsForm::Tabs()) {
    auto* scroll = new QScrollArea(Tabs);
    scroll->setObjectName(Q("Tab_" + tab.section));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    int row = 0;
    if (tab.languages) {
      // Comes before the fields because it takes the first two rows and moves row on; its three
      // controls then head the keyboard order of this tab.
      MakeLanguageRow(page, grid, row);
      for (QWidget* control :
           {static_cast<QWidget*>(LanguageBox), static_cast<QWidget*>(AddLanguageBtn),
            static_cast<QWidget*>(RemoveLanguageBtn)}) {
        if (previous != nullptr) setTabOrder(previous, control);
        previous = control;
      }
    }
    for (size_t i : tab.fields) {
      const FieldSpec& field = fields[i];
      auto* label = new QLabel(Q(field.label) + ":", page);
      label->setToolTip(Q(field.help));
      grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignLeft);
      QWidget* control = MakeControl(i, page);
      control->setObjectName(Q(field.id));
      control->setToolTip(Q(field.help));
      label->setBuddy(control);
      Controls[i] = control;
      // A check box is as wide as its box, so that a click beside it does not toggle it.
      grid->addWidget(control, row, 1,
                      field.control == FieldControl::Check ? Qt::AlignLeft : Qt::Alignment());
      if (field.control == FieldControl::Path) {
        auto* browse = new QPushButton(window_rules::kBrowseText, page);
        browse->setObjectName(Q(field.id + ".browse"));
        connect(browse, &QPushButton::clicked, this, [this, i] { Browse(i); });
        grid->addWidget(browse, row, 2, Qt::AlignTop);
      }
      // Each field takes two rows, the control and its fault label below. On a tab with the
      // language row the first field gets rows 2 and 3, the next 4 and 5; on other tabs they start
      // at 0.
      ++row;
      QLabel* fault = MakeFaultLabel(page, field.id + ".fault");
      FaultLabels[i] = fault;
      grid->addWidget(fault, row, 1, 1, 2);
      ++row;
      // The keyboard goes through the fields in the table's order.
      if (previous != nullptr) setTabOrder(previous, control);
      previous = control;
    }
    // The empty row after the last field takes up the spare height, which keeps the fields
    // together at the top.
    grid->setRowStretch(row, 1);
    scroll->setWidget(page);
    Tabs->addTab(scroll, Q(tab.title));
  }

  RunDialog = [](QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
  };
  RunLanguageDialog = [](TLanguageDialog& dialog) { return dialog.exec(); };
  UseSystemFontFace(this);
  // LanguageBox exists only if some tab has the language row. The filling waits until all tabs are
  // built, because ShowMessages reaches the message fields through Controls.
  if (LanguageBox != nullptr) {
    FillLanguages();
    ShowMessages();
  }
  ShowFaults();
}

// The choice of message table, with Add language and Remove language beside it, and the line
// that names the languages not shown that hold a bad message.
void TSettingsForm::MakeLanguageRow(QWidget* page, QGridLayout* grid, int& row) {
  auto* label = new QLabel(window_rules::kLanguageText, page);
  grid->addWidget(label, row, 0, Qt::AlignVCenter | Qt::AlignLeft);
  auto* line = new QHBoxLayout();
  LanguageBox = new QComboBox(page);
  LanguageBox->setObjectName("messages.language");
  LanguageBox->setMinimumContentsLength(24);
  label->setBuddy(LanguageBox);
  line->addWidget(LanguageBox);
  AddLanguageBtn = new QPushButton(window_rules::kAddLanguageText, page);
  AddLanguageBtn->setObjectName("messages.add_language");
  line->addWidget(AddLanguageBtn);
  RemoveLanguageBtn = new QPushButton(window_rules::kRemoveLanguageText, page);
  RemoveLanguageBtn->setObjectName("messages.remove_language");
  line->addWidget(RemoveLanguageBtn);
  line->addStretch(1);
  grid->addLayout(line, row++, 1, 1, 2);
  LanguageFault = MakeFaultLabel(page, "messages.language.fault");
  grid->addWidget(LanguageFault, row++, 1, 1, 2);
  connect(LanguageBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    // A cleared box reports -1, which must not become a size_t index. While filling_ is set the
    // change comes from FillLanguages and not from the user.
    if (filling_ || index < 0) return;
    form_.ShowLanguage(static_cast<size_t>(index));
    ShowMessages();
  });
  connect(AddLanguageBtn, &QPushButton::clicked, this, &TSettingsForm::AddLanguage);
  connect(RemoveLanguageBtn, &QPushButton::clicked, this, &TSettingsForm::RemoveLanguage);
}

// Adding the first item to an empty box makes it current and emits index 0. Without the flag, a
// form showing language 2 would be switched to 0 before setCurrentIndex reads ShownLanguage. Items
// keep the order of Languages(), so the box index is the language index.
void TSettingsForm::FillLanguages() {
  filling_ = true;
  LanguageBox->clear();
  for (const std::string& tag : form_.Languages()) {
    LanguageBox->addItem(Q(window_rules::LanguageTitle(tag)));
  }
  LanguageBox->setCurrentIndex(static_cast<int>(form_.ShownLanguage()));
  filling_ = false;
}

// The message fields show the chosen table's texts, and what an empty one stands for.
void TSettingsForm::ShowMessages() {
  // setPlainText emits textChanged, so without the flag each field would be written back as if
  // typed, with a new pass over all faults every time. The single ShowFaults at the end stands in
  // for those passes.
  filling_ = true;
  const std::vector<FieldSpec>& fields = SettingsForm::Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].message == 0) continue;
    // The cast holds only while every message field is a List or a Paragraph, the two kinds for
    // which MakeControl creates a QPlainTextEdit.
    auto* edit = static_cast<QPlainTextEdit*>(Controls[i]);
    edit->setPlainText(Q(form_.Text(i)));
    edit->setPlaceholderText(Q(form_.Placeholder(i)));
  }
  filling_ = false;
  RemoveLanguageBtn->setEnabled(window_rules::RemoveLanguageEnabled(form_.ShownLanguage()));
  ShowFaults();
}

void TSettingsForm::AddLanguage() {
  TLanguageDialog dialog(this, form_);
  if (RunLanguageDialog(dialog) != QDialog::Accepted) return;
  // The form has the last word on the tag; if it refuses, the box and the fields stay as they are.
  if (!form_.AddLanguage(S(dialog.Tag->text()))) return;
  FillLanguages();
  ShowMessages();
}

// Which language is shown next is up to the form; both refills ask it, so the box and the fields
// agree.
void TSettingsForm::RemoveLanguage() {
  form_.RemoveLanguage();
  FillLanguages();
  ShowMessages();
}

TSettingsForm::~TSettingsForm() = default;

// Every control gets its first value before its signal is connected. The other way round, Changed
// would run during construction and ShowFaults would meet labels that are still null.
QWidget* TSettingsForm::MakeControl(size_t i, QWidget* page) {
  const FieldSpec& field = SettingsForm::Fields()[i];
  const QString text = Q(form_.Text(i));
  switch (field.control) {
    case FieldControl::Check: {
      auto* box = new QCheckBox(page);
      box->setChecked(form_.Text(i) == "true");
      connect(box, &QCheckBox::toggled, this,
              [this, i](bool on) { Changed(i, on ? "true" : "false"); });
      return box;
    }
    case FieldControl::Choice: {
      auto* choice = new QComboBox(page);
      for (const std::string& word : field.choices) choice->addItem(Q(word));
      choice->setCurrentText(text);
      connect(choice, &QComboBox::currentTextChanged, this,
              [this, i](const QString& word) { Changed(i, S(word)); });
      return choice;
    }
    case FieldControl::List:
    case FieldControl::Paragraph: {
      QPlainTextEdit* edit = MakeParagraph(page, field.control == FieldControl::List ? 3 : 2);
      edit->setPlainText(text);
      edit->setPlaceholderText(Q(form_.Placeholder(i)));
      // This signal does not carry the text, so the lambda keeps the edit and reads it there.
      connect(edit, &QPlainTextEdit::textChanged, this,
              [this, i, edit] { Changed(i, S(edit->toPlainText())); });
      return edit;
    }
    // Numbers and paths get no validator: what is typed goes to the form as it stands, and a wrong
    // value is reported by the fault label instead of being refused at the key.
    case FieldControl::Text:
    case FieldControl::Path:
    case FieldControl::Number: {
      auto* edit = new QLineEdit(text, page);
      edit->setPlaceholderText(Q(form_.Placeholder(i)));
      connect(edit, &QLineEdit::textChanged, this,
              [this, i](const QString& now) { Changed(i, S(now)); });
      return edit;
    }
  }
  // Reached only for a control kind outside the cases above; the constructor uses the result at
  // once, so it must not be null.
  return new QWidget(page);
}

QWidget* TSettingsForm::Control(const std::string& id) const {
  size_t i = SettingsForm::Find(id);
  // Null for an unknown id relies on Find giving an index past the end in that case.
  return i < Controls.size() ? Controls[i] : nullptr;
}

QLabel* TSettingsForm::FaultLabel(const std::string& id) const {
  size_t i = SettingsForm::Find(id);
  return i < FaultLabels.size() ? FaultLabels[i] : nullptr;
}

// Ignores changes made by ShowMessages, whose texts come from the form already.
void TSettingsForm::Changed(size_t field, const std::string& text) {
  if (filling_) return;
  form_.SetText(field, text);
  ShowFaults();
}

void TSettingsForm::ShowFaults() {
  // Goes over all fields and not just the edited one, so a fault that depends on another field's
  // value is refreshed as well.
  for (size_t i = 0; i < FaultLabels.size(); ++i) ShowFault(FaultLabels[i], form_.Fault(i));
  // A bad message in a language that is not shown has no field on screen to carry its fault, so
  // this line names the language instead.
  if (LanguageFault != nullptr) {
    ShowFault(LanguageFault, window_rules::HiddenLanguageFaults(form_.FaultyHiddenLanguages()));
  }
  OkBtn->setEnabled(form_.Acceptable());
}

void TSettingsForm::Browse(size_t i) {
  const FieldSpec& field = SettingsForm::Fields()[i];
  QFileDialog dialog(this, Q(field.label));
  dialog.setObjectName("BrowseDialog");
  dialog.setFileMode(field.path == PathMust::Folder ? QFileDialog::Directory
                                                    : QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDirectory(Q(form_.Folder()));
  QString chosen = RunDialog(dialog);
  if (chosen.isEmpty()) return;
  // setText emits textChanged, which stores the path through Changed, so no separate write to the
  // form is needed. The cast holds because only Path fields get a browse button, and MakeControl
  // gives those a QLineEdit.
  static_cast<QLineEdit*>(Controls[i])->setText(chosen);
}
