/*
 * Keeps the variables that the functions of a class share, in a linked list of blocks, one per
 * class name, which lives as long as the program. While a class is being compiled,
 * SmClassFindSymbol gives the function a reference symbol that copies the shape of a class
 * variable and points at its cell. For a finished function record, SmClassBindFunction sets those
 * pointers by name, adding variables the class lacks and refusing ones of another shape. The cells
 * belong to the blocks and the references only borrow them, so clearing a class ends the life of
 * everything its references point at.
 */
#include "sm/symfunc/smclass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smout.h"
#include "sm/misc/smuneval.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

namespace {

// Storage of one class. The block owns the cells array and each cell in it; the first count
// entries are in use, in the order they were added. The cells are allocated one by one, so growing
// the array never moves a variable that references point at.
struct SmClassBlock {
  char name[32];
  SmValue** cells;
  int count;
  int capacity;
  SmClassBlock* next;
};

// An empty compiling name means that no class is being compiled, and SmClassFindSymbol then finds
// nothing.
struct SmClassState {
  SmClassBlock* blocks = nullptr;
  char compiling[32] = "";
};

SmClassState& smClass() {
  static SmClassState state;
  return state;
}

SmClassBlock* smClassFind(const char* name) {
  for (SmClassBlock* b = smClass().blocks; b; b = b->next)
    if (StrCmpNoCase(b->name, name) == 0) return b;
  return nullptr;
}

// Bytes taken by a bounds array whose first element is the number of dimensions: 4 for that count
// and 8 for each dimension, so two dimensions take 20. A count of SM_VIRTUAL_DIMS or more marks a
// virtual array, whose bounds have a fixed size of 36. Null bounds, a scalar, give 0.
int smClassBoundsBytes(const std::int32_t* bounds) {
  if (!bounds) return 0;
  return bounds[0] >= SM_VIRTUAL_DIMS ? 36 : bounds[0] * 8 + 4;
}

// Takes the name pointer first, since the name is released only after SmSymbFree has worked on the
// cell. The virtual storage goes before that too, while the bounds and flags that tell how the
// value is stored can still be read.
void smClassFreeCell(SmValue* cell) {
  char* name = cell->name;
  SmUnevalDrop(cell);
  if (cell->bounds && cell->bounds[0] >= SM_VIRTUAL_DIMS) SmVirtualFree(cell, 1);
  if (cell->flags & SM_FLAG_VIRTUAL_STRING) SmVirtStrFree(cell, 1);
  SmSymbFree(cell);
  if (name) MEM_FREE(MEM_APPL_SM, name);
  MEM_FREE(MEM_APPL_SM, cell);
}

void smClassFreeBlock(SmClassBlock* block) {
  for (int i = 0; i < block->count; ++i) smClassFreeCell(block->cells[i]);
  if (block->cells) MEM_FREE(MEM_APPL_SM, block->cells);
  MEM_FREE(MEM_APPL_SM, block);
}

// Finds the block of the class or makes an empty one; null only when memory runs out. The zero
// fill gives a new block no cells, no capacity and no successor.
SmClassBlock* smClassBlockFor(const char* className) {
  SmClassBlock* block = smClassFind(className);
  if (block) return block;
  block = static_cast<SmClassBlock*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmClassBlock)));
  if (!block) return nullptr;
  std::memset(block, 0, sizeof *block);
  StrCopyN(block->name, className, 31);
  // Appended at the end: dumps and clears go in order of definition.
  SmClassBlock** tail = &smClass().blocks;
  while (*tail) tail = &(*tail)->next;
  *tail = block;
  return block;
}

void smClassDumpLine(const char* text);
// Target of the dump in progress; null means standard output. It lives outside SmClassDump because
// the callback passed to SmFoldLine receives nothing but the text.
FILE* smClassDumpFile = nullptr;

void smClassDumpLine(const char* text) { std::fprintf(smClassDumpFile ? smClassDumpFile : stdout, "%s\n", text); }

}  // namespace

void SmClassSetCompiling(const char* name) { StrCopyN(smClass().compiling, name ? name : "", 31); }

const char* SmClassCompiling() { return smClass().compiling; }

SmValue* SmClassGetVar(const char* className, const char* varName) {
  if (!className || !varName) return nullptr;
  const SmClassBlock* block = smClassFind(className);
  if (!block) return nullptr;
  for (int i = 0; i < block->count; ++i)
    if (block->cells[i]->name && StrCmpNoCase(block->cells[i]->name, varName) == 0) return block->cells[i];
  return nullptr;
}

