// The frame and decoder benchmarks' main: Google Benchmark's own, but with the scene the
// cases share freed before returning, while the drawing layer it holds objects of still
// stands (static destruction would run in the wrong order).

#include "bench/Scene.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    bench::ReleaseSharedScene();
    benchmark::Shutdown();
    return 0;
}
