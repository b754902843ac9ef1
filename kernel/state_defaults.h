// Default-value markers for the field table in state_fields.def.
//
// Each field row reads
//     VXF(type, name, extent, first_use, per_plot)
// where `extent` is empty or an array extent such as [4] or [3][2], and the
// two default columns hold one of the markers below. Commas inside a marker
// are protected by its parentheses, so arrays read FU(1, 2, 3).
//
//   FU_NONE              zero at creation (the record is allocated zeroed)
//   FU(v...)             stored when the record is created; survives plots
//   PP_NONE              not reset at the start of a plot
//   PP(v...)             stored by resall at every vxlini
//   PP_UNITS(n)          a default length n for unit factor 1, stored as
//                        int(n / page_unit_factor + 0.5) at every vxlini
//   PP_SET(routine)      stored at every vxlini by the named routine that
//                        resall or vxlini calls (setvlt, linwid, defvar ...)
//   PP_VXLINI(v...)      stored by vxlini itself rather than by resall
#ifndef VEXLAR_KERNEL_STATE_DEFAULTS_H
#define VEXLAR_KERNEL_STATE_DEFAULTS_H

#include <cstddef>
#include <cstring>
#include <array>
#include <type_traits>

namespace vx {

struct NoDefault {};

template <class V>
struct Value { V v; };
// Compilers without deduction for aggregates need the guides.
template <class V>
Value(V) -> Value<V>;

struct StrValue { const char *s; };

// The values are held by value: a list must outlive the call that made it.
template <class V, std::size_t N>
struct ListValue { std::array<V, N> v; };
template <class V, std::size_t N>
ListValue(std::array<V, N>) -> ListValue<V, N>;

struct UnitsValue { double n; };

inline NoDefault make_none() { return {}; }
inline StrValue make_value(const char *s) { return {s}; }
template <class V>
Value<V> make_value(V v) { return {v}; }
template <class V, class... R>
ListValue<std::common_type_t<V, R...>, 1 + sizeof...(R)> make_value(V v, R... r)
{
    using C = std::common_type_t<V, R...>;
    return {{static_cast<C>(v), static_cast<C>(r)...}};
}

// Storing a default into a field of any shape.
template <class T>
inline void store(T &, NoDefault) {}
template <class T, class V>
inline void store(T &field, Value<V> d) { field = static_cast<T>(d.v); }
template <std::size_t N>
inline void store(char (&field)[N], StrValue d)
{
    std::size_t i = 0;
    for (; d.s[i] != '\0' && i + 1 < N; ++i) field[i] = d.s[i];
    for (; i < N; ++i) field[i] = '\0';
}
// An array given a single value gets it in every element; an array of texts
// given one text gets it in every text.
template <class T, std::size_t N, class V>
inline void store(T (&field)[N], Value<V> d)
{
    for (std::size_t i = 0; i < N; ++i) store(field[i], d);
}
template <class T, std::size_t N>
inline void store(T (&field)[N], StrValue d)
{
    for (std::size_t i = 0; i < N; ++i) store(field[i], d);
}
// A list fills the elements in memory order: the rows of a two-dimensional
// field one after the other. Elements beyond the list keep their value.
template <class T, class It>
inline void store_list(T &field, It &it, It end)
{
    if constexpr (std::is_array_v<T>) {
        for (auto &e : field) store_list(e, it, end);
    } else if (it != end) {
        field = static_cast<T>(*it++);
    }
}
template <class T, std::size_t N, class V, std::size_t M>
inline void store(T (&field)[N], const ListValue<V, M> &d)
{
    static_assert(M <= N * (sizeof(T) / sizeof(std::remove_all_extents_t<T>)), "more values than elements");
    auto it = d.v.begin();
    store_list(field, it, d.v.end());
}
template <class T>
inline void store_units(T &field, double n, double unit_factor)
{
    field = static_cast<T>(static_cast<int>(n / unit_factor + 0.5));
}
template <class T, std::size_t N>
inline void store_units(T (&field)[N], double n, double unit_factor)
{
    for (std::size_t i = 0; i < N; ++i) store_units(field[i], n, unit_factor);
}

// Phase tags of the per-plot column.
template <class D>
struct Resall { D v; };
template <class D>
Resall(D) -> Resall<D>;
struct ResallUnits { double n; };
template <class D>
struct AtVxlini { D v; };
template <class D>
AtVxlini(D) -> AtVxlini<D>;

template <class T, class D>
inline void first_use(T &field, D d) { store(field, d); }

template <class T, class D>
inline void resall_default(T &field, Resall<D> d, double) { store(field, d.v); }
template <class T>
inline void resall_default(T &field, ResallUnits u, double unit_factor) { store_units(field, u.n, unit_factor); }
template <class T, class D>
inline void resall_default(T &, D, double) {}

template <class T, class D>
inline void vxlini_default(T &field, AtVxlini<D> d) { store(field, d.v); }
template <class T, class D>
inline void vxlini_default(T &, D) {}

} // namespace vx

#define FU_NONE ::vx::make_none()
#define FU(...) ::vx::make_value(__VA_ARGS__)
#define PP_NONE ::vx::make_none()
#define PP(...) ::vx::Resall{::vx::make_value(__VA_ARGS__)}
#define PP_UNITS(n) ::vx::ResallUnits{static_cast<double>(n)}
#define PP_SET(routine) ::vx::make_none()
#define PP_VXLINI(...) ::vx::AtVxlini{::vx::make_value(__VA_ARGS__)}

#endif
