// Hands the list processor's evaluation, attribute reads and substring
// search to the pick-list extraction of the element-property library.
#pragma once

// Called once at start-up.
void LpRegisterElementPropsService();
