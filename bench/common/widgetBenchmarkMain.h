#pragma once

// main() of a benchmark of widgets: an offscreen QApplication (unless a
// platform is asked for) around Google Benchmark's run.
//   QOV_WIDGET_BENCHMARK_MAIN()

#include <benchmark/benchmark.h>

#include <QApplication>

#define QOV_WIDGET_BENCHMARK_MAIN()                         \
    int main(int argc, char** argv)                         \
    {                                                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) \
            qputenv("QT_QPA_PLATFORM", "offscreen");        \
        QApplication app(argc, argv);                       \
        benchmark::Initialize(&argc, argv);                 \
        benchmark::RunSpecifiedBenchmarks();                \
        benchmark::Shutdown();                              \
        return 0;                                           \
    }
