// BASIC comparisons and concatenations of texts and numbers.
//
// A text is a DynString or a NUL-terminated text; a number is a double, a
// float or an int. Two texts compare by strcmp (bytes as unsigned values); a
// text and a number compare as numbers, the text read with strtod from its
// start (a text that is no number reads 0). Every comparison gives the BASIC
// truth value 1.0 or 0.0; every concatenation gives a new DynString, numbers
// written as number text ("%d" for an int).
//
// Operations with a DynString operand are operators. The others have no
// operand of the runtime's own type and are named functions: Concat, TextEq,
// TextNe, TextLt, TextGt, TextLe and TextGe.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>

#include "core/dyn_string.h"

namespace string_operands {

template <class T>
using Plain = std::remove_cv_t<std::decay_t<T>>;

template <class T>
constexpr bool IsDynString = std::is_same_v<Plain<T>, DynString>;

template <class T>
constexpr bool IsCText = std::is_same_v<Plain<T>, const char*> || std::is_same_v<Plain<T>, char*>;

template <class T>
constexpr bool IsText = IsDynString<T> || IsCText<T>;

template <class T>
constexpr bool IsNumber =
    std::is_same_v<Plain<T>, double> || std::is_same_v<Plain<T>, float> || std::is_same_v<Plain<T>, int>;

// Operand pairs of the operators: at least one DynString, no two numbers.
template <class A, class B>
using IfOperator = std::enable_if_t<(IsDynString<A> && (IsText<B> || IsNumber<B>)) ||
                                        (IsDynString<B> && (IsText<A> || IsNumber<A>)),
                                    int>;

// Operand pairs of the named functions: no DynString, at least one text.
template <class A, class B>
using IfFunction = std::enable_if_t<(IsCText<A> && (IsCText<B> || IsNumber<B>)) ||
                                        (IsCText<B> && IsNumber<A>),
                                    int>;

inline const char* TextOf(const DynString& s) { return s.data; }
inline const char* TextOf(const char* text) { return text ? text : ""; }

template <class T>
double NumberOf(const T& operand) {
    if constexpr (IsNumber<T>) {
        return static_cast<double>(operand);
    } else {
        return std::strtod(TextOf(operand), nullptr);
    }
}

// Compares by `relation`: the strcmp order for two texts, else the numbers.
template <class Relation, class A, class B>
double Compare(const A& a, const B& b) {
    constexpr Relation relation{};
    bool holds;
    if constexpr (IsText<A> && IsText<B>) {
        if constexpr (IsDynString<A> && IsDynString<B> &&
                      std::is_same_v<Relation, std::equal_to<>>) {
            // Equality of two runtime strings looks at the lengths first.
            if (a.length != b.length) return 0.0;
        }
        holds = relation(std::strcmp(TextOf(a), TextOf(b)), 0);
    } else {
        holds = relation(NumberOf(a), NumberOf(b));
    }
    return holds ? 1.0 : 0.0;
}

template <class T>
DynString TextFrom(const T& operand) {
    if constexpr (IsCText<T>) {
        return DynString(TextOf(operand));
    } else {
        return DynString(operand);
    }
}

template <class A, class B>
DynString Join(const A& a, const B& b) {
    DynString result = TextFrom(a);
    if constexpr (IsCText<B>) {
        result += TextOf(b);
    } else {
        result += b;
    }
    return result;
}

}  // namespace string_operands

template <class A, class B, string_operands::IfOperator<A, B> = 0>
double operator==(const A& a, const B& b) {
    return string_operands::Compare<std::equal_to<>>(a, b);
}
template <class A, class B, string_operands::IfOperator<A, B> = 0>
double operator!=(const A& a, const B& b) {
    return string_operands::Compare<std::not_equal_to<>>(a, b);
}
template <class A, class B, string_operands::IfOperator<A, B> = 0>
double operator<(const A& a, const B& b) {
    return string_operands::Compare<std::less<>>(a, b);
}
template <class A, class B, string_operands::IfOperator<A, B> = 0>
double operator>(const A& a, const B& b) {
    return string_operands::Compare<std::greater<>>(a, b);
}
template <class A, class B, string_operands::IfOperator<A, B> = 0>
double operator<=(const A& a, const B& b) {
    return string_operands::Compare<std::less_equal<>>(a, b);
}
template <class A, class B, string_operands::IfOperator<A, B> = 0>
double operator>=(const A& a, const B& b) {
    return string_operands::Compare<std::greater_equal<>>(a, b);
}
template <class A, class B, string_operands::IfOperator<A, B> = 0>
DynString operator+(const A& a, const B& b) {
    return string_operands::Join(a, b);
}

template <class A, class B, string_operands::IfFunction<A, B> = 0>
double TextEq(const A& a, const B& b) {
    return string_operands::Compare<std::equal_to<>>(a, b);
}
template <class A, class B, string_operands::IfFunction<A, B> = 0>
double TextNe(const A& a, const B& b) {
    return string_operands::Compare<std::not_equal_to<>>(a, b);
}
template <class A, class B, string_operands::IfFunction<A, B> = 0>
double TextLt(const A& a, const B& b) {
    return string_operands::Compare<std::less<>>(a, b);
}
template <class A, class B, string_operands::IfFunction<A, B> = 0>
double TextGt(const A& a, const B& b) {
    return string_operands::Compare<std::greater<>>(a, b);
}
template <class A, class B, string_operands::IfFunction<A, B> = 0>
double TextLe(const A& a, const B& b) {
    return string_operands::Compare<std::less_equal<>>(a, b);
}
template <class A, class B, string_operands::IfFunction<A, B> = 0>
double TextGe(const A& a, const B& b) {
    return string_operands::Compare<std::greater_equal<>>(a, b);
}
template <class A, class B, string_operands::IfFunction<A, B> = 0>
DynString Concat(const A& a, const B& b) {
    return string_operands::Join(a, b);
}
