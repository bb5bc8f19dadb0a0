// Materials that follow the fields they use.
#pragma once

// Stores again, unchanged, the property values of every material that uses
// the field, so that the composites built from them are derived again.
// 0, a database status, or the status of the first store that failed.
int UpdateMaterialForFieldModify(int fieldId);

// Installs UpdateMaterialForFieldModify as the database's field-change hook.
void MatInstallFieldHooks();
