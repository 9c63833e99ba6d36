#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that sets up a Valet proxy. The rules live in AddProxyForm; on Create the sheet closes
// at once and hands domain, subject and the HTTPS choice to `create`.
class AddProxySheet : public QDialog {
  Q_OBJECT

public:
  AddProxySheet(
      std::function<void(const QString& domain, const QString& subject, bool secure)> create,
      QWidget* parent);

  QLineEdit* domainField() const { return domain; }
  QLineEdit* subjectField() const { return subject; }
  QPushButton* createButton() const { return createProxy; }
  QCheckBox* secureBox() const { return secure; }
  QLabel* errorLabel() const { return error; }
  QLabel* previewLabel() const { return preview; }

private:
  void edited();
  bool validate();
  void updateTexts();

  QLineEdit* subject;
  QLineEdit* domain;
  QLabel* preview;
  QCheckBox* secure;
  QPushButton* createProxy;
  QLabel* error;
};
