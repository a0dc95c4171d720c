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
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class FlowLayout;
class GridTable;
class SlicedBuild;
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
        QWidget* control = nullptr;  // what is enabled and disabled; none until the field is made
    };
    // One part of the form as it is made, in reading order: a group's title and its line of
    // boxes, a field's box in it, a line of the group's notes, the founder's picture.
    struct FormPart {
        enum class Kind { Group, Field, Note, Founder } kind;
        int group = 0;
        int index = 0;  // the field's place in `fields_`, or the note's among its group's
    };

    // Reads the tab (and the founder picture); answers how to show it.
    QCoro::Task<std::function<void()>> load();
    // Shows a tab as read.
    void showRead(std::shared_ptr<const Json> page, std::optional<QByteArray> picture);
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
    // The form's parts in reading order, from the fields and notes read.
    std::vector<FormPart> formParts() const;
    void makePart(const FormPart& part);
    QWidget* fieldBox(int index);
    // The errors shown under a field just made.
    void showErrorsOn(const QString& key, QWidget* box);
    void showCriteriaError();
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

    std::shared_ptr<const Json> data_;  // the tab as read
    QHash<QString, QString> values_;
    // The editable texts made, by field key (the first of a key), and the text each showed when
    // made: one still showing it is sent as it was read.
    QHash<QString, AppTextField*> texts_;
    QHash<QString, QString> textsShown_;
    // The choices of the page's lookups, by key, as the fields made so far have read them.
    QHash<QString, QList<std::pair<QVariant, QString>>> lookupItems_;
    QSet<QString> clearSecrets_;
    std::vector<Criterion> criteria_;
    FieldErrors fieldErrors_;
    std::optional<QByteArray> founderBytes_;
    std::optional<PickedImage> founderPick_;
    // The picture the save under way sends: one picked meanwhile stays picked.
    std::optional<PickedImage> sendingPick_;

    // Every field read, in order, made or not; the first of each key by its key.
    std::vector<FieldView> fields_;
    QHash<QString, int> fieldAt_;
    QStringList groups_;
    QPointer<SlicedBuild> build_;  // a child of form_
    QVBoxLayout* partsColumn_ = nullptr;
    QVBoxLayout* blocks_ = nullptr;  // the blocks of boxes of the group being made
    FlowLayout* flow_ = nullptr;     // its last block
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
