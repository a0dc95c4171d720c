/*
 * Holds the signed-in user's profile and the campus that later requests are made for. load()
 * fetches the profile first and restores the stored campus after it, because a stored id counts
 * only if the profile lists it. selectCampus() puts the choice on the API client and stores it
 * under the user's key. Both announce the new state with changed().
 */
#include "features/admin/admin_context.h"

#include "core/models/json_values.h"
#include "core/http/errors.h"
#include "core/support/async.h"

#include <QPointer>
#include <QWidget>

namespace zorvane {

namespace {
QCoro::Task<void> writeChoice(std::shared_ptr<SecureStore> storage, QString key, QString value)
{
    co_await storage->write(std::move(key), std::move(value));
}
}  // namespace

AdminContext::AdminContext(AdminApi api, QString userKey, std::shared_ptr<SecureStore> storage, QObject* parent)
    : QObject(parent), api_(std::move(api)), userKey_(std::move(userKey)), storage_(std::move(storage))
{
}

QString AdminContext::keyFor(const QString& fullName) { return "admin_campus:" + fullName.trimmed().toLower(); }

QCoro::Task<void> AdminContext::load()
{
    // The context can be deleted during any wait below, so self is tested after each one before a
    // member is touched; the storage and the key are held in locals for the same reason.
    QPointer<AdminContext> self(this);
    auto storage = storage_;
    const QString key = keyFor(userKey_);
    loading_ = true;
    error_.reset();
    Q_EMIT changed();

    bool loaded = false;
    try {
        AdminMe me = co_await api_.me();
        if (!self)
            co_return;
        me_ = std::move(me);
        loaded = true;
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        error_ = failureText(e);
    }

    if (loaded && !campusId_) {
        try {
            const std::optional<QString> stored = co_await storage->read(key);
            if (!self)
                co_return;
            const auto id = stored ? intFromText(stored->toStdString()) : std::nullopt;
            // A campus picked while the read was under way wins over the stored one.
            if (id && !campusId_) {
                for (const AdminCampus& campus : me_->campuses) {
                    if (campus.id == *id) {
                        campusId_ = *id;
                        api_.client().setCampusId(*id);
                        break;
                    }
                }
            }
        } catch (const StoreError&) {
        }
    }
    if (!self)
        co_return;
    loading_ = false;
    Q_EMIT changed();
}

void AdminContext::selectCampus(std::optional<qint64> id)
{
    if (id == campusId_)
        return;
    campusId_ = id;
    api_.client().setCampusId(id);
    // The write runs detached on its own copies, so it does not need this object to stay alive.
    runDetached(writeChoice(storage_, keyFor(userKey_), id ? QString::number(*id) : QString()));
    Q_EMIT changed();
}

AdminContext* AdminContext::of(const QWidget* widget)
{
    return dynamic_cast<AdminContext*>(ShellContext::of(widget));
}

void AdminContext::provideTo(QWidget* widget) { ShellContext::provide(widget, this); }

}  // namespace zorvane
