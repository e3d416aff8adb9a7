// Random sequences of what operators do (users, cards, UIDs, authorisations, doors, the clock,
// synchronisations whole, partial and stopped, verifies) against kv60sim: after every full
// synchronisation each controller holds exactly what the database grants at its door, and each
// entry that left a controller's grants has a ledger entry that tells the truth.
#include <gtest/gtest.h>

#include "support/OperatorSequences.h"
#include "support/TestInstall.h"

namespace {

class OperatorSequences : public FreshInstall {};

// Both ways of synchronising keep the promise: sending only what changed since each controller
// last confirmed it, and rewriting every door in full.
TEST_F(OperatorSequences, EveryRevocationReachesItsControllerAndIsProven) {
  for (const bool fullRewrite : {false, true}) {
    SCOPED_TRACE(fullRewrite ? "full rewrite" : "changes only");
    opseq::TWorld world;
    world.SyncOptions.Full = fullRewrite;
    const int steps = 300;
    for (unsigned seed : {11u, 22u, 33u}) {
      const opseq::TSequenceResult result = opseq::RunOperatorSequence(world, seed, steps);
      EXPECT_TRUE(result.Passed) << result.Report.toStdString();
      EXPECT_EQ(result.StepsRun, steps);
    }
  }
}

// A synchronisation that writes no users breaks the promise: the failure names the seed and
// the shortest prefix that fails, which ends with the full synchronisation that showed it.
TEST_F(OperatorSequences, AFailureReportsTheSeedAndTheShortestFailingPrefix) {
  opseq::TWorld world;
  world.SyncOptions.Users = false;
  const opseq::TSequenceResult result = opseq::RunOperatorSequence(world, 11u, 300);
  ASSERT_FALSE(result.Passed);
  const QStringList lines = result.Report.split('\n');
  EXPECT_TRUE(lines[0].startsWith("seed 11: ")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("shortest failing prefix (")) << lines[1].toStdString();
  EXPECT_TRUE(lines.last().contains("synchronise all doors (")) << lines.last().toStdString();
  EXPECT_LE(lines.size() - 2, result.StepsRun);  // no longer than where the run failed
}

}  // namespace
