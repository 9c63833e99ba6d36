#pragma once

#include "valet/domain_scanner.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that links a chosen folder as a Valet site. The rules live in AddSiteForm; the sheet
// shows them, and on Create links the folder in a background job and hands the new name back.
class AddSiteSheet : public QDialog {
  Q_OBJECT

public:
  // `linked` runs on the main thread once Valet has linked the folder, with the name and whether
  // the site should be secured. `sites` gives the sites a new name must not repeat; by default
  // Valet's published ones.
  AddSiteSheet(const QString& folder, std::function<void(const QString&, bool)> linked,
               QWidget* parent, std::function<ValetSites()> sites = publishedSites);

  static ValetSites publishedSites();

  QLineEdit* nameField() const { return name; }
  QPushButton* createButton() const { return create; }
  QCheckBox* secureBox() const { return secure; }
  QLabel* errorLabel() const { return error; }
  QLabel* previewLabel() const { return preview; }

  // The site name a folder proposes: its last component, blanks as dashes.
  static QString proposedName(const QString& folder);

  void createLink();

private:
  void validate();
  void updateTexts();

  QString folder;
  std::function<void(const QString&, bool)> linked;
  std::function<ValetSites()> sites;
  QLineEdit* name;
  QLabel* preview;
  QCheckBox* secure;
  QPushButton* create;
  QLabel* error;
  bool linking = false;
};
