// The machine's memory sizes (POSIX with the Linux sysinfo call).
#pragma once

namespace os {

// The machine's physical memory, and its physical memory with the swap
// space, in bytes; 0 when they cannot be read.
long long physicalMemoryBytes();
long long virtualMemoryBytes();

}  // namespace os
