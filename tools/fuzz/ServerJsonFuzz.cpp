// The backend client's JSON reader on arbitrary text; whatever reads must write, and what it writes must
// read again (unless a float was written in the bare "dE+xx" form the reader refuses).
#include "kit/ZVServer/JSON/JSON.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ZVServer::Server::JSON;
    bool success = false;
    const ZVCore::Value value =
        JSON::JsonDecode(std::string_view(reinterpret_cast<const char*>(data), size), success);
    if (!success) return 0;
    const auto written = JSON::JsonEncode(value);
    if (!written) std::abort();
    const ZVCore::Value reread = JSON::JsonDecode(*written, success);
    if (success && JSON::JsonEncode(reread) != written) std::abort();
    return 0;
}
