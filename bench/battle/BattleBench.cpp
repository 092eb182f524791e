// Cost of a battle frame: 30 soldiers, 2 archers and 1 cavalry a side fight at the 0.01 s step until one
// side is gone, timed per 1/60 s frame; then the same ragdolls (bodies, joints, filtering, solver settings)
// are stepped in bare Bullet with no game code, driven toward each other by plain velocity changes, with
// the game round's steps per frame and its deaths replayed, so both sides step the same work frame by
// frame. Rounds alternate which side runs first (load drift hits both alike); printed are medians over
// rounds of each round's median and 99th-percentile frame cost, the ratio of the two sides' mean frame
// costs and the simulated-to-wall time ratio. The same figures from the thread's own processor time follow:
// on a loaded machine a frame's wall time also holds the time the thread waited for a processor.
//
//   bench_battle [--quick] [--rounds N] [--seed S] [--max-seconds T] [--png FILE] [--game-only]
//                [--iterations N] [--friction-caching on|off] [--ragdolls-only] [--no-savings]
//                [--seed-check N] [--count-from T] [--phases]
//
// The bare world is the naive form: the game's bodies, joints, layer rules and solver settings with none
// of the game world's physics savings (corpses that ignore each other and settle). --no-savings runs the
// game's side without them too; --seed-check N plays seeds S..S+N-1 to the end with and without the
// savings (game side only) and compares the friendly win rate and the battle length.
//
// --quick is one short round (a few seconds, for CI smoke runs); --png also writes a mid-battle picture;
// --game-only runs just the game's side (for profiling it); --iterations and --friction-caching try other
// solver settings than the battle world's own (both sides take them); --ragdolls-only leaves the bodies
// beside the ragdolls (capsules, weapons, horse volumes) out of the bare world, to see what they cost.
// --count-from T is for instruction counts of a stretch of the battle: run under
// `valgrind --tool=callgrind --instr-atstart=no`, each side is instrumented from T simulated seconds to the
// end (or --max-seconds) and dumped on its own ("game", then "bare"). --phases prints, for the last round,
// the time of each phase of Bullet's step on the stepping thread, on both sides.
#include "bench/battle/BareBullet.hpp"
#include "bench/battle/BulletPhases.hpp"
#include "bench/battle/GameRun.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "tools/battle-snapshot/BattlePicture.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_HAVE_CALLGRIND 1
#endif

