// How much the preferences store costs over hand-written SQLite: N Set calls plus one Commit, against
// one raw transaction inserting the same N rows through a prepared statement with the same pragmas.
// Google Benchmark reports each side; a paired run after it alternates the two batch by batch, so
// drift in machine load and disk state hits both alike, and prints the medians and their ratio.

#include "engine/storage/KeyValueStore.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int PAIRED_RUNS = 41;
constexpr int WARM_UP_RUNS = 3;
const int BATCH_SIZES[] = {100, 1000, 10000};

class ScratchFolder {
public:
    // mkdtemp replaces the X characters in place, so the template lives in a mutable std::string,
    // and m_path is set only once the folder really exists.
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "bench-kvstore-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    // The error_code overload keeps remove_all from throwing out of a destructor, so a failed
    // clean-up is silently ignored.
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // A copy would share the path, and the first of the two to be destroyed would delete the
    // folder under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] std::string File(const char* name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// The same rows for both sides: alternating int and string values that change every round. Values
// are made before the timed part so only the writing is measured.
class Workload {
public:
    // Keys are built once and stay the same in every round, so from the second round on a batch
    // overwrites the rows of the first. The texts stay empty until PrepareRound fills them.
    explicit Workload(int count) : m_texts(count) {
        for (int i = 0; i < count; ++i)
            m_keys.push_back("settings.key." + std::to_string(i));
    }
    void PrepareRound(int round) {
        m_round = round;
        for (std::size_t i = 0; i < m_texts.size(); ++i)
            m_texts[i] = "value-" + std::to_string(round) + "-" + std::to_string(i) + "-padding-to-32";
    }
    [[nodiscard]] int Count() const { return static_cast<int>(m_keys.size()); }
    // Even indexes carry ints and odd ones strings, so a batch of 1000 has 500 of each.
    [[nodiscard]] static bool IsInt(int i) { return i % 2 == 0; }
    [[nodiscard]] const std::string& Key(int i) const { return m_keys[i]; }
    [[nodiscard]] const std::string& Text(int i) const { return m_texts[i]; }
    // Adding the round shifts each number by one per round: index 4 gives 7 in round 3 and 8 in
    // round 4.
    [[nodiscard]] int Number(int i) const { return m_round + i; }

private:
    std::vector<std::string> m_keys;
    std::vector<std::string> m_texts;
    int m_round = 0;
};

class StoreSide {
public:
    // The initialiser uses m_folder and m_store, so both must be declared before m_ok.
    StoreSide() : m_ok(m_store.Open(m_folder.File("prefs.db")).IsUsable()) {}
    [[nodiscard]] bool Ok() const { return m_ok; }

