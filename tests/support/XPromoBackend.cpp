/*
 * Registers routes on a TestBackend that check a request, note what is wrong with it, and
 * otherwise answer with JSON built from what the test added. The answers are methods of State,
 * which the test's calls fill and the routes read, both under one mutex. A request enters through
 * the lambda made in the constructor, goes through SignedArgs or the checks in Counters, and ends
 * in Refused, a plain 400 or a built answer. File routes stand apart: they carry their own bytes
 * and do not touch State. Data can be added between requests, since answers are built anew from
 * State.
 */
#include "tests/support/XPromoBackend.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace eng::test {

using nlohmann::json;

namespace {

constexpr const char* GAME_ID = "dravolk";
constexpr const char* SDK_VERSION = "6.0.6";
// Members of the prediction body and of one logged impression.
constexpr std::size_t PREDICT_MEMBERS = 80;
constexpr std::size_t IMPRESSION_MEMBERS = 84;

// The order matters: on a const json, operator[] throws for a non-object and is undefined for a
// missing key, so the type and contains tests must come first.
bool IsText(const json& value, const char* member) {
    return value.is_object() && value.contains(member) && value[member].is_string();
}

// {"interstitial": {...}, "reward": {...}}, each with whole "impressions" and "clicks" and a "ctr".
bool IsCounterObject(const json& value) {
    // Requests must carry real JSON numbers. ZERO_COUNTERS, whose counts are quoted "0", would
    // fail here; it is used for answers, not as a pattern for requests.
    if (!value.is_object()) return false;
    for (const char* kind : {"interstitial", "reward"}) {
        if (!value.contains(kind) || !value[kind].is_object()) return false;
        const json& counts = value[kind];
        if (!counts.contains("impressions") || !counts["impressions"].is_number_integer()) return false;
        if (!counts.contains("clicks") || !counts["clicks"].is_number_integer()) return false;
        // A rate may be whole or fractional, so 0 and 0.25 both pass, while the two counts above
        // must be integers.
        if (!counts.contains("ctr") || !counts["ctr"].is_number()) return false;
    }
    return true;
}

// An empty object passes, as there is no entry to fail. Callers that need an entry must check the
// size themselves.
bool IsCounterMap(const json& value) {
    if (!value.is_object()) return false;
    for (const auto& [id, counters] : value.items())
        if (id.empty() || !IsCounterObject(counters)) return false;
    return true;
}

// Call this after IsCounterObject or IsCounterMap has accepted the value, because it indexes
// members without looking whether they exist. Reading through double lets 0 and 0.0 both count as
// zero.
bool IsAllZero(const json& counters) {
    for (const char* kind : {"interstitial", "reward"})
        for (const char* count : {"impressions", "clicks", "ctr"})
            if (counters[kind][count].get<double>() != 0) return false;
    return true;
}

// Searches within the value instead of comparing it whole, so "application/json; charset=utf-8" is
// accepted too. A missing header gives false.
bool HasJsonHeader(const TestHttpSeen& seen, const char* name) {
    const std::optional<std::string> value = seen.Header(name);
    return value && value->find("application/json") != std::string::npos;
}

} // namespace

// The methods here expect the caller to hold `mutex` and must not lock it themselves: std::mutex
// is not recursive, and the routes and the public calls already hold it.
struct XPromoBackend::State {
    mutable std::mutex mutex;
    std::vector<XPromoBackendCreative> creatives;
    std::vector<XPromoBackendCampaign> campaigns;
    float currentLtv = 0;
    json predictions = json::array();
    json locations = json::object();
    std::vector<XPromoBackendLocationAd> locationAds;
    // The "read" answer used until SetCounterReply replaces it. The "ltv" is text here, although
    // WriteFault demands a number in what a client sends.
    std::string readAnswer = std::string(R"({"player": {"xpromo": )") + ZERO_COUNTERS + R"(, "mediator": )" +
                             ZERO_COUNTERS + R"(, "ltv": "0"}})";
    std::map<std::string, TestBackendReply> counterReplies;
    std::vector<std::pair<std::string, std::string>> counterBodies;
    std::vector<std::string> predictBodies;
    std::vector<std::string> faults;
    // Mutable because Stamp is const yet has to advance it. It starts at the same value as
    // created_on, so the first record gets an updated_on one higher.
    mutable std::int64_t revision = 1'700'000'000'000;

    // Works on its own copy, so stored records stay unstamped unless the caller keeps the result.
    // Creatives, predictions and ads are stamped again for every answer and so look newer each
    // time; a location is stamped once, in AddLocation.
    json Stamp(json record) const {
        record["created_on"] = 1'700'000'000'000;
        record["updated_on"] = ++revision;
        return record;
    }

