// The field-visit protocol shared by the record JSON codec and the object-graph serialiser.
// Standard library only. A record lists its fields once; every codec is just another visitor.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// A record declares its fields, in order, as
//     template <class V> void Fields(V& v) { v("name", name); v("count", count); }
// or with ENG_RECORD(name, count) (key = member name). A derived record visits its base first:
// ENG_RECORD_DERIVED(Base, extra). Fields must only hand members to the visitor; writers call it on
// a const object through a const_cast. V::LOADING is true for readers, so a record can convert a
// member that no codec knows into a supported stand-in before writing or after reading.
#define ENG_RECORD(...)                                                                                      \
    template <class EngVisitor> void Fields(EngVisitor& engVisitor) {                                        \
        (void)engVisitor;                                                                                    \
        ENG_DETAIL_FOR_EACH(ENG_DETAIL_FIELD, __VA_ARGS__)                                                   \
    }
#define ENG_RECORD_DERIVED(Base, ...)                                                                        \
    template <class EngVisitor> void Fields(EngVisitor& engVisitor) {                                        \
        Base::Fields(engVisitor);                                                                            \
        ENG_DETAIL_FOR_EACH(ENG_DETAIL_FIELD, __VA_ARGS__)                                                   \
    }

#define ENG_DETAIL_FIELD(member) engVisitor(#member, member);
#define ENG_DETAIL_PARENS ()
// Each level rescans four times: 4^4 passes, one field each.
#define ENG_DETAIL_EXPAND(...)                                                                               \
    ENG_DETAIL_EXPAND4(ENG_DETAIL_EXPAND4(ENG_DETAIL_EXPAND4(ENG_DETAIL_EXPAND4(__VA_ARGS__))))
#define ENG_DETAIL_EXPAND4(...)                                                                              \
    ENG_DETAIL_EXPAND3(ENG_DETAIL_EXPAND3(ENG_DETAIL_EXPAND3(ENG_DETAIL_EXPAND3(__VA_ARGS__))))
#define ENG_DETAIL_EXPAND3(...)                                                                              \
    ENG_DETAIL_EXPAND2(ENG_DETAIL_EXPAND2(ENG_DETAIL_EXPAND2(ENG_DETAIL_EXPAND2(__VA_ARGS__))))
#define ENG_DETAIL_EXPAND2(...)                                                                              \
    ENG_DETAIL_EXPAND1(ENG_DETAIL_EXPAND1(ENG_DETAIL_EXPAND1(ENG_DETAIL_EXPAND1(__VA_ARGS__))))
#define ENG_DETAIL_EXPAND1(...) __VA_ARGS__
#define ENG_DETAIL_FOR_EACH(macro, ...)                                                                      \
    __VA_OPT__(ENG_DETAIL_EXPAND(ENG_DETAIL_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ENG_DETAIL_FOR_EACH_STEP(macro, first, ...)                                                          \
    macro(first) __VA_OPT__(ENG_DETAIL_FOR_EACH_AGAIN ENG_DETAIL_PARENS(macro, __VA_ARGS__))
#define ENG_DETAIL_FOR_EACH_AGAIN() ENG_DETAIL_FOR_EACH_STEP

namespace eng {
namespace detail {

struct ProbeVisitor {
    static constexpr bool LOADING = false;
    template <class T> void operator()(std::string_view, T&);
};

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T> struct IsMap : std::false_type {};
template <class K, class V, class C, class A> struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T> struct IsUnorderedMap : std::false_type {};
template <class K, class V, class H, class E, class A>
struct IsUnorderedMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T> struct IsUniquePtr : std::false_type {};
template <class T> struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};

template <class T> inline constexpr bool ALWAYS_FALSE = false;

} // namespace detail

// A type that lists its fields with Fields(V&).
template <class T>
concept Record = std::is_class_v<T> && requires(T& record, detail::ProbeVisitor& visitor) {
    record.Fields(visitor);
};

// Writers visit a const record; Fields only passes references on, so nothing is modified.
template <Record T, class V> void VisitFields(const T& record, V& visitor) {
    const_cast<T&>(record).Fields(visitor);
}

} // namespace eng
