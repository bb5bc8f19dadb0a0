// Fills the service tables that loaded results libraries receive through
// their SlApiInit with the routines of the database, interpreter and results
// layers.
#pragma once

// Called once at start-up.
void DrRegisterServiceTables();
