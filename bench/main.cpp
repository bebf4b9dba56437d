/*
 * Runs the selected benchmarks while one application object stays alive around them.
 */
#include "support/application.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const quillet::TTestApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
