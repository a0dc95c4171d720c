#pragma once
// Finding the school's server from a school code, a web address or the school's link.

#include "core/models/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace zorvane {

struct TenantInfo {
    QString server;  // normalised
    QString name;
    QString code;
    bool operator==(const TenantInfo&) const = default;
};

class TenantResolver {
public:
    struct Parsed {
        std::optional<QString> code;
        std::optional<QString> server;
        bool operator==(const Parsed&) const = default;
    };

    static Parsed parse(const QString& input);
    // Fails with ApiException (a record whose "server" is not a text fails with TypeError).
    static QCoro::Task<TenantInfo> resolve(QString input);

    // The tenant directory, a setting of the build; tests point it elsewhere.
    static QString directoryBase();
    static void setDirectoryBase(const QString& base);
    static void setTimeLimit(std::chrono::milliseconds limit);

    static bool looksLikeAddress(const QString& text);

private:
    static QCoro::Task<Json> fetchInfo(QString base, std::optional<QString> code);
};

}  // namespace zorvane
