// The services of the loads and boundary conditions evaluation that the
// database access layer reaches through its hook tables.
#pragma once

// Evaluates the load/BC's FE regions and data for display (mode 0, no
// dynamic evaluation); 0 or the evaluation's status.
int LbcEvalFemLbcGraphicsById(int lbcId);

// Installs the evaluation for display and, for node equivalencing, the
// display type of a load/BC's variables and the test of nodes against its
// application regions.
void LbcRegisterDbHooks();
