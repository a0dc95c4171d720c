#pragma once
// The proxy of a request as the office's computer names it in its environment, read the way
// curl reads it: <scheme>_proxy (HTTPS_PROXY too, but never HTTP_PROXY), then all_proxy;
// a value without a scheme is an http:// proxy; no_proxy (or NO_PROXY) lists the hosts
// reached directly. A value that cannot be read is a problem to tell, never "no proxy".

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace zorvane {

struct ProxySetting {
    enum class Kind { Direct, Http, Socks5 };
    Kind kind = Kind::Direct;
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    // The variable that named the proxy ("https_proxy"), for messages.
    QByteArray variable;
    // Set when the variable's value cannot be read: what to tell the user.
    std::optional<QString> problem;
};

// Reads a variable of the environment; qgetenv outside tests.
using EnvironmentReader = std::function<QByteArray(const char* name)>;

// The proxy for a request to `url` (http or https).
ProxySetting proxyFor(const QUrl& url, const EnvironmentReader& environment = {});

// True when `noProxy` (a no_proxy value) names `host`: "*", a name matching the host or a
// domain it is in (a leading dot changes nothing), an address or a CIDR block holding the
// host's address.
bool noProxyNames(const QByteArray& noProxy, const QString& host);

}  // namespace zorvane
