// Window behaviour shared by the main window and the progress console: the system font face, the
// owned console window, and the pictures the windows draw.
//
// What Qt already does, and this unit therefore leaves to it:
// - The taskbar: a top-level QWidget without parent is the program's only taskbar button; Qt has
//   no hidden application window whose button would have to be removed.
// - Minimise and restore act on the main window itself, through the window manager.
// - Keyboard cues: the style draws mnemonic underlines and focus frames as the desktop wants them
//   (Alt shows underlines where the desktop hides them; Tab moves a visible focus frame).
// - An owned window (a dialog-type window with a parent) stays above its owner, is minimised with
//   it and has no taskbar button of its own.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

/// The face the desktop uses for its own texts (Qt's general system font).
QString SystemFontFace();

/// Gives every child control, recursively, the system font face while keeping its size and style.
/// The control's own font is not changed.
void UseSystemFontFace(QWidget* control);

/// Makes window an owned window of owner: above it, minimised with it, no taskbar button, a
/// caption without buttons and no system menu.
void OwnedWindowParams(QWidget* window, QWidget* owner);

/// The designed font: the system face at 8 points.
void SetDesignFont(QWidget* window);

/// A text of the design and the width the design gives it.
struct DesignText {
  QString text;
  qreal width;
  bool bold = false;
};
/// The designed font at 8 points, or smaller (not below 7) where the system face is wider than
/// the face the design was made with, so that every given text fits its designed width.
void SetFittedDesignFont(QWidget* window, const QList<DesignText>& texts);

/// The main window's banner, drawn at the given size.
QPixmap BannerPicture(int width, int height);
/// The program's window icon.
QIcon AppIcon();
