// The backend's player record. Standard library only for now.
#pragma once

#include <string>

namespace ZVServer::Requests {

// Least form: filled in with the backend client.
// The rest of its keys come with the record model.
class Player {
public:
    std::string country;
};

} // namespace ZVServer::Requests
