// The composite routine offered to loaded libraries through the service
// tables.
#pragma once

// Registers CmCreateResFailUser as entry 0 of service 8.
void CmRegisterServices();
