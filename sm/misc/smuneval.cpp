/*
 * Keeps a text with back-quoted parts in a variable's cell and expands it anew at each read.
 * Assignment puts a block in front of the cell's value: it holds the old value and the text, and
 * SM_TYPE_UNEVALUATED in the type byte marks it. A read builds a temporary cell of the same type
 * and shape and assigns the expansion there; resolving or dropping takes the block off and brings
 * the old value back. Expansions of these stored texts share one nesting counter, so a text that
 * leads back to itself comes to an end.
 */
#include "sm/misc/smuneval.h"

#include <cstddef>
#include <cstring>

#include "sm/execute/smexe.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltarg.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smexpand.h"
#include "sm/misc/smutil.h"
#include "utilities/memory/mem.h"

namespace {

// The block behind an unevaluated cell's value pointer.
struct SmUnevalBlock {
  // SmUnevalDrop puts this back, so the variable's ordinary storage is there again for the next
  // plain assignment.
  decltype(SmValue::value) previous;
  // The text runs on past the struct: the allocation adds its length, and this one char covers the
  // terminator.
  char text[1];
};

// Expansions in progress: a text that reads its own variable ends at this
// depth with the text as it stands.
int smUnevalDepth = 0;
constexpr int SM_UNEVAL_MAX_DEPTH = 8;

SmUnevalBlock* smUnevalBlock(const SmValue* cell) {
  if (!cell || !(cell->dataType & SM_TYPE_UNEVALUATED)) return nullptr;
  // A reference carries its target's type byte; the block is the target's.
  switch (cell->storageClass) {
    case SM_CLASS_GLOBAL_REF:
    case SM_CLASS_CLASSWIDE_REF:
    case SM_CLASS_STATIC_REF:
    case SM_CLASS_CALLER_REF:
      return nullptr;
    default:
      break;
  }
  return static_cast<SmUnevalBlock*>(cell->value.p);
}

// The expansion of the text as a new text (free with SmDynStrFree), or a
// plain copy when nothing came of it. Null when memory runs out.
char* smUnevalExpand(const char* text) {
  char* expanded = nullptr;
  // Eight calls may nest; the ninth finds the counter at 8, skips the expander and returns a plain
  // copy of its text.
  if (smUnevalDepth < SM_UNEVAL_MAX_DEPTH) {
    ++smUnevalDepth;
    expanded = SmExpandDynamic(text);
    --smUnevalDepth;
  }
  if (expanded) return expanded;
  SmDynStr copy;
  SmDynStrClear(&copy);
  if (!SmDynStrAppend(&copy, text)) {
    SmDynStrRelease(&copy);
    return nullptr;
  }
  return copy.data;
}

bool smUnevalHeldByPointer(const SmValue* cell) {
  return cell->storageClass == SM_CLASS_ELEMENT || cell->bounds != nullptr ||
         (cell->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
}

}  // namespace

const char* SmUnevalText(const SmValue* cell) {
  const SmUnevalBlock* block = smUnevalBlock(cell);
  return block ? block->text : nullptr;
}

void SmUnevalDrop(SmValue* cell) {
  SmUnevalBlock* block = smUnevalBlock(cell);
  if (!block) return;
  // Read before the block is freed, since the old value lives inside it.
  cell->value = block->previous;
  cell->dataType &= SM_TYPE_MASK;
  // A temporary copy's block is on the global temporaries list.
  if (!(cell->flags & SM_FLAG_TEMP_COPY)) MEM_FREE(MEM_APPL_SM, block);
}

void SmUnevalAssign(SmValue* cell, const char* text) {
  if (!text) text = "";
  SmValue* target = SmSymbFindTarget(cell);
  if (!target) {
    SmMsgCodeName(103, 7000047, cell && cell->name ? cell->name : "");
    return;
  }
  if (!std::strchr(text, '`')) {
    // Without the drop the assignment would meet a value pointer that leads to the block, not to
    // the variable's data.
    SmUnevalDrop(target);
    SmAssignFromText(target, text);
    return;
  }
  if (target->storageClass == SM_CLASS_ELEMENT) {
    char* expanded = smUnevalExpand(text);
    SmAssignFromText(target, expanded ? expanded : text);
    SmDynStrFree(expanded);
    return;
  }
  const size_t length = std::strlen(text);
  auto* block =
      static_cast<SmUnevalBlock*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(sizeof(SmUnevalBlock) + length)));
  if (!block) {
    SmMsgCode(103, 7000065);
    return;
  }
  // The text is copied before the drop because it may lie in the very block that the drop frees. A
  // failed allocation above leaves the variable as it was.
  std::memcpy(block->text, text, length + 1);
  SmUnevalDrop(target);
  // After the drop this is the plain value, so blocks do not stack up when texts are assigned in a
  // row.
  block->previous = target->value;
  target->value.p = block;
  target->dataType |= SM_TYPE_UNEVALUATED;
  if (target->flags & SM_FLAG_TEMP_COPY) SmExeTempAdd(-1, 5, block);
}