// Makes all allocations before touching the class's list of cells, so that one test decides and
// one path undoes them. The block may have been created by then and stays behind, empty, when a
// later step fails.
SmValue* SmClassAddVar(const char* className, const SmValue* symbol) {
  SmClassBlock* block = smClassBlockFor(className);
  auto* cell = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmValue)));
  const size_t nameBytes = std::strlen(symbol->name ? symbol->name : "") + 1;
  char* name = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(nameBytes)));
  const int boundsBytes = smClassBoundsBytes(symbol->bounds);
  auto* bounds =
      boundsBytes ? static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(boundsBytes))) : nullptr;
  bool ok = block && cell && name && (boundsBytes == 0 || bounds);
  // A full array doubles, from 8 to 16 to 32 entries. The old array is freed only once the new one
  // exists, so a failed allocation leaves the block as it was.
  if (ok && block->count == block->capacity) {
    const int capacity = block->capacity ? block->capacity * 2 : 8;
    auto* cells = static_cast<SmValue**>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(capacity * sizeof(SmValue*))));
    if (cells) {
      if (block->count) std::memcpy(cells, block->cells, block->count * sizeof(SmValue*));
      if (block->cells) MEM_FREE(MEM_APPL_SM, block->cells);
      block->cells = cells;
      block->capacity = capacity;
    }
    ok = cells != nullptr;
  }
  void* data = nullptr;
  long long bytes = 0;
  if (ok) {
    SmSymbInit(cell);
    cell->storageClass = SM_CLASS_CLASS_CELL;
    cell->dataType = symbol->dataType & SM_TYPE_MASK;
    cell->maxLen = symbol->maxLen;
    // Of the symbol's flags only the virtual string one describes the shape; the others are not
    // carried over.
    cell->flags = symbol->flags & SM_FLAG_VIRTUAL_STRING;
    std::memcpy(name, symbol->name ? symbol->name : "", nameBytes);
    cell->name = name;
    if (bounds) std::memcpy(bounds, symbol->bounds, static_cast<size_t>(boundsBytes));
    cell->bounds = bounds;
    const bool virtualArray = bounds && bounds[0] >= SM_VIRTUAL_DIMS;
    // Arrays and strings keep their data behind value.p and need a buffer, while a numeric scalar
    // lives in the cell itself. A virtual array gets no buffer here.
    const bool byPointer = bounds || cell->dataType == SM_TYPE_STRING;
    if (byPointer && !virtualArray) {
      // A virtual string starts with a 2 byte buffer and a maximum length of 1, whatever length
      // the symbol has. Other data is sized from the cell, which is why type, length and bounds
      // are set before this.
      bytes = (cell->flags & SM_FLAG_VIRTUAL_STRING) ? 2 : SmValueDataSize(cell);
      if (cell->flags & SM_FLAG_VIRTUAL_STRING) cell->maxLen = 1;
      data = bytes > 0 && bytes < 0x7fffffff ? MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(bytes)) : nullptr;
      ok = data != nullptr;
    }
  }
  // The data buffer needs no release here: it is the last thing allocated, so it is null whenever
  // ok is false.
  if (!ok) {
    if (cell) MEM_FREE(MEM_APPL_SM, cell);
    if (name) MEM_FREE(MEM_APPL_SM, name);
    if (bounds) MEM_FREE(MEM_APPL_SM, bounds);
    SmMsgCodeName(6, 7000065, symbol->name);
    return nullptr;
  }
  if (data) {
    std::memset(data, 0, static_cast<size_t>(bytes));
    cell->value.p = data;
  }
  block->cells[block->count++] = cell;
  return cell;
}

// Looks the name up among the class's variables and wraps the match in a new symbol of the
// function. Type, length, virtual string flag and bounds are copied, so that SmClassBindFunction
// can later compare them with the class variable.
SmValue* SmClassFindSymbol(const char* name) {
  const char* className = smClass().compiling;
  if (!className[0] || !SmSymbInFunction()) return nullptr;
  SmValue* variable = SmClassGetVar(className, name);
  if (!variable) return nullptr;
  SmValue* symbol = SmSymbCreate(variable->name, variable->dataType, SM_CLASS_CLASSWIDE_REF);
  if (!symbol) return nullptr;
  symbol->maxLen = variable->maxLen;
  symbol->flags = static_cast<std::uint16_t>(symbol->flags | (variable->flags & SM_FLAG_VIRTUAL_STRING));
  const int boundsBytes = smClassBoundsBytes(variable->bounds);
  if (boundsBytes) {
    symbol->bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(boundsBytes)));
    if (!symbol->bounds) {
      SmSymbFree(symbol);
      SmMsgCode(6, 7000065);
      return nullptr;
    }
    std::memcpy(symbol->bounds, variable->bounds, static_cast<size_t>(boundsBytes));
  }
  symbol->value.ref = variable;
  // Even a scalar adds 24, and an array of two dimensions adds 44. A function with any such
  // reference thus has a classSize other than zero, which SmClassBindFunction tests first.
  SmSymbCurrentRecord()->classSize += boundsBytes + 24;
  return symbol;
}

