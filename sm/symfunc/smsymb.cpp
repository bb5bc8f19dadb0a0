#include "sm/symfunc/smsymb.h"

#include "sm/interface/smvalue.h"

void SmSymbFree(SmValue* cell)
{
    if (!cell) return;
    const short index = cell->index;
    SmSymbInit(cell);
    cell->index = index;
}
