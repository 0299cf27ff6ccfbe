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
