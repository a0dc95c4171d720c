#pragma once
// The per-sign-in state every page reads: the API facade, the signed-in user, the selected
// campus, and the loading and error state of the profile.

#include "core/endpoints/admin_api.h"
#include "core/models/admin_models.h"
#include "core/session/secure_store.h"
#include "core/session/shell_context.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

namespace zorvane {

class AdminContext : public QObject, public ShellContext {
    Q_OBJECT
public:
    AdminContext(AdminApi api, QString userKey, std::shared_ptr<SecureStore> storage, QObject* parent = nullptr);

    AdminApi& api() override { return api_; }
    const QString& userKey() const { return userKey_; }
    const std::optional<AdminMe>& me() const override { return me_; }
    std::optional<qint64> campusId() const { return campusId_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }

    // "admin_campus:" and the full name trimmed and in lower case.
    static QString keyFor(const QString& fullName);

    // Loads the profile and restores the stored campus; never fails (see error()).
    QCoro::Task<void> load();
    // Selects a campus (none: all campuses) for every later request and remembers it.
    void selectCampus(std::optional<qint64> id);

    // The context of the shell a widget is shown in; nullptr outside a shell.
    static AdminContext* of(const QWidget* widget);
    // Makes this the context of a widget and everything inside it.
    void provideTo(QWidget* widget);

Q_SIGNALS:
    void changed();

private:
    AdminApi api_;
    QString userKey_;
    std::shared_ptr<SecureStore> storage_;
    std::optional<AdminMe> me_;
    std::optional<qint64> campusId_;
    bool loading_ = true;
    std::optional<QString> error_;
};

}  // namespace zorvane
