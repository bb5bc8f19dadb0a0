// Built-ins of the geometry utilities for the command language.
#pragma once

struct SmValue;

// sgm_u_surface_planar(surface blob, tolerance, OUT flag): flag 1 when the
// surface is planar within the tolerance, else 0; the result is 0, or
// 38000451 when a point of the surface cannot be computed. A blob shorter
// than its own length word is reported (7000005) and not read.
void SmBltSgmUSurfacePlanar(int argc, SmValue* argv, SmValue* result);

// Registers the geometry utility built-ins whose routines are present.
void SgmBltUtilRegisterRows();
// Adds the rows' registrar to the interpreter's built-in registry.
void SgmBltUtilRegister();
