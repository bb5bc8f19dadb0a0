// Element-property bindings of property sets, property regions and their
// values, region contents, selections, analysis elements and beam sections:
// the rows of the element-property registration table that follow the
// element-type and option rows.
#pragma once

// Registers those built-ins by script name, in table order.
void DbFepBltRegisterRegionRows();
