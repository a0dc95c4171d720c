#pragma once
// The screen each route builds and the arguments it reads from the location, keyed by the
// route's full pattern ("/", "/students/:id/edit", "/accounts/payment/new").

#include "features/admin/router.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace zorvane {

using RouteBuilder = std::function<RoutedScreen(const RouteState&)>;

// The builder of the route with this full pattern. Its screen's key is the pattern, followed
// by "#" and the identity when the route gives one. A builder whose location cannot name a
// screen (an id segment that is not a whole decimal integer) gives a screen without `make`,
// and the router treats the location as matching no route.
RouteBuilder routeBuilder(const QString& pattern);
// Every pattern that has a builder, in table order.
QStringList routePatterns();

// A whole decimal integer: an optional sign and digits only, within 64 bits; none otherwise.
std::optional<qint64> wholeDecimal(const QString& text);
// A query value read as an integer: none when the key is missing or not a whole decimal integer.
std::optional<qint64> queryInt(const RouteState& state, const QString& key);
// The student form's prefill: of "name", "father", "phone" and "address", in this order, those
// whose value is not empty, each with its value.
QList<QPair<QString, QString>> studentPrefill(const RouteState& state);

// Stands in for a screen that is not built yet: the page's title and a line saying so. Keeps
// the class name of the screen it stands for and the arguments that screen would get (none
// as an invalid QVariant, integers as qint64, the prefill as a list of [key, value] lists).
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    PlaceholderScreen(QString screenClass, QString title, QVariantMap arguments, QWidget* parent = nullptr);

    const QString& screenClass() const { return screenClass_; }
    const QString& title() const { return title_; }
    const QVariantMap& arguments() const { return arguments_; }

private:
    QString screenClass_;
    QString title_;
    QVariantMap arguments_;
};

}  // namespace zorvane
