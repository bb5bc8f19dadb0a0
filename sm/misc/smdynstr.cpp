// Growable text buffer, value text in write and literal form, declaration
// text and the folding of long script lines.
#include "sm/misc/smdynstr.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"

// Only zeroes the fields and frees nothing. A buffer that owns storage must be released, or have
// its data pointer taken over, before this call. It also resets failed and forgets any lent room.
void SmDynStrClear(SmDynStr* buffer) { std::memset(buffer, 0, sizeof *buffer); }

// With null room or a size below 1 the buffer is simply empty and allocates on its first append.
// The size counts the NUL, so 16 bytes hold 15 characters before the text moves to allocated
// storage.
void SmDynStrLend(SmDynStr* buffer, char* room, int size) {
  SmDynStrClear(buffer);
  if (!room || size < 1) return;
  room[0] = '\0';
  buffer->room = room;
  buffer->data = room;
  buffer->capacity = size;
}

namespace {

// Whether the text lies in allocated storage of the buffer's own.
bool smDynStrOwned(const SmDynStr* buffer) { return buffer->data && buffer->data != buffer->room; }

}  // namespace

// The text must not point into this buffer, because growing can release the storage it lies in.
// For the same reason the returned pointer holds only until a later append grows the buffer.
char* SmDynStrAppendN(SmDynStr* buffer, int count, const char* text) {
  if (buffer->failed || count < 1) return nullptr;
  // The comparison keeps one byte for the NUL: with capacity 256 and an empty buffer, 255
  // characters fit and 256 make it grow. The sum is taken in long long so that it cannot overflow
  // int.
  if (static_cast<long long>(buffer->length) + count >= buffer->capacity) {
    // Rounds up to a multiple of 256 with room for the NUL: 10 characters in an empty buffer give
    // 267 / 256 * 256 = 256, and 300 give 557 / 256 * 256 = 512.
    const long long capacity = (static_cast<long long>(buffer->length) + count + 257) / 256 * 256;
    void* grown = nullptr;
    // Capacity is stored as an int, so a larger request leaves grown null and takes the same path
    // as a failed allocation.
    if (capacity < 0x7fffffff) {
      if (smDynStrOwned(buffer)) {
        grown = MEM_REALLOC(MEM_APPL_SM, buffer->data, static_cast<unsigned>(capacity));
      } else {
        grown = MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(capacity));
        // Text held in the lent room moves to the new storage.
        if (grown && buffer->data) std::memcpy(grown, buffer->data, static_cast<size_t>(buffer->length) + 1);
      }
    }
    // A failure discards all text gathered so far and sets failed, so later appends do nothing
    // until the buffer is cleared or released. Callers can therefore append many pieces and test
    // failed once at the end.
    if (!grown) {
      SmMsgCode(103, 7000065);
      if (smDynStrOwned(buffer)) MEM_FREE(MEM_APPL_SM, buffer->data);
      SmDynStrClear(buffer);
      buffer->failed = 1;
      return nullptr;
    }
    if (!buffer->data) static_cast<char*>(grown)[0] = '\0';
    buffer->data = static_cast<char*>(grown);
    buffer->capacity = static_cast<int>(capacity);
  }
  char* at = buffer->data + buffer->length;
  std::memcpy(at, text, static_cast<size_t>(count));
  buffer->length += count;
  buffer->data[buffer->length] = '\0';
  return at;
}

// Null is returned for null text and also for empty text, so a null answer alone does not mean
// that an allocation failed.
char* SmDynStrAppend(SmDynStr* buffer, const char* text) {
  return text ? SmDynStrAppendN(buffer, static_cast<int>(std::strlen(text)), text) : nullptr;
}

// Cuts the storage to the text and its NUL; lent room is left alone. If the reallocation fails,
// the larger block stays in use. The next append after a successful shrink has to grow again.
void SmDynStrShrink(SmDynStr* buffer) {
  if (buffer->failed || !smDynStrOwned(buffer)) return;
  void* shrunk = MEM_REALLOC(MEM_APPL_SM, buffer->data, static_cast<unsigned>(buffer->length + 1));
  if (!shrunk) return;
  buffer->data = static_cast<char*>(shrunk);
  buffer->capacity = buffer->length + 1;
}

