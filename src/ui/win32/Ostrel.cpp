/*
 * Builds and drives the main window of the launcher generator: three steps lead from a
 * confirmation through the choice of JAR and icon to a run. The Settings object holds the
 * project's values; browsing, the targets box and the settings dialog write to it, and
 * ShowSettings copies it back into the controls. HandleMessage turns control notifications into
 * the click methods, and ApplyEnablingRule has to follow whatever changes the check box or the JAR
 * field. Generating works from Settings, not from the texts in the fields, and needs GenerateForm
 * to exist by then.
 */
#include "ui/win32/Ostrel.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/wide_win32.h"
#include "project/project.h"
#include "ui/win32/Generate.h"
#include "ui/win32/Settings.h"
#include "ui/win32/control_ids.h"
#include "ui/window_rules.h"

TOstrelForm* OstrelForm = nullptr;
// Folder of the file last picked, shared by all the file dialogs here: ChooseFile starts in it,
// and its callers update it once a choice is made. It is empty until the first one.
std::string LastBrowseDir;

namespace {

// Width of a text in the system face at the designed height.
double TextWidth(const std::wstring& face, const std::wstring& text, bool bold) {
  LOGFONTW design = DesignFont(bold);
  // Without a face there is nothing to measure; 0 lets a caller's designed width win.
  if (face.empty()) return 0;
  SetFaceName(design, face);
  HFONT font = CreateFontIndirectW(&design);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // A font must not be deleted while a device context still has it selected, so the old one goes
  // back first.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return size.cx;
}

// The designed height (8 points), smaller where the system face is wider than the design's, so
// that the texts with the least room keep to their designed widths.
int FittedDesignHeight() {
  std::wstring face = IconTitleFontFace();
  // With no system face the design's own face stays, and its height needs no fitting.
  if (face.empty()) return DesignFont().lfHeight;
  // Room taken by the check box's square and the gap before its text. With a check mark 15 wide,
  // box is 21 and the confirm text may use 281 - 21 = 260.
  const double box = GetSystemMetrics(SM_CXMENUCHECK) + 6;
  std::wstring confirm = platform::Wide(window_rules::kConfirmText);
  // The ampersand only marks the access key and is not drawn as a character, so it must not count
  // in the width.
  std::erase(confirm, L'&');
  // Each entry pairs a text's measured width with the room the layout gives it. The version text
  // is measured in bold because its label is bold.
  std::vector<window_rules::MeasuredText> texts = {
      {TextWidth(face, confirm, false), 281 - box},
      {TextWidth(face, platform::Wide(window_rules::kJarFileText), false), 100},
      {TextWidth(face, platform::Wide(window_rules::kIconText), false), 100},
      {TextWidth(face, platform::Wide(window_rules::kVersionText), true), 225},
      {TextWidth(face, platform::Wide(window_rules::kStep1Lines[2]), false), 445}};
  double points = window_rules::FittedPointSize(8, texts);
  // Points become pixels at 96 per inch: 8 points give 10.67, rounded to 11, so the result is -11.
  // The minus sign tells Windows that this is the character height, not the height of the whole
  // cell.
  return -static_cast<int>(std::lround(points * 96 / 72));
}

}  // namespace

