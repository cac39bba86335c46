/*
 * Sets both recorder switches on and defines the interface destructor.
 */
#include "foundation/activationListenerUnit.h"

bool ActivationListenerEnabled = true;
bool ActivationListenerEnabled2 = true;

TActivationListener::~TActivationListener() = default;
