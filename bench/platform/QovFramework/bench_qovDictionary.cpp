// Cost of the dictionary operations a render does per task: copying a
// parameter dictionary, changing a copy, looking keys up, and reading and
// writing its Lua text.

#include <Qov/LuaSerializer.h>

#include <benchmark/benchmark.h>

namespace {

// About the size of a render dictionary: 150 keys, a few nested values.
Qov::Dictionary renderDictionary()
{
    Qov::Dictionary d;
    // Every third value is a double and the others are integers: key 3 holds 1.5, key 4 holds 4.
    for (int i = 0; i < 140; ++i)
        d.SetValueForKey("CorrectionParameter" + std::to_string(i), i % 3 == 0 ? Qov::Value(i * 0.5) : Qov::Value(i));
    for (int i = 0; i < 4; ++i)
        d.SetValueForKey("ToneCurvePoints" + std::to_string(i), Qov::ValueArray{0.0, 0.0, 0.5, 0.6, 1.0, 1.0});
    // Eight dictionaries inside one array, with hues from 0 to 315, give the copy and Lua
    // benchmarks nested values to walk.
    Qov::ValueArray slices;
    for (int i = 0; i < 8; ++i) {
        Qov::Dictionary slice;
        slice.SetValueForKey("Hue", i * 45);
        slice.SetValueForKey("Label", "Slice" + std::to_string(i));
        slices.Append(slice);
    }
    d.SetValueForKey("HSLHueSlices", slices);
    return d;
}

void copyDictionary(benchmark::State& state)
{
    const Qov::Dictionary source = renderDictionary();
    for (auto _ : state) {
        // The copy dies at the end of each pass, so its destruction is timed as well.
        Qov::Dictionary copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(copyDictionary);

void copyAndChangeOneKey(benchmark::State& state)
{
    const Qov::Dictionary source = renderDictionary();
    for (auto _ : state) {
        Qov::Dictionary copy = source;
        // renderDictionary does not set this key, so the change is an insertion, not an overwrite.
        copy.SetValueForKey("NoiseRemovalMethod", "standard");
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(copyAndChangeOneKey);

void lookUpKey(benchmark::State& state)
{
    const Qov::Dictionary source = renderDictionary();
    // 77 is not a multiple of 3, so the stored value is already an integer when AsInt reads it.
    for (auto _ : state)
        benchmark::DoNotOptimize(source.GetValueForKey("CorrectionParameter77").AsInt());
}
BENCHMARK(lookUpKey);

void writeLua(benchmark::State& state)
{
    const Qov::Value value(renderDictionary());
    Qov::LuaSerializer serializer;
    for (auto _ : state) {
        // A new string for each pass keeps one pass from reusing the buffer another has grown.
        std::string text;
        serializer.Write("value", value, text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(writeLua);

void readLua(benchmark::State& state)
{
    Qov::LuaSerializer serializer;
    std::string text;
    // The text is written once, outside the timing, under the same name that Read is then given.
    serializer.Write("value", Qov::Value(renderDictionary()), text);
    for (auto _ : state)
        benchmark::DoNotOptimize(serializer.Read("value", text));
    // Gives the parsing speed in bytes of Lua text per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(readLua);

} // namespace

BENCHMARK_MAIN();
