// The result labels of the nonlinear solver's results: a result case title
// begins with the tag "A<file id>:" of the attached results file that holds
// it, and either text may carry the increments it spans as "I<first>-<last>:"
// (after the file tag where both are present): a load case the steps it
// covers, a result case its own.
#pragma once

// Labels that name no results file: no readable file tag, or a broken tag.
// The status is the one a title without the tag gets from the file lookup.
constexpr int DRA_STS_BAD_RESULT_LABEL = 4012004;

// What a pair of labels names: the results file id (at least 1) and the
// increments, -1 for both when neither text carries them.
struct DraResultLabel {
  int fileId = 0;
  int firstIncrement = -1;
  int lastIncrement = -1;
};

// Parses the load case name and result case title. The title must begin
// with "A<n>:"; the load case name may begin with one too, naming the same
// file. Numbers are decimal digits only, up to 2147483647; the file id is at
// least 1 and the first increment is not after the last. A text that begins
// with "A" or "I" followed by a digit is a tag and must be whole. Where both
// texts give increments, the title's lie within the load case's and are the
// ones returned. Returns 0 and fills *out (when not null), or 4012004 with
// *out left alone.
int DraParseResultLabel(const char* loadCase, const char* resultCase, DraResultLabel* out = nullptr);
