// Function record of a compiled command-language function.
#pragma once

#include <cstdint>

struct SmValue;

constexpr std::int32_t SM_FUNC_REVISION = 113;
constexpr std::int32_t SM_FUNC_SECURE_BIT = 0x40000;
// State flags.
constexpr std::int32_t SM_FUNC_RESOLVED = 0x1;
// While this is set, the function table neither frees nor evicts the record.
constexpr std::int32_t SM_FUNC_RUNNING = 0x2;
// Without this flag, an evicted function is first written to the temporary library.
constexpr std::int32_t SM_FUNC_IN_LIBRARY = 0x4;
constexpr std::int32_t SM_FUNC_GLOBAL = 0x8;

struct SmFunction {
  char name[32];
  char reserved[32];
  char compileTime[16];
  std::int32_t revision;
  std::int32_t symbolCount;
  std::int32_t codeLength;
  std::int32_t staticSize;
  std::int32_t localSize;
  SmValue** symbols;
  std::int32_t dataSize;
  // In the function table, a null pointer here marks the slot as free.
  unsigned char* code;
  void* localStorage;
  std::int32_t spare1;
  void* dataArea;
  std::int32_t stateFlags;
  std::int32_t statement;
  std::int32_t codeOffset;
  std::int32_t controlRecords;
  // Zero makes SmClassBindFunction skip the record.
  std::int32_t classSize;
  std::int32_t spare2;
};