// For text whose pointer was taken out of a buffer, such as the result of SmExpandDynamic. Lent
// room must not be passed here.
void SmDynStrFree(char* text) {
  if (text) MEM_FREE(MEM_APPL_SM, text);
}

// Frees only storage the buffer allocated; lent room stays with the caller. The buffer is empty
// afterwards and can be used again, but no longer knows the lent room.
void SmDynStrRelease(SmDynStr* buffer) {
  if (smDynStrOwned(buffer)) MEM_FREE(MEM_APPL_SM, buffer->data);
  SmDynStrClear(buffer);
}

namespace {

void smTextReal(float value, std::string* out) {
  char text[48];
  std::snprintf(text, sizeof text, "%0.8G", static_cast<double>(value));
  *out = text;
  // %G drops the point from whole numbers, so 3 would read as an integer; it becomes "3." here.
  // 1E+10 already shows that it is real and stays as it is.
  if (!std::strpbrk(text, ".Ee")) out->push_back('.');
}

void smTextElement(const SmValue* cell, const char* element, int mode, SmDynStr* buffer) {
  const int type = cell->dataType & SM_TYPE_MASK;
  char text[48];
  std::int32_t word = 0;
  // Other types occupy four bytes, copied so that alignment does not matter. A string is left out
  // because its storage may be shorter than that.
  if (type != SM_TYPE_STRING) std::memcpy(&word, element, 4);
  switch (type) {
    case SM_TYPE_INTEGER: {
      // The digits printf's %d gives.
      const auto end = std::to_chars(text, text + sizeof text - 1, word).ptr;
      SmDynStrAppendN(buffer, static_cast<int>(end - text), text);
      return;
    }
    case SM_TYPE_REAL: {
      float r;
      std::memcpy(&r, &word, 4);
      std::string s;
      smTextReal(r, &s);
      SmDynStrAppend(buffer, s.c_str());
      return;
    }
    case SM_TYPE_LOGICAL:
      SmDynStrAppend(buffer, word ? "TRUE" : "FALSE");
      return;
    case SM_TYPE_STRING: {
      std::string s;
      if (mode == 0) s.push_back('"');
      for (const char* c = element; *c; ++c) {
        // Newlines are dropped in both modes. A quote is doubled in the literal form and dropped
        // in the write form: a"b gives "a""b" or ab.
        if (*c == '\n') continue;
        if (*c == '"') {
          if (mode == 0) s += "\"\"";
          continue;
        }
        s.push_back(*c);
      }
      if (mode == 0) s.push_back('"');
      SmDynStrAppend(buffer, s.c_str());
      return;
    }
    case SM_TYPE_WIDGET:
      // The step through uint32_t prevents sign extension where long has 64 bits, so a word of -1
      // prints as ffffffff.
      std::snprintf(text, sizeof text, "(Widget(%lx))", static_cast<unsigned long>(static_cast<std::uint32_t>(word)));
      SmDynStrAppend(buffer, text);
      return;
    default:
      std::snprintf(text, sizeof text, "?%lx?", static_cast<unsigned long>(static_cast<std::uint32_t>(word)));
      SmDynStrAppend(buffer, text);
      return;
  }
}

}  // namespace