namespace {

// Callgrind instrumentation for --count-from (nothing outside valgrind).
class Counting {
public:
    void Set(bool on) {
        if (on == m_on) return;
        m_on = on;
#ifdef BENCH_HAVE_CALLGRIND
        if (on) {
            CALLGRIND_START_INSTRUMENTATION;
        } else {
            CALLGRIND_STOP_INSTRUMENTATION;
        }
#endif
    }
    void Dump(const char* label) {
        Set(false);
#ifdef BENCH_HAVE_CALLGRIND
        CALLGRIND_DUMP_STATS_AT(label);
#else
        (void)label;
#endif
    }

private:
    bool m_on = false;
};

using Clock = std::chrono::steady_clock;

constexpr double FRAME = 1.0 / 60.0;
constexpr int SOLDIERS = 30;
constexpr int ARCHERS = 2;
constexpr int CAVALRY = 1;
// The aims the figures are read against.
constexpr double AIM_RATIO = 0.6;
constexpr double AIM_SPEED = 3.0;
constexpr double GOAL_SPEED = 4.0;
// The load timeline prints one line per this much simulated time.
constexpr double TIMELINE_STEP = 5.0;
// The seed check's tolerance between the runs with and without the savings.
constexpr double SEED_CHECK_TOLERANCE = 0.10;

struct Options {
    bool quick = false;
    int rounds = 5;
    std::uint64_t seed = 1;
    double maxSeconds = 120.0;
    std::string png;
    bool gameOnly = false;
    int iterations = 0;       // 0: the battle world's own
    int frictionCaching = -1; // -1: the battle world's own
    bool ragdollsOnly = false;
    bool savings = true;
    int seedCheck = 0;       // seeds to compare with and without the savings; 0: the timing rounds
    double countFrom = -1.0; // simulated seconds from which callgrind counts; negative: not at all
    bool phases = false;
};

// Physics load at the end of one frame.
struct Load {
    int awake = 0;
    int settled = 0;
    int manifolds = 0;
    double seconds = 0.0; // the frame's cost
    double cpu = 0.0;     // in processor time
    double bullet = 0.0;  // of the frame's wall time, the part inside Bullet's own step
};

// What the game round did, frame by frame, for the bare round to replay.
struct Schedule {
    std::vector<int> steps;                 // physics steps in each frame
    std::vector<std::array<int, 2>> living; // per team at the end of each frame
    bench::BareBattleSpec spec;             // world settings read from the game's world
};

struct Figures {
    double median = 0.0;
    double p99 = 0.0;
    double mean = 0.0;
    double wall = 0.0;
};

double ClockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}
// Processor time of the calling thread, in seconds.
double ThreadSeconds() {
    return ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
}
// Processor time of every thread of the process, in seconds.
double ProcessSeconds() {
    return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

struct GameRound {
    Figures frames;
    Figures cpu; // the same frames in processor time
    double simulated = 0.0;
    bool over = false;
    bool won = false;
    int bodies = 0;
    int joints = 0;
    double awake = 0.0;     // bodies awake, mean over frames
    double manifolds = 0.0; // contact manifolds, mean over frames
    std::array<int, 2> living{};
    Schedule schedule;
    std::vector<Load> load;      // per frame
    int workers = 0;             // the world's worker threads besides the stepping one
    double processSeconds = 0.0; // processor time of every thread over the round
};

struct BareRound {
    Figures frames;
    Figures cpu;
    int bodies = 0;
    int joints = 0;
    double awake = 0.0;
    double manifolds = 0.0;
    std::vector<Load> load; // per frame
};

Figures Summarise(std::vector<double> seconds) {
    Figures figures;
    if (seconds.empty()) return figures;
    for (const double s : seconds)
        figures.wall += s;
    figures.mean = figures.wall / static_cast<double>(seconds.size());
    std::sort(seconds.begin(), seconds.end());
    figures.median = seconds[seconds.size() / 2];
    const std::size_t rank = static_cast<std::size_t>(0.99 * static_cast<double>(seconds.size() - 1) + 0.5);
    figures.p99 = seconds[std::min(rank, seconds.size() - 1)];
    return figures;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

bench::GameRunSpec RunSpec(const Options& options) {
    bench::GameRunSpec spec;
    spec.soldiers = SOLDIERS;
    spec.archers = ARCHERS;
    spec.cavalry = CAVALRY;
    spec.seed = options.seed;
    spec.savings = options.savings;
    return spec;
}

GameRound RunGame(const Options& options, bench::BulletPhases* phases = nullptr) {
    GameRound round;
    bench::GameRun run(RunSpec(options));
    eng::PhysicsWorld& world = run.World();
    eng::SolverSettings solver = world.Solver();
    if (options.iterations > 0) solver.iterations = options.iterations;
    if (options.frictionCaching >= 0) solver.frictionDirectionCaching = options.frictionCaching == 1;
    world.SetSolver(solver);
    round.schedule.spec.perSide = SOLDIERS + ARCHERS + CAVALRY;
    round.schedule.spec.seed = options.seed;
    round.schedule.spec.solver = world.Solver();
    for (int a = 0; a < 32; ++a) {
        unsigned mask = 0;
        for (int b = 0; b < 32; ++b)
            mask |= world.LayersCollide(a, b) ? 1u << b : 0u;
        round.schedule.spec.layerMasks[static_cast<std::size_t>(a)] = mask;
    }
    run.Start();
    if (!options.ragdollsOnly) round.schedule.spec.extras = run.Extras();
    std::vector<double> costs;
    std::vector<double> cpu;
    std::uint64_t steps = world.Stats().steps;
    double bullet = world.Stats().simulationSeconds;
    Counting counting;
    if (phases) phases->Start();
    const double processStart = ProcessSeconds();
    while (run.SimulatedSeconds() < options.maxSeconds && !run.Over()) {
        if (options.countFrom >= 0.0) counting.Set(run.SimulatedSeconds() >= options.countFrom);
        const auto start = Clock::now();
        const double cpuStart = ThreadSeconds();
        run.RunFrame(FRAME);
        cpu.push_back(ThreadSeconds() - cpuStart);
        costs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        const eng::PhysicsStats stats = world.Stats();
        round.schedule.steps.push_back(static_cast<int>(stats.steps - steps));
        steps = stats.steps;
        round.awake += stats.awakeBodies;
        round.manifolds += stats.contactManifolds;
        round.load.push_back({stats.awakeBodies, stats.settledBodies, stats.contactManifolds, costs.back(),
                              cpu.back(), stats.simulationSeconds - bullet});
        bullet = stats.simulationSeconds;
        round.schedule.living.push_back({run.Living(0), run.Living(1)});
        if (costs.size() > 1'000'000) break; // a battle that never advances its clock
    }
    round.processSeconds = ProcessSeconds() - processStart;
    round.workers = world.WorkerThreads();
    if (phases) phases->Stop();
    if (options.countFrom >= 0.0) counting.Dump("game");
    const eng::PhysicsStats stats = world.Stats();
    round.bodies = stats.bodies;
    round.joints = stats.joints;
    if (!costs.empty()) {
        round.awake /= static_cast<double>(costs.size());
        round.manifolds /= static_cast<double>(costs.size());
    }
    round.frames = Summarise(std::move(costs));
    round.cpu = Summarise(std::move(cpu));
    round.simulated = run.SimulatedSeconds();
    round.over = run.Over();
    round.won = run.FriendlyWon();
    round.living = {run.Living(0), run.Living(1)};
    return round;
}

BareRound RunBare(const Schedule& schedule, double countFrom, bench::BulletPhases* phases = nullptr) {
    BareRound round;
    bench::BareBattle battle(schedule.spec);
    round.bodies = battle.Bodies();
    round.joints = battle.Joints();
    std::vector<double> costs;
    std::vector<double> cpu;
    costs.reserve(schedule.steps.size());
    cpu.reserve(schedule.steps.size());
    // Deaths arrive in the frame after the game had them; the first frame starts with everyone.
    const int perSide = schedule.spec.perSide;
    std::array<int, 2> living{perSide, perSide};
    Counting counting;
    if (phases) phases->Start();
    for (std::size_t frame = 0; frame < schedule.steps.size(); ++frame) {
        if (countFrom >= 0.0) counting.Set(static_cast<double>(frame) * FRAME >= countFrom);
        const auto start = Clock::now();
        const double cpuStart = ThreadSeconds();
        for (int team = 0; team < 2; ++team) {
            if (living[static_cast<std::size_t>(team)] < battle.Living(team))
                battle.KillDownTo(team, living[static_cast<std::size_t>(team)]);
        }
        for (int step = 0; step < schedule.steps[frame]; ++step)
            battle.Step();
        cpu.push_back(ThreadSeconds() - cpuStart);
        costs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        round.awake += battle.AwakeBodies();
        round.manifolds += battle.Manifolds();
        round.load.push_back(
            {battle.AwakeBodies(), 0, battle.Manifolds(), costs.back(), cpu.back(), costs.back()});
        // One bare ragdoll per unit of the game's army.
        const std::array<int, 2>& game = schedule.living[frame];
        for (std::size_t team = 0; team < 2; ++team)
            living[team] = std::min(perSide, game[team]);
    }
    if (phases) phases->Stop();
    if (countFrom >= 0.0) counting.Dump("bare");
    if (!costs.empty()) {
        round.awake /= static_cast<double>(costs.size());
        round.manifolds /= static_cast<double>(costs.size());
    }
    round.frames = Summarise(std::move(costs));
    round.cpu = Summarise(std::move(cpu));
    return round;
}

bool ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--quick") {
            options.quick = true;
        } else if (arg == "--rounds" && hasValue) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seed" && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--max-seconds" && hasValue) {
            options.maxSeconds = std::max(0.1, std::atof(argv[++i]));
        } else if (arg == "--phases") {
            options.phases = true;
        } else if (arg == "--count-from" && hasValue) {
            options.countFrom = std::max(0.0, std::atof(argv[++i]));
        } else if (arg == "--iterations" && hasValue) {
            options.iterations = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--friction-caching" && hasValue) {
            options.frictionCaching = std::strcmp(argv[++i], "on") == 0 ? 1 : 0;
        } else if (arg == "--ragdolls-only") {
            options.ragdollsOnly = true;
        } else if (arg == "--no-savings") {
            options.savings = false;
        } else if (arg == "--seed-check" && hasValue) {
            options.seedCheck = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--game-only") {
            options.gameOnly = true;
        } else if (arg == "--png" && hasValue) {
            options.png = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--quick] [--rounds N] [--seed S] [--max-seconds T] [--png FILE] [--game-only] "
                "[--iterations N] [--friction-caching on|off] [--ragdolls-only] [--no-savings] "
                "[--seed-check N] [--count-from T] [--phases]\n",
                argv[0]);
            return false;
        }
    }
    if (options.quick) {
        options.rounds = 1;
        options.maxSeconds = std::min(options.maxSeconds, 3.0);
    }
    return true;
}

