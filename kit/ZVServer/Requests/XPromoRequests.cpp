/*
 * Builds the cross-promotion requests, hands them to the request queue and reports outcomes to
 * delegates. Each request function makes a request, adjusts its flags or body, then moves it into
 * the queue with the caller's three callbacks and returns the string the queue gives. The two
 * adapters sit on top of the GET functions: they fill in the options and turn the error, success
 * and cache callbacks into delegate calls. The prediction has no adapter, so its caller supplies
 * the callbacks itself.
 */
#include "kit/ZVServer/Requests/XPromoRequests.hpp"

#include "kit/ZVServer/Requests/Endpoints.hpp"

#include <utility>

namespace ZVServer::Requests {

std::string CrossPromotionRequest::RequestCrossPromotion(const BaseOptions& options, ErrorCallback error,
                                                         FinishedCallback success, CacheCallback cache) {
    auto request = RequestBuilder::Make(Endpoints::METHOD_GET, Endpoints::CROSS_PROMOTION, {}, {}, options);
    // Must be set before Queue, because the request is moved away there.
    request->cacheToDisk = true;
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success),
                                 std::move(cache));
}

XPromoRequest::XPromoOptions::XPromoOptions(std::string version) : m_zorvelSDKVersion(std::move(version)) {}

void XPromoRequest::XPromoOptions::UpdateArgs(ZVCore::Hashtable& args) const {
    // The base arguments go in first and the version is added to them; without this call the
    // override would drop them.
    BaseOptions::UpdateArgs(args);
    args.Set("zorvel_sdk_version", m_zorvelSDKVersion);
}

std::string XPromoRequest::RequestXPromo(const XPromoOptions& options, ErrorCallback error,
                                         FinishedCallback success, CacheCallback cache) {
    // The version is not read here: the options carry it, and their UpdateArgs override writes it
    // into the arguments.
    auto request = RequestBuilder::Make(Endpoints::METHOD_GET, Endpoints::XPROMO_QUERY, {}, {}, options);
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success),
                                 std::move(cache));
}

XPromoPredictRequest::XPromoOptions::XPromoOptions(ZVCore::Hashtable body)
    : m_predictJsonStructure(std::move(body)) {}

std::string XPromoPredictRequest::RequestXPromoPredict(const XPromoOptions& options, ErrorCallback error,
                                                       FinishedCallback success, CacheCallback cache) {
    // Made without options, unlike the two GETs. The options supply the body below and are
    // otherwise seen by Queue alone.
    auto request = RequestBuilder::Make(Endpoints::METHOD_POST, Endpoints::XPROMO_PREDICT);
    request->forceDoRequest = true;
    // A copy, as the options are const: the caller's table stays intact and can be used for
    // another prediction.
    request->requestData.args = options.m_predictJsonStructure;
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success),
                                 std::move(cache));
}

// A null delegate is accepted: each callback tests the pointer and then does nothing.
CrossPromotionServer::CrossPromotionServer(IDelegate* del)
    : BaseServer(typeid(CrossPromotionServer)), m_delegate(del) {}

void CrossPromotionServer::GetCrossPromotion(std::int32_t cacheTimeout) {
    BaseOptions options;
    options.cacheTimeOut = cacheTimeout;
    // The returned string is dropped. The lambdas capture this, so each goes through Guard rather
    // than straight to the queue. The error table is ignored too: the delegate learns that the
    // request failed, not why.
    CrossPromotionRequest::RequestCrossPromotion(options, Guard([this](const ZVCore::Hashtable&) {
                                                     if (m_delegate) m_delegate->GetCrossPromotionFailed();
                                                 }),
                                                 Guard([this](const ResponseHandlerPtr& handler) {
                                                     if (m_delegate)
                                                         m_delegate->GetCrossPromotionSuccess(handler);
                                                 }),
                                                 Guard([this](const ResponseHandlerPtr& handler) {
                                                     if (m_delegate)
                                                         m_delegate->GetCrossPromotionCache(handler);
                                                 }));
}

XPromoServer::XPromoServer(IDelegate* del) : BaseServer(typeid(XPromoServer)), m_delegate(del) {}

void XPromoServer::GetXPromo(const std::string& zorvelSDKVersion) {
    XPromoRequest::XPromoOptions options(zorvelSDKVersion);
    // Works as in GetCrossPromotion, with the version in place of a cache timeout. Success and
    // cache stay separate delegate calls, so the receiver can tell a cached answer from a fresh
    // one.
    XPromoRequest::RequestXPromo(options, Guard([this](const ZVCore::Hashtable&) {
                                     if (m_delegate) m_delegate->GetXPromoFromServerFail();
                                 }),
                                 Guard([this](const ResponseHandlerPtr& handler) {
                                     if (m_delegate) m_delegate->GetXPromoFromServerSuccess(handler);
                                 }),
                                 Guard([this](const ResponseHandlerPtr& handler) {
                                     if (m_delegate) m_delegate->GetXPromoCacheFromServer(handler);
                                 }));
}

} // namespace ZVServer::Requests
