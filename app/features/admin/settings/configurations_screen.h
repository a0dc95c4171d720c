#pragma once
// The configuration tabs at "/settings": one campus and one of the server's tabs, and below
// them that tab's body: which exams are viewable, the signature and background pictures, or the
// settings form the server describes. A button leads to the school record.

#include "core/endpoints/admin_api.h"
#include "core/endpoints/settings_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/settings/settings_common.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/table_cells.h"
#include "shared/admin_ui/page_start.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class ChipList;
class ChoiceFailure;
class FlowLayout;
class GridTable;
class PickDropdown;
class RecordEditor;

// Which exams of a campus are viewable: one check box per exam, all sent on save.
class ViewExamTab : public QWidget {
    Q_OBJECT
public:
    ViewExamTab(AdminApi api, qint64 campusId, QWidget* parent = nullptr);

    qint64 campusId() const { return campusId_; }
    GridTable* table() const { return table_; }
    // What failed when the exams could not be read.
    QLabel* errorLabel() const;
    QPushButton* saveButton() const { return save_; }
    // The exam ids and their switches, in the order of the rows.
    const QList<std::pair<qint64, bool>>& views() const { return views_; }

private:
    // Shows the exams as read.
    void showRows(JsonRows rows);
    void setView(qint64 id, bool on);
    // The "View" cell of an exam's row.
    TableCell viewCell(int row, qint64 id, const QString& name, bool on);

    AdminApi api_;
    qint64 campusId_;
    QList<std::pair<qint64, bool>> views_;

    GridTable* table_;
    QPushButton* save_;
    RecordEditor* editor_;
};

// The stored signature and background pictures and the ones picked to replace them.
class LogoSignatureTab : public QWidget {
    Q_OBJECT
public:
    explicit LogoSignatureTab(AdminApi api, QWidget* parent = nullptr);

    bool isLoaded() const;
    PictureBox* signatureBox() const { return signature_; }
    PictureBox* backgroundBox() const { return background_; }
    QPushButton* saveButton() const { return save_; }

private:
    // The pictures a save sends.
    struct Picks {
        std::optional<PickedImage> signature;
        std::optional<PickedImage> background;
    };
    // Drops the pictures that were sent: one picked meanwhile stays.
    void afterSave();
    QCoro::Task<void> browse(bool signature);
    void refresh();

    AdminApi api_;
    std::optional<QByteArray> storedSignature_;
    std::optional<QByteArray> storedBackground_;
    std::optional<PickedImage> pickedSignature_;
    std::optional<PickedImage> pickedBackground_;
    // What the save under way (or held) sends.
    Picks sending_;

    QWidget* boxes_;
    PictureBox* signature_;
    PictureBox* background_;
    QPushButton* save_;
    RecordEditor* editor_;
};

class ConfigurationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ConfigurationsScreen(QWidget* parent = nullptr);

    std::optional<qint64> campusId() const { return campusId_; }
    std::optional<QString> tab() const { return tab_; }
    // What failed when the campuses or the tabs could not be read.
    QLabel* errorLabel() const;
    PickDropdown* campusDrop() const { return campus_; }
    // The server's tabs as chips.
    ChipList* tabList() const { return tabs_; }
    QPushButton* editSchoolButton() const { return editSchool_; }
    // The body of the chosen tab and campus; nullptr while either is missing.
    QWidget* body() const { return body_; }

protected:
    void start();

private:
    // Reads the campuses and the tabs under their failure line.
    QCoro::Task<void> load();
    void showChoices();
    void showBody();
    // Moves to another campus or tab; typed work on the body shown asks "Discard changes?"
    // first, and "Cancel" keeps the body, its campus and its tab.
    QCoro::Task<void> choose(std::optional<qint64> campus, std::optional<QString> tab);
    void showChosen();

    PageApi api_;
    JsonRows campuses_;
    JsonRows tabRows_;
    std::optional<qint64> campusId_;
    std::optional<QString> tab_;

    ChoiceFailure* error_;
    PickDropdown* campus_;
    ChipList* tabs_;
    QPushButton* editSchool_;
    QVBoxLayout* bodyHolder_;
    QWidget* body_ = nullptr;
    QString bodyIdentity_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
