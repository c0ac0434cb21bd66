/*
 * Registers UrlOpenProbe as a singleton. Its constructor takes over the desktop handler for the
 * file scheme, so each file URL passed to QDesktopServices lands in openUrl, which appends the
 * URL's local path; the destructor hands the scheme back.
 */
#include "urlopenprobe.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlEngine>

namespace {

void registerUrlOpenProbe()
{
    qmlRegisterSingletonType<UrlOpenProbe>("Countproof.Testing", 1, 0, "UrlOpenProbe",
                                           [](QQmlEngine *, QJSEngine *) -> QObject * {
                                               return new UrlOpenProbe();
                                           });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerUrlOpenProbe)

UrlOpenProbe::UrlOpenProbe(QObject *parent) : QObject(parent)
{
    // The slot is named by string, so openUrl must stay a slot with this name and a QUrl argument.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

UrlOpenProbe::~UrlOpenProbe()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void UrlOpenProbe::clear()
{
    m_opened.clear();
    emit openedChanged();
}

void UrlOpenProbe::openUrl(const QUrl &url)
{
    m_opened.append(url.toLocalFile());
    emit openedChanged();
}
