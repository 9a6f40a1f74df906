// qnvfw_bench32: the i686 build of the pixel core timed under Wine, against
// memcpy of the same output bytes in the same process. Google Benchmark has
// no MinGW build here, so this is a plain loop, as strict as the native run:
// every tier of every case, warm and cold, in repetitions spread in random
// order over the whole run, so that a change in the machine's load falls on
// all cases alike. A repetition times the case and the memcpy of its output
// size in alternating rounds. The figures are the fastest round of the
// fastest repetition, for the case and for its memcpy, as natively.
//
//   qnvfw_bench32 [name-regex]   prints one JSON object per case and cache state
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "cases.h"
#include "frame_sets.h"

namespace qnvfw::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int Repetitions = 5;
constexpr int Rounds = 3;             // per repetition and side
constexpr double RoundSeconds = 0.004;

// Seconds per iteration of `c` over `iterations` iterations.
double TimeIterations(const BenchCase &c, FrameSet &set, int iterations) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < iterations; ++i) {
        const FramePair pair = NextPair(set);
        c.run(pair.input, pair.output);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / iterations;
}

struct Task {
    const BenchCase *c;
    const BenchCase *copy;
    bool cold;
};

struct Repetition {
    double seconds;        // fastest round of the case
    double memcpySeconds;  // fastest round of its memcpy
};

Repetition Repeat(const Task &task) {
    FrameSet set = MakeFrameSet(task.c->inputBytes, task.c->outputBytes, task.cold);
    FrameSet copySet = MakeFrameSet(task.copy->inputBytes, task.copy->outputBytes, task.cold);
    // One untimed pass over a few pairs brings the code and, warm, the
    // frames into cache.
    const double once = std::max(TimeIterations(*task.c, set, 2), 1e-7);
    TimeIterations(*task.copy, copySet, 2);
    const int iterations = std::max(2, int(RoundSeconds / once));
    const int copyIterations = std::max(2, int(RoundSeconds / std::max(TimeIterations(*task.copy, copySet, 2), 1e-7)));
    Repetition best{1e9, 1e9};
    for (int round = 0; round < Rounds; ++round) {
        best.seconds = std::min(best.seconds, TimeIterations(*task.c, set, iterations));
        best.memcpySeconds = std::min(best.memcpySeconds, TimeIterations(*task.copy, copySet, copyIterations));
    }
    return best;
}

}  // namespace
}  // namespace qnvfw::bench

int main(int argc, char **argv) {
    using namespace qnvfw::bench;
    const std::vector<BenchCase> cases = CoreCases();
    const std::vector<BenchCase> copies = MemcpyCases(cases);
    const std::regex filter(argc > 1 ? argv[1] : ".", std::regex::extended);
    std::vector<Task> tasks;
    for (const BenchCase &c : cases) {
        if (!std::regex_search(c.name, filter)) continue;
        const BenchCase *copy = nullptr;
        for (const BenchCase &candidate : copies)
            if (candidate.outputBytes == c.outputBytes) copy = &candidate;
        for (int repetition = 0; repetition < Repetitions; ++repetition)
            for (bool cold : {false, true}) tasks.push_back({&c, copy, cold});
    }
    // A fixed seed: the order is random but the same from run to run.
    std::shuffle(tasks.begin(), tasks.end(), std::mt19937(15));
    // Let the processor reach its working clock before the first case.
    for (const Clock::time_point start = Clock::now(); Clock::now() - start < std::chrono::milliseconds(300);) {
    }
    std::map<std::pair<const BenchCase *, bool>, std::vector<Repetition>> results;
    for (const Task &task : tasks) results[{task.c, task.cold}].push_back(Repeat(task));
    for (const BenchCase &c : cases) {
        for (bool cold : {false, true}) {
            const auto found = results.find({&c, cold});
            if (found == results.end()) continue;
            double seconds = 1e9, memcpySeconds = 1e9, lowest = 1e9, highest = 0;
            for (const Repetition &r : found->second) {
                seconds = std::min(seconds, r.seconds);
                memcpySeconds = std::min(memcpySeconds, r.memcpySeconds);
                lowest = std::min(lowest, r.seconds / r.memcpySeconds);
                highest = std::max(highest, r.seconds / r.memcpySeconds);
            }
            // spread: the highest repetition's ratio over the lowest's, the noise.
            std::printf("{\"name\": \"%s\", \"row\": \"%s\", \"tier\": \"%s\", \"picked\": %s, \"cache\": \"%s\", "
                        "\"seconds\": %.9g, \"memcpy_seconds\": %.9g, \"ratio_memcpy\": %.4f, \"spread\": %.3f}\n",
                        c.name.c_str(), c.row.c_str(), c.tier.c_str(), c.picked ? "true" : "false",
                        cold ? "cold" : "warm", seconds, memcpySeconds, seconds / memcpySeconds, highest / lowest);
        }
    }
    return 0;
}
