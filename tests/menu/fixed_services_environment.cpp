#include "menu/views/embedded_view_factory.h"
#include "valet/demo/fake_services_manager.h"

#include <gtest/gtest.h>

namespace {

// Menus rendered in these tests show a services grid over fixed services, so no test asks
// Homebrew (through the real shell) for the state of the machine's own services.
class FixedServicesEnvironment : public testing::Environment {
public:
  void SetUp() override {
    static FakeServicesManager* const services = new FakeServicesManager(
        {QStringLiteral("php"), QStringLiteral("nginx"), QStringLiteral("dnsmasq")},
        Service::Status::active);
    embeddedServicesModel() = []() -> ServicesManager& { return *services; };
  }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new FixedServicesEnvironment);

}  // namespace
