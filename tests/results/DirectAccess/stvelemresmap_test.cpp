// The element result master map of the structural-solver client, the names
// of its codes and the element shape tables.
#include "results/DirectAccess/stvelemresmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "../../utilities/isolate.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

TEST(StvElemResMap, LookupsByDatablockElementTypeAndForm) {
  const struct {
    // The first six values are the lookup key and the last three the expected answer. In the rows
    // with status 1 the collector and kind are 0.
    int ofp, type, form, vonOct, ss, analysis, status, collector, kind;
  } cases[] = {
      {1, 0, 1, 0, 0, 0, 0, 1, 1},         // displacements, real
      {1, 0, 2, 0, 0, 0, 1, 0, 0},         // no real/imaginary displacements
      {1, 0, 3, 0, 0, 0, 0, 3, 1},         //
      {5, 33, 1, 2, 1, 0, 0, 59, 2},       // quad von Mises stress
      {5, 33, 1, 1, 1, 0, 0, 58, 2},       // quad octahedral stress
      {5, 74, 3, 0, 3, 0, 0, 69, 2},       // tria strain curvature, magnitude/phase
      {5, 144, 3, 0, 3, 0, 0, 99, 2},      // corner quad, last of the twelve
      {5, 67, 2, 0, 2, 0, 0, 81, 2},       // hexa strain, real/imaginary
      {5, 67, 1, 0, 1, 0, 1, 0, 0},        // solids name their invariant
      {5, 88, 1, 0, 0, 25, 0, 117, 2},     // nonlinear tria by analysis flag
      {5, 88, 1, 0, 0, 13, 0, 109, 2},     //
      {5, 88, 1, 0, 0, 0, 1, 0, 0},        //
      {5, 91, 1, 0, 1, 0, 0, 106, 2},      //
      {5, 91, 1, 0, 0, 0, 1, 0, 0},        //
      {5, 0, 1, 0, 1, 0, 0, 30, 1},        // nodal stress datablock
      {3, 0, 3, 0, 3, 0, 1, 0, 0},         // no constraint-force form 3
      {3, 0, 2, 0, 4, 0, 0, 29, 1},        // auto constraint forces
      {4, 24, 1, 0, 0, 0, 1, 0, 0},        // viscous damper has no real forces
      {4, 21, 2, 0, 0, 0, 0, 11, 2},       //
      {18, 144, 1, 0, 0, 0, 0, 29, 2},     // energies
      {19, 0, 1, 0, 0, 0, 0, 1, 4},        // grid point forces
      {27, 0, 1, 0, 0, 0, 0, 2, 3},        //
      {41, 3, 1, 0, 0, 0, 0, 34, 1},       //
      {43, 10149, 1, 0, 0, 0, 0, 136, 2},  //
      {43, 10185, 1, 0, 0, 0, 0, 140, 2},  //
      {44, 10138, 1, 0, 0, 0, 1, 0, 0},    // not among the failure-index types
      {44, 10200, 1, 0, 0, 0, 0, 130, 5},  //
      {46, 10086, 1, 0, 0, 0, 0, 127, 5},  //
      {46, 10179, 1, 0, 0, 0, 0, 126, 5},  //
      {46, 10085, 1, 0, 0, 0, 0, 122, 5},  //
      {47, 184, 1, 0, 0, 0, 1, 0, 0},      //
      {47, 10185, 1, 0, 0, 0, 0, 120, 5},  //
      {47, 67, 1, 0, 0, 0, 0, 118, 2},     //
      {-1, 0, 1, 0, 0, 0, 1, 0, 0},        //
      {5, 33, 1, 2, 1, 300, 1, 0, 0},      // beyond the field's width
  };
  for (const auto& c : cases) {
    // Starting from -1 proves that a miss writes the zeros itself and does not leave the outputs
    // alone.
    int collector = -1, kind = -1;
    // The whole key has to match. For datablock 5 and type 33, changing only the von
    // Mises/octahedral value from 2 to 1 moves the collector from 59 to 58.
    EXPECT_EQ(DraStvLookupMasterMap(c.ofp, c.type, c.form, c.vonOct, c.ss, c.analysis, &collector, &kind), c.status)
        << c.ofp << " " << c.type << " " << c.form;
    EXPECT_EQ(collector, c.collector) << c.ofp << " " << c.type << " " << c.form;
    EXPECT_EQ(kind, c.kind) << c.ofp << " " << c.type;
  }
}

