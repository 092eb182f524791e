#include "kit/ZVGDPR/GDPRManager.hpp"

#include <utility>

namespace ZVGDPR {

GDPRManager::GDPRManager() = default;
GDPRManager::~GDPRManager() = default;

void GDPRManager::SetConsentRecord(std::shared_ptr<ZVServer::Requests::GDPRConsentRecord> record) {
    m_consentRecord = std::move(record);
}

} // namespace ZVGDPR
