#pragma once

#include "base/jobs/active_instance.h"

#include <QString>

#include <memory>

// The formula of the globally linked PHP, as the PHP side, which is built on top of Homebrew's,
// knows it. The process's PHP environment puts itself in place when it is made; before that no
// installation has been read and the formula is the plain "php".
class LinkedPhpFormula {
public:
  virtual ~LinkedPhpFormula() = default;

  // "php@8.1", or "php" for the plain formula's version or when nothing is linked.
  virtual QString linkedPhpFormulaName() const = 0;
};

class PlainPhpFormula : public LinkedPhpFormula {
public:
  QString linkedPhpFormulaName() const override { return QStringLiteral("php"); }
};

class ActiveLinkedPhpFormula : public ActiveInstance<LinkedPhpFormula, ActiveLinkedPhpFormula> {
public:
  static std::shared_ptr<LinkedPhpFormula> makeDefault() {
    return std::make_shared<PlainPhpFormula>();
  }
};
