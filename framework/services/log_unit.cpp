// The module's own part in the shared log name: started when the library loads and ended when
// it unloads. Nothing else refers to it, so only modules that take the whole framework in (the
// plug-ins) carry it; programs and tests that link the framework do not.
#include "framework/services/log_name.h"
#include "framework/win/module.h"

namespace {

services::TBaseLog module_log(win::ThisModule());

}  // namespace
