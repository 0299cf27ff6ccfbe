// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "lattix.h"

#include "formdata.h"
#include "iconfallback.h"
#include "iconprovider.h"
#include "messagetype.h"
#include "pageactions.h"
#include "settings.h"
#include "theme.h"
#include "units.h"
#include "windowregistry.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QQmlEngine>
#include <QString>
#include <qqml.h>

// Q_INIT_RESOURCE must not be called from inside a namespace.
static void initLattixResources()
{
    // When this code is linked as a static library, the linker may drop the object that registers
    // the resources by itself; this call refers to it and so keeps it.
    Q_INIT_RESOURCE(lattix);
}

namespace Lattix {

namespace {

constexpr const char uri[] = "org.sanivo.lattix";
constexpr const char privateUri[] = "org.sanivo.lattix.private";

WindowRegistry *registryFor(QQmlEngine *engine)
{
    // Looking among the engine's direct children gives each engine one registry, shared by the QML
    // singleton and applicationWindow().
    auto *registry = engine->findChild<WindowRegistry *>(QString(), Qt::FindDirectChildrenOnly);
    if (!registry) {
        registry = new WindowRegistry(engine);
        // An engine takes over what a singleton provider returns unless it is marked like this;
        // the registry is already deleted by its parent.
        QQmlEngine::setObjectOwnership(registry, QQmlEngine::CppOwnership);
    }
    return registry;
}

template<typename T>
QObject *createSingleton(QQmlEngine *, QJSEngine *)
{
    // Created without a parent because the QML engine owns the returned object and deletes it.
    return new T;
}

void registerTypes()
{
    // QML type registrations hold for the whole process, while initialize() runs once for each
    // engine.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    qmlRegisterSingletonType<Theme>(uri, 1, 0, "Theme", createSingleton<Theme>);
    qmlRegisterSingletonType<Units>(uri, 1, 0, "Units", createSingleton<Units>);
    qmlRegisterSingletonType<Settings>(uri, 1, 0, "Settings", createSingleton<Settings>);
    qmlRegisterUncreatableType<FormData>(uri, 1, 0, "FormData",
                                         QStringLiteral("FormData is attached to the children of a FormLayout"));
    qmlRegisterUncreatableMetaObject(MessageType::staticMetaObject, uri, 1, 0, "MessageType",
                                     QStringLiteral("MessageType only holds the kinds of InlineMessage"));
    qmlRegisterType<PageActions>(privateUri, 1, 0, "PageActions");
    qmlRegisterSingletonType<IconSource>(privateUri, 1, 0, "IconSource", createSingleton<IconSource>);
    qmlRegisterSingletonType<WindowRegistry>(
        privateUri, 1, 0, "WindowRegistry",
        [](QQmlEngine *engine, QJSEngine *) -> QObject * { return registryFor(engine); });
}

} // namespace

void initialize(QQmlEngine *engine)
{
    initLattixResources();
    registerTypes();
    static bool iconsChecked = false;
    // The icon theme is also shared by the process, so it is set up once. Without an application
    // object the flag stays false, and a later call can still do the work.
    if (!iconsChecked && qGuiApp) {
        iconsChecked = true;
        installIconFallback();
    }
    // A null engine still gets the resources and types registered; only the steps that need an
    // engine are left out.
    if (!engine)
        return;
    engine->addImportPath(QStringLiteral("qrc:/lattix"));
    // The engine takes ownership of the provider; a repeated call keeps the one already installed.
    if (!engine->imageProvider(IconProvider::id))
        engine->addImageProvider(IconProvider::id, new IconProvider);

    // A function on the global object is found from every document of the engine,
    // whatever its context object is.
    QJSValue factory = engine->evaluate(
        QStringLiteral("(function(registry) { return function applicationWindow() { return registry.window; }; })"));
    // The outer function keeps the registry in a closure, so it needs no global name of its own.
    // The inner one reads registry.window at each call, so it returns the current window rather
    // than the one present now.
    QJSValue function = factory.call({ engine->newQObject(registryFor(engine)) });
    engine->globalObject().setProperty(QStringLiteral("applicationWindow"), function);
}

QString style()
{
    // The style path points into the resources, and style() may be called before initialize(), so
    // it registers them itself.
    initLattixResources();
    return QStringLiteral(":/lattix/style/Lattix");
}

} // namespace Lattix
