// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>

namespace Lattix {
namespace MessageType {
Q_NAMESPACE

enum Type
{
    Information,
    Positive,
    Warning,
    Error,
};
Q_ENUM_NS(Type)

} // namespace MessageType
} // namespace Lattix
