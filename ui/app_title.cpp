#include "app_title.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace vorlane::ui {
namespace {

// The title set last; none until the program sets one.
std::optional<QString>& StoredTitle() {
  static std::optional<QString> title;
  return title;
}

QPointer<QWidget>& Main() {
  static QPointer<QWidget> main;
  return main;
}

}  // namespace

QString DefaultTitle(const QString& program_path) {
  QString name = QFileInfo(program_path).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  if (name.isEmpty()) return name;
  // The first character stays as it is, as a whole code point.
  const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + name.mid(first).toLower();
}

QString ApplicationTitle() {
  if (StoredTitle()) return *StoredTitle();
  return DefaultTitle(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString());
}

void SetApplicationTitle(const QString& title) {
  StoredTitle() = title;
  if (Main()) Main()->setWindowIconText(title);
}

QWidget* MainWindow() { return Main().data(); }

void SetMainWindow(QWidget* window) {
  Main() = window;
  if (window != nullptr) window->setWindowIconText(ApplicationTitle());
}

}  // namespace vorlane::ui
