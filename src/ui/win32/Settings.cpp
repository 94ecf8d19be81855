/*
 * Builds and runs two modal windows: a tabbed settings window whose rows are made from the specs
 * in SettingsForm, and a small one that asks for a language tag. The constructors create the
 * controls; RunModal then pumps messages until a handler sets done_, and reports whether OK was
 * chosen. A user's edit arrives as WM_COMMAND, goes through Changed into form_, and comes back
 * through ShowFaults, which refreshes the fault lines and the OK button and ends in Layout. Layout
 * alone decides which rows are visible, from tab_, scroll_ and the faults. While filling_ is set,
 * control notifications are not taken as edits.
 */
#include "ui/win32/Settings.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "platform/wide_win32.h"
#include "ui/win32/control_ids.h"
#include "ui/window_rules.h"

namespace {

// The window's client size and the page area below the tabs, above OK and Cancel.
constexpr int kWidth = 760;
constexpr int kHeight = 520;
constexpr int kPageTop = 36;
// The page area runs from 36 to 520 - 44 = 476, so it is 440 pixels high.
constexpr int kPageBottom = kHeight - 44;
constexpr int kLabelX = 12;
constexpr int kLabelWidth = 150;
constexpr int kControlX = 170;
constexpr int kControlWidth = 470;
constexpr int kBrowseX = 644;
constexpr int kBrowseWidth = 84;
// 760 - 26 = 734, which clears the Browse buttons, as they end at 644 + 84 = 728.
constexpr int kScrollBarX = kWidth - 26;
constexpr int kFaultHeight = 14;
// The choice of message table and its two buttons.
constexpr int kLanguageBoxWidth = 220;
// The language row is laid out left to right: the box ends at 170 + 220 = 390, Add starts at 398,
// and Remove starts at 524 and ends at 644.
constexpr int kAddLanguageX = kControlX + kLanguageBoxWidth + 8;
constexpr int kRemoveLanguageX = kAddLanguageX + 126;
constexpr int kLanguageButtonWidth = 120;
// The add-language window's client size.
constexpr int kTagWidth = 360;
constexpr int kTagHeight = 120;

// Each field owns four consecutive ids: part 0 is the input control, 1 the Browse button, 2 the
// fault line and 3 the label. Field 5, part 2 is kFieldBase + 22; HandleMessage undoes this with /
// 4 and % 4, so the stride must change in both places together.
int IdOf(size_t field, int part) {
  return control_ids::kFieldBase + 4 * static_cast<int>(field) + part;
}

std::wstring WindowText(HWND window) {
  // The extra character is room for the terminator that GetWindowTextW writes. The call returns
  // the length without it, so the resize trims the text to what was really copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A control's text with Windows line ends, and back.
std::wstring WithCrLf(const std::string& text) {
  std::wstring wide;
  // Expects bare line feeds: "a\nb" becomes "a\r\nb", which a multi-line edit needs to break the
  // line. WithoutCr takes the carriage returns out again before the text goes back to the form.
  for (wchar_t c : platform::Wide(text)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  return wide;
}

std::string WithoutCr(const std::wstring& text) {
  std::wstring plain;
  for (wchar_t c : text) {
    if (c != L'\r') plain += c;
  }
  return platform::Narrow(plain);
}

// A fault is named in red.
LRESULT RedText(WPARAM dc) {
  // Serves as the answer to WM_CTLCOLORSTATIC, where the returned brush paints the control's
  // background. It is a system brush, so nobody has to delete it.
  SetTextColor(reinterpret_cast<HDC>(dc), RGB(200, 0, 0));
  SetBkColor(reinterpret_cast<HDC>(dc), GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Shows `window` over `owner`, which takes no input meanwhile, with the focus on `focus`, and
// runs the messages until `done` (set by the window's own handlers); then hides it and gives
// the owner back its input. A quit asked for while the window was up goes on to the loop that
// runs after this one.
void RunModalLoop(HWND owner, HWND window, HWND focus, const bool& done) {
  // `done` is taken by reference because it changes during DispatchMessageW or IsDialogMessageW,
  // when the window's handlers run; a copy would never end the loop.
  EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetFocus(focus);
  MSG message{};
  while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
      ShowKeyboardCues(message.wParam, message.lParam);
    }
    // Gives a plain window dialog keys: Tab moves the focus, Enter and Esc arrive as IDOK and
    // IDCANCEL commands. A message handled here must not be dispatched a second time.
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Leaving the loop without `done` means GetMessageW has taken WM_QUIT off the queue, so it is
  // posted again with its exit code.
  if (!done) PostQuitMessage(static_cast<int>(message.wParam));
  // The owner is enabled before the window is hidden. In the other order Windows would find the
  // owner disabled when it looks for the next window to activate, and could bring another program
  // to the front.
  EnableWindow(owner, TRUE);
  ShowWindow(window, SW_HIDE);
  SetActiveWindow(owner);
}

}  // namespace

TLanguageForm::TLanguageForm(HWND owner, const SettingsForm& form) : form_(form), owner_(owner) {
  using namespace control_ids;
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  Create(L"TLanguageForm", GetSysColorBrush(COLOR_BTNFACE),
         platform::Wide(window_rules::kAddLanguageCaption), WS_POPUP | WS_CAPTION | WS_SYSMENU,
         WS_EX_DLGMODALFRAME, ownerRect.left + 160, ownerRect.top + 120, kTagWidth, kTagHeight,
         owner);
  const HFONT font = fonts_.Get(DesignFont());
  HWND label = AddControl(L"STATIC", platform::Wide(window_rules::kLanguageTagText), SS_LEFT, 0, 12,
                          12, kTagWidth - 24, 14, kLanguageTagLabel);
  tag_ = AddControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 12, 30,
                    kTagWidth - 24, 21, kLanguageTag);
  fault_ = AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0, 12, 56, kTagWidth - 24,
                      kFaultHeight, kLanguageTagFault);
  ok_ = AddControl(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, kTagWidth - 176,
                   kTagHeight - 34, 80, 25, IDOK);
  HWND cancel = AddControl(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, kTagWidth - 88,
                           kTagHeight - 34, 80, 25, IDCANCEL);
  for (HWND control : {label, tag_, fault_, ok_, cancel}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  UseSystemFontFace(hwnd_, fonts_);
  // Sets the first state of the fault line and OK for the still empty field, before any EN_CHANGE.
  // It uses tag_, fault_ and ok_, so it must come after all three are created.
  Check();
}

TLanguageForm::~TLanguageForm() = default;

std::string TLanguageForm::RunModal() {
  RunModalLoop(owner_, hwnd_, tag_, done_);
  // The tag can still be read after the loop because the window is only hidden, not destroyed. An
  // empty result means that nothing is to be added, which TSettingsForm::AddLanguage relies on.
  return accepted_ ? Tag() : std::string();
}

std::string TLanguageForm::Tag() const {
  return platform::Narrow(WindowText(tag_));
}

// Runs at each change of the tag. The verdict comes from form_, and the OK rule gets both the tag
// and its fault, so it can also judge an empty tag by itself.
void TLanguageForm::Check() {
  std::string tag = Tag();
  std::string fault = form_.LanguageFault(tag);
  SetWindowTextW(fault_, platform::Wide(fault).c_str());
  // SW_SHOWNA shows the line without activating it, so typing in the tag field goes on
  // undisturbed.
  ShowWindow(fault_, fault.empty() ? SW_HIDE : SW_SHOWNA);
  EnableWindow(ok_, window_rules::AddLanguageOkEnabled(tag, fault) ? TRUE : FALSE);
}

LRESULT TLanguageForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      if (id == IDOK && code == BN_CLICKED) {
        // The button's state is tested here too, since an IDOK command can come from the Enter key
        // and not just from a click; a tag that Check turned down must not be accepted that way.
        if (IsWindowEnabled(ok_)) accepted_ = done_ = true;
        return 0;
      }
      if (id == IDCANCEL && code == BN_CLICKED) {
        done_ = true;
        return 0;
      }
      if (id == control_ids::kLanguageTag && code == EN_CHANGE) {
        Check();
        return 0;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == fault_) return RedText(wParam);
      break;
    case WM_CLOSE:
      // Returning 0 keeps the default handling from destroying the window, whose edit control
      // RunModal may still read.
      done_ = true;
      return 0;
    default:
      break;
  }
  return Form::HandleMessage(message, wParam, lParam);
}