TOstrelForm::TOstrelForm() {
  using namespace control_ids;
  // Single border, not resizable; system menu and minimise only. The app-window style gives this
  // window the program's taskbar button.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  Create(L"TOstrelForm", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
         platform::Wide(window_rules::kMainCaption), style, WS_EX_APPWINDOW, 425, 226, 497, 498,
         nullptr);

  // Loaded without LR_SHARED, so this object owns the icon and the destructor releases it.
  // DrawBanner receives it at each painting of the banner.
  bannerIcon_ =
      static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconResource),
                                    IMAGE_ICON, 48, 48, LR_DEFAULTCOLOR));
  const int height = FittedDesignHeight();
  const HFONT normal = fonts_.Get(DesignFont(false, false, height));
  const HFONT bold = fonts_.Get(DesignFont(true, false, height));
  const HFONT underlined = fonts_.Get(DesignFont(false, true, height));
  // The face that labels are measured in. It falls back to the design's face, so TextWidth gives a
  // real width here.
  std::wstring face = IconTitleFontFace();
  if (face.empty()) face = DesignFont().lfFaceName;
  auto label = [&](const char* text, int x, int y, int width, int labelHeight, int id, HFONT font) {
    std::wstring caption = platform::Wide(text);
    // Labels size themselves to their text in the face they will show: a wider face widens them
    // rather than wrapping or cutting them.
    const bool isBold = font == bold;
    // The designed width is a minimum. A label designed 95 wide whose text measures 99 becomes
    // 101, one that measures 80 stays 95, and a width of 0 means the text alone decides. TextWidth
    // measures at the design's default height, not at the fitted one.
    width = std::max(width, static_cast<int>(TextWidth(face, caption, isBold)) + 2);
    labelHeight = std::max(labelHeight, 13);
    HWND control = AddControl(L"STATIC", caption, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, x, y, width,
                              labelHeight, id);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  auto rule = [&](int y, int id) {
    return AddControl(L"STATIC", L"", SS_BLACKRECT, 0, 24, y, 450, 1, id);
  };
  // Read-only: the text changes only through Browse and ShowSettings, which keeps it in step with
  // Settings.
  auto field = [&](int y, int id) {
    HWND control = AddControl(L"EDIT", L"", ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP,
                              WS_EX_CLIENTEDGE, 128, y, 268, 21, id);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);
    return control;
  };
  auto button = [&](const wchar_t* caption, int x, int y, int width, int buttonHeight, int id) {
    HWND control = AddControl(L"BUTTON", caption, BS_PUSHBUTTON | WS_TABSTOP, 0, x, y, width,
                              buttonHeight, id);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);
    return control;
  };

  // Owner-drawn, so the control paints nothing itself; the picture comes from the WM_DRAWITEM case
  // in HandleMessage.
  AppImage = AddControl(L"STATIC", L"", SS_OWNERDRAW, 0, 0, 0, 497, 80, kAppImage);
  AppVersionLabel = label(window_rules::kVersionText, 24, 96, 225, 13, kAppVersionLabel, bold);
  Label2 = label(window_rules::kNoticeText, 24, 112, 0, 0, kLabel2, normal);
  // SS_NOTIFY makes the static control report clicks; without it no STN_CLICKED would arrive and
  // the link would be dead.
  CompanyLink = AddControl(L"STATIC", platform::Wide(window_rules::kLinkText),
                           SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0, 24, 128, 233, 13, kCompanyLink);
  SendMessageW(CompanyLink, WM_SETFONT, reinterpret_cast<WPARAM>(underlined), FALSE);

  Step1Label = label("Step 1", 24, 168, 0, 0, kStep1Label, bold);
  Panel1 = rule(184, kPanel1);
  // A multi-line edit control breaks lines only at a carriage return with a line feed, hence the
  // separator passed here.
  Step1Text = AddControl(L"EDIT", platform::Wide(window_rules::Step1Text("\r\n")),
                         ES_MULTILINE | ES_READONLY, 0, 24, 200, 449, 57, kStep1Text);
  SendMessageW(Step1Text, WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);
  // An automatic check box changes its own state before it sends BN_CLICKED, so the click handler
  // can already read the new state.
  ConfirmExeJar = AddControl(L"BUTTON", platform::Wide(window_rules::kConfirmText),
                             BS_AUTOCHECKBOX | WS_TABSTOP, 0, 24, 266, 281, 17, kConfirmExeJar);
  SendMessageW(ConfirmExeJar, WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);

  Step2Label = label("Step 2", 24, 296, 0, 0, kStep2Label, bold);
  Panel2 = rule(312, kPanel2);
  JarFileLabel = label(window_rules::kJarFileText, 24, 328, 95, 13, kJarFileLabel, normal);
  JarFile = field(324, kJarFile);
  BrowseJarBtn = button(L"Br&owse", 400, 323, 75, 23, kBrowseJarBtn);
  IconLabel = label(window_rules::kIconText, 24, 360, 79, 13, kIconLabel, normal);
  IconFile = field(356, kIconFile);
  BrowseIconBtn = button(L"Bro&wse", 400, 355, 75, 23, kBrowseIconBtn);

  Step3Label = label("Step 3", 24, 392, 0, 0, kStep3Label, bold);
  Panel3 = rule(408, kPanel3);
  GenExeBtn = button(L"&Generate launcher", 24, 424, 153, 25, kGenExeBtn);
  ExitBtn = button(L"&Exit", 400, 426, 75, 23, kExitBtn);
  // The list drops below the box; the box itself is 23 high.
  TargetsBox = AddControl(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 0, 185, 425,
                          130, 120, kTargetsBox);
  SendMessageW(TargetsBox, WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);
  // The position in the list is the value: ShowSettings and TargetsBoxChange cast between the
  // index and window_rules::Targets. The texts must therefore stay in the order of that
  // enumeration.
  for (const char* text : window_rules::kTargetsTexts) {
    SendMessageW(TargetsBox, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(platform::Wide(text).c_str()));
  }
  // Selecting by message sends no CBN_SELCHANGE, so this start value is not written to Settings.
  SendMessageW(TargetsBox, CB_SETCURSEL, 0, 0);
  OpenProjectBtn = button(platform::Wide(window_rules::kOpenProjectText).c_str(), 24, 460, 110, 23,
                          kOpenProjectBtn);
  SaveProjectBtn = button(platform::Wide(window_rules::kSaveProjectText).c_str(), 140, 460, 110, 23,
                          kSaveProjectBtn);
  SettingsBtn =
      button(platform::Wide(window_rules::kSettingsText).c_str(), 256, 460, 110, 23, kSettingsBtn);

  // Comes last, when all the controls exist and have their fonts.
  FormCreate();
}

