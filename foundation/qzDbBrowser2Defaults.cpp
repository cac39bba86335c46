/*
 * Defines the shared grid options pointer, which starts as nullptr.
 */
#include "foundation/qzDbBrowser2Defaults.h"

TBrowser2Options *Browser2Options = nullptr;