double Ms(double seconds) {
    return seconds * 1000.0;
}

// Awake bodies, settled bodies and contact manifolds every TIMELINE_STEP simulated seconds of one round.
void PrintTimeline(const GameRound& game, const BareRound& bare) {
    std::printf(
        "\n  load over time (last round; bodies and manifolds at the time, frame cost the mean up to the "
        "next)\n"
        "      time  living   game: awake  settled  manifolds  frame ms  (cpu ms)  (in Bullet)    bare: "
        "awake  "
        "manifolds  frame ms  (cpu ms)\n");
    const std::size_t every = static_cast<std::size_t>(TIMELINE_STEP / FRAME + 0.5);
    const auto meanCost = [every](const std::vector<Load>& load, std::size_t from, double Load::*cost) {
        double sum = 0.0;
        std::size_t n = 0;
        for (std::size_t i = from; i < std::min(load.size(), from + every); ++i, ++n)
            sum += load[i].*cost;
        return n > 0 ? 1000.0 * sum / static_cast<double>(n) : 0.0;
    };
    for (std::size_t frame = 0; frame < game.load.size(); frame += every) {
        const Load& g = game.load[frame];
        const Load b = frame < bare.load.size() ? bare.load[frame] : Load{};
        const std::array<int, 2> living =
            frame < game.schedule.living.size() ? game.schedule.living[frame] : std::array<int, 2>{};
        std::printf("  %6.1f s %3d+%-3d %12d %8d %10d %9.2f %9.2f %12.2f %14d %10d %9.2f %9.2f\n",
                    static_cast<double>(frame) * FRAME, living[0], living[1], g.awake, g.settled, g.manifolds,
                    meanCost(game.load, frame, &Load::seconds), meanCost(game.load, frame, &Load::cpu),
                    meanCost(game.load, frame, &Load::bullet), b.awake, b.manifolds,
                    meanCost(bare.load, frame, &Load::seconds), meanCost(bare.load, frame, &Load::cpu));
    }
}

