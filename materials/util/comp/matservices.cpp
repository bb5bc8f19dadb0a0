/*
 * Publishes the resultant failure routine to loaded libraries, discarding the registration result.
 */
#include "materials/util/comp/matservices.h"

#include "materials/util/comp/matresfail.h"
#include "utilities/sys/dynlib.h"

void CmRegisterServices() { (void)UtlDynLibSetService(8, 0, reinterpret_cast<UtlServiceEntry>(&CmCreateResFailUser)); }
