#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A proxy target that cannot reach Valet as the one argument it must be: one that begins with
// "-" (Valet would read it as an option), holds a NUL (no command line can carry one) or a
// character without a UTF-8 form (Valet would get another target), or that, quoted for the
// shell, leaves the command that creates the proxy longer than the system lets one argument be.
// Also one that nginx would not read as the address it is (see nginxReads). The HTTPS toggle of a
// proxy refuses such a target before it removes anything, and the add-proxy sheet uses the same
// rule.
class ValetProxyTargetError : public std::runtime_error {
public:
  enum Reason { leadingDash, nul, notUtf8, tooLong, nginxSyntax };

  // The longest argument, in bytes of UTF-8, that Linux passes to a program (MAX_ARG_STRLEN less
  // its NUL); macOS allows more.
  static constexpr qsizetype longestArgument = 32 * 4096 - 1;
  // What the rest of the command that creates the proxy takes of that argument: the shell's PATH,
  // Valet's path, the domain and the options. The whole command line is one argument of the
  // shell, and a target that does not leave this much room could be removed but not put back.
  static constexpr qsizetype roomForTheCommand = 4096;

  ValetProxyTargetError(const QString& target, Reason reason);

  // Whether nginx reads `target` in proxy_pass as the plain address it is: "$" starts a variable
  // (an unknown one stops the whole configuration from loading, and with it every site), "#" a
  // comment and "\" an escape.
  static bool nginxReads(const QString& target);
  // What is wrong with `target`; nothing when Valet can be given it.
  static std::optional<Reason> problemOf(const QString& target);
  // Throws ValetProxyTargetError when `target` cannot be handed to Valet.
  static void refuseUnsafe(const QString& target);

  // The user-visible explanation.
  QString message() const;

  QString target;
  Reason reason;
};
