// The format writer: text with items between percent signs, filled from
// arrays of integer, real and string values.
//
//   %%                a percent sign
//   %[n](...)%        a group, formatted n times ("*": the next integer)
//   %[n]Xw.p.q[mods]% an item X, n times; width w, precision p, q ignored;
//                     each number may be "*" (the next integer value)
//   items: A string, E/F/G real, I decimal, X hexadecimal integer, N line
//   end, W blank, anything else "???"; modifiers: L left-justify,
//   R right-justify (default), C drop the exponent letter.
//
// Reals whose bits are the null value 0xC4653601 are written "NaN"; other
// values that are not finite are written as the C library converts them.
// Widths and precisions above 1000 are taken as 1000.
#pragma once

enum {
  IO_FORMAT_NO_ROOM = 8104003  // output buffer too small and no line sink
};

// Receives one piece of output (length, text without terminator); 0 or a status.
typedef int (*IoLineSink)(int length, const char* text);

struct IoFormatCall {
  const char* format;
  const int* ints;      // may be null: integers read as 0
  const float* reals;   // may be null: reals read as 0
  const void* strings;  // fixedLength 0: const char* const*; else packed
  int fixedLength;      // 0, or L: strings packed L characters each
  int bufferSize;
  char* buffer;
  IoLineSink sink;  // may be null
  char ending;      // 'C', 'P', 'F' or 'X' (see IoFormatWrite)
};

// Formats into the buffer; with a sink, full buffers and %N% lines go to it,
// and what is left at the end too. Ending: C terminates within the buffer
// (the last character gives way when it is full), P terminates after the
// text (likewise within the buffer), F blank-fills the rest without a
// terminator, X adds nothing. The first non-zero status, else 0.
int IoFormatWrite(const IoFormatCall* call);
int IoFormatWriteA(const char* format, const int* ints, const float* reals, const void* strings, int fixedLength,
                   int bufferSize, char* buffer, IoLineSink sink);  // ending C
int IoFormatWriteB(const char* format, const int* ints, const float* reals, const void* strings, int fixedLength,
                   int bufferSize, char* buffer, IoLineSink sink);  // ending P
int IoFormatWriteC(const char* format, const int* ints, const float* reals, const void* strings, int fixedLength,
                   int bufferSize, char* buffer, IoLineSink sink);  // ending F
