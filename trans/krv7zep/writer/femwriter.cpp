#include "trans/krv7zep/writer/femwriter.h"

#include <climits>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupid.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodekeyids.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "db/fa/lc/dbjob.h"
#include "trans/gtrac/deck/deckapp.h"
#include "trans/gtrac/deck/runend.h"
#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/param_set.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/analysisset.h"
#include "trans/krv7zep/writer/bcwriter.h"
#include "trans/krv7zep/writer/clientdatatext.h"
#include "trans/krv7zep/writer/groupwriter.h"
#include "trans/krv7zep/writer/headerwriter.h"
#include "trans/krv7zep/writer/lbcevaluation.h"
#include "trans/krv7zep/writer/loadwriter.h"
#include "trans/krv7zep/cards/materialcollections.h"
#include "trans/krv7zep/writer/materialwriter.h"
#include "trans/krv7zep/writer/mpcwriter.h"
#include "trans/krv7zep/writer/nodewriter.h"
#include "trans/krv7zep/writer/numbering.h"
#include "trans/krv7zep/writer/propwriter.h"
#include "trans/krv7zep/writer/writercommit.h"

namespace {

// Room for a file name: any path the system opens, and its terminating null.
#ifdef PATH_MAX
constexpr int kFemNameSize = PATH_MAX + 1;
#else
constexpr int kFemNameSize = 4097;
#endif

void (*gFemModelRead)() = nullptr;

bool femCopyName(char* out, const std::string& name) {
  if (name.size() >= static_cast<size_t>(kFemNameSize)) return false;
  std::memcpy(out, name.c_str(), name.size() + 1);
  return true;
}

// Calls add with the store's object of each id that the store holds, in the order of the ids.
// Ascending ids are found by one walk of the store beside them, others by a search each.
template <class T, class Add>
void femAddHeld(DbObjectStore<T>& store, const std::vector<int>& ids, Add add) {
  if (!std::is_sorted(ids.begin(), ids.end())) {
    for (int id : ids)
      if (T* held = store.find(id)) add(held);
    return;
  }
  DbObjectStoreIterator<T> walk(store);
  T* held = walk();
  for (int id : ids) {
    while (held && held->id() < id) held = walk();
    if (held && held->id() == id) add(held);
  }
}

// The ids of the store's objects among the ids, ascending and without repeats.
template <class T>
std::vector<int> femHeldIds(DbObjectStore<T>& store, std::vector<int> ids) {
  if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  size_t kept = 0;
  femAddHeld(store, ids, [&ids, &kept](T* held) { ids[kept++] = held->id(); });
  ids.resize(kept);
  return ids;
}

// Adds the member objects of database group id that the stores hold to the group: one walk of
// each membership index, no count before it.
void femAddMembers(GTraC::Group* group, int id) {
  std::vector<int> ids = DbGroupNodeIds(id);
  if (!ids.empty()) {
    group->reserve(static_cast<int>(ids.size()), 0);
    femAddHeld(nodeStore(), ids, [group](GTraC::Node* n) { group->addNode(n); });
  }
  ids = DbGroupElemIds(id);
  if (!ids.empty()) {
    group->reserve(0, static_cast<int>(ids.size()));
    femAddHeld(elementStore(), ids, [group](GTraC::Element* e) { group->addElement(e); });
  }
}

// A result group with the member objects that the stores hold.
void femReadResultGroup(int id, const char* name) {
  GTraC::Group* group = groupStore().find(id);
  // A group held without members is the analysis group, whose member ids went to the numbering
  // tables: its member objects are read here.
  if (group && (group->numNodes() != 0 || group->numElements() != 0)) return;
  const bool fresh = group == nullptr;
  if (fresh) group = new GTraC::Group(id, name);
  femAddMembers(group, id);
  if (fresh) {
    group->setIncomplete(false);
    groupStore().insert(group);
  }
}

// Every group of the database that the store lacks, in name order, with its members only when
// the job names it a result group: of all groups the writers write the result groups' members.
void femReadAllGroups(GTraC::ParamSet& params) {
  std::set<std::string> results;
  int n = 0;
  if (params.getInteger("NUM_RESULT_GROUPS", n)) {
    n = WriterParameterCounts(&params).take("NUM_RESULT_GROUPS", n);
    for (int k = 1; k <= n; ++k) {
      char value[256] = {};
      if (params.getString(("RESULT_GROUP_" + std::to_string(k)).c_str(), value))
        results.insert(std::string(value).substr(0, 35));
    }
  }
  int count = 0;
  if (DbCountGroupIds(&count) != 0 || count == 0 || DbCountGroupNames() != 0) return;
  char name[32];
  while (DbGetNextGroupName(name) == 0) {
    int id = 0;
    if (DbFGetGroupId(name, &id) != 0 || id == 0 || groupStore().find(id)) continue;
    auto* group = new GTraC::Group(id, name);
    if (results.count(name) != 0) femAddMembers(group, id);
    groupStore().insert(group);
  }
}

// The ids of the objects of a store, ascending, given one by one to f.
template <class T>
auto femStoreIds(DbObjectStore<T>& store) {
  return [&store](auto f) {
    DbObjectStoreIterator<T> walk(store);
    while (T* held = walk()) f(held->id());
  };
}

// The ids of a group's members that a store holds into a numbering table: from the store itself
// when it holds members only (read from the group alone), else from the group's member ids.
template <class T, class Table, class Members>
void femGroupIdsInto(Table& table, DbObjectStore<T>& store, bool membersOnly, Members members) {
  if (membersOnly) {
    table.addIdsFrom(femStoreIds(store));
    return;
  }
  std::vector<int> ids = members();
  if (ids.empty()) return;
  ids = femHeldIds(store, std::move(ids));
  table.addIds(static_cast<int>(ids.size()), ids.data());
}

// The analysis group, held without members: its member ids that the stores hold go straight
// into the numbering tables, which are all that the writers need of them. A store that holds
// members only (read from the group alone) gives its own ids.
void femReadAnalysisGroup(int id, const char* name, NodeTable& nodes, ElementTable& elements, bool nodesMembersOnly,
                          bool elementsMembersOnly) {
  femGroupIdsInto(nodes, nodeStore(), nodesMembersOnly, [id] { return DbGroupNodeIds(id); });
  femGroupIdsInto(elements, elementStore(), elementsMembersOnly, [id] { return DbGroupElemIds(id); });
  if (!groupStore().find(id)) groupStore().insert(new GTraC::Group(id, name));
}

}  // namespace

