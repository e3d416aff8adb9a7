// The operator sequences of the property test, run long: BENCH_STEPS steps (default 10,000) of
// seed BENCH_SEED (default 1) against kv60sim over a real pseudo-terminal, the invariant checked
// after every full synchronisation. Prints the time taken and whether the property held (with
// the seed and the shortest failing prefix when it did not). Figures only; the exit code tells
// whether the property held. The throw-away database is written without waiting for the disk
// (BENCH_SYNCHRONOUS=1 waits as the program does): on a shared machine every commit's flush
// would otherwise take most of the run. BENCH_FULL=1 synchronises with "Full rewrite" ticked.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "BenchInstall.h"
#include "data/db_Exec.h"
#include "support/OperatorSequences.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TBenchInstall install;
  const int steps = qEnvironmentVariableIsSet("BENCH_STEPS")
                        ? qEnvironmentVariableIntValue("BENCH_STEPS")
                        : 10000;
  const unsigned seed = qEnvironmentVariableIsSet("BENCH_SEED")
                            ? static_cast<unsigned>(qEnvironmentVariableIntValue("BENCH_SEED"))
                            : 1u;
  if (qEnvironmentVariableIntValue("BENCH_SYNCHRONOUS") != 1)
    ExecSQL(QStringLiteral("PRAGMA synchronous=OFF"));
  opseq::TWorld world;
  world.SyncOptions.Full = qEnvironmentVariableIntValue("BENCH_FULL") == 1;
  QElapsedTimer timer;
  timer.start();
  const opseq::TSequenceResult result =
      opseq::RunOperatorSequence(world, seed, steps, [](const QString& failure) {
        std::printf("%s\n(shrinking...)\n", qPrintable(failure));
        std::fflush(stdout);
      });
  const double seconds = timer.nsecsElapsed() / 1e9;
  std::printf("bench_operator_sequences: seed %u, %d steps, %s: %s\n", seed, steps,
              world.SyncOptions.Full ? "full rewrite" : "changes only",
              result.Passed ? "the property held" : "the property FAILED");
  std::printf("  %d steps run in %.1f s (%.1f ms per step)\n", result.StepsRun, seconds,
              result.StepsRun > 0 ? seconds * 1000.0 / result.StepsRun : 0.0);
  if (!result.Passed) std::printf("%s\n", qPrintable(result.Report));
  return result.Passed ? 0 : 1;
}
