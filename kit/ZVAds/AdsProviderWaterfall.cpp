/*
 * Picks, for one ad format, the provider whose waiting impression states the highest revenue, and
 * hands that provider the runner-up's bid and name together with the impression JSON of the whole
 * list. The format given at construction selects the provider getters and setters, so revenue is
 * read from and competitor data written to the same kind of impression. GetWinningProviderToUse
 * drives this pass and writes to the winner, so asking for the winner is not a pure read.
 * Separately, the checker resolves configured names to provider objects, initialises them and
 * passes them to its callback.
 */
#include "kit/ZVAds/AdsProviderWaterfall.hpp"

#include "kit/ZVAds/AdsLog.hpp"
#include "kit/ZVAds/AdsSettings.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <cmath>
#include <utility>

namespace ZVAds {

using ZVCore::Hashtable;
using ZVCore::JsonSerializer;
using ZVCore::Value;

// Names stay unique in the list, and RunnerUp relies on that because it leaves the winner out by
// name. Insertion order is kept, and it decides ties on revenue.
void AdsProviderWaterfallBase::AddProviderToTheWaterfall(const AdsProviderPtr& provider) {
    if (!provider || IsProviderInTheWaterfall(provider->GetProviderName())) return;
    m_listOfProviders.push_back(provider);
}

bool AdsProviderWaterfallBase::IsProviderInTheWaterfall(std::string_view providerName) const {
    for (const AdsProviderPtr& provider : m_listOfProviders)
        if (provider->GetProviderName() == providerName) return true;
    return false;
}

std::optional<CoreMediatorImpressionData>
AdsProviderWaterfallBase::GetCoreImpressionData(const AdsProviderBase* provider) const {
    if (!provider) return std::nullopt;
    // Banners and MRECs share the provider's banner impression, so both formats read the same one.
    // A format outside these cases yields no data and therefore no ready provider.
    switch (m_format) {
    case AdFormat::INTERSTITIAL:
        return provider->GetCoreInterstitialImpressionData();
    case AdFormat::REWARD:
        return provider->GetCoreRewardImpressionData();
    case AdFormat::BANNER:
    case AdFormat::MREC:
        return provider->GetCoreBannerImpressionData();
    case AdFormat::NATIVE:
        return provider->GetCoreNativeImpressionData();
    }
    return std::nullopt;
}

// Mirrors the grouping in GetCoreImpressionData. If the two switches differed, a winner chosen on
// one impression would get its competitor data on another.
void AdsProviderWaterfallBase::SetCompetitorData(const CoreCompetitorImpressionData& data,
                                                 AdsProviderBase& selectedProvider) const {
    switch (m_format) {
    case AdFormat::INTERSTITIAL:
        selectedProvider.SetCompetitorDataInterstitial(data);
        return;
    case AdFormat::REWARD:
        selectedProvider.SetCompetitorDataRewarded(data);
        return;
    case AdFormat::BANNER:
    case AdFormat::MREC:
        selectedProvider.SetCompetitorDataBanner(data);
        return;
    case AdFormat::NATIVE:
        selectedProvider.SetCompetitorDataNative(data);
        return;
    }
}

std::string_view AdsProviderWaterfallBase::GetWaterfallTypeNameForDebugLogs() const noexcept {
    switch (m_format) {
    case AdFormat::INTERSTITIAL:
        return "Interstitial";
    case AdFormat::REWARD:
        return "Reward";
    case AdFormat::BANNER:
    case AdFormat::MREC:
        return "Banner";
    case AdFormat::NATIVE:
        return "Native";
    }
    return "Unknown";
}

// A provider is ready when its waiting impression states a revenue (a non-finite one counts as none).
std::optional<double> AdsProviderWaterfallBase::ReadyRevenue(const AdsProviderBase* provider) const {
    const std::optional<CoreMediatorImpressionData> data = GetCoreImpressionData(provider);
    // Non-finite values are dropped because comparisons with NaN are false: a NaN taken first as
    // the best would block each later provider, whatever its revenue.
    if (!data || !data->Revenue || !std::isfinite(*data->Revenue)) return std::nullopt;
    return data->Revenue;
}

AdsProviderPtr AdsProviderWaterfallBase::GetWinningProviderToUse() {
    if (m_listOfProviders.empty()) return nullptr;
    // A lone provider is returned without a readiness check, so the caller can receive one that
    // has nothing loaded. It is given no competitor bid and an empty competitor name, which also
    // clears what an earlier auction left there.
    if (m_listOfProviders.size() == 1) {
        SetCompetitorsBidAndData(*m_listOfProviders.front(), nullptr);
        return m_listOfProviders.front();
    }
    AdsProviderPtr best;
    double bestRevenue = 0.0;
    for (const AdsProviderPtr& provider : m_listOfProviders) {
        const std::optional<double> revenue = ReadyRevenue(provider.get());
        if (!revenue) continue;
        // The first ready provider is taken whatever its revenue, so a stated 0 can still win. The
        // strict comparison leaves ties with the earlier entry: revenues 0.02, 0.05, 0.05 select
        // the second provider.
        if (!best || *revenue > bestRevenue) {
            best = provider;
            bestRevenue = *revenue;
        }
    }
    if (!best) return nullptr;
    // The runner-up is found in a second pass, after the winner is final, so the winner can be
    // excluded from it by name.
    const AdsProviderPtr runnerUp = RunnerUp(best.get());
    SetCompetitorsBidAndData(*best, runnerUp.get());
    return best;
}

// Runs the same selection as the winner's pass without the winner, so ties again go to the earlier
// entry. The result is null when no other provider is ready, which the winner then sees as having
// no competitor.
AdsProviderPtr AdsProviderWaterfallBase::RunnerUp(const AdsProviderBase* winner) const {
    AdsProviderPtr candidate;
    double candidateRevenue = 0.0;
    for (const AdsProviderPtr& provider : m_listOfProviders) {
        if (AdsProviderBase::DoProvidersNamesMatch(provider.get(), winner)) continue;
        const std::optional<double> revenue = ReadyRevenue(provider.get());
        if (!revenue) continue;
        if (!candidate || *revenue > candidateRevenue) {
            candidate = provider;
            candidateRevenue = *revenue;
        }
    }
    return candidate;
}

void AdsProviderWaterfallBase::SetCompetitorsBidAndData(AdsProviderBase& selected,
                                                        const AdsProviderBase* runnerUp) const {
    // A null runner-up gives no revenue here, so the branch that reads its name runs only with a
    // real provider.
    const std::optional<double> runnerUpRevenue = ReadyRevenue(runnerUp);
    CoreCompetitorImpressionData data =
        runnerUpRevenue
            ? GetCompetitorData(runnerUpRevenue, runnerUp->GetProviderName(), GetAllCompetitorsJson())
            : GetCompetitorData(std::nullopt, "", GetAllCompetitorsJson());
    SetCompetitorData(data, selected);
}

CoreCompetitorImpressionData
AdsProviderWaterfallBase::GetCompetitorData(std::optional<double> competitorBestBid,
                                            std::string competitorName,
                                            std::optional<std::string> allCompetitorsAuctionResultJson) {
    return CoreCompetitorImpressionData{competitorBestBid, std::move(competitorName),
                                        std::move(allCompetitorsAuctionResultJson)};
}

std::int64_t AdsProviderWaterfallBase::GetMediatorJsonMaxCount() {
    return MediatorJsonMaxCount();
}

// Takes in the whole list, the winner included, and keys each text by mediator name. The texts are
// stored as strings first and turned into nested JSON at the end.
std::optional<std::string> AdsProviderWaterfallBase::GetAllCompetitorsJson() const {
    Hashtable table;
    int counter = 1;
    std::int64_t totalLength = 0;
    const std::int64_t cap = GetMediatorJsonMaxCount();
    for (const AdsProviderPtr& provider : m_listOfProviders) {
        const std::optional<CoreMediatorImpressionData> data = GetCoreImpressionData(provider.get());
        std::string name = data ? data->MediatorName : std::string();
        // Providers without impression data or without a mediator name get a numbered key, so they
        // don't share an empty one.
        if (name.empty()) name = "mediator" + std::to_string(counter++);
        const std::string json = data ? data->JsonRepresentation : std::string();
        // The length is added before the test, and the running total never falls. With a cap of
        // 4000 and texts of 2500, 1000 and 1000 characters, the first two are stored (3500), while
        // the third brings the total to 4500 and is replaced by an error entry stating that size.
        // Providers after it get error entries as well.
        totalLength += static_cast<std::int64_t>(json.size());
        if (!json.empty() && totalLength <= cap) {
            table.Set(name, Value(json));
            ++counter;
        } else if (totalLength > cap) {
            table.Set(name + std::to_string(counter),
                      Value("{\"Error\": \"Json Size Too Big, Size: " + std::to_string(totalLength) +
                            " For " + name + "\"}"));
        }
    }
    if (totalLength < 1) return std::nullopt;
    const std::optional<std::string> written = JsonSerializer::JsonEncode(Value(std::move(table)));
    if (!written) return std::nullopt;
    return BeautifyJsonSubstring(*written);
}

namespace {

// String values holding a JSON object or array become that object or array, at any depth.
Value NestJsonTexts(const Value& value) {
    if (const std::string* text = value.AsString()) {
        // Looking at the first character avoids decoding plain text and keeps strings such as "12"
        // as strings. Text with leading spaces is also left alone.
        if (text->empty() || (text->front() != '{' && text->front() != '[')) return value;
        bool success = true;
        Value parsed = JsonSerializer::JsonDecode(*text, success);
        if (!success || !(parsed.IsHashtable() || parsed.IsArrayList())) return value;
        // The decoded value is walked again because its own strings may hold more JSON. For
        // example, {"a":"{\"b\":1}"} becomes {"a":{"b":1}}.
        return NestJsonTexts(parsed);
    }
    if (const Hashtable* table = value.AsHashtable()) {
        Hashtable out;
        for (const auto& [key, member] : *table)
            out.Set(key, NestJsonTexts(member));
        return Value(std::move(out));
    }
    if (const ZVCore::ArrayList* list = value.AsArrayList()) {
        ZVCore::ArrayList out;
        for (const Value& item : *list)
            out.Add(NestJsonTexts(item));
        return Value(std::move(out));
    }
    return value;
}

} // namespace

std::string BeautifyJsonSubstring(const std::string& str) {
    bool success = true;
    const Value parsed = JsonSerializer::JsonDecode(str, success);
    if (!success || !(parsed.IsHashtable() || parsed.IsArrayList())) return str;
    const std::optional<std::string> written = JsonSerializer::JsonEncode(NestJsonTexts(parsed));
    // If encoding fails, the input is returned, so the caller still gets the text it passed in.
    return written ? *written : str;
}

void AdsProviderChecker::GetAvailableProvider(std::vector<std::string> providers,
                                              ProviderAvailableCallback callback) {
    m_providers = std::move(providers);
    m_providerAvailableCallback = std::move(callback);
    InitialiseProviders();
}

void AdsProviderChecker::InitialiseProviders() {
    // The program's providers are fetched once and kept, so later requests match against the same
    // objects and a provider's state carries over between them.
    if (!m_availableProvidersInProject)
        m_availableProvidersInProject = AdsProviderBase::GetAllProjectProviders();
    for (const std::string& name : m_providers) {
        AdsProviderPtr found;
        for (const AdsProviderPtr& provider : *m_availableProvidersInProject) {
            if (provider && provider->GetProviderName() == name) {
                found = provider;
                break;
            }
        }
        if (!found) {
            AdsWarning("the settings name an unknown ad provider \"" + name + "\"; it is skipped");
            continue;
        }
        m_providersToUse.push_back(found);
        // Each match is initialised before the callback runs, on every request. A provider must
        // therefore accept repeated Init calls.
        found->Init(nullptr);
    }
    // The callback also runs with an empty list when no name matched. It receives a reference to a
    // list that is cleared straight afterwards, so it must copy the pointers it wants to keep.
    if (m_providerAvailableCallback) m_providerAvailableCallback(m_providersToUse);
    m_providersToUse.clear();
}

} // namespace ZVAds
