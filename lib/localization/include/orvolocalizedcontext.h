// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QVariant>

// Gives Qt Quick documents i18n(), i18nc() and i18np() when installed as the
// context object of the engine's root context.
class OrvoLocalizedContext : public QObject
{
    Q_OBJECT
public:
    explicit OrvoLocalizedContext(QObject *parent = nullptr);

    // The arguments end at the first invalid QVariant, which is what an omitted one is. With
    // undefined as p1 and 'b' as p2, "%1 %2" therefore stays as it is.
    Q_INVOKABLE QString i18n(const QString &text, const QVariant &p1 = {}, const QVariant &p2 = {},
                             const QVariant &p3 = {}, const QVariant &p4 = {}, const QVariant &p5 = {},
                             const QVariant &p6 = {}, const QVariant &p7 = {}, const QVariant &p8 = {},
                             const QVariant &p9 = {}) const;
    // An empty context gives the same lookup as i18n().
    Q_INVOKABLE QString i18nc(const QString &context, const QString &text, const QVariant &p1 = {},
                              const QVariant &p2 = {}, const QVariant &p3 = {}, const QVariant &p4 = {},
                              const QVariant &p5 = {}, const QVariant &p6 = {}, const QVariant &p7 = {},
                              const QVariant &p8 = {}, const QVariant &p9 = {}) const;
    // The count itself fills %1, so p1 fills %2 and p8 fills %9; that is why there is one
    // parameter fewer. The count also selects the plural form, after any fraction has been cut
    // off.
    Q_INVOKABLE QString i18np(const QString &singular, const QString &plural, const QVariant &count,
                              const QVariant &p1 = {}, const QVariant &p2 = {}, const QVariant &p3 = {},
                              const QVariant &p4 = {}, const QVariant &p5 = {}, const QVariant &p6 = {},
                              const QVariant &p7 = {}, const QVariant &p8 = {}) const;
};