TEST(StvElemResMap, RowsPerDatablockAndCollectorRanges) {
  // Counted by hand from the output conventions of each datablock.
  const std::map<int, int> expected = {{1, 2},  {2, 3},   {3, 12}, {4, 58},  {5, 209}, {18, 24},
                                       {41, 4}, {42, 26}, {43, 9}, {44, 24}, {46, 26}, {47, 26}};
  // Counts start at 0 on first use, so a datablock without a single hit would fail against its
  // expected number and not be passed over.
  std::map<int, int> counted;
  // The sweep tries each combination of the listed values once, negative datablock numbers
  // included. A row with an element type missing from the list below would not be counted, so a
  // new type in the map has to be added there too.
  for (int ofp = -128; ofp <= 127; ++ofp)
    for (int type :
         {0,     1,     2,     3,     4,     10,    11,    12,    20,    21,    24,    33,    34,    38,    39,
          53,    64,    67,    68,    69,    70,    74,    75,    82,    85,    86,    87,    88,    89,    90,
          91,    92,    93,    94,    95,    96,    97,    98,    100,   144,   184,   232,   233,   10007, 10011,
          10018, 10022, 10027, 10030, 10050, 10075, 10085, 10086, 10125, 10134, 10138, 10139, 10140, 10149, 10150,
          10151, 10152, 10153, 10154, 10158, 10175, 10176, 10177, 10178, 10179, 10180, 10185, 10200})
      for (int form = 1; form <= 3; ++form)
        for (int vo = 0; vo <= 2; ++vo)
          for (int ss = 0; ss <= 4; ++ss)
            for (int an : {0, 13, 25}) {
              // Both are left unset, which works because a miss goes on to the next combination
              // before either is read.
              int collector, kind;
              if (DraStvLookupMasterMap(ofp, type, form, vo, ss, an, &collector, &kind) != 0) continue;
              ++counted[ofp];
              // Element and composite results share one range of collector numbers, while nodal
              // vectors have their own. Datablock 41 is left out of the nodal check; its type 3,
              // for example, has collector 34 with the nodal kind.
              if (kind == DRA_STV_KIND_ELEMENT || kind == DRA_STV_KIND_COMPOSITE) {
                EXPECT_GE(collector, 1);
                EXPECT_LE(collector, DRA_STV_ELEM_COLLECTORS);
              } else if (kind == DRA_STV_KIND_NODAL_VECTOR && ofp != 41) {
                EXPECT_GE(collector, 1);
                EXPECT_LE(collector, DRA_STV_NODAL_COLLECTORS);
              }
            }
  // The expected numbers add up to 423. The other 29 of the 452 combinations belong to datablocks
  // without an entry here, such as 19 and 27, and are covered only by the total size below.
  for (const auto& [ofp, n] : expected) EXPECT_EQ(counted[ofp], n) << "OFP " << ofp;
  // OFP 46 names 10085 twice: 453 rows for 452 distinct combinations.
  EXPECT_EQ(DraStvMasterMapSize(), 453);
}

TEST(StvElemResMap, CodeNames) {
  EXPECT_STREQ(DraStvOfpName(5), "OES1");
  EXPECT_STREQ(DraStvOfpName(28), "Grid Point Stress ( Volume - Principal )");
  // An unknown code gives a placeholder text and not a null pointer, so the dump can print the
  // result directly.
  EXPECT_STREQ(DraStvOfpName(42), "UN_KNOWN");
  EXPECT_STREQ(DraStvResultKindName(5), "COMPOSITE");
  EXPECT_STREQ(DraStvResultKindName(6), "UNKNOWN_RES_TYPE");
  // The blank at the end is part of the name.
  EXPECT_STREQ(DraStvElementTypeName(96), "CQUAD8 Composite ");
  EXPECT_STREQ(DraStvAnalysisFlagName(1), "THERMAL Analysis");
  EXPECT_STREQ(DraStvAnalysisFlagName(25), "Not Applicable");
  EXPECT_STREQ(DraStvComplexFormName(2), "R_I");
  EXPECT_STREQ(DraStvComplexFormName(4), "UN_KNOWN_RI");
  // The second argument is the datablock, as the same value means different things in each. For 5
  // the value 2 is von Mises and 3 is unknown; for 4 the setting does not apply.
  EXPECT_STREQ(DraStvVonOctName(2, 5), "VON_MISES");
  EXPECT_STREQ(DraStvVonOctName(3, 5), "UN_KNOWN_VO");
  EXPECT_STREQ(DraStvVonOctName(2, 4), "NOT APPLICABLE");
  // Here too the datablock decides: 3 is strain curvature in datablock 5 but has no meaning in 3,
  // where 0 and 4 name the two kinds of constraint force.
  EXPECT_STREQ(DraStvStressStrainFormName(3, 5), "STRAIN_CURVATURE");
  EXPECT_STREQ(DraStvStressStrainFormName(0, 3), "SPC Forces");
  EXPECT_STREQ(DraStvStressStrainFormName(4, 3), "Auto SPC Forces");
  EXPECT_STREQ(DraStvStressStrainFormName(3, 3), "NOT APPLICABLE");
  EXPECT_STREQ(DraStvStressStrainFormName(1, 4), "NOT APPLICABLE");
}