    // The request's signed arguments, after the checks every backend endpoint makes; none (and a fault
    // noted) when the request would be refused.
    std::optional<json> SignedArgs(const TestBackendCall& call, bool mayBeUnsigned) {
        // The tests run from the outside in: game id, player, request data, then the parsed
        // content. The first one to fail ends the method, so a refused request leaves one fault
        // from here.
        const std::string& endpoint = call.endpoint;
        if (call.Payload("game_id") != GAME_ID) return Fault(endpoint, "no game id \"dravolk\"");
        if (call.playerId.empty() && !mayBeUnsigned) return Fault(endpoint, "not signed by a player");
        // A named player's signature was checked before the request reached here.
        if (!call.requestData) return Fault(endpoint, "no request data");
        // With exceptions off, broken text gives a discarded value. That is not an object, so the
        // next test refuses it like any other wrong shape.
        const json data = json::parse(*call.requestData, nullptr, false);
        if (!data.is_object() || !data.contains("args") || !data["args"].is_object() ||
            !data.contains("time") || !IsText(data, "uri"))
            return Fault(endpoint, "request data is not {args, time, uri}");
        const std::string uri = data["uri"].get<std::string>();
        // Tests that the uri ends with the endpoint. For "api/xpromo/query" (16 characters) and
        // "xpromo/query" (12), the comparison starts at 4 and gives 0, a match. The length test
        // has to come first, because the unsigned subtraction would wrap for a shorter uri.
        if (uri.size() < endpoint.size() ||
            uri.compare(uri.size() - endpoint.size(), endpoint.size(), endpoint))
            return Fault(endpoint, "request data names another address: " + uri);
        return data["args"];
    }

    // Returns nullopt so that SignedArgs can note a fault and leave in one statement. Other
    // callers ignore the result and must return their refusal themselves.
    std::nullopt_t Fault(const std::string& endpoint, const std::string& what) {
        faults.push_back(endpoint + ": " + what);
        return std::nullopt;
    }

    // Needs a fault noted just before: back() on an empty list is undefined, and the message would
    // otherwise quote an earlier request's fault.
    TestBackendReply Refused() const {
        return TestBackendReply::Resources("{}", 400).Message("Bad request: " + faults.back());
    }

    TestBackendReply Query(const TestBackendCall& call) {
        const std::optional<json> args = SignedArgs(call, false);
        if (!args) return Refused();
        // The null default makes a missing argument compare unequal, so absent and wrong values
        // take the same path without an exception.
        if (args->value("limit", json()) != 1000 || args->value("sort_by", json()) != "new" ||
            args->value("zorvel_sdk_version", json()) != SDK_VERSION) {
            Fault(call.endpoint,
                  "arguments are not limit 1000, sort_by new, zorvel_sdk_version 6.0.6: " + args->dump());
            return Refused();
        }
        // The json object sorts its keys, so `order` is what preserves the sequence of AddCreative
        // calls. If an id was added twice, `hits` holds the later creative and `order` lists the
        // id twice.
        json hits = json::object();
        json order = json::array();
        for (const XPromoBackendCreative& creative : creatives) {
            json stages = json::array();
            for (const XPromoBackendStage& stage : creative.stages) {
                // Timers go out as a list of key and value objects, so their order survives and a
                // repeated key is not merged: {"skip", 5000} becomes {"key": "skip", "value":
                // 5000}.
                json timers = json::array();
                for (const auto& [key, value] : stage.timers)
                    timers.push_back({{"key", key}, {"value", value}});
                stages.push_back({{"url", stage.file}, {"asset_type", stage.assetType}, {"timers", timers}});
            }
            hits[creative.id] = Stamp({{"object_id", creative.id},
                                       {"object_type", "xpromo_creative"},
                                       {"name", creative.name},
                                       {"ad_type", creative.adType},
                                       {"target_game_id", "ragdoll-rally"},
                                       {"orientation", "portrait"},
                                       {"stages", stages}});
            order.push_back(creative.id);
        }
        // Campaigns keep the order they were added in. Their creative ids are not compared with
        // the creatives above, so a test can name one that is not in `hits`.
        json ordered = json::array();
        for (const XPromoBackendCampaign& campaign : campaigns)
            ordered.push_back({{"xpromo_creative_id", campaign.creativeId},
                               {"xpromo_campaign_id", campaign.id},
                               {"campaign_type", campaign.type},
                               {"click_url", campaign.clickUrl},
                               {"probability", campaign.probability},
                               {"max_bid", campaign.maxBid},
                               {"min_bid", campaign.minBid}});
        // The campaigns travel in a helper object whose key in the answer, "xs", equals its
        // object_id.
        const json settings = Stamp({{"object_id", "xs"},
                                     {"object_type", "xpromo_struct"},
                                     {"current_ltv", currentLtv},
                                     {"ordered_campaigns", ordered}});
        return TestBackendReply::Resources(
            json{{"hits", hits}, {"order", order}, {"helper_objects", {{"xs", settings}}}}.dump());
    }

