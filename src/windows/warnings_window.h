#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// What the warnings window shows of one doctor warning: its title and paragraphs as keys of the
// string table, and the address of its documentation page when it has one.
struct WarningContent {
  QString titleKey;
  QStringList paragraphKeys;
  std::optional<QString> url;
};

// The doctor's warnings with their explanations and documentation links. The list is a snapshot
// taken when the window is made; only the refresh button evaluates the checks again and takes the
// new list.
class WarningsWindow : public QWidget {
  Q_OBJECT

public:
  // `refresh` evaluates the checks anew and calls back on the main thread with the new list.
  using Refresh = std::function<void(std::function<void(QList<WarningContent>)>)>;

  WarningsWindow(QList<WarningContent> warnings, Refresh refresh,
                 std::function<void(const QUrl&)> openUrl, QWidget* parent = nullptr);

  const QList<WarningContent>& shown() const { return warnings; }
  void showWarnings(QList<WarningContent> list);
  void refreshPressed();

  // The colour of the symbol beside each warning.
  static QColor symbolColour() { return {0xf0, 0x8c, 0x00}; }

  // The address of a documentation page, when the text forms a valid one.
  static std::optional<QUrl> documentationUrl(const QString& text);

private:
  // One warning: its symbol beside its title, paragraphs and documentation button.
  QWidget* entryFor(const WarningContent& warning);

  QList<WarningContent> warnings;
  Refresh refresh;
  std::function<void(const QUrl&)> openUrl;
  QWidget* list;
  QVBoxLayout* listLayout;
};