void setFemModelReadListener(void (*listener)()) { gFemModelRead = listener; }

int femFileNamesFor(const char* databaseName, const char* superElement, char* femName, char* errorName,
                    char* infoName) {
  const std::string db = databaseName ? databaseName : "";
  if (db.empty()) {
    errorName[0] = '\0';
    return 1;
  }
  // Directory: up to the last separator at a position above 0.
  std::string directory = "./";
  const size_t cut = db.find_last_of("\\/");
  if (cut != std::string::npos && cut > 0) directory = db.substr(0, cut + 1);

  std::string base;
  if (superElement) {
    base = superElement;
    if (base.empty()) {
      base = "DefaultT1.FEM";
    }
  }
  const std::string fem = superElement ? directory + base : directory + "ZZZZT1.FEM";
  const std::string err = superElement ? directory + base + ".err" : directory + "ZZZZT1.err";
  const std::string mlg = superElement ? directory + base + ".mlg" : directory + "ZZZZT1.mlg";
  if (!femCopyName(femName, fem) || !femCopyName(errorName, err) || !femCopyName(infoName, mlg)) return -1;
  return 0;
}

namespace {

// Status of a run that did not make its FEM file or its message files.
constexpr int kFemRunFailed = -1;

// "ERROR - The message file <name> cannot be written: <reason>" on standard output when the
// stream met an error.
void femReportMessageFile(const zepstream& stream, const char* name) {
  if (stream.errorNumber() == 0) return;
  std::cout << "ERROR - The message file " << name << " cannot be written: " << std::strerror(stream.errorNumber())
            << std::endl;
}

// Closes the two message files; false (after saying so) when one of them could not be written.
bool femCloseMessageFiles(const char* errorName, const char* infoName) {
  // A file that could not be opened was reported then.
  const bool errorOpened = errorStream.isOpen(), infoOpened = infoStream.isOpen();
  const int errorBefore = errorStream.errorNumber(), infoBefore = infoStream.errorNumber();
  errorStream.close();
  infoStream.close();
  if (errorOpened || errorBefore == 0) femReportMessageFile(errorStream, errorName);
  if (infoOpened || infoBefore == 0) femReportMessageFile(infoStream, infoName);
  return errorStream.errorNumber() == 0 && infoStream.errorNumber() == 0;
}

// "ERROR - The FEM file <name> cannot be written: <reason>" in the .err file and on standard output.
void femReportFemFailure(const char* femName, int error) {
  const std::string text =
      std::string("ERROR - The FEM file ") + femName + " cannot be written: " + std::strerror(error);
  errorStream << text << std::endl;
  std::cout << text << std::endl;
}

// Ends a run whose FEM file was not made: the message files closed, the failed-run status.
int femEndFailedRun(const char* errorName, const char* infoName) {
  infoStream << "FEM file writing failed" << std::endl;
  (void)femCloseMessageFiles(errorName, infoName);
  return kFemRunFailed;
}

// The FEM file of a run that fails after the file was opened: the job's FEM file is left as it
// was, and what the run wrote is kept under "<FEM name>.incomplete". A run that ends through an
// error before the file is finished keeps it so when the guard goes.
class FemIncompleteFile {
 public:
  FemIncompleteFile(zepstream& fem, const char* femName) : fem_(fem), femName_(femName) {}
  FemIncompleteFile(const FemIncompleteFile&) = delete;
  FemIncompleteFile& operator=(const FemIncompleteFile&) = delete;
  ~FemIncompleteFile() {
    if (settled_) return;
    try {
      keep("the run ended before the file was complete");
    } catch (...) {
      // The run is already ending through an error: it is reported where it is caught.
    }
  }