// A scalar becomes one element text. An array is walked in storage order with the last subscript
// running fastest; the literal form brackets each dimension, while the write form puts a single
// blank between elements.
void SmValueToText(SmValue* value, int mode, SmDynStr* buffer) {
  SmValue* cell = SmSymbResolve(value);
  if (!cell) return;
  const char* data = static_cast<const char*>(SmSymbDataPtr(cell));
  // String elements lie maxLen + 1 bytes apart because each has its own NUL; elements of other
  // types are four bytes.
  const int element = (cell->dataType & SM_TYPE_MASK) == SM_TYPE_STRING ? cell->maxLen + 1 : 4;
  if (!cell->bounds) {
    if (data) smTextElement(cell, data, mode, buffer);
    return;
  }
  int dims = cell->bounds[0];
  // These counts stand for a virtual array that has no elements to show. The write form adds
  // nothing for it.
  if (dims == SM_VIRTUAL_DIMS || dims == 2 * SM_VIRTUAL_DIMS || !data) {
    if (mode == 0) SmDynStrAppend(buffer, "[\"empty\"]");
    return;
  }
  if (dims > SM_VIRTUAL_DIMS) dims -= SM_VIRTUAL_DIMS;
  // The extent and index arrays below hold 20 dimensions, so this test must come before they are
  // filled.
  if (dims > 20) {
    if (mode == 0) SmDynStrAppend(buffer, "[toomanydims]");
    return;
  }
  int extent[20];
  int index[20] = {};
  long long count = 1;
  for (int d = 0; d < dims; ++d) {
    // After the count, bounds holds low and high in pairs: 0:4 gives an extent of 5. A high bound
    // below the low one gives 0, which makes the whole count 0 and leaves only the brackets.
    extent[d] = cell->bounds[2 * d + 2] - cell->bounds[2 * d + 1] + 1;
    if (extent[d] < 1) extent[d] = 0;
    count *= extent[d];
  }
  if (mode == 0)
    for (int d = 0; d < dims; ++d) SmDynStrAppend(buffer, "[");
  for (long long k = 0; k < count; ++k) {
    if (k > 0) {
      // Which subscripts advanced: close and reopen their groups.
      int d = dims - 1;
      int closed = 0;
      // Counts like an odometer: a subscript that reaches its extent returns to 0 and carries into
      // the one before it. For extents 2 and 3 the fourth element carries once, giving [[1, 2,
      // 3][4, 5, 6]].
      while (d >= 0 && ++index[d] == extent[d]) {
        index[d] = 0;
        ++closed;
        --d;
      }
      if (mode == 0) {
        if (closed == 0) {
          SmDynStrAppend(buffer, ", ");
        } else {
          for (int i = 0; i < closed; ++i) SmDynStrAppend(buffer, "]");
          for (int i = 0; i < closed; ++i) SmDynStrAppend(buffer, "[");
        }
      } else {
        SmDynStrAppend(buffer, " ");
      }
    }
    smTextElement(cell, data + k * element, mode, buffer);
  }
  if (mode == 0)
    for (int d = 0; d < dims; ++d) SmDynStrAppend(buffer, "]");
}

void SmValueDeclText(SmValue* value, const char* name, SmDynStr* buffer) {
  SmValue* cell = SmSymbResolve(value);
  if (!cell) return;
  static const char* const words[] = {"UNKNOWN ", "INTEGER ", "REAL ", "LOGICAL ", "STRING ", "WIDGET "};
  const int type = cell->dataType & SM_TYPE_MASK;
  // The type code indexes the table, so the order of the words must match the SM_TYPE_ values;
  // codes past WIDGET show as UNKNOWN.
  SmDynStrAppend(buffer, type <= SM_TYPE_WIDGET ? words[type] : words[0]);
  // A name passed in wins, then the name of the value itself, then that of the cell it resolves
  // to.
  const char* shown = name && *name ? name : (value->name ? value->name : cell->name);
  if (shown) SmDynStrAppend(buffer, shown);
  char text[48];
  if (type == SM_TYPE_STRING) {
    if (cell->flags & SM_FLAG_VIRTUAL_STRING) {
      SmDynStrAppend(buffer, "[VIRTUAL]");
    } else {
      std::snprintf(text, sizeof text, "[%d]", cell->maxLen);
      SmDynStrAppend(buffer, text);
    }
  }
  if (!cell->bounds) return;
  SmDynStrAppend(buffer, "(");
  if (cell->bounds[0] >= SM_VIRTUAL_DIMS) {
    SmDynStrAppend(buffer, "VIRTUAL");
  } else {
    for (int d = 0; d < cell->bounds[0]; ++d) {
      if (d > 0) SmDynStrAppend(buffer, ",");
      // A low bound of 1 is left out, so 1:3 is written as 3.
      if (cell->bounds[2 * d + 1] != 1) {
        std::snprintf(text, sizeof text, "%d:", cell->bounds[2 * d + 1]);
        SmDynStrAppend(buffer, text);
      }
      std::snprintf(text, sizeof text, "%d", cell->bounds[2 * d + 2]);
      SmDynStrAppend(buffer, text);
    }
  }
  SmDynStrAppend(buffer, ")");
}