namespace {

// A class variable that a reference of this type, length and bounds may use.
bool smClassSameShape(const SmValue* variable, const SmValue* symbol) {
  const int type = symbol->dataType & SM_TYPE_MASK;
  if ((variable->dataType & SM_TYPE_MASK) != type) return false;
  const bool virtualA = (variable->flags & SM_FLAG_VIRTUAL_STRING) != 0;
  const bool virtualB = (symbol->flags & SM_FLAG_VIRTUAL_STRING) != 0;
  // Fixed strings must agree in maximum length. Between two virtual strings the length is not
  // compared, since SmClassAddVar sets it to 1 in the class variable.
  if (type == SM_TYPE_STRING && (virtualA != virtualB || (!virtualA && variable->maxLen != symbol->maxLen)))
    return false;
  const int bytes = smClassBoundsBytes(symbol->bounds);
  if (bytes != smClassBoundsBytes(variable->bounds)) return false;
  return bytes == 0 || std::memcmp(variable->bounds, symbol->bounds, static_cast<size_t>(bytes)) == 0;
}

}  // namespace

// Adding a missing variable uses the symbol's own shape. A reference counts as unbound, with a
// null pointer, both when the shapes differ and when the variable cannot be created.
int SmClassBindFunction(SmFunction* record) {
  if (!record || !record->symbols || record->classSize == 0) return 0;
  const char* dot = std::strchr(record->name, '.');
  if (!dot || dot == record->name) return 0;
  char className[32];
  // For "Acct.Open.Now" the first dot is at offset 4 and the class is "Acct". A longer part is cut
  // to 31 characters to leave room for the terminator.
  const size_t length = std::min<size_t>(static_cast<size_t>(dot - record->name), sizeof className - 1);
  std::memcpy(className, record->name, length);
  className[length] = '\0';
  int unbound = 0;
  for (int i = 0; i < record->symbolCount; ++i) {
    SmValue* symbol = record->symbols[i];
    if (!symbol || symbol->storageClass != SM_CLASS_CLASSWIDE_REF || !symbol->name) continue;
    SmValue* variable = SmClassGetVar(className, symbol->name);
    if (!variable) variable = SmClassAddVar(className, symbol);
    if (variable && !smClassSameShape(variable, symbol)) variable = nullptr;
    symbol->value.ref = variable;
    if (!variable) ++unbound;
  }
  return unbound;
}

int SmClearClass(const char* name, int quiet) {
  int freed = 0;
  // Walks by the address of the link rather than of the block, so unlinking the first block needs
  // no special case. After a removal the link already leads to the next block and must not be
  // advanced.
  SmClassBlock** link = &smClass().blocks;
  while (*link) {
    SmClassBlock* block = *link;
    if (name && StrCmpNoCase(block->name, name) != 0) {
      link = &block->next;
      continue;
    }
    *link = block->next;
    if (!quiet) {
      char line[80];
      std::snprintf(line, sizeof line, "Freeing class storage for %s", block->name);
      SmOutInfo(line);
    }
    smClassFreeBlock(block);
    ++freed;
  }
  return freed;
}

void SmClassDump(const char* className, const char* fileName) {
  const SmClassBlock* block = className ? smClassFind(className) : nullptr;
  if (!block) {
    std::fprintf(stderr, "\n***Class %s not found\n", className ? className : "");
    return;
  }
  smClassDumpFile = fileName && *fileName ? std::fopen(fileName, "w") : nullptr;
  std::fprintf(smClassDumpFile ? smClassDumpFile : stdout, "Class %s ---- %d variables\n", block->name, block->count);
  for (int i = 0; i < block->count; ++i) {
    SmValue* cell = block->cells[i];
    SmDynStr text;
    SmDynStrClear(&text);
    SmValueDeclText(cell, cell->name, &text);
    SmDynStrAppend(&text, " =\t");
    SmValueToText(cell, 1, &text);
    if (text.data) SmFoldLine(text.data, 71, "\t", 2, smClassDumpLine);
    SmDynStrRelease(&text);
  }
  if (smClassDumpFile) std::fclose(smClassDumpFile);
  // The handle has just been closed, so the callback must not find it again.
  smClassDumpFile = nullptr;
}

void SmClassClearMarks() {
  for (SmClassBlock* b = smClass().blocks; b; b = b->next)
    for (int i = 0; i < b->count; ++i) b->cells[i]->flags &= static_cast<std::uint16_t>(~SM_FLAG_MARK);
}
