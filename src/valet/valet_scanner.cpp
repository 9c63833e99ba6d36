/*
 * Creates a new ValetDomainScanner per call, returned as a DomainScanner.
 */
#include "valet/valet_scanner.h"

#include "valet/valet_domain_scanner.h"

std::shared_ptr<DomainScanner> ValetScanner::makeDefault() {
  return std::make_shared<ValetDomainScanner>();
}