    TestBackendReply Predict(const TestBackendCall& call) {
        // The prediction may go out before the player exists.
        const std::optional<json> args = SignedArgs(call, true);
        if (!args) return Refused();
        // Stored before the body checks, so PredictBodies also shows bodies refused below.
        // Requests that SignedArgs turned away are not in it.
        predictBodies.push_back(args->dump());
        std::string wrong;
        // `wrong` keeps one text and later checks overwrite it: a body with 79 members and no
        // "ad_unit" is reported as lacking the text, not for its count.
        if (args->size() != PREDICT_MEMBERS) wrong = std::to_string(args->size()) + " members";
        for (const char* text : {"player_idfv", "game_device_model", "ad_unit", "app_ad_location"})
            if (!IsText(*args, text)) wrong = std::string("no text ") + text;
        // The value checks wait until the shape is right, because reading "ad_unit" as a string
        // relies on the text check above having passed.
        if (wrong.empty()) {
            const std::string unit = (*args)["ad_unit"];
            if (unit != "interstitial" && unit != "reward") wrong = "ad unit " + unit;
            if (args->value("zorvel_sdk_version", json()) != SDK_VERSION)
                wrong = "no zorvel_sdk_version 6.0.6";
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // "previous_x" is checked and "a_previous_x" is not.
            for (const auto& [name, value] : args->items())
                if (name.rfind("previous_", 0) == 0 && !value.is_number()) wrong = name + " is not a number";
            // A number written as 3.0 is parsed as floating point and fails here; 3 passes.
            for (const char* whole : {"day", "minute", "app_ad_no_fill"})
                if (!args->contains(whole) || !(*args)[whole].is_number_integer())
                    wrong = std::string(whole) + " is not a whole number";
        }
        if (!wrong.empty()) {
            Fault(call.endpoint, "prediction body: " + wrong);
            return Refused();
        }
        json hits = json::object();
        json order = json::array();
        // Every stored prediction is sent for each valid request, whatever ad unit was asked for.
        // Stamp gets a copy, so the stored list does not change.
        for (const json& prediction : predictions) {
            hits[prediction["object_id"].get<std::string>()] = Stamp(prediction);
            order.push_back(prediction["object_id"]);
        }
        return TestBackendReply::Resources(json{{"hits", hits}, {"order", order}}.dump());
    }

    TestBackendReply Locations(const TestBackendCall& call) {
        // The arguments need only exist as an object; their content is not compared with anything.
        if (!SignedArgs(call, false)) return Refused();
        json hits = json::object();
        json order = json::array();
        for (const XPromoBackendLocationAd& ad : locationAds) {
            hits[ad.id] = Stamp({{"object_id", ad.id},
                                 {"object_type", "cross_promotion_ad"},
                                 {"location_id", ad.locationId},
                                 {"name", ad.id},
                                 {"video_url", ad.videoUrl},
                                 {"actioned_url", ad.actionUrl}});
            order.push_back(ad.id);
        }
        // Ads are the hits and locations the helper objects, keyed by id. An ad's location_id is
        // not checked against them.
        return TestBackendReply::Resources(
            json{{"hits", hits}, {"order", order}, {"helper_objects", locations}}.dump());
    }

