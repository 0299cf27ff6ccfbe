// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formdata.h"

namespace Lattix {

// Holds the label and section flag of a form's child, signalling only real changes so that writing
// an equal value wakes no binding; the attached object is parented to its item and dies with it.
FormData::FormData(QObject *parent)
    : QObject(parent)
{ }

void FormData::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    Q_EMIT labelChanged();
}

void FormData::setIsSection(bool isSection)
{
    if (m_isSection == isSection)
        return;
    m_isSection = isSection;
    Q_EMIT isSectionChanged();
}

FormData *FormData::qmlAttachedProperties(QObject *object)
{
    return new FormData(object);
}

} // namespace Lattix
