// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <utility>
#include <variant>

// A value or an error, for results where both outcomes are ordinary.
template<typename E>
struct Unexpected
{
    E error;
};

template<typename E>
Unexpected<E> makeUnexpected(E error)
{
    return Unexpected<E> { std::move(error) };
}

template<typename T, typename E>
class Expected
{
public:
    Expected(T value)
        : m_value(std::in_place_index<0>, std::move(value))
    { }
    Expected(Unexpected<E> error)
        : m_value(std::in_place_index<1>, std::move(error.error))
    { }

    bool has_value() const { return m_value.index() == 0; }
    explicit operator bool() const { return has_value(); }
    const T &value() const { return std::get<0>(m_value); }
    const E &error() const { return std::get<1>(m_value); }

private:
    std::variant<T, E> m_value;
};
