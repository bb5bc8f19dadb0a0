// Texts kept for the writer in the database's client-data records: the
// job's description and the groups' descriptions.
#pragma once

// 0: the record's text; 1: no record of the type at all; 2: none for this
// owner (1 and 2 give a fallback text made from the name); -1: the database
// refused the record, text unchanged. The text is cut to textSize - 1.
int getJobNameText(const char* jobName, char* text, int textSize = 10000);
int getGroupDescription(const char* groupName, char* text, int textSize = 10000);
inline int getJobText(const char* jobName, char* text, int textSize = 10000) {
  return getJobNameText(jobName, text, textSize);
}
