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
#include "ui/window_rules.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string S(const QString& text) {
  return text.toUtf8().toStdString();
}

// A text box of a few lines, for a list or a text a person reads.
QPlainTextEdit* MakeParagraph(QWidget* page, int lines) {
  auto* edit = new QPlainTextEdit(page);
  edit->setTabChangesFocus(true);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFontMetrics metrics(edit->font());
  edit->setFixedHeight(metrics.lineSpacing() * lines + 10);
  return edit;
}

}  // namespace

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
  Controls.assign(fields.size(), nullptr);
  FaultLabels.assign(fields.size(), nullptr);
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
      ++row;
      auto* fault = new QLabel(page);
      fault->setObjectName(Q(field.id + ".fault"));
      fault->setWordWrap(true);
      QPalette red = fault->palette();
      red.setColor(QPalette::WindowText, Qt::red);
      fault->setPalette(red);
      fault->hide();
      FaultLabels[i] = fault;
      grid->addWidget(fault, row, 1, 1, 2);
      ++row;
      // The keyboard goes through the fields in the table's order.
      if (previous != nullptr) setTabOrder(previous, control);
      previous = control;
    }
    grid->setRowStretch(row, 1);
    scroll->setWidget(page);
    Tabs->addTab(scroll, Q(tab.title));
  }

  RunDialog = [](QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
  };
  UseSystemFontFace(this);
  ShowFaults();
}

TSettingsForm::~TSettingsForm() = default;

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
      edit->setPlaceholderText(Q(field.placeholder));
      connect(edit, &QPlainTextEdit::textChanged, this,
              [this, i, edit] { Changed(i, S(edit->toPlainText())); });
      return edit;
    }
    case FieldControl::Text:
    case FieldControl::Path:
    case FieldControl::Number: {
      auto* edit = new QLineEdit(text, page);
      edit->setPlaceholderText(Q(field.placeholder));
      connect(edit, &QLineEdit::textChanged, this,
              [this, i](const QString& now) { Changed(i, S(now)); });
      return edit;
    }
  }
  return new QWidget(page);
}

QWidget* TSettingsForm::Control(const std::string& id) const {
  size_t i = SettingsForm::Find(id);
  return i < Controls.size() ? Controls[i] : nullptr;
}

QLabel* TSettingsForm::FaultLabel(const std::string& id) const {
  size_t i = SettingsForm::Find(id);
  return i < FaultLabels.size() ? FaultLabels[i] : nullptr;
}

void TSettingsForm::Changed(size_t field, const std::string& text) {
  form_.SetText(field, text);
  ShowFaults();
}

void TSettingsForm::ShowFaults() {
  for (size_t i = 0; i < FaultLabels.size(); ++i) {
    const std::string& fault = form_.Fault(i);
    FaultLabels[i]->setText(Q(fault));
    FaultLabels[i]->setVisible(!fault.empty());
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
  static_cast<QLineEdit*>(Controls[i])->setText(chosen);
}
