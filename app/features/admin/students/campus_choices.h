#pragma once
// The campuses a students dialog may offer: the one list that the import and the class
// subjects dialogs share.

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace zorvane {

struct AdminMe;

// Campus id and the text shown for it, in the user record's order.
using CampusChoices = QList<std::pair<qint64, QString>>;

// The signed-in user's campuses by name; when the record lists none, each of its campus ids as
// "Campus <id>"; empty when it has neither or the user is not loaded.
CampusChoices campusChoices(const std::optional<AdminMe>& me);

// For an opener: the choices of the user of the shell `context` lives in, or none after the
// error snack "No campus is assigned to your account." (the opener then opens nothing).
std::optional<CampusChoices> campusChoicesOrSnack(QWidget* context);

}  // namespace zorvane
