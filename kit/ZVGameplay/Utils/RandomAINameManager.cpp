/*
 * Both name lists and their one cursor live in a single state object, built on first use. Each
 * request copies the entry under the cursor and moves it on, so calls for either list advance the
 * other as well. Shuffling reorders the lists in place, and the registered reset rebuilds them in
 * their original order with the cursor at 0.
 */
#include "kit/ZVGameplay/Utils/RandomAINameManager.hpp"

#include "engine/device/Random.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Utils/ListExtensions.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace ZVGameplay {
namespace {

constexpr std::array<std::string_view, 36> FIRST_NAMES = {
    "Ada",   "Bruno", "Clara", "Dario", "Elena", "Felix",  "Greta", "Hugo",  "Ines",
    "Jonas", "Kira",  "Luca",  "Mara",  "Nico",  "Olga",   "Pavel", "Quinn", "Rosa",
    "Sven",  "Tara",  "Ugo",   "Vera",  "Wim",   "Xenia",  "Yusuf", "Zoe",   "Anton",
    "Bea",   "Cyril", "Dora",  "Emil",  "Fiona", "Gustav", "Hanna", "Ivo",   "Julia"};
constexpr std::string_view INITIALS = "ABCDEFGHJKLMNPRSTVW";

// Names of the form "Ada K."; the restricted list starts further into the same sequence, so the two
// tables differ while both stay person-like and free of duplicates.
std::vector<std::string> MakeTable(std::size_t count, std::size_t offset) {
    std::vector<std::string> table;
    table.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // n picks the first name by remainder and the initial by quotient: 300 gives first name 12
        // and initial 8, 'J'. Pairs repeat only after 36 * 19 = 684, so offset + count must not
        // exceed that; the restricted list ends at 570.
        const std::size_t n = i + offset;
        table.push_back(std::string(FIRST_NAMES[n % FIRST_NAMES.size()]) + " " +
                        INITIALS[(n / FIRST_NAMES.size()) % INITIALS.size()] + ".");
    }
    return table;
}

struct Names {
    int currentIndex = 0;
    std::vector<std::string> nameList = MakeTable(RandomAINameManager::NAME_COUNT, 0);
    std::vector<std::string> nameListRestricted = MakeTable(RandomAINameManager::RESTRICTED_NAME_COUNT, 300);
};

Names& State() {
    static Names s_names;
    // Being a local static, the hook is registered once, on the first call.
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("RandomAINameManager", [] { s_names = Names{}; });
    return s_names;
}

std::string Next(const std::vector<std::string>& table) {
    Names& names = State();
    // The cursor is shared with the longer table, so it may point past this one: wrap it.
    if (names.currentIndex < 0 || static_cast<std::size_t>(names.currentIndex) >= table.size())
        names.currentIndex = 0;
    std::string name = table[static_cast<std::size_t>(names.currentIndex)];
    // The restricted list can leave the cursor as high as 270. If it stands at 260 when the
    // 255-entry list is read, that read returns entry 0 and leaves the cursor at 1.
    if (static_cast<std::size_t>(++names.currentIndex) >= table.size()) names.currentIndex = 0;
    return name;
}

} // namespace

std::string RandomAINameManager::GetRandomName() {
    return Next(State().nameList);
}

std::string RandomAINameManager::GetRandomNameRestricted() {
    return Next(State().nameListRestricted);
}

void RandomAINameManager::ShuffleList(int newSeed) {
    // Zero or a negative seed leaves the generator as it is. Seeding acts on the engine's
    // generator, so later draws elsewhere are affected too.
    if (newSeed > 0) eng::Random::Seed(newSeed);
    ZVCore::ListExtensions::Shuffle(State().nameList);
    ZVCore::ListExtensions::Shuffle(State().nameListRestricted);
}

} // namespace ZVGameplay
