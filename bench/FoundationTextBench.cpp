// Splitting a 2 MB table text into lines at CR LF, CR and LF, as the table loader does.
#include "foundation/SystemHelper.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using KorvaneHelper::SystemHelper;

// About 2 MB of tab-separated rows, each ended by `lineEnd`.
std::string makeTable(const std::string& lineEnd) {
    std::string text;
    const size_t target = 2u << 20;
    text.reserve(target + 128);
    for (int row = 0; text.size() < target; ++row) {
        text += std::to_string(10000 + row);
        text += "\tcar_name_";
        text += std::to_string(row % 97);
        text += "\t1,250.5\t-3\t0.125\tTrue\t";
        text += lineEnd;
    }
    return text;
}

void splitLines(benchmark::State& state, const std::string& lineEnd) {
    const std::string text = makeTable(lineEnd);
    size_t lines = 0;
    for (auto _ : state) {
        auto pieces = SystemHelper::fsplit(text, {"\r\n", "\r", "\n"});
        lines = pieces.size();
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_FsplitLines_2MB_LF(benchmark::State& state) { splitLines(state, "\n"); }
void BM_FsplitLines_2MB_CRLF(benchmark::State& state) { splitLines(state, "\r\n"); }

// The cells of every line, at the tab, as a whole table read does.
void BM_FsplitCells_2MB_CRLF(benchmark::State& state) {
    const std::string text = makeTable("\r\n");
    const auto lines = SystemHelper::fsplit(text, {"\r\n", "\r", "\n"});
    size_t cells = 0;
    for (auto _ : state) {
        cells = 0;
        for (const std::string& line : lines) {
            if (line.empty()) continue;
            auto pieces = SystemHelper::fsplit(line, '\t');
            cells += pieces.size();
            benchmark::DoNotOptimize(pieces.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["cells"] = static_cast<double>(cells);
}

}  // namespace

BENCHMARK(BM_FsplitLines_2MB_LF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FsplitLines_2MB_CRLF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FsplitCells_2MB_CRLF)->Unit(benchmark::kMillisecond);