TOstrelForm::~TOstrelForm() {
  if (bannerIcon_ != nullptr) DestroyIcon(bannerIcon_);
}

void TOstrelForm::FormCreate() {
  UseSystemFontFace(hwnd_, fonts_);
}

// The enabling rule runs before the focus is set. The check box takes the focus because the rule
// never disables it.
void TOstrelForm::Show(int showCommand) {
  ShowWindow(hwnd_, showCommand);
  FormShow();
  SetFocus(ConfirmExeJar);
}

void TOstrelForm::FormShow() {
  ApplyEnablingRule();
}

// Reads the check box and the JAR field directly instead of keeping a copy of their state, so it
// can be called at any time and as often as needed.
void TOstrelForm::ApplyEnablingRule() {
  bool confirmed = SendMessageW(ConfirmExeJar, BM_GETCHECK, 0, 0) == BST_CHECKED;
  window_rules::MainWindowControls enabled =
      window_rules::EnablingRule(confirmed, GetWindowTextLengthW(JarFile) > 0);
  EnableWindow(BrowseJarBtn, enabled.browseJar);
  EnableWindow(JarFile, enabled.jarFile);
  EnableWindow(BrowseIconBtn, enabled.browseIcon);
  EnableWindow(IconFile, enabled.iconFile);
  EnableWindow(GenExeBtn, enabled.generate);
  // The targets box and the three project buttons share one flag and change together.
  EnableWindow(TargetsBox, enabled.project);
  EnableWindow(OpenProjectBtn, enabled.project);
  EnableWindow(SaveProjectBtn, enabled.project);
  EnableWindow(SettingsBtn, enabled.project);
}

