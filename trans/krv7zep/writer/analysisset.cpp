/*
 * Helpers that read job parameters and group members for the writers and report trouble to the
 * error stream. A missing analysis set falls back to the whole model, and counts that exceed the
 * parameters available are cut rather than refused.
 */
#include "trans/krv7zep/writer/analysisset.h"

#include <algorithm>
#include <functional>
#include <string>

#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/param_set.h"
#include "trans/krv7zep/stream/zepstream.h"

void writerMissingParameter(const std::string& name) {
  errorStream << "Could not find specification of " << name << std::endl;
}

WriterParameterCounts::WriterParameterCounts(const GTraC::ParamSet* params) : left_(params ? params->entries() : 0) {}

// Each call draws on the same remainder. With 10 left, a count of 4 leaves 6; a following count of
// 9 is reported, cut to 6 and leaves 0. A zero or negative count comes back unchanged and uses up
// nothing.
int WriterParameterCounts::take(const std::string& name, int count) {
  if (count <= 0) return count;
  if (static_cast<std::size_t>(count) > left_) {
    const std::string left = std::to_string(left_);
    errorStream << name << " is " << count << ", more items than the " << left
                << " parameters of the job left for them: " << left << " are read" << std::endl;
    count = static_cast<int>(left_);
  }
  left_ -= static_cast<std::size_t>(count);
  return count;
}

std::string writerAnalysisSetName() {
  char value[256] = {};
  GTraC::ParamSet* params = paramSetStore().current();
  if (!params || !params->getString("ANALYSIS_SET", value)) {
    writerMissingParameter("ANALYSIS_SET");
    errorStream << " - using whole model" << std::endl;
    return "Analyse Whole Model";
  }
  return value;
}

bool writerIsWholeModel(const std::string& name) { return name.empty() || name == "Analyse Whole Model"; }

std::string writerField(float value) { return zepstream::formatReal(static_cast<double>(value)); }

std::span<const int32_t> writerSortedMemberIds(const GTraC::Group& group, bool nodes, std::vector<int32_t>& copy) {
  const std::vector<int>& kept = nodes ? group.keptNodeIds() : group.keptElementIds();
  // The search looks for a neighbour pair that does not rise, so 3, 5, 5 fails as well as 5, 3.
  // When none is found the span points into the group's own list and copy is left untouched;
  // otherwise it points into copy, which must then outlive the span.
  if (group.keepsMemberIds() && std::adjacent_find(kept.begin(), kept.end(), std::greater_equal<>()) == kept.end())
    return {kept.data(), kept.size()};
  copy.assign(static_cast<size_t>(nodes ? group.numNodes() : group.numElements()), 0);
  if (nodes)
    group.nodeIds(copy.data());
  else
    group.elementIds(copy.data());
  std::sort(copy.begin(), copy.end());
  copy.erase(std::unique(copy.begin(), copy.end()), copy.end());
  return {copy.data(), copy.size()};
}
