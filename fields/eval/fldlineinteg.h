// Field values for the field-weighted line integrals of trimmed surfaces.
#pragma once

// The value of a field at one point (x, y, z): 0, or the field evaluator's
// status.
int FldLineIntegFieldValue(int fieldId, const float* point, float* value);
// Puts FldLineIntegFieldValue into the line integrals' table.
void FldInstallLineIntegHook();
