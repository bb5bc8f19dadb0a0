// Start-up of a translator run after the banner: identity, allocator,
// interpreter, the session listeners and hooks of every subsystem, field and
// material hooks, solver choice.
#pragma once

void zepStartUp();
