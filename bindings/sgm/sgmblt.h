// Built-ins of the geometry services for the command language.
#pragma once

// Hands the geometry processing mode (SgmSetProcessingMode) to the
// interpreter's sys_poll_option, which sets it and answers the mode before;
// -1 only asks.
void SgmBltRegister();
