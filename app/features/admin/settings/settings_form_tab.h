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

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class SectionCard;
class UnsavedEdits;

class SettingsFormTab : public QWidget {
    Q_OBJECT
public:
    SettingsFormTab(AdminApi api, QString tab, qint64 campusId, bool showFounder, QWidget* parent = nullptr);

    const QString& tab() const { return tab_; }
    qint64 campusId() const { return campusId_; }
    bool isLoaded() const { return data_.has_value(); }
    std::optional<QString> loadError() const { return error_; }
    bool isBusy() const { return busy_; }

    // The current value of a field as it will be read on save ("true"/"false", a time text,
    // an option's value).
    QString valueOf(const QString& key) const { return values_.value(key); }
    // The group names in the order drawn.
    QStringList groupNames() const;

    QLabel* errorLabel() const { return errorLabel_; }
    QPushButton* saveButton() const { return save_; }
    SectionCard* card() const { return card_; }
    PictureBox* founderBox() const { return founder_; }
    QWidget* criteriaTable() const { return criteriaBox_; }
    // The criteria inputs in row order: percentage of row i at 2i, discount at 2i+1.
    const QList<QLineEdit*>& criteriaInputs() const { return criteriaInputs_; }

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

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    // Takes in a save that went through: the picture sent is the one stored, the tab is read again.
    QCoro::Task<void> afterSave(std::optional<PickedImage> pick);
    // Reads whether `sent` was booked after its answer was lost.
    QCoro::Task<void> recheckSaved(Json sent, std::optional<PickedImage> pick);
    QCoro::Task<void> browseFounder();
    void showPage();
    void refresh();
    void showFieldErrors();
    QWidget* fieldBox(const Json& field);
    QWidget* makeCriteriaTable();
    void syncCriteria();
    void bindCriteria();
    // What the form holds now, to tell typed work from what was loaded.
    Json formNow() const;
    bool isOn(const QString& key) const;
    bool isEnabled(const FieldView& field) const;
    void setBusy(bool busy);

    AdminApi api_;
    QString tab_;
    qint64 campusId_;
    bool showFounder_;
    RequestSerial serial_;

    std::optional<Json> data_;
    std::optional<QString> error_;
    QHash<QString, QString> values_;
    QHash<QString, AppTextField*> texts_;  // the editable texts, by field key
    QSet<QString> clearSecrets_;
    std::vector<Criterion> criteria_;
    FieldErrors fieldErrors_;
    bool busy_ = false;
    std::optional<QByteArray> founderBytes_;
    std::optional<PickedImage> founderPick_;

    std::vector<FieldView> fields_;
    QList<QLineEdit*> criteriaInputs_;
    QList<QWidget*> criteriaControls_;  // inputs and buttons, enabled with "ApplyDiscount"
    QVBoxLayout* column_;
    QLabel* errorLabel_;
    QProgressBar* progress_;
    SectionCard* card_;
    QWidget* formHolder_;
    QWidget* form_ = nullptr;
    QPushButton* save_;
    PictureBox* founder_ = nullptr;
    QWidget* criteriaBox_ = nullptr;
    QVBoxLayout* criteriaRows_ = nullptr;
    QPushButton* criteriaAdd_ = nullptr;
    QLabel* criteriaError_ = nullptr;
    UnsavedEdits* edits_;
};

}  // namespace zorvane
