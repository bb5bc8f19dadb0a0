// The job's analysis set as the node and element writers read it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace GTraC {
class Group;
}

// Tells the error log that a job parameter is missing:
// "Could not find setting of <name>".
void writerMissingParameter(const std::string& name);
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