  // The file has taken the job's name, or was never made: nothing is kept.
  void settle() { settled_ = true; }

  // Keeps what was written under the incomplete name and says why the file is not the job's, in
  // the .err file and on standard output.
  void keep(const std::string& reason) {
    settled_ = true;
    std::string kept;
    const int error = fem_.keepIncomplete(kept);
    std::string text = "ERROR - The FEM file " + femName_ + " is not complete: " + reason + ". ";
    struct stat st {};
    if (::stat(femName_.c_str(), &st) == 0)
      text += femName_ + " is left as it was";
    else
      text += "No file " + femName_ + " was made";
    if (error == 0)
      text += "; what the run wrote is in " + kept + ".";
    else if (error != ENOENT)
      text += "; what the run wrote could not be kept: " + std::string(std::strerror(error)) + ".";
    else
      text += ".";
    errorStream << text << std::endl;
    std::cout << text << std::endl;
    infoStream << "FEM file writing failed" << std::endl;
  }

 private:
  zepstream& fem_;
  std::string femName_;
  bool settled_ = false;
};

}  // namespace

int femNameRoom() { return kFemNameSize; }

int femFileNames(char* femName, char* errorName, char* infoName) {
  char db[kFemNameSize] = {};
  if (DbNameGet(kFemNameSize - 1, db) != 0) return 1;
  GTraC::ParamSet* params = paramSetStore().current();
  if (!params) return femFileNamesFor(db, nullptr, femName, errorName, infoName);
  char value[256] = {};
  if (!params->getString("SUPERELEMENT", value)) value[0] = '\0';
  return femFileNamesFor(db, value, femName, errorName, infoName);
}

