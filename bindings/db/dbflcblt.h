// Load-case and job bindings: the load-case, job, analysis-step,
// parameter-set and identifier built-ins registered by DbFlcBltRegister.
#pragma once

// Registers the load-case and job built-ins by script name, in table order.
void DbFlcBltRegister();