TEST(StvElemResMap, ShapesNodeSetsAndTopologies) {
  // Each pair is an element type and its shape. Types without a shape give 0, whether they are
  // small numbers like 5 or far out of range like 99999.
  const int shapes[][2] = {{33, 3}, {74, 2}, {39, 4}, {67, 6}, {68, 5}, {34, 1}, {5, 0}, {99999, 0}};
  for (const auto& s : shapes) EXPECT_EQ(DraStvElementShape(s[0]), s[1]) << s[0];

  // The caller provides the room for the positions. Twenty entries are needed for set 7, the
  // largest one asked for here.
  int corners = -1, nodes = -1, status = -1, pos[20] = {};
  DraStvNodeSet(8, &corners, &nodes, pos, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(corners, 3);
  ASSERT_EQ(nodes, 6);
  // The positions are not in rising order: 3, 5, 7 come first, then 4, 6, 8. Sorting them would
  // mix the two groups.
  const int six[6] = {3, 5, 7, 4, 6, 8};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pos[i], six[i]);
  DraStvNodeSet(7, &corners, &nodes, pos, &status);
  EXPECT_EQ(std::make_pair(corners, nodes), std::make_pair(8, 20));
  EXPECT_EQ(pos[19], 22);
  DraStvNodeSet(12, &corners, &nodes, pos, &status);
  EXPECT_EQ(std::make_pair(pos[0], pos[1]), std::make_pair(5, 6));
  // An unknown set writes nothing, not even the status. A caller has to preset the status to
  // notice the miss; a value left from an earlier call would look like success.
  corners = nodes = status = -7;
  DraStvNodeSet(16, &corners, &nodes, pos, &status);
  EXPECT_EQ(std::make_tuple(corners, nodes, status), std::make_tuple(-7, -7, -7));

  // Shape, node count, expected topology. The topology is often the node count itself, as with
  // shape 6 and 20 nodes, but shape 5 with 52 nodes gives 56, and 5 nodes on shape 2 give 0.
  const int topo[][3] = {{6, 20, 20}, {1001, 3, 1001}, {2, 5, 0}, {0, 1, 1}, {5, 52, 56}, {4, 10, 10}, {3, 4, 4}};
  for (const auto& t : topo) {
    int out = -1;
    DraStvShapeTopology(t[0], t[1], &out);
    EXPECT_EQ(out, t[2]) << t[0] << " " << t[1];
  }
  // The way back is no identity either: topology 55 has 40 nodes and 57 has 64. An unknown
  // topology counts 0 nodes.
  int n = -1;
  DraStvTopologyNodeCount(55, &n);
  EXPECT_EQ(n, 40);
  DraStvTopologyNodeCount(57, &n);
  EXPECT_EQ(n, 64);
  DraStvTopologyNodeCount(999, &n);
  EXPECT_EQ(n, 0);
}

TEST(StvElemResMap, DumpOfOneDatablockGoesToTheMapCategory) {
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "MAP,stdout"}}, [] {
    // The model path need not exist, because the switch sends the output to stdout. The call must
    // still come before the dump, since it puts the switch into effect.
    DraStvSetDebug("/nonexistent/model.db", 0);
    DraStvDumpMasterMap(19);
  });
  // The header gives the size of the whole map, 453, although only the row of datablock 19
  // follows. The line in braces has its own order: the collector comes before the analysis flag,
  // the reverse of the listing above it.
  EXPECT_EQ(run.out,
            "************** Master Map able ***********\n"
            "Number of Master Map enbtries = 453\n"
            " \n"
            " ****************************************************\n"
            " *OFP_ID =    19 ( OGPFB1 )    \n"
            " *Result Type =    4 ( GRID_POINT_FORCE )    \n"
            " *Element Type =    0 ( NOT APPLICABLE )    \n"
            " *Von/OCT Flag =    0 ( NOT APPLICABLE )    \n"
            " *Sress/Strain Form  =    0 ( NOT APPLICABLE )    \n"
            " *Result Numerical Form  =    1 ( REAL )    \n"
            " *Analysis Type Flag =    0 ( Not Applicable )    \n"
            " * \n"
            " *Result Collector ID  =   1 \n"
            " */ \n\n"
            "{     19,     4,     0,     0,     0,      1,     1,     0   }, \n\n");
  // With the category off nothing is written.
  const IsolatedRun off = RunIsolated({{"DRASTV_DEBUG", "CLNT,stdout"}}, [] {
    DraStvSetDebug("/nonexistent/model.db", 0);
    DraStvDumpMasterMap(0);
  });
  // The header is held back as well as the rows, so the output is completely empty.
  EXPECT_EQ(off.out, "");
}

}  // namespace
