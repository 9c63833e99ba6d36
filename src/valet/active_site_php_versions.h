#pragma once

#include "base/jobs/active_instance.h"
#include "valet/site_php_versions.h"

// The process-wide PHP facts that sites read: those of PhpEnv::shared() unless a test put others
// in place.
class ActiveSitePhpVersions : public ActiveInstance<SitePhpVersions, ActiveSitePhpVersions> {
public:
  static std::shared_ptr<SitePhpVersions> makeDefault();
};
