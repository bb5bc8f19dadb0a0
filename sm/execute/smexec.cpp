#include "sm/interface/smexec.h"

#include "sm/interface/smvalue.h"

void SmExecString(const char*, SmValue* result)
{
    if (result) result->dataType = SM_TYPE_NONE;
}
