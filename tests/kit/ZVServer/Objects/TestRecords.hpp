// Record classes for the object-model and cache tests: one of every field kind, a nested record, and
// small documents standing in for the kit's tagged classes.
#pragma once

#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"
#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::test {

using Requests::ServerObjectBase;
using Requests::ServerObjectDocument;
using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Value;

// Decoded backend JSON; tests that need a table write it as text.
inline Hashtable Table(std::string_view json) {
    Value decoded = Server::JSON::JsonDecode(json);
    return decoded.IsHashtable() ? *decoded.AsHashtable() : Hashtable{};
}

// Nested only: no identity keys.
class Part : public ServerObjectBase {
public:
    std::string label = "plain";
    std::int32_t size = 1;

    void AddMappings() override {
        AddMapping("label", &Part::label, true);
        AddMapping("size", &Part::size);
    }
};

// Every field kind, with defaults the tests can tell apart from parsed values.
class Gadget : public ServerObjectDocument {
public:
    std::string name = "none";
    std::optional<std::string> nickname;
    std::int32_t count = 7;
    std::int64_t stamp = 7;
    float weight = 7.0f;
    bool active = true;
    Hashtable extra{{"kept", 1}};
    std::shared_ptr<Part> part;
    std::vector<std::string> tags{"default"};
    std::optional<std::vector<std::int32_t>> levels;
    std::vector<float> scales;
    std::vector<std::shared_ptr<Part>> parts;
    std::map<std::string, std::int32_t> stock{{"old", 1}};

    void AddMappings() override {
        ServerObjectDocument::AddMappings();
        AddMapping("name", &Gadget::name, true);
        AddMapping("nickname", &Gadget::nickname);
        AddMapping("count", &Gadget::count, true);
        AddMapping("stamp", &Gadget::stamp);
        AddMapping("weight", &Gadget::weight);
        AddMapping("active", &Gadget::active);
        AddMapping("extra", &Gadget::extra);
        AddMapping("part", &Gadget::part, true);
        AddMapping("tags", &Gadget::tags);
        AddMapping("levels", &Gadget::levels);
        AddMapping("scales", &Gadget::scales);
        AddMapping("parts", &Gadget::parts, true);
        AddMapping("stock", &Gadget::stock);
        // A second mapping of a key keeps the first.
        AddMapping("name", &Gadget::count);
    }
};

// A plain document with one own key; stands in for the kit's tagged records.
class Note : public ServerObjectDocument {
public:
    std::string text;

    void AddMappings() override {
        ServerObjectDocument::AddMappings();
        AddMapping("text", &Note::text);
    }
};

class OtherNote : public Note {};

// A record that keeps whatever is stored (as a settings document may).
class Pinned : public Note {
public:
    [[nodiscard]] bool DisableOverwriteCache() const override { return true; }
};

// A record whose cached answer needs another record.
class Bundle : public Note {
public:
    std::vector<std::string> needs;

    void AddMappings() override {
        Note::AddMappings();
        AddMapping("needs", &Bundle::needs);
    }
    [[nodiscard]] std::vector<std::string> GetCacheDependecies() override {
        Populate();
        return needs;
    }
};

} // namespace ZVServer::test
