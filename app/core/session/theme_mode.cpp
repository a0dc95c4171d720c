/*
 * Keeps the theme choice of one user at a time in memory and in the store. loadFor() names the
 * user and reads the stored choice; toggle() changes the mode at once and then writes it under
 * that user's key. Both draw on one serial, so a slow read cannot overwrite a newer choice.
 */
#include "core/session/theme_mode.h"

#include <QPointer>

namespace zorvane {

ThemeModeController::ThemeModeController(std::shared_ptr<SecureStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store))
{
}

QString ThemeModeController::keyFor(const QString& fullName)
{
    return "admin_theme:" + fullName.trimmed().toLower();
}

QCoro::Task<void> ThemeModeController::loadFor(QString fullName)
{
    QPointer<ThemeModeController> self(this);
    auto store = store_;
    // Set before the read, so a toggle made meanwhile is stored for this user.
    userKey_ = fullName;
    const auto ticket = latest_.next();
    std::optional<QString> stored;
    try {
        stored = co_await store->read(keyFor(fullName));
    } catch (const StoreError&) {
        // A failed read leaves the current mode as it is.
        co_return;
    }
    // A toggle or another read since this one started has the say: the user's toggle is
    // already on screen and in the store.
    if (!self || !self->latest_.isLatest(ticket))
        co_return;
    const ThemeMode next = stored == QString("dark") ? ThemeMode::Dark
                           : stored == QString("light") ? ThemeMode::Light
                                                        : ThemeMode::System;
    if (next != mode_) {
        mode_ = next;
        Q_EMIT changed();
    }
}

QCoro::Task<void> ThemeModeController::toggle(bool platformIsDark)
{
    latest_.invalidate();
    // System counts as dark only when the platform is: System on a dark platform becomes Light, on
    // a light one Dark.
    const bool showingDark = mode_ == ThemeMode::Dark || (mode_ == ThemeMode::System && platformIsDark);
    mode_ = showingDark ? ThemeMode::Light : ThemeMode::Dark;
    Q_EMIT changed();
    if (!userKey_)
        co_return;
    // The store, key and value are held locally, so nothing after the await touches the
    // controller.
    auto store = store_;
    const QString key = keyFor(*userKey_);
    const QString value = mode_ == ThemeMode::Dark ? QStringLiteral("dark") : QStringLiteral("light");
    try {
        co_await store->write(key, value);
    } catch (const StoreError&) {
    }
}

}  // namespace zorvane
