// Host calls of the material utilities into the interpreter.
#pragma once

// Installs the script caller of the composite failure routine.
void SmRegisterMaterialCalls();
