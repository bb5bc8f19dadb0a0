// How the interpreter's loops take their handlers: inlined into the loop,
// one jump per instruction. Under AddressSanitizer each handler is a
// function of its own instead: the sanitizers' checks in every handler
// make a loop a function of tens of thousands of blocks, which the
// optimiser's passes over its jumps take minutes to compile, while the
// handlers on their own compile in seconds.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define SM_EXE_HANDLERS_OUT_OF_LINE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SM_EXE_HANDLERS_OUT_OF_LINE 1
#endif
#endif

#ifdef SM_EXE_HANDLERS_OUT_OF_LINE
#define SM_EXE_HANDLER [[gnu::noinline]]
#else
#define SM_EXE_HANDLER [[gnu::always_inline]] inline
#endif
