// Decode and encode throughput of the kit's two JSON codecs, the general one (JsonSerializer, used for
// settings and save data) and the backend client's (whose text is signed), with nlohmann_json on the same
// text as the reference. Two documents: a settings-like document of about 50 KB and a backend answer with
// 200 hits. Google Benchmark reports each codec alone (bytes/s); a paired run after it alternates the
// three codecs round by round, so load drift hits them alike, and prints median MB/s and the ratios.

#include "kit/ZVCore/Utils/JsonSerializer.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nlohmann::ordered_json;

constexpr int PAIRED_RUNS = 31;
constexpr int WARM_UP_RUNS = 3;
// Each timed sample repeats the operation so one sample lasts well above the clock's resolution.
constexpr int REPEATS_PER_SAMPLE = 20;
constexpr std::size_t SETTINGS_TARGET_BYTES = 50 * 1024;
constexpr int ANSWER_HITS = 200;

// Deterministic pseudo-random values, so every run measures the same text.
class Draw {
public:
    int Int(int below) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<unsigned>(below));
    }
    // Quarters and tenths: short decimal texts, as tuning values are written by hand.
    double Tuning() { return Int(4000) / 4.0 + Int(10) / 10.0; }
    bool Flag() { return Int(2) == 1; }
    std::string Word() {
        static const char* const WORDS[] = {"banner",  "reward", "castle", "archer", "knight", "volley",
                                            "rampart", "siege",  "legion", "scout",  "forge",  "herald"};
        return WORDS[Int(12)];
    }

private:
    unsigned long long m_state = 0x2545F4914F6CDD1DULL;
};

// Remote settings as the game reads them: sections of ad, level, economy and text tuning, with nested
// tables, lists of numbers, flags and texts that need escapes.
std::string MakeSettingsDocument() {
    Draw draw;
    ordered_json doc;
    doc["version"] = "4.12.0";
    doc["links"] = {{"appstoreAndroidURL", "https://store.invalid/apps/details?id=com.dravolk.game"},
                    {"privacyURL", "https://dravolk.invalid/privacy"}};
    ordered_json& ads = doc["ads"];
    ads["interstitialCooldownSeconds"] = 45;
    for (int i = 0; i < 12; ++i) {
        ads["providers"].push_back({{"name", "provider-" + std::to_string(i)},
                                    {"enabled", draw.Flag()},
                                    {"weight", draw.Tuning()},
                                    {"placements", {draw.Word(), draw.Word(), draw.Word()}},
                                    {"floorsCents", {draw.Int(500), draw.Int(500), draw.Int(500)}}});
    }
    for (int level = 0; doc.dump().size() < SETTINGS_TARGET_BYTES; ++level) {
        ordered_json entry = {{"id", level},
                              {"name", "Level " + std::to_string(level) + " \"" + draw.Word() + "\""},
                              {"difficulty", draw.Tuning()},
                              {"unlocked", draw.Flag()},
                              {"armySize", 20 + draw.Int(60)},
                              {"rewards", {{"coins", draw.Int(10000)}, {"gems", draw.Int(50)}}},
                              {"waves", ordered_json::array()},
                              {"hint", "Hold the " + draw.Word() + "\\n then strike the " + draw.Word()}};
        for (int wave = 0; wave < 4; ++wave)
            entry["waves"].push_back({draw.Int(30), draw.Int(30), draw.Tuning()});
        doc["levels"].push_back(std::move(entry));
        if (level % 10 == 0)
            doc["economy"]["prices"]["item-" + std::to_string(level)] = {{"coins", draw.Int(5000)},
                                                                         {"discount", draw.Tuning() / 1000}};
    }
    return doc.dump();
}

