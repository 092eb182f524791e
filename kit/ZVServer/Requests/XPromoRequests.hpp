// The cross-promotion requests (the locations list, the campaign query and the bid prediction) and the
// callback adapters of the first two. Needs the request builders and the cross-promotion records.
#pragma once

#include "kit/ZVServer/Requests/BaseOptions.hpp"
#include "kit/ZVServer/Requests/BaseServer.hpp"
#include "kit/ZVServer/Requests/RequestBuilder.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace ZVServer::Server {
class ResponseObjectHandler;
}

namespace ZVServer::Requests {

using ResponseHandlerPtr = std::shared_ptr<Server::ResponseObjectHandler>;

class CrossPromotionRequest {
public:
    CrossPromotionRequest() = delete;
    // Disk-cached GET of "cross-promotion".
    static std::string RequestCrossPromotion(const BaseOptions& options, ErrorCallback error,
                                             FinishedCallback success, CacheCallback cache);
};

class XPromoRequest {
public:
    XPromoRequest() = delete;

    class XPromoOptions : public BaseOptions {
    public:
        explicit XPromoOptions(std::string zorvelSDKVersion);
        std::string m_zorvelSDKVersion;
        void UpdateArgs(ZVCore::Hashtable& args) const override;
    };

    // GET of "xpromo/query".
    static std::string RequestXPromo(const XPromoOptions& options, ErrorCallback error,
                                     FinishedCallback success, CacheCallback cache);
};

class XPromoPredictRequest {
public:
    XPromoPredictRequest() = delete;

    class XPromoOptions : public BaseOptions {
    public:
        explicit XPromoOptions(ZVCore::Hashtable predictJsonStructure);
        // The whole request body.
        ZVCore::Hashtable m_predictJsonStructure;
    };

    // POST of "xpromo/predict", sent even before the player has a backend id.
    static std::string RequestXPromoPredict(const XPromoOptions& options, ErrorCallback error,
                                            FinishedCallback success, CacheCallback cache);
};

class CrossPromotionServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetCrossPromotionSuccess(const ResponseHandlerPtr& handler) = 0;
        virtual void GetCrossPromotionCache(const ResponseHandlerPtr& handler) = 0;
        virtual void GetCrossPromotionFailed() = 0;
    };

    // The delegate must outlive this adapter (its owner holds both).
    explicit CrossPromotionServer(IDelegate* del);
    void GetCrossPromotion(std::int32_t cacheTimeout);

private:
    IDelegate* m_delegate;
};

class XPromoServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetXPromoFromServerSuccess(const ResponseHandlerPtr& handler) = 0;
        virtual void GetXPromoCacheFromServer(const ResponseHandlerPtr& handler) = 0;
        virtual void GetXPromoFromServerFail() = 0;
    };

    // The delegate must outlive this adapter (its owner holds both).
    explicit XPromoServer(IDelegate* del);
    void GetXPromo(const std::string& zorvelSDKVersion);

private:
    IDelegate* m_delegate;
};

} // namespace ZVServer::Requests
