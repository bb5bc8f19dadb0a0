// Kernel routines of the CAD link that the geometry evaluators take through
// their hook tables.
#pragma once

// The parameter box of a solid-modeller face: (u low, u high) and (v low,
// v high), the unit box unless the kernel gives the face's own; v clamped
// into [-pi/2, pi/2] for a face on a sphere. 0 or the kernel's error code.
int PsFaceGetUvBox(int face, double* uBox, double* vBox);

// Fills the evaluators' table of solid-modeller derivatives and their entry
// for curves held by the modeller.
void PsRegisterEvalHooks();
