// Key-value storage for the host's own use. The application keeps its session in the
// operating system's credential store directly, so this plugin only holds values in the
// memory of the process: nothing is ever written to disk.
#include "plugins.h"

#include <QHash>
#include <memory>

void SecureStoragePluginRegisterWithRegistrar(zorvane::engine::PluginRegistrar* registrar)
{
    auto values = std::make_shared<QHash<QString, QString>>();
    registrar->setMethodHandler(zorvane::engine::kSecureStorageChannel,
        [values](const QString& method, const QVariantMap& args) -> QVariant {
            const QString key = args.value("key").toString();
            if (method == "read")
                return values->contains(key) ? QVariant(values->value(key)) : QVariant();
            if (method == "write") {
                values->insert(key, args.value("value").toString());
                return true;
            }
            if (method == "delete")
                return values->remove(key) > 0;
            if (method == "containsKey")
                return values->contains(key);
            return {};
        });
}
