// Hands the list processor's decoder with label lookups, its evaluation into
// handles, the sublist text and the keyword codes to the results utilities.
#pragma once

// Called once at start-up.
void LpRegisterResultsService();
