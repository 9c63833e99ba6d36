#pragma once

#include "domain_list/domain_actions.h"
#include "domain_list/domain_list_window.h"

#include <functional>
#include <memory>
#include <vector>

// The domain list as the application shows it: the window, its row menus and their actions. Made
// on first show and kept for the rest of the process; closing the window only hides it.
class DomainListController {
public:
  explicit DomainListController(
      std::shared_ptr<DelayedCalls> calls = std::make_shared<TimerDelayedCalls>(),
      DomainList::Source source = DomainList::publishedDomains());

  DomainListWindow& window() { return *view; }
  DomainActions& actions() { return domainActions; }

  // The applications found at start-up that a site can be opened with.
  std::function<std::vector<std::shared_ptr<const Application>>()> detectedApplications = [] {
    return std::vector<std::shared_ptr<const Application>>{};
  };

  // The menu of the entry selected now, from the state at this moment.
  RowMenu menuFor(const DomainEntry& entry) const;

  void show();

private:
  std::unique_ptr<DomainListWindow> view;
  DomainActions domainActions;
};