    // The counter service: plain JSON over HTTPS, no backend envelope and no signature.
    TestBackendReply Counters(const TestBackendCall& call) {
        const std::string& path = call.endpoint;
        // Recorded before any check, so CounterBodies includes bodies that are then refused with
        // 400.
        counterBodies.emplace_back(path, call.http.body);
        const json body = json::parse(call.http.body, nullptr, false);
        std::string wrong;
        // The checks down to the end of the else-if chain share `wrong`, and the last one to fail
        // is reported. A POST without the JSON headers is noted for its headers, and a body fault
        // replaces either.
        if (call.method != "PUT") wrong = "method " + call.method;
        if (!HasJsonHeader(call.http, "Accept") || !HasJsonHeader(call.http, "Content-Type"))
            wrong = "Accept and Content-Type are not application/json";
        // The order of this chain protects the lookups: later branches index `body` only after it
        // is known to be an object with the member they read. A "write" may leave out
        // creative_ids.
        if (!body.is_object()) {
            wrong = "the body is not a JSON object";
        } else if (!IsText(body, "player_idfv") || body["player_idfv"].get<std::string>().empty()) {
            wrong = "no player_idfv";
        } else if (!body.contains("creative_ids") && path != "write") {
            wrong = "no creative_ids";
        } else if (path == "creative-read") {
            // This branch stands before the player_id and game_id test, so a "creative-read" does
            // not need those two members.
            const json& ids = body["creative_ids"];
            // Shape, then size, then values: begin() needs an entry, and IsAllZero needs complete
            // counters.
            if (!IsCounterMap(ids) || ids.size() != 1 || !IsAllZero(ids.begin().value()))
                wrong = "creative_ids is not one creative with zero counters";
        } else if (!IsText(body, "player_id") || body.value("game_id", json()) != GAME_ID) {
            wrong = "no player_id or game_id \"dravolk\"";
        } else if (path == "read" && !IsCounterMap(body["creative_ids"])) {
            wrong = "creative_ids is not a map of counter objects";
        } else if (path == "write") {
            // An empty string from WriteFault leaves the request accepted.
            wrong = WriteFault(body);
        }
        if (!wrong.empty()) {
            Fault(path, wrong);
            return TestBackendReply::Raw("bad request", 400);
        }
        // A reply set by the test comes after the checks, so a malformed request still gets the
        // 400.
        if (const auto set = counterReplies.find(path); set != counterReplies.end()) return set->second;
        if (path == "read") return TestBackendReply::Raw(readAnswer);
        if (path == "write") return TestBackendReply::Raw("ok");
        // Just "creative-read" is left here, and its map was checked to hold exactly one entry, so
        // begin() is the creative asked for. For id "c7" the answer is {"player_creative": {"c7":
        // zero counters}}.
        const std::string id = body["creative_ids"].begin().key();
        return TestBackendReply::Raw(json{{"player_creative", {{id, json::parse(ZERO_COUNTERS)}}}}.dump());
    }

    // Returns the first problem found, or an empty string for a well-formed body. The caller has
    // already made sure that `body` is an object.
    static std::string WriteFault(const json& body) {
        for (const char* text : {"session_id", "country", "platform", "game_device_model"})
            if (!IsText(body, text)) return std::string("no text ") + text;
        const std::string country = body["country"];
        // The size test guards the two index reads. The casts are needed because isupper is
        // undefined for negative char values. "US" passes; "us" and "USA" do not.
        if (country.size() != 2 || !std::isupper(static_cast<unsigned char>(country[0])) ||
            !std::isupper(static_cast<unsigned char>(country[1])))
            return "country " + country;
        // A missing member becomes null and fails the object test. The const reference keeps the
        // returned temporary alive to the end of the method.
        const json& data = body.value("low_latency_data", json());
        if (!data.is_object() || !data.contains("player") || !data["player"].is_object())
            return "low_latency_data has no player object";
        const json& player = data["player"];
        if (!IsCounterObject(player.value("xpromo", json())) ||
            !IsCounterObject(player.value("mediator", json())) || !player.contains("ltv") ||
            !player["ltv"].is_number())
            return "the player is not {xpromo, mediator, ltv}";
        if (!IsCounterMap(data.value("player_creative", json())))
            return "player_creative is not a map of counter objects";
        // Impressions are optional, but when the member is present it must hold at least one
        // entry.
        if (body.contains("impressions")) {
            const json& impressions = body["impressions"];
            if (!impressions.is_array() || impressions.empty()) return "impressions is not a non-empty array";
            // Entries are judged by their number of members alone; names and values are not looked
            // at.
            for (const json& entry : impressions)
                if (!entry.is_object() || entry.size() != IMPRESSION_MEMBERS)
                    return "an impression is not an object of 84 members";
        }
        return {};
    }
};

XPromoBackend::XPromoBackend(TestBackend& backend) : m_state(std::make_shared<State>()), m_backend(backend) {
    // The handlers are stored in the backend, which can outlive this object. A weak pointer keeps
    // them from prolonging State's life, and once it is gone they answer 503.
    const std::weak_ptr<State> weak = m_state;
    const auto route = [weak](TestBackendReply (State::*answer)(const TestBackendCall&)) {
        return [weak, answer](const TestBackendCall& call) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state) return TestBackendReply::Status(503);
            // Declared after `state`, so the mutex is released before this share of State is
            // dropped; the other way round, the last owner could destroy a locked mutex.
            const std::lock_guard lock(state->mutex);
            return ((*state).*answer)(call);
        };
    };
    m_backend.Serve("GET", "xpromo/query", route(&State::Query));
    m_backend.Serve("POST", "xpromo/predict", route(&State::Predict));
    m_backend.Serve("GET", "cross-promotion", route(&State::Locations));
    // The method is left open because Counters tests for PUT itself, which turns a wrong method
    // into a noted fault.
    for (const char* path : {"read", "write", "creative-read"})
        m_backend.Serve("*", path, route(&State::Counters));
}

