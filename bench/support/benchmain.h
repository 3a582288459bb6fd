// The pieces of a benchmark's main: the platform and the run of the benchmarks the command
// line selects. Benches whose main is only that link quillet_bench_gui_main (a QApplication)
// or quillet_bench_core_main (a QCoreApplication) instead of writing one.
#pragma once

// Qt's offscreen platform unless the caller chose one (QT_QPA_PLATFORM): no display needed.
void useOffscreenPlatform();

// Runs the benchmarks Google Benchmark's flags select and returns main's exit status.
int runBenchmarks(int& argc, char** argv);
