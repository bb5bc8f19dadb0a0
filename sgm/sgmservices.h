// The geometry routines offered to loaded libraries through the service
// tables.
#pragma once

// Registers the blob size, the surface blob read and the surface evaluation
// as entries 29, 30 and 32 of service 11.
void SgmRegisterServices();
