#pragma once
// The page at "/settings/campuses": creates the school's campuses (branches), each with its
// own sign-in, lists them and edits their names and contact details in a dialog.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace zorvane {

class LoadSign;
class AppTextField;
class GridTable;
class TextController;

class CampusesScreen : public QWidget {
    Q_OBJECT
public:
    explicit CampusesScreen(QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    const std::optional<JsonRows>& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Field {
        QString key;
        TextController* text;
        AppTextField* input;
    };

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> edit(Json row);
    void setBusy(bool busy);
    void showErrors(const FieldErrors& errors);
    void showRows();

    std::optional<AdminApi> api_;
    RequestSerial serial_;
    bool started_ = false;
    QList<Field> fields_;  // the creation form, in body order
    std::optional<JsonRows> rows_;
    bool busy_ = false;
    FieldErrors errors_;

    QLabel* error_;
    QPushButton* save_;
    LoadSign* loading_;
    GridTable* table_;
};

}  // namespace zorvane