// The decoded answer document of a backend call: status, the hits by id with their order, and the clock.
std::string MakeBackendAnswer() {
    Draw draw;
    ordered_json hits = ordered_json::object();
    ordered_json order = ordered_json::array();
    for (int i = 0; i < ANSWER_HITS; ++i) {
        const std::string id = "5f" + std::to_string(100000 + i * 7919) + "a";
        hits[id] = {{"object_type", "inventory_item"},
                    {"object_id", id},
                    {"player_id", "player-42"},
                    {"item_id", draw.Word() + "-" + std::to_string(draw.Int(100))},
                    {"quantity", draw.Int(1000)},
                    {"created", 1700000000000LL + draw.Int(1000000)},
                    {"updated", 1700000000000LL + draw.Int(1000000)},
                    {"equipped", draw.Flag()},
                    {"stats", {{"power", draw.Tuning()}, {"speed", draw.Tuning()}}},
                    {"tags", {draw.Word(), draw.Word()}}};
        order.push_back(id);
    }
    ordered_json answer = {{"status", {{"code", 200}, {"message", "OK"}}},
                           {"resources", {{"hits", std::move(hits)}, {"order", std::move(order)}}},
                           {"time", 1700000123456LL}};
    return answer.dump();
}

const std::string& Document(int which) {
    static const std::string settings = MakeSettingsDocument();
    static const std::string answer = MakeBackendAnswer();
    return which == 0 ? settings : answer;
}
const char* DocumentName(int which) {
    return which == 0 ? "settings" : "answer-200";
}

// One codec's decode, and its encode of the value it decoded from the same text beforehand. Both count the
// reference text's bytes (the writers differ in spacing), so MB/s compare work on one document.
struct Codec {
    const char* name;
    std::function<std::size_t(const std::string&)> decode;
    // Prepares the decoded form once, then encodes it.
    std::function<std::function<std::size_t()>(const std::string&)> makeEncoder;
};

std::vector<Codec> Codecs() {
    return {
        {"kit",
         [](const std::string& text) {
             ZVCore::Value value = ZVCore::JsonSerializer::JsonDecode(text);
             benchmark::DoNotOptimize(value);
             return value.IsNull() ? 0 : text.size();
         },
         [](const std::string& text) -> std::function<std::size_t()> {
             auto value = std::make_shared<ZVCore::Value>(ZVCore::JsonSerializer::JsonDecode(text));
             return [value, size = text.size()] {
                 const std::optional<std::string> out = ZVCore::JsonSerializer::JsonEncode(*value);
                 return out ? size : 0;
             };
         }},
        {"backend",
         [](const std::string& text) {
             ZVCore::Value value = ZVServer::Server::JSON::JsonDecode(std::string_view(text));
             benchmark::DoNotOptimize(value);
             return value.IsNull() ? 0 : text.size();
         },
         [](const std::string& text) -> std::function<std::size_t()> {
             auto value =
                 std::make_shared<ZVCore::Value>(ZVServer::Server::JSON::JsonDecode(std::string_view(text)));
             return [value, size = text.size()] {
                 const std::optional<std::string> out = ZVServer::Server::JSON::JsonEncode(*value);
                 return out ? size : 0;
             };
         }},
        {"nlohmann",
         [](const std::string& text) {
             ordered_json value = ordered_json::parse(text, nullptr, false);
             benchmark::DoNotOptimize(value);
             return value.is_discarded() ? 0 : text.size();
         },
         [](const std::string& text) -> std::function<std::size_t()> {
             auto value = std::make_shared<ordered_json>(ordered_json::parse(text, nullptr, false));
             return [value, size = text.size()] { return value->dump().empty() ? 0 : size; };
         }},
    };
}

