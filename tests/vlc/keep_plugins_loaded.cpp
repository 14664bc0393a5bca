// Under AddressSanitizer the leak check runs at exit. libVLC unloads its
// plugins with the last instance and leaves some of their allocations behind,
// reported without names; one instance kept for the whole process keeps the
// plugins and what they hold alive, so the check reports only real leaks
// (a media or media player whose last reference was lost).
#include <gtest/gtest.h>

#include "QmlAvConfig.h"

#if defined(__SANITIZE_ADDRESS__)
namespace {

class keep_plugins_loaded : public ::testing::Environment {
public:
    void SetUp() override { QmlAvConfig::instance().acquireInstance(); }
};

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new keep_plugins_loaded);

}  // namespace
#endif