// Copies Settings into the controls; called after a project is opened or saved and after the
// settings dialog is accepted.
void TOstrelForm::ShowSettings() {
  // The fields show full paths, as the browse dialogs give them.
  auto fullPath = [this](const char* key) {
    const std::string& text = Settings.Text(SettingsForm::Find(key));
    // An empty setting must stay an empty field. Resolved against the folder it could become a
    // path, and the enabling rule would take the JAR as chosen.
    return text.empty() ? std::wstring()
                        : platform::Wide(platform::FullPathFrom(Settings.Folder(), text));
  };
  SetWindowTextW(JarFile, fullPath("app.jar").c_str());
  SetWindowTextW(IconFile, fullPath("app.icon").c_str());
  // Only the exact text "true" switches an output on; an empty or different value counts as off.
  window_rules::Targets targets =
      window_rules::TargetsOf(Settings.Text(SettingsForm::Find("output.x86")) == "true",
                              Settings.Text(SettingsForm::Find("output.x64")) == "true");
  SendMessageW(TargetsBox, CB_SETCURSEL, static_cast<WPARAM>(targets), 0);
  // Has to come after the fields are filled, since the rule looks at the length of the JAR text.
  ApplyEnablingRule();
}

// The reverse of the mapping in ShowSettings: the index becomes two flags, stored with the same
// spelling that ShowSettings compares with.
void TOstrelForm::TargetsBoxChange() {
  bool x86 = true;
  bool x64 = false;
  auto index = SendMessageW(TargetsBox, CB_GETCURSEL, 0, 0);
  window_rules::SetTargets(static_cast<window_rules::Targets>(index), x86, x64);
  Settings.SetText(SettingsForm::Find("output.x86"), x86 ? "true" : "false");
  Settings.SetText(SettingsForm::Find("output.x64"), x64 ? "true" : "false");
}

