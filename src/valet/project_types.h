#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The kinds of project a site can be, told by a Composer package or, for projects without a
// telling package, by files in the project folder. Both tables are fixed.

struct PackageProjectType {
  QString package;
  QString projectType;
};

struct ProjectTypeMarkers {
  QString projectType;
  // Relative to the project folder, each beginning with "/".
  QStringList markerPaths;
};

const QList<PackageProjectType>& composerPackageProjectTypes();
const QList<ProjectTypeMarkers>& projectTypeMarkerFiles();

// The project type that a Composer package stands for, if any.
std::optional<QString> projectTypeOfPackage(const QString& package);

// The first type of the marker table (in table order) with at least one marker present in
// `folder`, files and folders alike, through the active file system. Every marker of a type is
// looked at.
std::optional<QString> detectProjectTypeFromFiles(const QString& folder);
