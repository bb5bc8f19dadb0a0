// Built-ins of the geometry services for the command language.
#pragma once

struct SmValue;

// sys_poll_option(mode): sets the geometry processing mode and answers the
// mode before; -1 only asks.
void SmBltSysPollOption(int argc, SmValue* argv, SmValue* result);

// Adds the registrar of these built-ins to the interpreter's built-in
// registry (SmBltAddRegistrar), so that they come back whenever the
// registry is made afresh.
void SgmBltRegister();