// Returns the chosen path, or an empty string when the user cancels or the dialog fails; callers
// treat both as nothing to do.
std::string TOstrelForm::ChooseFile(const char* title, const char* filterName,
                                    const char* filterPattern, const std::string& offered,
                                    bool save) {
  // Description, pattern, each ended by a zero, and one more zero after the last pair.
  std::wstring filter =
      platform::Wide(filterName) + L'\0' + platform::Wide(filterPattern) + L'\0' + L'\0';
  // OPENFILENAMEW holds only pointers, so the filter, title, folder and file buffer are locals
  // that live until the dialog has returned.
  std::wstring dialogTitle = platform::Wide(title);
  std::wstring initialFolder = platform::Wide(LastBrowseDir);
  std::vector<wchar_t> file(32768, L'\0');  // the longest path Windows knows
  std::wstring offeredName = platform::Wide(offered);
  // At most 32767 of the 32768 characters are filled, so a zero always ends the name. An empty
  // offer leaves the box empty.
  std::copy_n(offeredName.begin(), std::min(offeredName.size(), file.size() - 1), file.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  // Empty leaves the choice of folder to the system.
  dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
  dialog.lpstrTitle = dialogTitle.c_str();
  // Saving asks before replacing a file itself, in the words of the window rules.
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                 OFN_NOCHANGEDIR | (save ? 0 : OFN_FILEMUSTEXIST);
  if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return std::string();
  return platform::Narrow(file.data());
}

void TOstrelForm::OpenProjectBtnClick() {
  std::string chosen = ChooseFile(window_rules::kOpenProjectTitle, window_rules::kProjectFilterName,
                                  window_rules::kProjectFilterPattern, std::string(), false);
  if (chosen.empty()) return;
  // Remembered before the project is read, so the next dialog starts in this folder even when the
  // file turns out to be unusable.
  LastBrowseDir = FolderPart(chosen);
  try {
    Settings.Open(chosen);
  } catch (const ProjectFileError& error) {
    // The controls are left as they were, because ShowSettings is not reached.
    ShowMessageBox(error.what());
    return;
  }
  ShowSettings();
}

void TOstrelForm::SaveProjectBtnClick() {
  std::string offered = Settings.ProjectPath();
  // A project without a file yet is offered the default name in its own folder.
  if (offered.empty()) {
    offered = Settings.Folder() + platform::kPathSeparator + window_rules::kProjectFileName;
  }
  std::string path = ChooseFile(window_rules::kSaveProjectTitle, window_rules::kProjectFilterName,
                                window_rules::kProjectFilterPattern, offered, true);
  if (path.empty()) return;
  // Whatever already exists at the path leads to the question, and any answer but Yes ends the
  // save with nothing written.
  if (platform::Classify(path) != platform::PathKind::Missing) {
    int answer =
        MessageBoxW(hwnd_, platform::Wide(window_rules::ReplaceQuestion(path)).c_str(),
                    platform::Wide(window_rules::kMainCaption).c_str(), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return;
  }
  try {
    Settings.Save(path);
  } catch (const ProjectFileError& error) {
    ShowMessageBox(error.what());
    return;
  }
  // Unlike opening, saving remembers the folder only after it has succeeded.
  LastBrowseDir = FolderPart(path);
  ShowSettings();
}

void TOstrelForm::SettingsBtnClick() {
  TSettingsForm window(hwnd_, Settings);
  // The dialog's values are taken over only when it was accepted; otherwise Settings and the
  // controls are not touched here.
  if (!window.RunModal()) return;
  Settings = window.Form();
  ShowSettings();
}

void TOstrelForm::ConfirmExeJarClick() {
  ApplyEnablingRule();
}

// Shared by the JAR and icon buttons. The choice goes into both the field and the setting under
// key, since generating reads only the setting. Cancelling changes neither.
void TOstrelForm::Browse(const char* title, const char* filterName, const char* filterPattern,
                         HWND field, const char* key) {
  std::string chosen = ChooseFile(title, filterName, filterPattern, std::string(), false);
  if (chosen.empty()) return;
  SetWindowTextW(field, platform::Wide(chosen).c_str());
  LastBrowseDir = FolderPart(chosen);
  Settings.SetText(SettingsForm::Find(key), chosen);
  ApplyEnablingRule();
}

void TOstrelForm::BrowseJarBtnClick() {
  Browse(window_rules::kJarDialogTitle, window_rules::kJarFilterName,
         window_rules::kJarFilterPattern, JarFile, "app.jar");
}

void TOstrelForm::BrowseIconBtnClick() {
  Browse(window_rules::kIconDialogTitle, window_rules::kIconFilterName,
         window_rules::kIconFilterPattern, IconFile, "app.icon");
}

void TOstrelForm::GenExeBtnClick() {
  // The run of `ostrelc build` on the saved settings: the same launcher, byte for byte.
  BuildSettings settings;
  try {
    // Turning the settings into build values can fail; this happens before the run starts, so the
    // console window is not involved yet.
    settings = Settings.Settings();
  } catch (const ProjectFileError& error) {
    ShowMessageBox(error.what());
    return;
  }
  RunRequest request;
  request.jarPath = settings.jarPath;
  request.iconPath = settings.project.AppIcon;
  request.build64 = settings.build64;
  // Fills in the project and tells the run whether it can go on. That needs a non-empty AppClass
  // and either an executable JAR or a main class set in the settings: with executable false and no
  // mainClass the answer is false, with a mainClass it is true. It refers to the local settings,
  // so it must not outlive this method.
  auto configure = [&settings](Project& project, bool executable) {
    ApplyBuildSettings(settings, project);
    return !project.AppClass.empty() && (executable || settings.mainClass.has_value());
  };
  try {
    // Gives the run this window and the console together.
    RunWindows windows(*this, *GenerateForm);
    RunGeneration(request, windows, configure);
  } catch (const std::exception& failure) {
    // Not one of the run's own failures; the run has left Dismiss usable.
    MessageBoxW(hwnd_, platform::Wide(failure.what()).c_str(), L"Error", MB_OK | MB_ICONERROR);
  }
}

void TOstrelForm::CompanyLinkClick() {
  std::wstring guide = platform::Wide(platform::InstallFolder() + window_rules::kGuidePath);
  // The path may be written with forward slashes; the shell gets it with backslashes throughout.
  for (wchar_t& c : guide) {
    if (c == L'/') c = L'\\';
  }
  ShellExecuteW(nullptr, L"open", guide.c_str(), nullptr, nullptr, SW_SHOW);
}

void TOstrelForm::ExitBtnClick() {
  // Goes straight to WM_DESTROY, which ends the message loop, without passing through WM_CLOSE.
  DestroyWindow(hwnd_);
}

// The console's Dismiss calls this with true to give the window back after a run.
void TOstrelForm::SetEnabled(bool enabled) {
  EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

void TOstrelForm::SetBusyCursor(bool busy) {
  // The flag answers later WM_SETCURSOR messages. Those come only when the mouse moves, so the
  // cursor is also set at once below.
  busy_ = busy;
  POINT cursor{};
  GetCursorPos(&cursor);
  // The cursor is changed only while it is over this window or one of its controls, so that other
  // windows keep theirs.
  if (WindowFromPoint(cursor) == hwnd_ || IsChild(hwnd_, WindowFromPoint(cursor))) {
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
  }
}

window_rules::WindowRect TOstrelForm::Geometry() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  // Screen coordinates, with the far edges turned into sizes: left 425 and right 922 give a width
  // of 497.
  return window_rules::WindowRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void TOstrelForm::ShowMessageBox(const std::string& text) {
  MessageBoxW(hwnd_, platform::Wide(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

LRESULT TOstrelForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace control_ids;
  switch (message) {
    case WM_COMMAND:
      // The low word is the control's id, the high word its notification code. A known control's
      // other notifications, such as focus changes, end here with 0 as well.
      switch (LOWORD(wParam)) {
        case kConfirmExeJar:
          if (HIWORD(wParam) == BN_CLICKED) ConfirmExeJarClick();
          return 0;
        case kBrowseJarBtn:
          if (HIWORD(wParam) == BN_CLICKED) BrowseJarBtnClick();
          return 0;
        case kBrowseIconBtn:
          if (HIWORD(wParam) == BN_CLICKED) BrowseIconBtnClick();
          return 0;
        case kGenExeBtn:
          if (HIWORD(wParam) == BN_CLICKED) GenExeBtnClick();
          return 0;
        case kExitBtn:
          if (HIWORD(wParam) == BN_CLICKED) ExitBtnClick();
          return 0;
        case kOpenProjectBtn:
          if (HIWORD(wParam) == BN_CLICKED) OpenProjectBtnClick();
          return 0;
        case kSaveProjectBtn:
          if (HIWORD(wParam) == BN_CLICKED) SaveProjectBtnClick();
          return 0;
        case kSettingsBtn:
          if (HIWORD(wParam) == BN_CLICKED) SettingsBtnClick();
          return 0;
        case kTargetsBox:
          if (HIWORD(wParam) == CBN_SELCHANGE) TargetsBoxChange();
          return 0;
        case kCompanyLink:
          if (HIWORD(wParam) == STN_CLICKED) CompanyLinkClick();
          return 0;
        default:
          break;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      // Labels, the check box and the read-only fields sit on the window's white; the link is blue.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, RGB(255, 255, 255));
      SetTextColor(dc, reinterpret_cast<HWND>(lParam) == CompanyLink
                           ? RGB(0, 0, 255)
                           : GetSysColor(COLOR_WINDOWTEXT));
      // A stock brush belongs to the system, so returning it for every control leaves nothing to
      // free.
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID == static_cast<UINT>(kAppImage)) {
        DrawBanner(item->hDC, item->rcItem, bannerIcon_);
        return TRUE;
      }
      break;
    }
    case WM_SETCURSOR:
      // Tested before the link, so the wait cursor also shows over the link during a run. TRUE
      // keeps the default handling from setting the arrow again.
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      if (reinterpret_cast<HWND>(wParam) == CompanyLink) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      // A system command that HandleSysCommand has dealt with must not reach the base class too.
      if (HandleSysCommand(hwnd_, wParam)) return 0;
      break;
    case WM_CLOSE:
      // A disabled window takes no input, closing included: the console's Dismiss comes first.
      if (!IsWindowEnabled(hwnd_)) return 0;
      break;
    case WM_DESTROY:
      // Closing the main window ends the program's message loop.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return Form::HandleMessage(message, wParam, lParam);
}
