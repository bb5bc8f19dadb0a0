// The connector classes as the table of operations behind the connector
// access functions of the database layer.
#pragma once

// Registers the spot-weld and fastener classes with the database layer.
void FemRegisterConnectorHooks();