struct SeedOutcome {
    bool over = false;
    bool won = false;
    double seconds = 0.0;
};

SeedOutcome PlaySeed(const Options& options, std::uint64_t seed, bool savings) {
    bench::GameRunSpec spec = RunSpec(options);
    spec.seed = seed;
    spec.savings = savings;
    bench::GameRun run(spec);
    run.Start();
    std::size_t frames = 0;
    while (run.SimulatedSeconds() < options.maxSeconds && !run.Over() && ++frames < 1'000'000)
        run.RunFrame(FRAME);
    return {run.Over(), run.FriendlyWon(), run.SimulatedSeconds()};
}

// Equal armies over many seeds, with and without the savings: the savings must not change who wins or how
// long a battle lasts.
int RunSeedCheck(const Options& options) {
    std::printf(
        "seed check: seeds %llu..%llu, equal armies, with and without the physics savings\n",
        static_cast<unsigned long long>(options.seed),
        static_cast<unsigned long long>(options.seed + static_cast<std::uint64_t>(options.seedCheck) - 1));
    std::array<int, 2> wins{};
    std::array<double, 2> seconds{};
    std::array<int, 2> unfinished{};
    for (int i = 0; i < options.seedCheck; ++i) {
        const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(i);
        std::array<SeedOutcome, 2> outcome{};
        for (int mode = 0; mode < 2; ++mode) {
            outcome[static_cast<std::size_t>(mode)] = PlaySeed(options, seed, mode == 0);
            const SeedOutcome& o = outcome[static_cast<std::size_t>(mode)];
            wins[static_cast<std::size_t>(mode)] += o.over && o.won ? 1 : 0;
            unfinished[static_cast<std::size_t>(mode)] += o.over ? 0 : 1;
            seconds[static_cast<std::size_t>(mode)] += o.seconds;
        }
        const auto text = [](const SeedOutcome& o) {
            return !o.over ? "not over" : o.won ? "friendly" : "enemy";
        };
        std::printf("  seed %3llu  savings: %-8s %6.1f s   without: %-8s %6.1f s\n",
                    static_cast<unsigned long long>(seed), text(outcome[0]), outcome[0].seconds,
                    text(outcome[1]), outcome[1].seconds);
        std::fflush(stdout);
    }
    const double n = options.seedCheck;
    const double rate[2] = {wins[0] / n, wins[1] / n};
    const double length[2] = {seconds[0] / n, seconds[1] / n};
    const double rateGap = std::abs(rate[0] - rate[1]);
    const double lengthGap = length[1] > 0.0 ? std::abs(length[0] - length[1]) / length[1] : 0.0;
    std::printf("  friendly win rate  savings %.2f   without %.2f   (difference %.2f, aim <= %.2f)\n",
                rate[0], rate[1], rateGap, SEED_CHECK_TOLERANCE);
    std::printf("  mean battle length savings %.1f s without %.1f s (difference %.1f %%, aim <= %.0f %%)\n",
                length[0], length[1], 100.0 * lengthGap, 100.0 * SEED_CHECK_TOLERANCE);
    std::printf("  not over within %.0f s: savings %d, without %d\n", options.maxSeconds, unfinished[0],
                unfinished[1]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) return 2;
    if (options.seedCheck > 0) return RunSeedCheck(options);

    std::printf("battle: %.*s, %d soldiers + %d archers + %d cavalry a side, seed %llu, 0.01 s step, 1/60 s "
                "frames, %d round(s), at most %.0f s simulated\n",
                static_cast<int>(bench::GameRun::Kind().size()), bench::GameRun::Kind().data(), SOLDIERS,
                ARCHERS, CAVALRY, static_cast<unsigned long long>(options.seed), options.rounds,
                options.maxSeconds);

    std::vector<GameRound> games;
    std::vector<BareRound> bares;
    Schedule schedule;
    bench::BulletPhases gamePhases;
    bench::BulletPhases barePhases;
    for (int r = 0; r < options.rounds; ++r) {
        // Even rounds run the game first; odd ones replay the previous round's schedule first.
        const bool gameFirst = r % 2 == 0;
        const bool last = r + 1 == options.rounds;
        bench::BulletPhases* gameTimes = options.phases && last ? &gamePhases : nullptr;
        bench::BulletPhases* bareTimes = options.phases && last ? &barePhases : nullptr;
        if (options.gameOnly) {
            games.push_back(RunGame(options, gameTimes));
            bares.emplace_back();
        } else if (gameFirst) {
            games.push_back(RunGame(options, gameTimes));
            schedule = games.back().schedule;
            bares.push_back(RunBare(schedule, options.countFrom, bareTimes));
        } else {
            bares.push_back(RunBare(schedule, options.countFrom, bareTimes));
            games.push_back(RunGame(options, gameTimes));
            schedule = games.back().schedule;
        }
        const GameRound& game = games.back();
        const BareRound& bare = bares.back();
        std::printf(
            "round %d: %zu frames, %.1f s simulated, %s (living %d / %d); game median %.2f ms p99 %.2f "
            "ms; bare median %.2f ms p99 %.2f ms; mean ratio %.2f\n",
            r + 1, game.schedule.steps.size(), game.simulated,
            game.over ? (game.won ? "friendly won" : "enemy won") : "not over", game.living[0],
            game.living[1], Ms(game.frames.median), Ms(game.frames.p99), Ms(bare.frames.median),
            Ms(bare.frames.p99), bare.frames.mean > 0.0 ? game.frames.mean / bare.frames.mean : 0.0);
        std::fflush(stdout);
    }

    // Per round, the same figures from wall time and from processor time; medians over the rounds.
    struct Series {
        std::vector<double> gameMedian, gameP99, gameMean, bareMedian, bareP99, bareMean, ratio, medianRatio,
            p99Ratio, gameSpeed, bareSpeed;
        void Add(const Figures& g, const Figures& b, double simulated) {
            gameMedian.push_back(g.median);
            gameP99.push_back(g.p99);
            gameMean.push_back(g.mean);
            bareMedian.push_back(b.median);
            bareP99.push_back(b.p99);
            bareMean.push_back(b.mean);
            if (b.mean > 0.0) ratio.push_back(g.mean / b.mean);
            if (b.median > 0.0) medianRatio.push_back(g.median / b.median);
            if (b.p99 > 0.0) p99Ratio.push_back(g.p99 / b.p99);
            if (g.wall > 0.0) gameSpeed.push_back(simulated / g.wall);
            if (b.wall > 0.0) bareSpeed.push_back(simulated / b.wall);
        }
    };
    Series wall;
    Series cpu;
    for (std::size_t r = 0; r < games.size(); ++r) {
        wall.Add(games[r].frames, bares[r].frames, games[r].simulated);
        cpu.Add(games[r].cpu, bares[r].cpu, games[r].simulated);
    }
    const double whole = Median(wall.ratio);
    const double speed = Median(wall.gameSpeed);
    std::printf("\nmedians over %zu round(s):\n", games.size());
    std::printf("  game frame   median %7.2f ms   p99 %7.2f ms   mean %7.2f ms\n",
                Ms(Median(wall.gameMedian)), Ms(Median(wall.gameP99)), Ms(Median(wall.gameMean)));
    std::printf("  bare frame   median %7.2f ms   p99 %7.2f ms   mean %7.2f ms\n",
                Ms(Median(wall.bareMedian)), Ms(Median(wall.bareP99)), Ms(Median(wall.bareMean)));
    std::printf(
        "  game / bare  mean frame %.2fx (aim <= %.1fx)   median frame %.2fx   p99 frame %.2fx (aim <= 1)\n",
        whole, AIM_RATIO, Median(wall.medianRatio), Median(wall.p99Ratio));
    std::printf("  simulated / wall  game %.2fx (aim >= %.0fx, goal %.0fx)   bare %.2fx\n", speed, AIM_SPEED,
                GOAL_SPEED, Median(wall.bareSpeed));
    std::printf("  processor time: game frame median %.2f ms p99 %.2f ms mean %.2f ms; bare median %.2f ms "
                "p99 %.2f ms mean %.2f ms\n",
                Ms(Median(cpu.gameMedian)), Ms(Median(cpu.gameP99)), Ms(Median(cpu.gameMean)),
                Ms(Median(cpu.bareMedian)), Ms(Median(cpu.bareP99)), Ms(Median(cpu.bareMean)));
    std::printf("  processor time: game / bare mean frame %.2fx   p99 frame %.2fx   simulated / processor "
                "time game %.2fx bare %.2fx\n",
                Median(cpu.ratio), Median(cpu.p99Ratio), Median(cpu.gameSpeed), Median(cpu.bareSpeed));
    if (!games.empty() && !games.back().load.empty()) {
        // Bullet's own step against the whole frame: the rest is the game's and the engine's own code.
        double inBullet = 0.0;
        double frames = 0.0;
        for (const Load& load : games.back().load) {
            inBullet += load.bullet;
            frames += load.seconds;
        }
        std::printf(
            "  game frame inside Bullet's own step (last round): mean %.2f ms, %.0f %% of the frame\n",
            Ms(inBullet / static_cast<double>(games.back().load.size())),
            frames > 0.0 ? 100.0 * inBullet / frames : 0.0);
    }
    if (!games.empty()) {
        std::printf("  bodies / joints  game %d / %d   bare %d / %d\n", games.back().bodies,
                    games.back().joints, bares.back().bodies, bares.back().joints);
        std::printf(
            "  mean over frames  awake bodies game %.0f bare %.0f   contact manifolds game %.0f bare %.0f\n",
            games.back().awake, bares.back().awake, games.back().manifolds, bares.back().manifolds);
        std::printf("  physics savings in the game: %s\n", options.savings ? "on" : "off (--no-savings)");
        const GameRound& last = games.back();
        std::printf(
            "  game world's worker threads: %d besides the stepping one; processor time of all threads "
            "(last round) %.2f ms per frame, %.2fx the stepping thread's\n",
            last.workers,
            last.load.empty() ? 0.0 : Ms(last.processSeconds / static_cast<double>(last.load.size())),
            last.cpu.mean > 0.0 && !last.load.empty()
                ? last.processSeconds / (last.cpu.mean * static_cast<double>(last.load.size()))
                : 0.0);
        const bench::BareBattleSpec& spec = games.back().schedule.spec;
        const auto onOff = [](bool on) { return on ? "on" : "off"; };
        std::printf(
            "  solver  %d iterations, warm starting %s, split impulse %s, friction caching %s; living "
            "and dead ragdolls touch: %s\n",
            spec.solver.iterations, onOff(spec.solver.warmStarting), onOff(spec.solver.splitImpulse),
            onOff(spec.solver.frictionDirectionCaching),
            (spec.layerMasks[static_cast<std::size_t>(spec.aliveLayer)] >> spec.deadLayer) & 1u ? "yes"
                                                                                                : "no");
    }

    if (!games.empty() && !options.gameOnly) PrintTimeline(games.back(), bares.back());
    if (options.phases && !games.empty()) {
        long steps = 0;
        for (const int frameSteps : games.back().schedule.steps)
            steps += frameSteps;
        gamePhases.Print("game", steps);
        if (!options.gameOnly) barePhases.Print("bare", steps);
    }

    if (!options.png.empty()) {
        bench::GameRun run(RunSpec(options));
        run.Start();
        const bool met = bench::RunToMidBattle(run);
        const std::string error = bench::WriteBattlePicture(run, options.png);
        if (!error.empty()) {
            std::fprintf(stderr, "picture: %s\n", error.c_str());
            return 1;
        }
        std::printf("picture: %s (%s, %.1f s in)\n", options.png.c_str(),
                    met ? "armies met" : "armies had not met", run.SimulatedSeconds());
    }
    return 0;
}