int writeFemFile(const char* jobName) {
  const char* job = jobName ? jobName : "";
  writtenIdSet().clear();
  writerCommitReset();

  // A job the database does not hold ends the run here, with one message.
  if (int id = 0; DbGetIdGivenJobName(job, &id) != 0)
    throw CRunEnd(-1, std::string("Can't find job [") + job + "] in database.");
  // The store owns the set once it holds it; a job that cannot be read ends
  // the run before that.
  auto owned = std::make_unique<GTraC::ParamSet>(job);
  owned->readJob(32);
  GTraC::ParamSet* params = owned.release();
  paramSetStore().insert(params);
  paramSetStore().setCurrent(params);

  char femName[kFemNameSize] = {}, errorName[kFemNameSize] = {}, infoName[kFemNameSize] = {};
  if (const int named = femFileNames(femName, errorName, infoName); named != 0) {
    // The files go beside the database or nowhere.
    char database[kFemNameSize] = {};
    if (named > 0 || DbNameGet(kFemNameSize - 1, database) != 0) {
      std::cout << "No valid database to open" << std::endl;
    } else {
      std::cout << "ERROR - The FEM file and message files beside the database " << database
                << " would have names longer than " << (kFemNameSize - 1)
                << " characters: nothing is written. Move the database to a shorter path." << std::endl;
    }
    return kFemRunFailed;
  }

  const int errorOpen = errorStream.open(errorName, std::ios::out);
  const int infoOpen = infoStream.open(infoName, std::ios::out);
  errorStream.setEcho(0);
  infoStream.setEcho(1);
  femReportMessageFile(errorStream, errorName);
  femReportMessageFile(infoStream, infoName);
  // The message streams belong to the application: their integer widths
  // are given back when the run ends, also through an error.
  struct FemStreamWidths {
    int error = errorStream.intWidth(), info = infoStream.intWidth();
    ~FemStreamWidths() {
      errorStream.setIntWidth(error);
      infoStream.setIntWidth(info);
    }
  } widths;
  errorStream.setIntWidth(8);
  infoStream.setIntWidth(8);

  infoStream << "Writing analysis data for job  : [ " << job << " ] " << std::endl;
  infoStream << "Writing analysis data to file  : [ " << femName << " ] " << std::endl;
  infoStream << "Writing error messages to file : [ " << errorName << " ] " << errorOpen << std::endl;
  infoStream << "Writing info messages to file  : [ " << infoName << " ] " << infoOpen << std::endl;
  infoStream << "Reading KORVIN database ... " << std::endl;
  infoStream << " .... read current job information [" << job << "]" << std::endl;

  auto femOwner = std::make_unique<zepstream>();
  zepstream* fem = femOwner.get();
  // The file is written under a name of its own and takes the job's name once it is complete.
  if (const int error = fem->openReplacing(femName); error != 0) {
    femReportFemFailure(femName, error);
    return femEndFailedRun(errorName, infoName);
  }
  FemIncompleteFile incomplete(*fem, femName);
  // A value that is not finite never reaches a file that takes the job's name.
  fem->guardValues(true);
  const char* echo = std::getenv("ZKP_ECHO_FEM_FILE");
  fem->setEcho(echo && std::strcmp(echo, "TRUE") == 0 ? 1 : 0);

  {
    std::vector<char> text(10000, '\0');
    getJobNameText(job, text.data(), static_cast<int>(text.size()));
    params->setDescription(text.data());
  }

  // The FEM numbers of the analysis group's nodes and elements; every id given is taken.
  NodeTable nodes(std::numeric_limits<int>::max());
  ElementTable elements(std::numeric_limits<int>::max());

  // Analysis group: the whole model or one named group with the result groups.
  const std::string analysisSet = writerAnalysisSetName();
  if (writerIsWholeModel(analysisSet)) {
    {
      // The elements take their nodes' ids from the node reads' notes; neither holds the pages it read.
      DbNodeKeyIdsScope nodeKeyIds;
      infoStream << " .... reading all nodes " << std::endl;
      GTraC::Node::dbGetAll(nodeStore());
      infoStream << " .... reading all elements " << std::endl;
      GTraC::Element::dbGetAll(elementStore());
    }
    GTraC::modelindex::trimBlocksAhead();
    infoStream << " .... reading all property sets " << std::endl;
    PropertySet::dbGet(propertySetStore());
    infoStream << " .... reading all groups. " << std::endl;
    femReadAllGroups(*params);
  } else {
    int groupId = 0;
    const int status = DbFGetGroupId(analysisSet.c_str(), &groupId);
    infoStream << " .... reading nodes from group: " << analysisSet << " id [ " << groupId << "]." << std::endl;
    // Stores empty before the group is read hold its members only while they take nothing else
    // (elements add the nodes they use).
    const bool nodesEmpty = nodeStore().entries() == 0, elementsEmpty = elementStore().entries() == 0;
    int nodesRead = 0, elementsRead = 0;
    {
      // As for the whole model.
      DbNodeKeyIdsScope nodeKeyIds;
      GTraC::Node::dbGetGroup(nodeStore(), groupId);
      nodesRead = nodeStore().entries();
      infoStream << " .... reading elements from group: " << analysisSet << std::endl;
      GTraC::Element::dbGetGroup(elementStore(), groupId);
      elementsRead = elementStore().entries();
    }
    // The stores were given room for the whole model; the group may be less.
    nodeStore().resize(nodeStore().entries());
    elementStore().resize(elementStore().entries());
    // The nodes and elements are read: the memory brought in ahead of their blocks is not held
    // through the reading of the rest of the model.
    GTraC::modelindex::trimBlocksAhead();
    infoStream << " .... reading analysis group.: " << analysisSet << std::endl;
    infoStream << " .... reading referenced property sets. " << std::endl;
    // The property sets first: their reading's passing peak of memory and the numbering tables
    // are not held at once. Neither reading changes what the other finds.
    PropertySet::dbGetReferenced(propertySetStore());
    if (status == 0)
      femReadAnalysisGroup(groupId, analysisSet.c_str(), nodes, elements,
                           nodesEmpty && nodeStore().entries() == nodesRead,
                           elementsEmpty && elementStore().entries() == elementsRead);

    int resultGroups = 0;
    if (!params->getInteger("NUM_RESULT_GROUPS", resultGroups)) {
      writerMissingParameter("NUM_RESULT_GROUPS");
      resultGroups = 0;
    }
    resultGroups = WriterParameterCounts(params).take("NUM_RESULT_GROUPS", resultGroups);
    infoStream << " .... reading " << resultGroups << " groups for results: " << std::endl;
    for (int k = 1; k <= resultGroups; ++k) {
      const std::string key = "RESULT_GROUP_" + std::to_string(k);
      char name[256] = {};
      if (!params->getString(key.c_str(), name)) {
        writerMissingParameter(key);
        continue;
      }
      int id = 0;
      if (DbFGetGroupId(name, &id) == 0) femReadResultGroup(id, name);
      infoStream << "   .... read group [" << name << "]. " << std::endl;
    }
  }

  infoStream << " .... reading referenced materials " << std::endl;
  GTraC::Material::dbGetReferenced(materialStore());
  infoStream << " .... reading referenced beams from beam library " << std::endl;
  Beam::dbGetReferenced(beamStore());
  infoStream << " .... reading all MPCs " << std::endl;
  GTraC::Mpc::dbGetAll(mpcStore());

  infoStream << " .... searching for descriptions for " << groupStore().entries() << " groups." << std::endl;
  {
    // The client-data indexes are read once for all the groups.
    CData::IndexBatch batch;
    DbObjectStoreIterator<GTraC::Group> groups(groupStore());
    std::vector<char> text(10000, '\0');
    while (GTraC::Group* g = groups()) {
      getGroupDescription(g->name().data(), text.data(), static_cast<int>(text.size()));
      g->setDescription(text.data());
    }
  }

  int combinations = 0;
  if (params->getInteger("NUM_LOAD_COMBINATIONS", combinations) && combinations > 0) {
    combinations = WriterParameterCounts(params).take("NUM_LOAD_COMBINATIONS", combinations);
    WriterParameterCounts factorCounts(params);
    for (int i = 1; i <= combinations; ++i) {
      int factors = 0;
      const std::string factorsName = "NUM_LOAD_FACTORS_" + std::to_string(i);
      params->getInteger(factorsName.c_str(), factors);
      factors = factorCounts.take(factorsName, factors);
      for (int j = 1; j <= factors; ++j) {
        const std::string key = "LOAD_FACTOR_" + std::to_string(i) + "_" + std::to_string(j);
        char factor[256] = {};
        if (!params->getString(key.c_str(), factor)) {
          writerMissingParameter(key);
          continue;
        }
        std::istringstream tokens(factor);
        std::string scale, name;
        if (!(tokens >> scale >> name)) {
          errorStream << "Could not find a load case in " << key << std::endl;
          continue;
        }
        infoStream << " .... reading load case [" << name << "]" << std::endl;
        GTraC::LoadCase::dbGetNamed(loadCaseStore(), name.c_str());
      }
    }
  } else {
    infoStream << " .... reading active load cases " << std::endl;
    GTraC::LoadCase::dbGetActive(loadCaseStore());
  }

  infoStream << " .... looking for multiply referenced materials - cloned ";
  const int cloned = cloneSharedMaterials();
  infoStream << cloned << std::endl;

  infoStream << " .... evaluating the LBCs of the load cases " << std::endl;
  // A load or support left out of the file fails the run once the file is written.
  int lbcsLeftOut = 0;
  {
    std::vector<std::string> failures;
    lbcsLeftOut = writerEvaluateLoadCaseLbcs(loadCaseStore(), &failures);
    for (const std::string& failure : failures) {
      errorStream << failure << std::endl;
      std::cout << failure << std::endl;
    }
  }
  infoStream << " .... reading referenced LBCs " << std::endl;
  GTraC::Lbc::dbGetReferenced(lbcStore());
  infoStream << " .... reading referenced fields " << std::endl;
  fieldStore().dbGetIncomplete();
  infoStream << " .... reading referenced coordinate frames " << std::endl;
  GTraC::CoordFrame::dbGetReferenced(coordFrameStore());

  if (gFemModelRead) gFemModelRead();

  // Sections in file order.
  infoStream << "Writing SuperElement information" << std::endl;
  writeIdent(*fem, femName);
  infoStream << " ... SuperElement information transfer completed" << std::endl;
  infoStream << "Writing job information" << std::endl;
  writeJobInformation(job, *fem);
  infoStream << " ... job information transfer completed" << std::endl;

  infoStream << "Writing Nodes" << std::endl;
  writeNodes(*fem, nodes, 0);
  infoStream << " ... Nodes transfer completed" << std::endl;
  infoStream << "Writing element properties " << std::endl;
  writeElementProperties(*fem, elements, nodes, 0);
  infoStream << " ... Element property transfer completed " << std::endl;
  infoStream << "Writing Group information" << std::endl;
  if (writeGroups(*fem, nodes, elements, 0) != 0) {
    // The FEM file is not complete: it does not take the job's name.
    errorStream << "Analysis group is not selected, terminating the process" << '\n';
    std::cout << "Analysis group is not selected, terminating the process" << std::endl;
    incomplete.keep("no analysis group is selected");
    errorStream.close();
    infoStream.close();
    return writerCommitStatus() != 0 ? CDeckApp::kCommitFailed : kFemRunFailed;
  }
  infoStream << " ... Group transfer completed " << std::endl;
  infoStream << "Writing coordinate frame information" << std::endl;
  writeBoundaryConditions(*fem, nodes, elements);
  infoStream << " ... coordinate frames completed" << std::endl;
  infoStream << "Writing MultiPoint Constraints " << std::endl;
  writeMpcs(*fem, nodes);
  infoStream << " ... MultiPoint Constraints completed" << std::endl;

  infoStream << "Writing Materials" << std::endl;
  {
    DbObjectStoreIterator<PropertySet> sets(propertySetStore());
    while (PropertySet* set = sets()) {
      PropertyWord word;
      if (set->getWord(13, word) && word.materialRef() && !writtenIdSet().insertIfAbsent(word.materialRef()->id()))
        writeMaterials(*fem, set);
      // The stiffeners' material of a stiffened shell, which its GSLSTIFF cards name.
      PropertyWord stiffener;
      if (set->getWord(7615, stiffener) && stiffener.materialRef() &&
          !writtenIdSet().insertIfAbsent(stiffener.materialRef()->id()))
        writeMaterialOfSet(*fem, *set, *stiffener.materialRef());
    }
  }
  infoStream << " ... Material transfer completed" << std::endl;
  writtenIdSet().clear();
  numberMaterialOrientationCards([&elements](int id) { return static_cast<int>(elements.number(id)); });
  writeAllMTRMEL(*fem);
  clearMTRMEL();
  writeAllMTRSEL(*fem);
  clearMTRSEL();
  writeAllMTRSOL(*fem);
  clearMTRSOL();
  writeAllBNTRCOS(*fem);
  clearBNTRCOS();
  infoStream << " ... Material transformation cards completed" << std::endl;

  infoStream << "Writing Load Combinations" << std::endl;
  lbcsLeftOut += writeLoads(*fem, nodes, elements, 0);
  infoStream << " ... LBC transfer completed" << std::endl;

  char database[kFemNameSize] = {};
  DbNameGet(kFemNameSize - 1, database);
  *fem << "IEND    " << 0.0 << 0.0 << 0.0 << 0.0 << '\n';
  // The FEM file is written whole before the database is saved: a file that could not be written
  // leaves the database as it was.
  if (const int error = fem->finish(); error != 0) {
    incomplete.settle();
    femReportFemFailure(femName, error);
    if (DbTransactionActive()) DbSetAbortPending();
    (void)DbCloseDatabase();
    return femEndFailedRun(errorName, infoName);
  }
  writerCommit();
  const int closed = DbCloseDatabase();
  // The file takes the job's name only when the database was saved and nothing was left out of it:
  // otherwise the job's FEM file is left as it was.
  if (writerCommitStatus() != 0 || closed != 0) {
    if (writerCommitStatus() == 0) {
      const std::string text = "ERROR - closing the database failed with status " + std::to_string(closed);
      errorStream << text << std::endl;
      std::cout << text << std::endl;
    }
    incomplete.keep(std::string("the database ") + database + " was not saved");
    errorStream.close();
    infoStream.close();
    return CDeckApp::kCommitFailed;
  }
  if (lbcsLeftOut > 0) {
    incomplete.keep(std::to_string(lbcsLeftOut) +
                    (lbcsLeftOut == 1 ? " load or support was" : " loads or supports were") + " left out of it");
    (void)femCloseMessageFiles(errorName, infoName);
    return kFemRunFailed;
  }
  if (const int infinite = fem->infiniteValues(); infinite > 0) {
    incomplete.keep(std::to_string(infinite) +
                    (infinite == 1 ? " value of the database is" : " values of the database are") +
                    " not finite (the error lines above name their cards)");
    (void)femCloseMessageFiles(errorName, infoName);
    return kFemRunFailed;
  }
  if (const int error = fem->commit(); error != 0) {
    incomplete.settle();
    femReportFemFailure(femName, error);
    return femEndFailedRun(errorName, infoName);
  }
  incomplete.settle();

  errorStream << "Completed Translation of FEM file: " << femName << std::endl;
  errorStream << "                from ZKP database: " << database << std::endl;
  errorStream << "  information messages written to: " << infoName << std::endl;
  infoStream << "FEM file writing completed" << std::endl;
  infoStream << std::string(46, '=') << std::endl << std::endl;
  if (!femCloseMessageFiles(errorName, infoName)) return kFemRunFailed;
  return 0;
}
