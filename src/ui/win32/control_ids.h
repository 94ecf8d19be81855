// Control ids of the two windows. Tools that drive the windows from outside (the desktop app's
// test under wine) find the controls by these ids.
#pragma once

namespace control_ids {

// The main window.
constexpr int kAppImage = 100;
constexpr int kAppVersionLabel = 101;
constexpr int kLabel2 = 102;
constexpr int kCompanyLink = 103;
constexpr int kStep1Label = 104;
constexpr int kPanel1 = 105;
constexpr int kStep1Text = 106;
constexpr int kConfirmExeJar = 107;
constexpr int kStep2Label = 108;
constexpr int kPanel2 = 109;
constexpr int kJarFileLabel = 110;
constexpr int kJarFile = 111;
constexpr int kBrowseJarBtn = 112;
constexpr int kIconLabel = 113;
constexpr int kIconFile = 114;
constexpr int kBrowseIconBtn = 115;
constexpr int kStep3Label = 116;
constexpr int kPanel3 = 117;
constexpr int kGenExeBtn = 118;
constexpr int kExitBtn = 119;
constexpr int kTargetsBox = 120;
constexpr int kOpenProjectBtn = 121;
constexpr int kSaveProjectBtn = 122;
constexpr int kSettingsBtn = 123;

// The progress console.
constexpr int kList = 200;
constexpr int kDismissButton = 201;
constexpr int kCopyClipboardBtn = 202;
constexpr int kRunExe = 203;
constexpr int kRunExe64 = 204;

// The settings window: the tabs, and for field n of the form (SettingsForm::Fields()) its
// control, Browse button, fault label and label at kFieldBase + 4 * n and the three after it.
constexpr int kSettingsTabs = 300;
constexpr int kFieldBase = 1000;
// Above the messages' fields: the choice of message table, its buttons, the line naming the
// languages not shown that hold a bad message, and the choice's label.
constexpr int kLanguageBox = 310;
constexpr int kAddLanguageBtn = 311;
constexpr int kRemoveLanguageBtn = 312;
constexpr int kLanguageFault = 313;
constexpr int kLanguageLabel = 314;

// The add-language window: the tag, what is wrong with it, the label.
constexpr int kLanguageTag = 320;
constexpr int kLanguageTagFault = 321;
constexpr int kLanguageTagLabel = 322;

// The program's icon resource.
constexpr int kAppIconResource = 1;

}  // namespace control_ids
