#pragma once
// The program's real wizard steps over the database, web and storing units.

#include "wizard/ZorvantDbSteps.h"
#include "wizard/ZorvantSteps.h"

// The steps with connections made by `settings` (tests point them at their server).
std::unique_ptr<IZorvantSteps> CreateZorvantSteps(TZorvantConnectSettingsFactory settings);
