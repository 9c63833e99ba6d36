/*
 * Decides whether a job's failure is logged and builds the log line from the policy chosen by the
 * factory methods.
 */
#include "base/jobs/job_failure.h"

#include "base/log.h"

JobFailure JobFailure::logged(const QString& context) {
  return {Kind::withReason, context};
}

JobFailure JobFailure::loggedAs(const QString& line) {
  return {Kind::fixedLine, line};
}

JobFailure JobFailure::handledByContinuation() {
  return {Kind::byContinuation, QString()};
}

void JobFailure::deal(const std::exception_ptr& failure, bool continuationRuns) const {
  if (!failure || (kind == Kind::byContinuation && continuationRuns)) {
    return;
  }
  if (kind == Kind::fixedLine) {
    Log::error(text);
    return;
  }
  // A failure left to a continuation that will not run has no text of its own, so the default
  // context is borrowed.
  const QString context = kind == Kind::withReason ? text : JobFailure().text;
  if (const auto reason = reasonOf(failure)) {
    Log::error(context + *reason);
    return;
  }
  QString bare = context;
  // "Load failed: " becomes "Load failed." when there is no reason to follow the colon.
  if (bare.endsWith(QStringLiteral(": "))) {
    bare.chop(2);
    bare += QLatin1Char('.');
  }
  Log::error(bare);
}

// An exception_ptr cannot be inspected directly, so it is thrown again and caught by type. It must
// not be null; deal() has returned by then in that case.
std::optional<QString> JobFailure::reasonOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return std::nullopt;
  }
}