// Emits one line per pass of the loop, each taking at least one character or newline from the
// text. The string given to emit lives only for that call, so a callback that keeps it must copy
// it.
void SmFoldLine(const char* text, int width, const char* prefix, int flags, void (*emit)(const char*)) {
  if (!text || !emit) return;
  // A width above 200 is cut to 200, while one below 10 becomes 80.
  if (width > 200) width = 200;
  if (width < 10) width = 80;
  if (!prefix) prefix = "";
  // Comment lines continue by repeating $ instead of ending in the @ mark, and their strings are
  // not split.
  const bool comment = prefix[0] == '$' || text[0] == '$';
  const int prefixLength = static_cast<int>(std::strlen(prefix));
  const char* p = text;
  bool first = true;
  bool reopen = false;  // the previous line split a string
  while (*p) {
    std::string line;
    if (!(first && (flags & 2))) line += prefix;
    if (!first && comment && prefix[0] != '$') line.push_back('$');
    if (reopen) line.push_back('"');
    int room = width - static_cast<int>(line.size());
    // A long prefix could use up the width; the minimum of 10 keeps the loop moving, at the cost
    // of lines longer than width.
    if (room < 10) room = 10;
    const char* newline = std::strchr(p, '\n');
    const int rest = static_cast<int>(std::strlen(p));
    if (rest <= room && !newline) {
      line += p;
      if (flags & 1) line.push_back('\n');
      emit(line.c_str());
      return;
    }
    // Scan for the last break point within room - 2 characters.
    int limit = room - 2;
    // The scan stops two characters short of the room so that " @" still fits after the cut.
    int lastBreak = -1;
    bool inQuote = reopen;
    int i = 0;
    bool hitNewline = false;
    for (; i < limit && p[i]; ++i) {
      const char c = p[i];
      if (c == '\n') {
        hitNewline = true;
        break;
      }
      if (c == '"') {
        // A doubled quote inside a string stands for a quote character, so both are passed over
        // without leaving the string.
        if (inQuote && p[i + 1] == '"') {
          ++i;
          continue;
        }
        if (!inQuote) lastBreak = i;  // before an opening quote
        inQuote = !inQuote;
        if (!inQuote) lastBreak = i + 1;  // after a closing quote
        continue;
      }
      if (!inQuote && (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')' || c == '[' || c == ']'))
        lastBreak = i + 1;
    }
    int take;
    bool splitString = false;
    if (hitNewline) {
      take = i;
    } else if (inQuote && !comment && lastBreak < limit / 2 && room > 10) {
      // Used when the only break would leave the line less than half full. The closing mark takes
      // six characters, so a room of 80 takes 74 from the text.
      take = room - 6;
      splitString = true;
    } else if (lastBreak > 0) {
      take = lastBreak;
    } else {
      // With no break point the text is cut where the scan stopped; taking at least one character
      // guarantees progress.
      take = i > 0 ? i : 1;
    }
    line.append(p, static_cast<size_t>(take));
    p += take;
    // Skips a run of newlines as one, so blank lines inside the text are not emitted.
    if (hitNewline)
      while (*p == '\n') ++p;
    reopen = false;
    if (splitString) {
      line += "\" // @";
      reopen = true;
    } else if (*p && !comment) {
      line += " @";
    }
    if (flags & 1) line.push_back('\n');
    emit(line.c_str());
    first = false;
    (void)prefixLength;
  }
}
