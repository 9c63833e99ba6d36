/*
 * Runs one executable through ChildProcess and returns just its standard output, so a caller
 * cannot tell from the result whether the command failed.
 */
#include "base/process/real_command.h"

#include "base/process/child_process.h"

#include <QStringList>

namespace {

bool isLineBreak(QChar character) {
  const char16_t code = character.unicode();
  return (code >= 0x000A && code <= 0x000D) || code == 0x0085 || code == 0x2028 || code == 0x2029;
}

}  // namespace

QString RealCommand::execute(const QString& path, const QStringList& arguments, bool trimNewlines) {
  ChildProcess child(path, arguments);
  // Error text goes where this process's own goes and stays out of the result.
  child.setErrorOutput(ChildProcess::ErrorOutput::inherited);
  const QString output = child.run().out;
  return trimNewlines ? trimmingNewlines(output) : output;
}

QString RealCommand::trimmingNewlines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype index = 0; index <= text.size(); ++index) {
    // The position past the end counts as a break, so a last line without one is kept too. In
    // "a\r\n\nb" the pieces between the breaks have index equal to start and are skipped, which
    // leaves "a\nb".
    if (index == text.size() || isLineBreak(text[index])) {
      if (index > start) {
        lines.append(text.mid(start, index - start));
      }
      start = index + 1;
    }
  }
  return lines.join(QLatin1Char('\n'));
}