void BM_Decode(benchmark::State& state) {
    const Codec codec = Codecs()[state.range(0)];
    const std::string& text = Document(static_cast<int>(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes += codec.decode(text);
    if (bytes == 0) state.SkipWithError("did not parse");
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetLabel(std::string(codec.name) + "/" + DocumentName(static_cast<int>(state.range(1))));
}

void BM_Encode(benchmark::State& state) {
    const Codec codec = Codecs()[state.range(0)];
    const std::function<std::size_t()> encode = codec.makeEncoder(Document(static_cast<int>(state.range(1))));
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes += encode();
    if (bytes == 0) state.SkipWithError("could not write");
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetLabel(std::string(codec.name) + "/" + DocumentName(static_cast<int>(state.range(1))));
}

// Args: codec (0 kit, 1 backend, 2 nlohmann), document (0 settings, 1 answer).
BENCHMARK(BM_Decode)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// MB/s of one sample of REPEATS_PER_SAMPLE calls.
double SampleMBps(const std::function<std::size_t()>& run) {
    std::size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < REPEATS_PER_SAMPLE; ++i)
        bytes += run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(bytes) / 1e6 / seconds;
}

void PrintPairedComparison() {
    const std::vector<Codec> codecs = Codecs();
    std::printf(
        "\npaired runs (%d samples of %d calls, codec order rotating), median MB/s of the document text\n",
        PAIRED_RUNS, REPEATS_PER_SAMPLE);
    std::printf("%-11s %-7s %10s %10s %10s %13s %13s\n", "document", "op", "kit", "backend", "nlohmann",
                "kit/nlohmann", "backend/nloh");
    for (int doc = 0; doc < 2; ++doc) {
        const std::string& text = Document(doc);
        for (const bool decoding : {true, false}) {
            std::vector<std::function<std::size_t()>> runs;
            for (const Codec& codec : codecs) {
                if (decoding)
                    runs.emplace_back([&codec, &text] { return codec.decode(text); });
                else
                    runs.push_back(codec.makeEncoder(text));
            }
            for (int i = 0; i < WARM_UP_RUNS; ++i)
                for (const auto& run : runs)
                    SampleMBps(run);
            std::vector<std::vector<double>> speeds(runs.size());
            std::vector<double> kitRatio, backendRatio;
            for (int sample = 0; sample < PAIRED_RUNS; ++sample) {
                std::vector<double> now(runs.size());
                for (std::size_t k = 0; k < runs.size(); ++k) {
                    const std::size_t c = (k + static_cast<std::size_t>(sample)) % runs.size();
                    now[c] = SampleMBps(runs[c]);
                }
                for (std::size_t c = 0; c < runs.size(); ++c)
                    speeds[c].push_back(now[c]);
                kitRatio.push_back(now[0] / now[2]);
                backendRatio.push_back(now[1] / now[2]);
            }
            std::printf(
                "%-11s %-7s %10.1f %10.1f %10.1f %12.2fx %12.2fx\n",
                (std::string(DocumentName(doc)) + " " + std::to_string(text.size() / 1024) + "K").c_str(),
                decoding ? "decode" : "encode", Median(speeds[0]), Median(speeds[1]), Median(speeds[2]),
                Median(kitRatio), Median(backendRatio));
        }
    }
    std::printf("ratio > 1: faster than nlohmann_json\n");
}

} // namespace

// `--count CODEC OP DOCUMENT N` (kit|backend|nlohmann, decode|encode, settings|answer): the operation N
// times and nothing else, for instruction counts (run it with N = 0 and N = 10 under callgrind; the
// difference over 10 is one call).
int CountRun(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: bench_json --count kit|backend|nlohmann decode|encode settings|answer N\n");
        return 2;
    }
    const std::string codecName = argv[2], op = argv[3], docName = argv[4];
    const int times = std::atoi(argv[5]);
    const std::vector<Codec> codecs = Codecs();
    const auto codec =
        std::find_if(codecs.begin(), codecs.end(), [&](const Codec& c) { return codecName == c.name; });
    if (codec == codecs.end() || (op != "decode" && op != "encode") ||
        (docName != "settings" && docName != "answer")) {
        std::fprintf(stderr, "unknown codec, operation or document\n");
        return 2;
    }
    const std::string& text = Document(docName == "settings" ? 0 : 1);
    std::size_t bytes = 0;
    if (op == "decode") {
        for (int i = 0; i < times; ++i)
            bytes += codec->decode(text);
    } else {
        const std::function<std::size_t()> encode = codec->makeEncoder(text);
        for (int i = 0; i < times; ++i)
            bytes += encode();
    }
    std::printf("%zu\n", bytes);
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--count") return CountRun(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintPairedComparison();
    return 0;
}
