// The job's analysis set as the node and element writers read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace GTraC {
class Group;
class ParamSet;
}  // namespace GTraC

// Tells the error log that a job parameter is missing:
// "Could not find setting of <name>".
void writerMissingParameter(const std::string& name);
// Counts of a job's parameters whose items are parameters of their own (RESULT_GROUP_k of
// NUM_RESULT_GROUPS, LOAD_COMBINATION_k of NUM_LOAD_COMBINATIONS, LOAD_FACTOR_k_j of
// NUM_LOAD_FACTORS_k): the items that the counts of one kind name together are at most the
// parameters the set holds, so a count above what is left of them is damage. take gives the count
// cut to what is left (the error log is told of a cut) and keeps the rest for the next count.
class WriterParameterCounts {
 public:
  explicit WriterParameterCounts(const GTraC::ParamSet* params);
  int take(const std::string& name, int count);

 private:
  std::size_t left_ = 0;
};
// The value of ANALYSIS_SET of the current parameter set; when absent the
// error log is told and "Analyse Whole Model" is answered.
std::string writerAnalysisSetName();
// True for "Analyse Whole Model" and for the empty name.
bool writerIsWholeModel(const std::string& name);
// "%16.8e"-style field of a real as the FEM stream writes it.
std::string writerField(float value);
// The group's node (or element) ids in ascending order, each once: the group's own list where it
// keeps them so, else a sorted copy made in copy.
std::span<const int32_t> writerSortedMemberIds(const GTraC::Group& group, bool nodes, std::vector<int32_t>& copy);
