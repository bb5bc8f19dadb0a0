// Built-ins of the geometry database services for the command language:
// labels, topology ids and counts, CAD origin, IGES-origin entities of a
// group, the global transform, geometry tracking, general surfaces and
// solid replacement.
// Output arrays shorter than what a service writes get scratch room; the
// script keeps what fits.
#pragma once

struct SmValue;

void SmBltSgmDbModifyEntityLabel(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetEdgeVertexIds(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetTypeEntityNum(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbCountLabeledEntity(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetNumEntityTypes(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetGenFaceEdgeIds(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetGenFaceVertexIds(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetGenBodyFaceIds(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetNumFacesBody(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetPoint(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetCompanyOfOrigin(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetNumEdgesFace(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetGenBodyVertexIds(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetNumVerticesSurface(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetNumVerticesBody(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetNumLoopsFace(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetCadBodyName(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbCountIgesInGroup(int argc, SmValue* argv, SmValue* result);
// The ids array gets room for every labelled entity of the form's kind.
void SmBltSgmDbGetIgesInGroup(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbInitGlobalTransform(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbExitGlobalTransform(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbInitGeometryTracking(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbExitGeometryTracking(int argc, SmValue* argv, SmValue* result);
// The general-surface image of a stored surface (a CAD face's trimmed
// image, any other surface's blob): its size in words, and the image into a
// real array given room for the buffer size.
void SmBltSgmDbGetGenSurfaceSize(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbGetGenSurface(int argc, SmValue* argv, SmValue* result);
// The blob must be whole (7000005 otherwise, nothing modified).
void SmBltSgmDbModifySolid(int argc, SmValue* argv, SmValue* result);
void SmBltSgmDbIsSolidOpen(int argc, SmValue* argv, SmValue* result);

// Registers the geometry database built-ins in their table's order.
void SgmDbBltRegisterRows();
// Adds the rows' registrar to the interpreter's built-in registry.
void SgmDbBltRegister();