// Releases m_state, after which the State routes answer 503. A call already running holds its own
// share and finishes normally.
XPromoBackend::~XPromoBackend() = default;

void XPromoBackend::AddCreative(XPromoBackendCreative creative) {
    const std::lock_guard lock(m_state->mutex);
    m_state->creatives.push_back(std::move(creative));
}

void XPromoBackend::AddCampaign(XPromoBackendCampaign campaign) {
    const std::lock_guard lock(m_state->mutex);
    m_state->campaigns.push_back(std::move(campaign));
}

void XPromoBackend::SetCurrentLtv(float ltv) {
    const std::lock_guard lock(m_state->mutex);
    m_state->currentLtv = ltv;
}

void XPromoBackend::AddPrediction(std::string campaignId, std::string adType, float bid, float modelBid) {
    const std::lock_guard lock(m_state->mutex);
    // Nothing removes predictions, so numbering by size gives unique ids: "prediction-1", then
    // "prediction-2".
    const std::string id = "prediction-" + std::to_string(m_state->predictions.size() + 1);
    m_state->predictions.push_back({{"object_id", id},
                                    {"object_type", "xpromo_predict_creative"},
                                    {"app_creative_campaign_id", std::move(campaignId)},
                                    {"ad_type", std::move(adType)},
                                    {"bid", bid},
                                    {"model_bid", modelBid},
                                    {"ltv", 0}});
}

void XPromoBackend::AddLocation(std::string id, std::string name, std::string customSettings) {
    // Text that does not parse becomes an empty object instead of an error, so a typing slip in a
    // test shows up as missing settings.
    json settings = json::parse(customSettings, nullptr, false);
    if (settings.is_discarded()) settings = json::object();
    const std::lock_guard lock(m_state->mutex);
    // Adding an id again replaces the earlier location, with a newer updated_on.
    m_state->locations[id] = m_state->Stamp({{"object_id", id},
                                             {"object_type", "cross_promotion_location"},
                                             {"name", std::move(name)},
                                             {"show_ads", true},
                                             {"custom_settings", settings}});
}

void XPromoBackend::AddLocationAd(XPromoBackendLocationAd ad) {
    const std::lock_guard lock(m_state->mutex);
    m_state->locationAds.push_back(std::move(ad));
}

void XPromoBackend::AddFile(const std::string& name, std::string bytes) {
    // The handler owns the bytes and needs neither State nor its mutex, so a file is still served
    // after this object is destroyed.
    m_backend.Serve("GET", "cdn/" + name, [bytes = std::move(bytes)](const TestBackendCall&) {
        return TestBackendReply::Raw(bytes);
    });
}

void XPromoBackend::AddFixture(const std::string& name) {
    AddFile(name, Fixture(name));
}

std::string XPromoBackend::Fixture(const std::string& name) {
    // Binary mode keeps image and video bytes unchanged on platforms that translate line ends. A
    // file that cannot be opened gives an empty string, not an error.
    std::ifstream in(std::string(DRAVOLK_SOURCE_DIR) + "/tests/support/fixtures/xpromo/" + name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string XPromoBackend::ContentHost() const {
    // Adds no slash of its own, so it relies on BaseUrl ending in one.
    return m_backend.BaseUrl() + "cdn/";
}

void XPromoBackend::SetCounterReply(const std::string& path, TestBackendReply reply) {
    const std::lock_guard lock(m_state->mutex);
    m_state->counterReplies.insert_or_assign(path, std::move(reply));
}

// Hands out copies made under the lock, so a test can go through them while further requests
// arrive.
std::vector<std::string> XPromoBackend::CounterBodies(const std::string& path) const {
    const std::lock_guard lock(m_state->mutex);
    std::vector<std::string> bodies;
    for (const auto& [name, body] : m_state->counterBodies)
        if (name == path) bodies.push_back(body);
    return bodies;
}

std::vector<std::string> XPromoBackend::PredictBodies() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->predictBodies;
}

std::vector<std::string> XPromoBackend::Faults() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->faults;
}

} // namespace eng::test
