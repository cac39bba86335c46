#include "foundation/qzDbServerSpecificConnectSettings.h"
