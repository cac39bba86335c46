#pragma once
// The program's real wizard steps over the database, web and storing units.

#include "wizard/ZorvantDbSteps.h"
#include "wizard/ZorvantSteps.h"

// The steps with connections made by `settings` (tests point them at their server)
// and the sources' addresses as they are set; the program's steps (CreateZorvantSteps())
// read the addresses of the program's own ini file before every download.
std::unique_ptr<IZorvantSteps> CreateZorvantSteps(TZorvantConnectSettingsFactory settings);
