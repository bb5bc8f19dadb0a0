// Post-processing (VKI) objects.
#pragma once

constexpr int DB_STS_VKI_OBJECT_NOT_FOUND = 13000086;

// Removes the object from its sets (a set left empty goes too) and removes
// it, unless another object targets it (then nothing changes, 0). 13000086
// when no object has the id.
int DbDeleteVkiObject(int id);