// Creates every row of every tab up front as direct children of this window. Their y positions are
// passed as 0, because Layout places them; a row records just its offset within its own tab.
TSettingsForm::TSettingsForm(HWND owner, const SettingsForm& form) : form_(form), owner_(owner) {
  using namespace control_ids;
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  Create(L"TSettingsForm", GetSysColorBrush(COLOR_BTNFACE),
         platform::Wide(window_rules::kSettingsCaption),
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME,
         ownerRect.left + 20, ownerRect.top + 20, kWidth, kHeight, owner);
  const HFONT font = fonts_.Get(DesignFont());

  // Only the strip of tabs is covered, from y = 8 to 32. The rows are siblings of the tab control,
  // not children, so switching tabs means showing and hiding them in Layout.
  tabs_ = AddControl(WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS, 0, 8, 8, kWidth - 16, 24,
                     kSettingsTabs);
  SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  tooltips_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                              hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Setting a maximum width also makes the tooltips wrap long help texts over several lines.
  SendMessageW(tooltips_, TTM_SETMAXTIPWIDTH, 0, 400);

  const std::vector<FieldSpec>& fields = SettingsForm::Fields();
  int tabIndex = 0;
  for (const FormTab& tab : SettingsForm::Tabs()) {
    std::wstring title = platform::Wide(tab.title);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(tabIndex++),
                 reinterpret_cast<LPARAM>(&item));
    std::vector<Row> rows;
    int top = 0;
    if (tab.languages) {
      rows.push_back(MakeLanguageRow(font, top));
      // A row takes its height, the fault line below it and a gap of 6: 23 + 14 + 6 = 43 pixels.
      // The space for the fault is reserved even when there is none, so rows don't jump as faults
      // come and go.
      top += 23 + kFaultHeight + 6;
    }
    // A tab lists indexes into Fields(). The same index names the field in form_ and in the
    // control ids, whichever tab shows it.
    for (size_t i : tab.fields) {
      const FieldSpec& field = fields[i];
      Row row{i, nullptr, nullptr, nullptr, nullptr, top, 21};
      std::wstring help = platform::Wide(field.help);
      row.label = AddControl(L"STATIC", platform::Wide(field.label + ":"), SS_LEFT | SS_NOPREFIX, 0,
                             kLabelX, 0, kLabelWidth, 14, IdOf(i, 3));
      switch (field.control) {
        case FieldControl::Check:
          row.control = AddControl(L"BUTTON", L"", BS_AUTOCHECKBOX | WS_TABSTOP, 0, kControlX, 0,
                                   16, 16, IdOf(i, 0));
          // Only the exact text "true" ticks the box; Changed writes back "true" or "false".
          SendMessageW(row.control, BM_SETCHECK,
                       form_.Text(i) == "true" ? BST_CHECKED : BST_UNCHECKED, 0);
          break;
        case FieldControl::Choice: {
          row.control = AddControl(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 0,
                                   kControlX, 0, kControlWidth, 200, IdOf(i, 0));
          for (const std::string& word : field.choices) {
            SendMessageW(row.control, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(platform::Wide(word).c_str()));
          }
          auto at = std::find(field.choices.begin(), field.choices.end(), form_.Text(i));
          // A text that is not among the choices selects the first entry.
          SendMessageW(
              row.control, CB_SETCURSEL,
              static_cast<WPARAM>(at == field.choices.end() ? 0 : at - field.choices.begin()), 0);
          break;
        }
        case FieldControl::List:
        case FieldControl::Paragraph:
          // Lists and paragraphs are taller than the default 21, and Layout needs the real height
          // to put the fault line below them.
          row.height = field.control == FieldControl::List ? 52 : 38;
          // ES_WANTRETURN lets Enter start a new line in these fields instead of pressing the
          // default button.
          row.control =
              AddControl(L"EDIT", WithCrLf(form_.Text(i)),
                         ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN |
                             WS_VSCROLL | WS_TABSTOP,
                         WS_EX_CLIENTEDGE, kControlX, 0, kControlWidth, row.height, IdOf(i, 0));
          break;
        case FieldControl::Text:
        case FieldControl::Path:
        case FieldControl::Number:
          row.control =
              AddControl(L"EDIT", platform::Wide(form_.Text(i)), ES_AUTOHSCROLL | WS_TABSTOP,
                         WS_EX_CLIENTEDGE, kControlX, 0, kControlWidth, 21, IdOf(i, 0));
          break;
      }
      if (field.control == FieldControl::Path) {
        row.browse =
            AddControl(L"BUTTON", platform::Wide(window_rules::kBrowseText),
                       BS_PUSHBUTTON | WS_TABSTOP, 0, kBrowseX, 0, kBrowseWidth, 23, IdOf(i, 1));
      }
      row.fault = AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0, kControlX, 0, kControlWidth,
                             kFaultHeight, IdOf(i, 2));
      // row.browse is null except for path fields, hence the test.
      for (HWND control : {row.label, row.control, row.browse, row.fault}) {
        if (control == nullptr) continue;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      }
      for (HWND control : {row.label, row.control}) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // With TTF_SUBCLASS the tooltip watches the control's mouse messages itself, so the
        // message loop need not relay them. The tooltip keeps its own copy of the text, so the
        // local `help` may go out of scope.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = help.data();
        SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
      }
      // The subclass procedure gets the field index as its id and this object as its data, so the
      // object must outlive the edit controls.
      if (field.message != 0) {
        SetWindowSubclass(row.control, &TSettingsForm::MessageEditProc, i,
                          reinterpret_cast<DWORD_PTR>(this));
      }
      // The same spacing as the language row, with 23 as the least height because of the Browse
      // button. A single-line field takes 43 pixels, a list 52 + 14 + 6 = 72.
      top += std::max(row.height, 23) + kFaultHeight + 6;
      rows.push_back(row);
    }
    pages_.push_back(std::move(rows));
  }
  scrollBar_ = AddControl(L"SCROLLBAR", L"", SBS_VERT, 0, kScrollBarX, kPageTop,
                          GetSystemMetrics(SM_CXVSCROLL), kPageBottom - kPageTop,
                          control_ids::kSettingsTabs + 1);
  // ShowFaults enables or disables this button, so it must exist before the first call below.
  ok_ = AddControl(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, kWidth - 176, kHeight - 34,
                   80, 25, IDOK);
  cancel_ = AddControl(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, kWidth - 88,
                       kHeight - 34, 80, 25, IDCANCEL);
  SendMessageW(ok_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(cancel_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  UseSystemFontFace(hwnd_, fonts_);
  // languages_ stays unset when no tab asks for the language row. The list is filled before the
  // messages, as it is when a language is added or removed.
  if (languages_ != nullptr) {
    FillLanguages();
    ShowMessages();
  }
  ShowTab(0);
  ShowFaults();
  // Cleared last: from here on Changed passes what the controls report on to form_.
  filling_ = false;
}

TSettingsForm::~TSettingsForm() = default;

// The choice of message table, with Add language and Remove language beside it, and the line
// that names the languages not shown that hold a bad message.
TSettingsForm::Row TSettingsForm::MakeLanguageRow(HFONT font, int top) {
  using namespace control_ids;
  // kLanguageRow stands in place of a field index. Code that walks the rows must test for it
  // before asking form_ about row.field.
  Row row{kLanguageRow, nullptr, nullptr, nullptr, nullptr, top, 23};
  row.label = AddControl(L"STATIC", platform::Wide(window_rules::kLanguageText), SS_LEFT, 0,
                         kLabelX, 0, kLabelWidth, 14, kLanguageLabel);
  row.control = AddControl(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 0,
                           kControlX, 0, kLanguageBoxWidth, 200, kLanguageBox);
  HWND add = AddControl(L"BUTTON", platform::Wide(window_rules::kAddLanguageText),
                        BS_PUSHBUTTON | WS_TABSTOP, 0, kAddLanguageX, 0, kLanguageButtonWidth, 23,
                        kAddLanguageBtn);
  HWND remove = AddControl(L"BUTTON", platform::Wide(window_rules::kRemoveLanguageText),
                           BS_PUSHBUTTON | WS_TABSTOP, 0, kRemoveLanguageX, 0, kLanguageButtonWidth,
                           23, kRemoveLanguageBtn);
  // Each button keeps its x position beside it, since Layout moves the buttons with the row and
  // knows no fixed column for them.
  row.buttons = {{add, kAddLanguageX}, {remove, kRemoveLanguageX}};
  // Reaches to the right edge of the Browse column, 644 + 84 - 170 = 558 pixels, as it may have to
  // name several languages.
  row.fault = AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0, kControlX, 0,
                         kBrowseX + kBrowseWidth - kControlX, kFaultHeight, kLanguageFault);
  for (HWND control : {row.label, row.control, add, remove, row.fault}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  languages_ = row.control;
  return row;
}

// Lets the edit control do its normal work, then draws the placeholder in grey over an empty field
// after each paint. The cue is never part of the control's text, so Changed cannot read it back as
// a value.
LRESULT CALLBACK TSettingsForm::MessageEditProc(HWND edit, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR field, DWORD_PTR self) {
  // The subclass must be taken off before the control is gone; the message is still passed on
  // afterwards.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, &TSettingsForm::MessageEditProc, field);
  LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
  if (message != WM_PAINT || GetWindowTextLengthW(edit) != 0) return result;
  std::wstring cue =
      platform::Wide(reinterpret_cast<const TSettingsForm*>(self)->form_.Placeholder(field));
  // The edit has already finished its own BeginPaint and EndPaint by now, so the cue needs a
  // device context of its own.
  HDC dc = GetDC(edit);
  HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  RECT area{};
  // The edit's own text rectangle makes the cue start where typed text would.
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  DrawTextW(dc, cue.c_str(), -1, &area, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK);
  // The earlier font goes back in before the context is released, because the selected one belongs
  // to the edit control.
  SelectObject(dc, font);
  ReleaseDC(edit, dc);
  return result;
}

void TSettingsForm::FillLanguages() {
  // The old value is kept and put back rather than set to false, so a call from the constructor
  // doesn't end the filling early.
  bool filling = filling_;
  filling_ = true;
  SendMessageW(languages_, CB_RESETCONTENT, 0, 0);
  for (const std::string& tag : form_.Languages()) {
    SendMessageW(
        languages_, CB_ADDSTRING, 0,
        reinterpret_cast<LPARAM>(platform::Wide(window_rules::LanguageTitle(tag)).c_str()));
  }
  // The entries were added in the order of Languages(), so the index of the shown language is also
  // its position in the box.
  SendMessageW(languages_, CB_SETCURSEL, form_.ShownLanguage(), 0);
  filling_ = filling;
}

// The message fields show the chosen table's texts, and what an empty one stands for.
void TSettingsForm::ShowMessages() {
  bool filling = filling_;
  // A single-line edit answers SetWindowTextW with EN_CHANGE. Without the flag Changed would take
  // that for typing and write to form_ halfway through the refresh.
  filling_ = true;
  const std::vector<FieldSpec>& fields = SettingsForm::Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].message == 0) continue;
    HWND edit = GetDlgItem(hwnd_, IdOf(i, 0));
    SetWindowTextW(edit, WithCrLf(form_.Text(i)).c_str());
    // The cue can differ between languages while the text stays empty, so the field is repainted
    // even if its text didn't change.
    InvalidateRect(edit, nullptr, TRUE);
  }
  filling_ = filling;
  EnableWindow(GetDlgItem(hwnd_, control_ids::kRemoveLanguageBtn),
               window_rules::RemoveLanguageEnabled(form_.ShownLanguage()) ? TRUE : FALSE);
  ShowFaults();
}

