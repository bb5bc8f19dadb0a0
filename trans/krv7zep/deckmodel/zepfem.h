// The reverse-translation model: the neutral model as the FEM file's cards
// fill it, the reader's own record stores, and the steps that the reverse
// driver runs to turn the model into database entities.
#pragma once

#include <string>
#include <array>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "trans/gtrac/model/gtrac_fem.h"
#include "trans/krv7zep/deckmodel/mpc_declaration.h"
#include "trans/krv7zep/deckmodel/reader_stores.h"

class CDataStore;
class GroupStore;
class MpcStore;
class PropertySet;
namespace GTraC {
class Lbc;
class Mpc;
}  // namespace GTraC

class CZepFEM : public CGtracFEM, public CZepReaderStores {
 public:
  // Over the process-wide group, MPC and client-data stores.
  CZepFEM();
  CZepFEM(GroupStore& groups, MpcStore& mpcs, CDataStore& clientData);
  ~CZepFEM() override;

  void setJobName(const char* name) { jobName_ = name ? name : ""; }
  const std::string& jobName() const { return jobName_; }

  GroupStore& groups() { return groups_; }
  MpcStore& mpcs() { return mpcs_; }
  CDataStore& clientData() { return clientData_; }
  // The MPC declared by the last TEXT card of type 12 read into this
  // model; the BLDEP cards read after it take its terms.
  CZepMpcDeclaration& mpcDeclaration() { return mpcDeclaration_; }

  // The largest geometry number and the largest material number that the
  // element reference cards gave; 0 before any.
  int maxGeono() const { return maxGeono_; }
  void raiseMaxGeono(int n) {
    if (n > maxGeono_) maxGeono_ = n;
  }
  int maxMaterialId() const { return maxMaterialId_; }
  void raiseMaxMaterialId(int n) {
    if (n > maxMaterialId_) maxMaterialId_ = n;
  }

  // The nodes that BNBCD cards name and no card defines, in card order: the cards are not
  // stored, and the driver names each with its deck line.
  const std::vector<int>& undefinedBcNodes() const { return undefinedBcNodes_; }
  void noteUndefinedBcNode(int node) { undefinedBcNodes_.push_back(node); }
  // The element numbers of GELREF1 cards on elements that no card defines, in card order: the
  // cards are not stored, and the driver names each with its deck line.
  const std::vector<int>& undefinedRefElements() const { return undefinedRefElements_; }
  void noteUndefinedRefElement(int element) { undefinedRefElements_.push_back(element); }
  // MTRSOL cards whose element or frame no card defines (element number, frame number), in card
  // order: the cards are not stored, and the driver names each with its deck line.
  const std::vector<std::pair<int, int>>& undefinedOrientations() const { return undefinedOrientations_; }
  void noteUndefinedOrientation(int element, int frame) { undefinedOrientations_.emplace_back(element, frame); }

  // The LBC of that name, null when none; the index is filled from the LBC
  // store on first use and kept by addLbcName.
  GTraC::Lbc* lbcByName(const std::string& name);
  // Inserts the LBC into the LBC store and the name index.
  void addLbc(GTraC::Lbc* lbc);
  // The displacement LBCs (type 6) added through addLbc, in their order.
  const std::vector<GTraC::Lbc*>& displacementLbcs() const { return displacementLbcs_; }
  // The retained-code LBC (type 1038) of three translation codes, three
  // rotation codes and a frame id; null when none was recorded.
  using RetainedKey = std::array<int, 7>;
  GTraC::Lbc* retainedLbc(const RetainedKey& key) const;
  void recordRetainedLbc(const RetainedKey& key, GTraC::Lbc* lbc);
  // The MPCs of the model's MPC store that name the node in a term, in
  // store order; the index is made on first use.
  const std::vector<GTraC::Mpc*>& mpcsOfNode(int nodeId);
  // Beam ends (element id, end 1 or 2) by the pin code given to them; the
  // fixation cards fill it once, after the element reference cards.
  std::unordered_map<int, std::vector<std::pair<int, int>>>& pinnedBeamEnds() { return pinnedBeamEnds_; }
  bool pinnedBeamEndsFilled = false;

  // The steps, in the driver's order.
  void processPropertySets();
  void processPropertyAngles();
  void processLbcs();
  void processNodes();
  // The node numbers that processNodes gave more than one node (GNODE cards that number two nodes
  // alike), ascending; none where every node kept its id.
  const std::vector<int>& nodeNumbersGivenTwice() const { return nodeNumbersTwice_; }
  void processElements();
  // Frames, nodes, elements, fields, materials, beams, property sets,
  // loads/BCs, then the load cases (an unnamed one named
  // "LoadCase_%04d"); groups and MPCs are steps of their own.
  void insertIntoDatabase() override;
  // Renumbers every frame from the database's next free label when the
  // database holds frames; the ids read are kept otherwise.
  void insertFrames() override;
  void insertMpcs() override;
  void updateGroups();
  // A job for analysis code 32 with its parameter-set entries.
  void createJob();
  void addClientData();

  // The clone name of a split property set: name + ".ns" up to 28
  // characters, else "splitSet_alt." + id.
  static std::string splitSetName(const std::string& name, int id);

 private:
  std::vector<int> nodeNumbersTwice_;
  std::vector<int> undefinedBcNodes_;
  std::vector<int> undefinedRefElements_;
  std::vector<std::pair<int, int>> undefinedOrientations_;
  // Steps of processPropertySets.
  bool splitByEltyad(PropertySet* set);
  void replaceConstantFields(PropertySet* set);
  void applyElementTypeSettings(PropertySet* set);
  void addMidEccentricity(PropertySet* set);
  void buildStiffenedPlates();
  // Renames each LBC whose name the database holds already.
  void renameLbcsInUse();

  GroupStore& groups_;
  MpcStore& mpcs_;
  CDataStore& clientData_;
  std::string jobName_;
  CZepMpcDeclaration mpcDeclaration_;
  int maxGeono_ = 0;
  int maxMaterialId_ = 0;
  std::unordered_map<std::string, GTraC::Lbc*> lbcNames_;
  bool lbcNamesFilled_ = false;
  std::vector<GTraC::Lbc*> displacementLbcs_;
  std::map<RetainedKey, GTraC::Lbc*> retainedLbcs_;
  std::unordered_map<int, std::vector<GTraC::Mpc*>> mpcsByNode_;
  bool mpcsByNodeFilled_ = false;
  std::unordered_map<int, std::vector<std::pair<int, int>>> pinnedBeamEnds_;
};
