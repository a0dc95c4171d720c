#include "core/http/proxy_settings.h"

#include <QHostAddress>

namespace zorvane {

namespace {

QByteArray readVariable(const EnvironmentReader& environment, const char* name)
{
    return (environment ? environment(name) : qgetenv(name)).trimmed();
}

// The value of the first of the variables that is set and not empty; its name in `which`.
QByteArray firstSet(const EnvironmentReader& environment, std::initializer_list<const char*> names, QByteArray* which)
{
    for (const char* name : names) {
        const QByteArray value = readVariable(environment, name);
        if (!value.isEmpty()) {
            *which = name;
            return value;
        }
    }
    return {};
}

QString problemWith(const QByteArray& variable, const QString& why)
{
    return QStringLiteral("The proxy setting %1 cannot be used: %2. Check the proxy settings.")
        .arg(QString::fromLatin1(variable), why);
}

// A proxy's address as curl reads it: "http://" when no scheme is written; the port curl
// takes when none is written.
ProxySetting readProxy(const QByteArray& variable, const QByteArray& value)
{
    ProxySetting setting;
    setting.variable = variable;
    QByteArray text = value;
    if (!text.contains("://"))
        text.prepend("http://");
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()) {
        setting.problem = problemWith(variable, QStringLiteral("it names no proxy server"));
        return setting;
    }
    if (scheme == QLatin1String("https") && (!url.userName().isEmpty() || !url.password().isEmpty())) {
        // The client speaks TLS only to the school, never to the proxy: asked in plain HTTP,
        // a proxy written as https:// would receive its password unprotected.
        setting.problem = problemWith(variable, QStringLiteral("a password for an https:// proxy would be sent "
                                                                "unprotected"));
        return setting;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // An https:// proxy is asked in plain HTTP as well: the client speaks TLS only to
        // the school, through the proxy's tunnel.
        setting.kind = ProxySetting::Kind::Http;
        setting.port = quint16(url.port(scheme == QLatin1String("https") ? 443 : 1080));
    } else if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks5h")) {
        setting.kind = ProxySetting::Kind::Socks5;
        setting.port = quint16(url.port(1080));
    } else {
        setting.problem = problemWith(variable, QStringLiteral("proxies of the kind \"%1\" are not supported").arg(scheme));
        return setting;
    }
    setting.host = url.host();
    setting.user = url.userName(QUrl::FullyDecoded);
    setting.password = url.password(QUrl::FullyDecoded);
    return setting;
}

}  // namespace

bool noProxyNames(const QByteArray& noProxy, const QString& hostName)
{
    const QByteArray list = noProxy.trimmed();
    if (list == "*")
        return true;
    QString host = hostName.toLower();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    QHostAddress address;
    const bool isAddress = address.setAddress(host);

    for (QByteArray entry : list.simplified().replace(' ', ',').split(',')) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        QString name = QString::fromUtf8(entry).toLower();
        if (isAddress) {
            if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
                name = name.mid(1, name.size() - 2);
            if (name.contains(QLatin1Char('/'))) {
                const auto subnet = QHostAddress::parseSubnet(name);
                if (subnet.first.protocol() != QAbstractSocket::UnknownNetworkLayerProtocol
                    && address.isInSubnet(subnet))
                    return true;
                continue;
            }
            QHostAddress listed;
            if (listed.setAddress(name) && listed.isEqual(address))
                return true;
            continue;
        }
        while (name.startsWith(QLatin1Char('.')))
            name.remove(0, 1);
        if (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        if (name.isEmpty())
            continue;
        if (host == name)
            return true;
        if (host.endsWith(name) && host.at(host.size() - name.size() - 1) == QLatin1Char('.'))
            return true;
    }
    return false;
}

ProxySetting proxyFor(const QUrl& url, const EnvironmentReader& environment)
{
    QByteArray which;
    const QByteArray noProxy = firstSet(environment, {"no_proxy", "NO_PROXY"}, &which);
    if (!noProxy.isEmpty() && noProxyNames(noProxy, url.host()))
        return {};
    const bool secure = url.scheme() == QLatin1String("https");
    // HTTP_PROXY is left alone, as curl leaves it: a web server's programs receive a request's
    // "Proxy:" header under that name.
    QByteArray value = secure ? firstSet(environment, {"https_proxy", "HTTPS_PROXY"}, &which)
                              : firstSet(environment, {"http_proxy"}, &which);
    if (value.isEmpty())
        value = firstSet(environment, {"all_proxy", "ALL_PROXY"}, &which);
    if (value.isEmpty())
        return {};
    return readProxy(which, value);
}

}  // namespace zorvane
