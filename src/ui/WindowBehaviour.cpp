/*
 * Sets system fonts and window flags on widgets and paints the banner and the icon in code,
 * without image files. The font helpers and the banner's texts take their face from
 * SystemFontFace, so they follow the desktop together. Both pictures call DrawMark, which scales
 * one set of grid coordinates to whatever area it is given.
 */
#include "ui/WindowBehaviour.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <vector>

#include "ui/window_rules.h"

QString SystemFontFace() {
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void UseSystemFontFace(QWidget* control) {
  const QString face = SystemFontFace();
  // Without a known face the children keep the fonts they have.
  if (face.isEmpty()) return;
  for (QObject* child : control->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // Children can also be layouts or other objects without a font. A child that is a window of
    // its own is skipped with everything inside it.
    if (widget == nullptr || widget->isWindow()) continue;
    QFont font = widget->font();
    font.setFamilies({face});
    widget->setFont(font);
    UseSystemFontFace(widget);
  }
}

void OwnedWindowParams(QWidget* window, QWidget* owner) {
  // Qt::Dialog keeps the window top-level although it has a parent, and CustomizeWindowHint drops
  // the default decorations so that only the title is left. Setting the parent also hides the
  // window, so it has to be shown afterwards.
  window->setParent(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void SetDesignFont(QWidget* window) {
  QFont font(SystemFontFace());
  font.setPointSize(8);
  window->setFont(font);
}

void SetFittedDesignFont(QWidget* window, const QList<DesignText>& texts) {
  QFont font(SystemFontFace());
  font.setPointSizeF(8);
  std::vector<window_rules::MeasuredText> measured;
  for (const DesignText& design : texts) {
    QFont designFont = font;
    designFont.setBold(design.bold);
    // Each text is measured in its own weight, since bold usually runs wider; the font given to
    // the window stays regular.
    measured.push_back({QFontMetricsF(designFont).horizontalAdvance(design.text), design.width});
  }
  font.setPointSizeF(window_rules::FittedPointSize(8, measured));
  window->setFont(font);
}

namespace {

// A JAR (a box with a lid) turning into a window (a frame with a title bar): the program's mark.
void DrawMark(QPainter& p, const QRectF& area) {
  // One unit is a sixteenth of the width, for both directions, so the area should be square: 52
  // pixels give units of 3.25.
  const qreal u = area.width() / 16.0;
  const QPointF o = area.topLeft();
  auto r = [&](qreal x, qreal y, qreal w, qreal h) {
    return QRectF(o.x() + x * u, o.y() + y * u, w * u, h * u);
  };
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xf2, 0xa3, 0x3a));
  p.drawRoundedRect(r(0.5, 6.5, 5, 6), u * 0.6, u * 0.6);
  p.setBrush(QColor(0xd9, 0x82, 0x1e));
  // The lid is painted after the body because they overlap between 6.5 and 7.1 units down.
  p.drawRoundedRect(r(0, 5.5, 6, 1.6), u * 0.4, u * 0.4);
  QPainterPath arrow;
  arrow.moveTo(o + QPointF(6.6 * u, 8.6 * u));
  arrow.lineTo(o + QPointF(8.4 * u, 8.6 * u));
  arrow.lineTo(o + QPointF(8.4 * u, 7.4 * u));
  arrow.lineTo(o + QPointF(10.0 * u, 9.5 * u));
  arrow.lineTo(o + QPointF(8.4 * u, 11.6 * u));
  arrow.lineTo(o + QPointF(8.4 * u, 10.4 * u));
  arrow.lineTo(o + QPointF(6.6 * u, 10.4 * u));
  arrow.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  p.setBrush(Qt::white);
  p.drawRoundedRect(r(10.4, 4, 5.6, 9), u * 0.6, u * 0.6);
  p.setBrush(QColor(0x1c, 0x6e, 0x8c));
  // The pane leaves 0.8 units of the white frame at the left, right and bottom, but 2.2 at the
  // top, which reads as the title bar.
  p.drawRect(r(11.2, 6.2, 4.0, 6.0));
}

}  // namespace

QPixmap BannerPicture(int width, int height) {
  QPixmap picture(width, height);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, width, height);
  sky.setColorAt(0.0, QColor(0x0f, 0x2f, 0x4a));
  sky.setColorAt(1.0, QColor(0x1c, 0x6e, 0x8c));
  // A new pixmap's contents are undefined, so the gradient has to cover all of it first.
  p.fillRect(picture.rect(), sky);
  // A few soft rings on the right give the banner some depth without drawing attention.
  p.setPen(QPen(QColor(255, 255, 255, 28), 2));
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 4; ++i) {
    // The diameters are 90, 140, 190 and 240. Even the smallest radius, 45, passes the right edge,
    // 40 pixels from the centre, so every ring is cut off there.
    int d = 90 + 50 * i;
    p.drawEllipse(QPoint(width - 40, height / 2), d / 2, d / 2);
  }
  DrawMark(p, QRectF(22, (height - 52) / 2.0 - 4, 52, 52));

  QFont title(SystemFontFace());
  // Sizes in pixels, not points, keep the text in step with the fixed rectangles whatever the
  // screen's resolution.
  title.setPixelSize(24);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(88, 12, width - 100, 32), Qt::AlignLeft | Qt::AlignVCenter, "Korvane Ostrel");
  QFont subtitle(SystemFontFace());
  subtitle.setPixelSize(13);
  p.setFont(subtitle);
  p.setPen(QColor(0xcf, 0xe6, 0xee));
  p.drawText(QRect(89, 44, width - 100, 22), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("Executable JAR  \u2192  native Windows launcher"));
  return picture;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    // The corners outside the rounded square must stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size, size);
    sky.setColorAt(0.0, QColor(0x0f, 0x2f, 0x4a));
    sky.setColorAt(1.0, QColor(0x1c, 0x6e, 0x8c));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    // The mark's shapes start 4 units down in their area, so it needs no top margin: at size 64 a
    // unit is 3.2 pixels and they span 12.8 to 41.6.
    DrawMark(p, QRectF(size * 0.1, size * 0.0, size * 0.8, size * 0.8));
    icon.addPixmap(pixmap);
  }
  return icon;
}
