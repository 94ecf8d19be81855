// Text between the generator (UTF-8 in std::string) and Qt (QString), for the Qt windows.
#pragma once

#include <QString>
#include <string>

namespace qt_text {

inline QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string S(const QString& text) {
  return text.toUtf8().toStdString();
}

}  // namespace qt_text