void TSettingsForm::AddLanguage() {
  TLanguageForm dialog(hwnd_, form_);
  std::string tag = dialog.RunModal();
  // Nothing is refreshed when the dialog was cancelled or form_ refuses the tag.
  if (tag.empty() || !form_.AddLanguage(tag)) return;
  FillLanguages();
  ShowMessages();
}

void TSettingsForm::RemoveLanguage() {
  form_.RemoveLanguage();
  FillLanguages();
  ShowMessages();
  // ShowMessages may just have disabled the Remove button that was clicked; the focus moves to the
  // box so that the keyboard keeps working.
  SetFocus(languages_);
}

bool TSettingsForm::RunModal() {
  RunModalLoop(owner_, hwnd_, tabs_, done_);
  return accepted_;
}

void TSettingsForm::ShowTab(int tab) {
  tab_ = tab;
  // The offset belonged to the tab shown before. Layout reads both tab_ and scroll_, so it comes
  // last.
  scroll_ = 0;
  SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  Layout();
}

// The current tab's rows that fit the page area at the scroll offset are shown, every other row
// is hidden; the scroll bar covers the whole tab.
void TSettingsForm::Layout() {
  int pageHeight = kPageBottom - kPageTop;
  int contentHeight = 0;
  for (size_t t = 0; t < pages_.size(); ++t) {
    for (const Row& row : pages_[t]) {
      // With top = 86 and scroll_ = 20, y is 36 + 86 - 20 = 102, and the bottom of a single-line
      // row is 102 + 23 + 14 = 139.
      int y = kPageTop + row.top - scroll_;
      int bottom = y + std::max(row.height, 23) + kFaultHeight;
      // A row that fits only in part is hidden whole. Nothing clips the rows to the page area, so
      // it would otherwise run over the tabs or the OK and Cancel buttons.
      bool shown = static_cast<int>(t) == tab_ && y >= kPageTop && bottom <= kPageBottom;
      // bottom - y is the row's full height, so the scroll offset cancels out: a single-line row
      // at top = 86 gives 86 + 37 = 123 at any offset.
      if (static_cast<int>(t) == tab_)
        contentHeight = std::max(contentHeight, row.top + bottom - y);
      SetWindowPos(row.label, nullptr, kLabelX, y + 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      SetWindowPos(row.control, nullptr, kControlX, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      if (row.browse != nullptr) {
        SetWindowPos(row.browse, nullptr, kBrowseX, y - 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
      SetWindowPos(row.fault, nullptr, kControlX, y + std::max(row.height, 23) + 1, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
      int command = shown ? SW_SHOWNA : SW_HIDE;
      for (HWND control : {row.label, row.control, row.browse}) {
        if (control != nullptr) ShowWindow(control, command);
      }
      for (const auto& [button, x] : row.buttons) {
        SetWindowPos(button, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(button, command);
      }
      // The language row has no entry in the fields, so its state comes from the languages that
      // are not shown. A fault line appears only if its row is shown too.
      bool faulty = row.field == kLanguageRow ? !form_.FaultyHiddenLanguages().empty()
                                              : !form_.Fault(row.field).empty();
      ShowWindow(row.fault, shown && faulty ? SW_SHOWNA : SW_HIDE);
    }
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range includes both ends, which is why the highest position in HandleMessage has a + 1.
  info.nMax = contentHeight;
  info.nPage = static_cast<UINT>(pageHeight);
  info.nPos = scroll_;
  SetScrollInfo(scrollBar_, SB_CTL, &info, TRUE);
  ShowWindow(scrollBar_, contentHeight > pageHeight ? SW_SHOWNA : SW_HIDE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TSettingsForm::Changed(size_t field) {
  if (filling_) return;
  HWND control = GetDlgItem(hwnd_, IdOf(field, 0));
  const FieldSpec& spec = SettingsForm::Fields()[field];
  std::string text;
  switch (spec.control) {
    case FieldControl::Check:
      text = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "true" : "false";
      break;
    case FieldControl::Choice: {
      auto index = static_cast<size_t>(SendMessageW(control, CB_GETCURSEL, 0, 0));
      // With nothing selected CB_GETCURSEL gives -1, which as size_t is larger than any index, so
      // the text becomes empty.
      text = index < spec.choices.size() ? spec.choices[index] : std::string();
      break;
    }
    default:
      // Covers single-line and multi-line edits alike; text without carriage returns passes
      // unchanged.
      text = WithoutCr(WindowText(control));
      break;
  }
  form_.SetText(field, text);
  // A message field's cue comes and goes with its text.
  if (spec.message != 0) InvalidateRect(control, nullptr, TRUE);
  ShowFaults();
}

void TSettingsForm::ShowFaults() {
  // Every field is refreshed, not just the edited one, so a fault that depends on another field's
  // text is kept up to date.
  for (size_t i = 0; i < SettingsForm::Fields().size(); ++i) {
    SetWindowTextW(GetDlgItem(hwnd_, IdOf(i, 2)), platform::Wide(form_.Fault(i)).c_str());
  }
  if (languages_ != nullptr) {
    std::string hidden = window_rules::HiddenLanguageFaults(form_.FaultyHiddenLanguages());
    SetWindowTextW(GetDlgItem(hwnd_, control_ids::kLanguageFault), platform::Wide(hidden).c_str());
  }
  EnableWindow(ok_, form_.Acceptable() ? TRUE : FALSE);
  // The fault lines got their texts above but are shown or hidden only in Layout.
  Layout();
}

void TSettingsForm::Browse(size_t field) {
  const FieldSpec& spec = SettingsForm::Fields()[field];
  std::wstring title = platform::Wide(spec.label);
  std::wstring chosen;
  if (spec.path == PathMust::Folder) {
    BROWSEINFOW browse{};
    browse.hwndOwner = hwnd_;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // The new dialog style needs COM to be initialized on this thread. A null result means there
    // is no choice, and the field keeps its text.
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&browse);
    if (list == nullptr) return;
    std::vector<wchar_t> path(32768, L'\0');
    bool got = SHGetPathFromIDListEx(list, path.data(), static_cast<DWORD>(path.size()), 0);
    // The caller owns the returned item list, so it is freed before the result is tested, on
    // success and failure alike.
    CoTaskMemFree(list);
    if (!got) return;
    chosen = path.data();
  } else {
    std::wstring folder = platform::Wide(form_.Folder());
    // The buffer is all zeros because the dialog reads it as the file name to offer first; here it
    // starts with none.
    std::vector<wchar_t> file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = hwnd_;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = title.c_str();
    // OFN_NOCHANGEDIR keeps the dialog from changing the process's current folder, on which
    // relative paths depend.
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return;
    chosen = file.data();
  }
  // form_ is not written here: path fields are single-line edits, so setting the text sends
  // EN_CHANGE, and Changed stores it and checks the faults.
  SetWindowTextW(GetDlgItem(hwnd_, IdOf(field, 0)), chosen.c_str());
}

void TSettingsForm::Finish(bool accepted) {
  accepted_ = accepted;
  done_ = true;
}

LRESULT TSettingsForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      if (id == IDOK && code == BN_CLICKED) {
        // Asked again at the moment of accepting, since Enter can send IDOK without a click on the
        // button.
        if (form_.Acceptable()) Finish(true);
        return 0;
      }
      if (id == IDCANCEL && code == BN_CLICKED) {
        Finish(false);
        return 0;
      }
      if (id == control_ids::kLanguageBox && code == CBN_SELCHANGE) {
        if (filling_) return 0;
        auto index = SendMessageW(languages_, CB_GETCURSEL, 0, 0);
        // A negative index means nothing is selected, and the shown language stays as it was.
        if (index >= 0) form_.ShowLanguage(static_cast<size_t>(index));
        ShowMessages();
        return 0;
      }
      if (id == control_ids::kAddLanguageBtn && code == BN_CLICKED) {
        AddLanguage();
        return 0;
      }
      if (id == control_ids::kRemoveLanguageBtn && code == BN_CLICKED) {
        RemoveLanguage();
        return 0;
      }
      if (id >= control_ids::kFieldBase) {
        // The reverse of IdOf: kFieldBase + 22 gives field 5, part 2. The language row's controls
        // have ids of their own and are handled above.
        auto field = static_cast<size_t>((id - control_ids::kFieldBase) / 4);
        int part = (id - control_ids::kFieldBase) % 4;
        if (field >= SettingsForm::Fields().size()) break;
        if (part == 1 && code == BN_CLICKED) Browse(field);
        // The codes from edits, combo boxes and check boxes have different values, so one test
        // serves all the kinds of control.
        if (part == 0 && (code == EN_CHANGE || code == CBN_SELCHANGE || code == BN_CLICKED)) {
          Changed(field);
        }
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) {
        // TCN_SELCHANGE comes after the selection has moved, so this reads the new tab.
        ShowTab(static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)));
        return 0;
      }
      break;
    }
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      // SIF_ALL also fetches nTrackPos, the full position of a dragged thumb; the one in wParam
      // has just 16 bits.
      info.fMask = SIF_ALL;
      GetScrollInfo(scrollBar_, SB_CTL, &info);
      int position = info.nPos;
      if (message == WM_MOUSEWHEEL) {
        // One wheel notch is 120, so it moves 60 pixels. Turning the wheel away from the user is
        // positive and must scroll up, hence the minus.
        position -= GET_WHEEL_DELTA_WPARAM(wParam) / 2;
      } else {
        switch (LOWORD(wParam)) {
          case SB_LINEUP:
            position -= 20;
            break;
          case SB_LINEDOWN:
            position += 20;
            break;
          case SB_PAGEUP:
            position -= static_cast<int>(info.nPage);
            break;
          case SB_PAGEDOWN:
            position += static_cast<int>(info.nPage);
            break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
          default:
            break;
        }
      }
      // With 600 pixels of content and a page of 440 the highest offset is 161, which puts the
      // last row's bottom at 36 + 600 - 161 = 475, just inside the page. Content shorter than the
      // page gives 0.
      int highest = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
      scroll_ = std::clamp(position, 0, highest);
      Layout();
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // A fault is named in red.
      auto id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      // Part 2 of any field is its fault line; the language row's fault line has an id outside
      // that scheme.
      if ((id >= control_ids::kFieldBase && (id - control_ids::kFieldBase) % 4 == 2) ||
          id == control_ids::kLanguageFault) {
        return RedText(wParam);
      }
      break;
    }
    case WM_CLOSE:
      // Closing counts as Cancel. Returning 0 leaves the window in place for RunModalLoop, which
      // still has to hide it.
      Finish(false);
      return 0;
    default:
      break;
  }
  return Form::HandleMessage(message, wParam, lParam);
}
