#pragma once
// The body of a configuration tab that the server describes field by field: the fields with
// their kinds, groups, options and values for one tab and one campus, drawn as a form and sent
// back as texts. The fee tariff adds a table of discount criteria, the founder tab a picture.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/settings/settings_common.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class GridTable;
struct TableCell;
class RecordEditor;
class SectionCard;

class SettingsFormTab : public QWidget {
    Q_OBJECT
public:
    SettingsFormTab(AdminApi api, QString tab, qint64 campusId, bool showFounder, QWidget* parent = nullptr);

    const QString& tab() const { return tab_; }
    qint64 campusId() const { return campusId_; }
    bool isLoaded() const;
    std::optional<QString> loadError() const;
    bool isBusy() const;

    // The current value of a field as it will be read on save ("true"/"false", a time text,
    // an option's value).
    QString valueOf(const QString& key) const { return values_.value(key); }
    // The group names in the order drawn.
    QStringList groupNames() const;

    // What failed when the tab could not be read.
    QLabel* errorLabel() const;
    QPushButton* saveButton() const { return save_; }
    SectionCard* card() const { return card_; }
    PictureBox* founderBox() const { return founder_; }
    QWidget* criteriaTable() const { return criteriaBox_; }
    // The criteria rows: the percentage, the discount (each typed in its row) and "Delete".
    GridTable* criteriaGrid() const { return criteriaGrid_; }

private:
    struct Criterion {
        QString percentage;
        QString discount;
    };
    struct FieldView {
        QString key;
        QString kind;
        QString group;
        QString enabledBy;
        bool secret = false;
        QWidget* control = nullptr;  // what is enabled and disabled
    };

    // Reads the tab (and the founder picture); answers how to show it.
    QCoro::Task<std::function<void()>> load();
    // Shows a tab as read.
    void showRead(const Json& page, std::optional<QByteArray> picture);
    // What a save sends: every value but an untyped secret, and the discount criteria of the
    // fee tariff; send() leaves out what is switched off.
    Json body() const;
    // `sent` without the values whose switch it holds off (and the criteria without
    // "ApplyDiscount"), as the server takes them.
    Json switchedOn(const Json& sent) const;
    // A save that went through: the picture sent is the one stored.
    void afterSave();
    QCoro::Task<void> browseFounder();
    void showPage();
    void refresh();
    void showFieldErrors();
    QWidget* fieldBox(const Json& field);
    // A field's box by its kind: a secret (typed masked, a saved one kept or removed), a
    // tick, a choice, a time picked, or text. The ones that hold a value the form reads set
    // the view's control.
    QWidget* secretBox(FieldView& view, const QString& label, const QString& value, int max);
    QWidget* boolBox(const QString& key, const QString& label, const QString& value);
    QWidget* selectBox(const Json& field, FieldView& view, const QString& label, const QString& value);
    QWidget* timeBox(const QString& key, const QString& label, const QString& value);
    QWidget* textBox(const Json& field, FieldView& view, const QString& label, const QString& value, int max);
    QWidget* makeCriteriaTable();
    std::vector<TableCell> criterionRow(int index);
    TableCell criterionCell(int index, int column);
    void removeCriterion(int index);
    void bindCriteria();
    // What the form holds now, to tell typed work from what was loaded.
    Json formNow() const;
    bool isOn(const QString& key) const;
    bool isEnabled(const FieldView& field) const;

    AdminApi api_;
    QString tab_;
    qint64 campusId_;
    bool showFounder_;

    std::optional<Json> data_;
    QHash<QString, QString> values_;
    QHash<QString, AppTextField*> texts_;  // the editable texts, by field key
    QSet<QString> clearSecrets_;
    std::vector<Criterion> criteria_;
    FieldErrors fieldErrors_;
    std::optional<QByteArray> founderBytes_;
    std::optional<PickedImage> founderPick_;
    // The picture the save under way sends: one picked meanwhile stays picked.
    std::optional<PickedImage> sendingPick_;

    std::vector<FieldView> fields_;
    QVBoxLayout* column_;
    SectionCard* card_;
    QWidget* formHolder_;
    QWidget* form_ = nullptr;
    QPushButton* save_;
    PictureBox* founder_ = nullptr;
    QWidget* criteriaBox_ = nullptr;
    GridTable* criteriaGrid_ = nullptr;  // enabled with "ApplyDiscount", as is "+ Add Row"
    QPushButton* criteriaAdd_ = nullptr;
    QLabel* criteriaError_ = nullptr;
    RecordEditor* editor_ = nullptr;
};

}  // namespace zorvane
