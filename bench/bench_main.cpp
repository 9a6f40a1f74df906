// qnvfw_bench: every case warm and cold under Google Benchmark; or, for
// counting instructions under callgrind, one case run a given number of
// times with nothing else around it; or the list of cases, or of the
// tiers, as JSON.
//
//   qnvfw_bench [benchmark flags]
//   qnvfw_bench --describe
//   qnvfw_bench --list-tiers
//   qnvfw_bench --run-case=<name> --iterations=<n>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "cases.h"
#include "frame_sets.h"
#include "simd/tiers.h"

namespace qnvfw::bench {
namespace {

// The memcpy cases come last because they are made from the output sizes already in the list, so
// the peers' sizes get a copy too. MemcpyCases returns a list of its own before the loop starts,
// so appending to `cases` does not disturb the iteration.
std::vector<BenchCase> AllCases() {
    std::vector<BenchCase> cases = CoreCases();
    for (BenchCase &peer : PeerCases()) cases.push_back(std::move(peer));
    for (BenchCase &copy : MemcpyCases(cases)) cases.push_back(std::move(copy));
    return cases;
}

// A length of 1 means that only the opening bracket is there, so the first item gets no comma: a
// and b give ["a", "b"], and no items give []. Items are not escaped, so they must hold no quotes
// or backslashes.
std::string JsonList(const std::vector<std::string> &items) {
    std::string text = "[";
    for (const std::string &item : items) text += (text.size() > 1 ? ", \"" : "\"") + item + "\"";
    return text + "]";
}

void Describe(const std::vector<BenchCase> &cases) {
    std::printf("[\n");
    for (size_t i = 0; i < cases.size(); ++i) {
        const BenchCase &c = cases[i];
        std::printf("  {\"name\": \"%s\", \"row\": \"%s\", \"tier\": \"%s\", \"picked\": %s, \"peers\": %s, "
                    "\"input_bytes\": %zu, \"output_bytes\": %zu, \"output_pixels\": %u, \"coded_bytes\": %zu}%s\n",
                    c.name.c_str(), c.row.c_str(), c.tier.c_str(), c.picked ? "true" : "false",
                    JsonList(c.peers).c_str(), c.inputBytes, c.outputBytes, c.outputPixels, c.codedBytes,
                    i + 1 < cases.size() ? "," : "");
    }
    std::printf("]\n");
}

// The tiers, narrowest first: the name the cases give (the namespace), the
// title, and whether this processor runs it (under valgrind: whether
// valgrind's does).
void ListTiers() {
#define QNVFW_TIER_TITLE(Tier, ns, ...) QNVFW_TIER_TITLE_##ns,
    constexpr const char *titles[] = {QNVFW_TIERS(QNVFW_TIER_TITLE)};
#undef QNVFW_TIER_TITLE
    std::printf("[\n");
    for (SimdTier tier : kSimdTiers)
        std::printf("  {\"name\": \"%s\", \"title\": \"%s\", \"runs\": %s}%s\n", SimdTierName(tier),
                    titles[int(tier)], CanRunSimdTier(tier) ? "true" : "false",
                    tier == kSimdTiers[std::size(kSimdTiers) - 1] ? "" : ",");
    std::printf("]\n");
}

// Needs the full name, tier included, and works on a warm set made once before the loop. An
// unknown name gives exit status 1.
int RunCase(const std::vector<BenchCase> &cases, const std::string &name, long iterations) {
    for (const BenchCase &c : cases) {
        if (c.name != name) continue;
        FrameSet set = MakeFrameSet(c.inputBytes, c.outputBytes, false);
        for (long i = 0; i < iterations; ++i) {
            const FramePair pair = NextPair(set);
            c.run(pair.input, pair.output);
            benchmark::ClobberMemory();
        }
        return 0;
    }
    std::fprintf(stderr, "no case named %s\n", name.c_str());
    return 1;
}

// Google Benchmark calls a case's function several times while it settles
// the iteration count; the frames of the latest case are kept between calls.
struct CachedSet {
    std::string key;
    FrameSet set;
};
CachedSet cached;

FrameSet &SetFor(const BenchCase &c, bool cold) {
    const std::string key = c.name + (cold ? "/cold" : "/warm");
    // Keys end in /cold or /warm, so the empty key at the start matches none. On a repeated key
    // the set keeps its place in the ring.
    if (cached.key != key) {
        cached.set = MakeFrameSet(c.inputBytes, c.outputBytes, cold);
        cached.key = key;
    }
    return cached.set;
}

void Register(const BenchCase &c, bool cold) {
    benchmark::RegisterBenchmark((c.name + (cold ? "/cold" : "/warm")).c_str(), [c, cold](benchmark::State &state) {
        // Fetched before the loop, where the timing starts, so building the frames is not
        // measured.
        FrameSet &set = SetFor(c, cold);
        for (auto _ : state) {
            const FramePair pair = NextPair(set);
            c.run(pair.input, pair.output);
            benchmark::ClobberMemory();
        }
        // Counts output bytes only, so the throughput compares directly with the memcpy case of
        // the same output size.
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.outputBytes));
        state.counters["output_bytes"] = double(c.outputBytes);
    })->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace qnvfw::bench

int main(int argc, char **argv) {
    using namespace qnvfw::bench;
    const std::vector<BenchCase> cases = AllCases();
    std::string runCase;
    long iterations = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--describe")) {
            Describe(cases);
            return 0;
        }
        if (!std::strcmp(argv[i], "--list-tiers")) {
            ListTiers();
            return 0;
        }
        if (!std::strncmp(argv[i], "--run-case=", 11)) runCase = argv[i] + 11;
        if (!std::strncmp(argv[i], "--iterations=", 13)) iterations = std::atol(argv[i] + 13);
    }
    if (!runCase.empty()) return RunCase(cases, runCase, iterations);

    for (const BenchCase &c : cases) {
        Register(c, false);
        Register(c, true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
