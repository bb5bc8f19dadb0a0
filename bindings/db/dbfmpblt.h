// Material bindings: the material-model, material and property-value
// built-ins registered by DbFmpBltRegister.
#pragma once

// Registers the material built-ins by script name, in table order.
void DbFmpBltRegister();