void SmUnevalAssignCell(SmValue* cell, SmValue* source) {
  SmValue* from = SmSymbResolve(source);
  const char* text = SmUnevalText(from);
  if (!text) {
    // Only a scalar string hands on its text; a number, an array or an unresolved source assigns
    // an empty text.
    SmUnevalAssign(cell, from && (from->dataType & SM_TYPE_MASK) == SM_TYPE_STRING && !from->bounds
                             ? static_cast<const char*>(SmSymbDataPtr(from))
                             : "");
    return;
  }
  if (SmSymbResolve(cell) == from) return;
  SmDynStr copy;
  SmDynStrClear(&copy);
  if (!SmDynStrAppend(&copy, text)) {
    SmDynStrRelease(&copy);
    SmMsgCode(103, 7000065);
    return;
  }
  SmUnevalAssign(cell, copy.data);
  SmDynStrRelease(&copy);
}

SmValue* SmUnevalValue(SmValue* cell) {
  const SmUnevalBlock* block = smUnevalBlock(cell);
  if (!block) return cell;
  char* expanded = smUnevalExpand(block->text);
  auto* temp = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmValue)));
  // Both allocations are tried before the test, so whichever succeeded is released here.
  if (!expanded || !temp) {
    SmDynStrFree(expanded);
    if (temp) MEM_FREE(MEM_APPL_SM, temp);
    SmMsgCode(103, 7000065);
    return nullptr;
  }
  SmSymbInit(temp);
  // From here on the temporaries list owns the cell, so the error return below frees only the
  // expansion.
  SmExeTempAdd(-1, 1, temp);
  // Assignable while the text is stored; a temporary afterwards.
  temp->storageClass = SM_CLASS_LOCAL;
  temp->dataType = cell->dataType & SM_TYPE_MASK;
  temp->maxLen = cell->maxLen;
  bool ok = true;
  if (cell->bounds) {
    int dims = cell->bounds[0];
    if (dims >= SM_VIRTUAL_DIMS) dims -= SM_VIRTUAL_DIMS;
    if (dims < 0) dims = 0;
    // One count, then two bounds per dimension: two dimensions take 5 integers, 20 bytes.
    const size_t bytes = sizeof(std::int32_t) * static_cast<size_t>(1 + 2 * dims);
    auto* bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(bytes)));
    if (bounds) {
      std::memcpy(bounds, cell->bounds, bytes);
      bounds[0] = dims;
      SmExeTempAdd(-1, 3, bounds);
    }
    temp->bounds = bounds;
    ok = bounds != nullptr;
  }
  if (ok && smUnevalHeldByPointer(temp)) {
    long long bytes = SmValueDataSize(temp);
    if (bytes < 1) bytes = 1;
    void* data = bytes < 0x7fffffff ? MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(bytes)) : nullptr;
    if (data) {
      std::memset(data, 0, static_cast<size_t>(bytes));
      SmExeTempAdd(-1, 5, data);
      temp->flags = SM_FLAG_TEMP_COPY;
    }
    temp->value.p = data;
    ok = data != nullptr;
  }
  if (!ok) {
    SmDynStrFree(expanded);
    SmMsgCode(103, 7000065);
    return nullptr;
  }
  SmAssignFromText(temp, expanded);
  SmDynStrFree(expanded);
  temp->storageClass = SM_CLASS_TEMPORARY;
  return temp;
}

void SmUnevalResolve(SmValue* cell) {
  cell = SmSymbResolve(cell);
  const SmUnevalBlock* block = smUnevalBlock(cell);
  if (!block) return;
  char* expanded = smUnevalExpand(block->text);
  // The expansion comes first, as the drop may free the text it reads. If it failed, the cell
  // keeps the restored previous value.
  SmUnevalDrop(cell);
  if (!expanded) {
    SmMsgCode(103, 7000065);
    return;
  }
  SmAssignFromText(cell, expanded);
  SmDynStrFree(expanded);
}

void SmBltUnevalAssign(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  if (!SmBltCount(argc, 2)) return;
  const char* text = SmBltStringArg(argv, 1);
  if (!text) return;
  SmUnevalAssign(&argv[0], text);
}

void SmBltEvaluateValueUneval(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  if (!SmBltCount(argc, 2)) return;
  const char* text = SmBltStringArg(argv, 1);
  if (!text) return;
  SmValue* target = SmSymbFindTarget(&argv[0]);
  if (!target) {
    SmMsgCodeName(103, 7000047, argv[0].name ? argv[0].name : "");
    return;
  }
  SmUnevalDrop(target);
  SmAssignStringExpanded(target, text);
}
