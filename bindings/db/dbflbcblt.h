// Load/BC bindings: the marker, FE-data, type-definition, variable,
// input-data and type-query built-ins registered by DbFlbcBltRegister.
#pragma once

// Registers the load/BC built-ins by script name, in table order.
void DbFlbcBltRegister();
