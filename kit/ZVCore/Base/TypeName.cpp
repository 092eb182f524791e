/*
 * Turns type-info names into readable text through the C++ ABI's demangler.
 */
#include "kit/ZVCore/Base/TypeName.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace ZVCore {

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it needs free, not delete.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

} // namespace ZVCore
