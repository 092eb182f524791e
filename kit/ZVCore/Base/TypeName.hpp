// Readable, namespace-qualified C++ type names ("ZVCore::CoroutineHelper"), stable across runs of one
// toolchain. Standard library only.
#pragma once

#include <string>
#include <typeinfo>

namespace ZVCore {

// The demangled name; the raw type-info name when it cannot be demangled.
[[nodiscard]] std::string DemangledTypeName(const std::type_info& type);

template <class T> [[nodiscard]] std::string TypeName() {
    return DemangledTypeName(typeid(T));
}

} // namespace ZVCore
