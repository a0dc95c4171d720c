#pragma once
// Whether the application is shown light, dark or as the system is; remembered per user.

#include "core/support/async.h"
#include "core/session/secure_store.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zorvane {

enum class ThemeMode { System, Light, Dark };

class ThemeModeController : public QObject {
    Q_OBJECT
public:
    explicit ThemeModeController(std::shared_ptr<SecureStore> store, QObject* parent = nullptr);

    ThemeMode mode() const { return mode_; }
    const std::optional<QString>& userKey() const { return userKey_; }

    // "admin_theme:" and the full name trimmed and in lower case.
    static QString keyFor(const QString& fullName);

    // Takes the user's stored choice (system when none); never fails. A toggle or a later
    // load made while the choice is read wins over it.
    QCoro::Task<void> loadFor(QString fullName);
    // Flips what the user sees now and remembers it for the user; never fails.
    QCoro::Task<void> toggle(bool platformIsDark);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<SecureStore> store_;
    ThemeMode mode_ = ThemeMode::System;
    std::optional<QString> userKey_;
    RequestSerial latest_;
};

}  // namespace zorvane
