#pragma once

#include <QString>

#include <exception>
#include <optional>

// What becomes of a job's failure before its continuation runs: logged as an error (the one
// place that turns a failure into a log line), or left to the continuation, which reads it from
// the outcome. A failure whose continuation was dropped, because its receiver had ended, is
// logged all the same.
class JobFailure {
public:
  // Logged as `context` followed by what the failure says; a failure that says nothing ends the
  // context with a full stop instead of ": ". The default is the line of any main-thread call
  // that failed.
  static JobFailure logged(const QString& context);
  // Logged as `line` as it stands.
  static JobFailure loggedAs(const QString& line);
  static JobFailure handledByContinuation();

  JobFailure()
      : JobFailure(Kind::withReason, QStringLiteral("A call on the main thread failed: ")) {}

  // Logs `failure` unless the continuation handles it (and will run).
  void deal(const std::exception_ptr& failure, bool continuationRuns) const;

  // What a std::exception says; nothing for any other failure.
  static std::optional<QString> reasonOf(const std::exception_ptr& failure);

private:
  enum class Kind { withReason, fixedLine, byContinuation };
  JobFailure(Kind kind, QString text) : kind(kind), text(std::move(text)) {}

  Kind kind;
  QString text;
};