    bool Run(const Workload& work) {
        for (int i = 0; i < work.Count(); ++i) {
            if (Workload::IsInt(i)) {
                m_store.SetInt(work.Key(i), work.Number(i));
            } else {
                m_store.SetString(work.Key(i), work.Text(i));
            }
        }
        // The result covers the whole batch through Commit alone; the Set calls above are not
        // checked one by one.
        return m_store.Commit();
    }

private:
    // Members are destroyed in reverse order, so the store goes away before the folder holding its
    // database is removed.
    ScratchFolder m_folder;
    eng::KeyValueStore m_store;
    bool m_ok;
};

class RawSide {
public:
    // Each early return leaves m_insert null, which is how Ok learns that opening, the schema or
    // the prepare failed. NOMUTEX turns off SQLite's own locking of the connection, so one RawSide
    // must not be used from two threads at once.
    RawSide() {
        const std::string path = m_folder.File("raw.db");
        if (sqlite3_open_v2(path.c_str(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return;
        const char* setup =
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
            "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
            " value) WITHOUT ROWID";
        if (sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return;
        // OR REPLACE lets the same keys be written again each round without a primary key
        // conflict, so the table stays at N rows. PERSISTENT tells SQLite that the statement will
        // be kept and reused many times.
        sqlite3_prepare_v3(m_db, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)", -1,
                           SQLITE_PREPARE_PERSISTENT, &m_insert, nullptr);
    }
    ~RawSide() {
        // The statement has to go first, because sqlite3_close refuses to close a connection that
        // still has unfinalized statements. Both calls accept null, which covers a constructor
        // that returned early.
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    RawSide(const RawSide&) = delete;
    RawSide& operator=(const RawSide&) = delete;
    [[nodiscard]] bool Ok() const { return m_insert != nullptr; }

    bool Run(const Workload& work) {
        // IMMEDIATE takes the write lock at the start instead of at the first insert.
        bool ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < work.Count(); ++i) {
            const std::string& key = work.Key(i);
            // SQLITE_STATIC makes SQLite read the caller's bytes without copying them. That holds
            // here because the strings belong to the workload, which does not change until the
            // batch is over.
            sqlite3_bind_text64(m_insert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            if (Workload::IsInt(i)) {
                sqlite3_bind_int64(m_insert, 2, 0);
                sqlite3_bind_int64(m_insert, 3, work.Number(i));
            } else {
                const std::string& text = work.Text(i);
                sqlite3_bind_int64(m_insert, 2, 2);
                sqlite3_bind_text64(m_insert, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
            ok = sqlite3_step(m_insert) == SQLITE_DONE;
            // A stepped statement must be reset before new values can be bound to it for the next
            // row.
            sqlite3_reset(m_insert);
        }
        return ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    ScratchFolder m_folder;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

// Google Benchmark may call this several times with different iteration counts, and each call
// starts with a new Side and so a new, empty database.
template <class Side> void RunSide(benchmark::State& state) {
    Workload work(static_cast<int>(state.range(0)));
    Side side;
    if (!side.Ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Building the round's strings happens while the timer is paused, so their allocations do
        // not count.
        work.PrepareRound(++round);
        state.ResumeTiming();
        if (!side.Run(work)) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * work.Count());
}

void BM_StoreSetsThenCommit(benchmark::State& state) {
    RunSide<StoreSide>(state);
}
void BM_RawSqliteTransaction(benchmark::State& state) {
    RunSide<RawSide>(state);
}

BENCHMARK(BM_StoreSetsThenCommit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSqliteTransaction)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Takes a copy so the caller's order survives the sort. The list must not be empty; with 41 values
// the result is index 20, the exact middle, while an even count would give the upper of the two
// middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Side> double TimeBatch(Side& side, Workload& work, int round) {
    // The values are prepared before the clock is read, as in RunSide.
    work.PrepareRound(round);
    const auto start = std::chrono::steady_clock::now();
    if (!side.Run(work)) std::fprintf(stderr, "write failed\n");
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void PrintPairedComparison() {
    std::printf(
        "\npaired runs (%d per size, alternating order): N Set calls + one Commit vs one raw transaction\n",
        PAIRED_RUNS);
    std::printf("%8s %14s %14s %12s %12s %8s\n", "N", "store writes/s", "raw writes/s", "store us", "raw us",
                "ratio");
    for (const int count : BATCH_SIZES) {
        StoreSide store;
        RawSide raw;
        if (!store.Ok() || !raw.Ok()) {
            std::printf("%8d cannot open\n", count);
            continue;
        }
        Workload work(count);
        int round = 0;
        // The warm-up times are dropped. These rounds also insert the rows, so each measured batch
        // replaces existing ones on both sides; measured rounds are numbered 4 to 44.
        for (int i = 0; i < WARM_UP_RUNS; ++i) {
            TimeBatch(store, work, ++round);
            TimeBatch(raw, work, round);
        }
        std::vector<double> storeTimes, rawTimes, ratios;
        for (int run = 0; run < PAIRED_RUNS; ++run) {
            ++round;
            double storeUs, rawUs;
            // Both sides write the same round's values. With 41 runs the store goes first 21 times
            // and the raw side 20 times.
            if (run % 2 == 0) {
                storeUs = TimeBatch(store, work, round);
                rawUs = TimeBatch(raw, work, round);
            } else {
                rawUs = TimeBatch(raw, work, round);
                storeUs = TimeBatch(store, work, round);
            }
            storeTimes.push_back(storeUs);
            rawTimes.push_back(rawUs);
            // The ratio is taken within each pair, so its median can differ from the ratio of the
            // two medians printed beside it.
            ratios.push_back(storeUs / rawUs);
        }
        const double storeUs = Median(storeTimes);
        const double rawUs = Median(rawTimes);
        // Times are in microseconds, hence the factor 1e6: 1000 rows in 5000 us print as 200000
        // writes/s.
        std::printf("%8d %14.0f %14.0f %12.1f %12.1f %7.2fx\n", count, count / storeUs * 1e6,
                    count / rawUs * 1e6, storeUs, rawUs, Median(ratios));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so whatever is left is a mistyped or
    // unsupported argument.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the registered benchmarks whatever filter was given on the command line.
    PrintPairedComparison();
    return 0;
}
