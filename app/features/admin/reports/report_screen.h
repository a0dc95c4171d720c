#pragma once
// The page of one report at "/reports/view?key=<key>": its criteria, the choice of a design,
// the buttons that run and export it, and its output (a searchable grid, or the server's PDF
// in a viewer); exports go to files or to a PDF page of their own that prints and saves.

#include "core/endpoints/admin_api.h"
#include "core/endpoints/reports_api.h"
#include "features/admin/reports/report_criteria.h"
#include "features/admin/reports/reports_screen.h"
#include "shared/admin_ui/record_editor.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QToolButton;

namespace zorvane {

class Card;
class EmptyState;
class FieldBox;
class FieldComboBox;
class LoadSign;
class RecordEditor;
class PageHeader;
class ReportGridTable;
class SearchButton;

// The title with every run of characters other than ASCII letters and digits as one "_".
QString reportFileStem(const QString& title);


// A PDF document page by page, with printing (where the host can print) and saving a copy.
// A document that cannot be read (damaged inside, or without a page) is said in its place,
// with nothing to print or save.
class ReportPdfView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kUnreadable = QStringLiteral("The school's document could not be read.");

    ReportPdfView(QByteArray pdfBytes, QString fileName, QWidget* parent = nullptr);
    ~ReportPdfView() override;

    const QString& fileName() const { return fileName_; }
    QPdfDocument* document() const { return document_; }
    QPdfView* view() const { return view_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* saveButton() const { return save_; }
    // What stands in the document's place when it cannot be read; hidden otherwise.
    EmptyState* unreadableNote() const { return unreadable_; }

private:
    // Shows the document, or says it cannot be read, as far as it has loaded.
    void showStatus();

    QByteArray bytes_;
    QString fileName_;
    QBuffer* buffer_;
    QPdfDocument* document_;
    QPdfView* view_;
    QPushButton* print_;
    QPushButton* save_;
    EmptyState* unreadable_;
    bool canPrint_ = false;
};

// An exported PDF on a page of its own over the report page, under a bar with the report's
// title and a back button that closes it. Opened with open().
class ReportPdfPage : public QDialog {
    Q_OBJECT
public:
    ReportPdfPage(QString title, QString fileName, QByteArray pdfBytes, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QToolButton* backButton() const { return back_; }
    ReportPdfView* pdfView() const { return view_; }

private:
    QLabel* title_;
    QToolButton* back_;
    ReportPdfView* view_;
};

// The criteria card and the output of one report; owns the criteria values and runs every
// request.
class ReportBody : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNoNote = QStringLiteral("This report has no output in the web app either.");

    ReportBody(AdminApi api, ReportInfo report, qint64 campusId, QWidget* parent = nullptr);

    // The shell's campus moved: criteria, design and output stay; later requests use it.
    void setCampusId(qint64 campusId);
    qint64 campusId() const { return campusId_; }

    const ReportInfo& report() const { return report_; }
    const ReportValues& values() const { return values_; }
    const ReportFieldErrors& fieldErrors() const { return fieldErrors_; }
    bool isBusy() const { return busy_; }
    const std::optional<QString>& templatePath() const { return template_; }

    ReportCriteriaForm* criteria() const { return form_; }
    FieldComboBox* designBox() const { return design_; }
    SearchButton* searchButton() const { return search_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* excelButton() const { return excel_; }
    QPushButton* wordButton() const { return word_; }
    // What failed of the last search, in the output's place.
    QLabel* errorLine() const;
    LoadSign* loadSign() const { return sign_; }
    ReportGridTable* gridTable() const { return grid_; }
    ReportPdfView* pdfView() const { return pdfView_; }

private:
    // The criteria card's inside: its heading, the criteria, the design, and Search with the
    // exports.
    QWidget* criteriaPart();
    QWidget* actionButtons(QWidget* inside);
    // The output's read for the criteria as they are now.
    RecordEditorOptions searchOptions();
    QCoro::Task<void> loadTemplates();
    QCoro::Task<void> search();
    void showOutput(const std::optional<GridReportResult>& result, const std::optional<QByteArray>& bytes);
    QCoro::Task<void> exportAs(QString format);
    Json filters() const;
    void setBusy(bool busy);
    void redraw();

    AdminApi api_;
    ReportInfo report_;
    qint64 campusId_;
    ReportValues values_;
    ReportFieldErrors fieldErrors_;
    std::optional<GridReportResult> result_;
    std::optional<QByteArray> pdfBytes_;
    // An export runs.
    bool busy_ = false;
    QList<QPair<QString, QString>> templates_;
    std::optional<QString> template_;

    ReportCriteriaForm* form_ = nullptr;
    FieldBox* designField_ = nullptr;
    FieldComboBox* design_ = nullptr;
    SearchButton* search_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* excel_ = nullptr;
    QPushButton* word_ = nullptr;
    LoadSign* sign_ = nullptr;
    // Reads the output under its loading sign.
    RecordEditor* runner_ = nullptr;
    Card* resultCard_ = nullptr;
    ReportGridTable* grid_ = nullptr;
    Card* pdfCard_ = nullptr;
    ReportPdfView* pdfView_ = nullptr;
    QWidget* output_ = nullptr;
};

// The page at "/reports/view": finds the report of `reportKey` in the catalogue (letter case
// aside, following aliases) and shows its body.
class ReportScreen : public ReportCatalogPage {
    Q_OBJECT
public:
    static inline const QString kNotAvailable = QStringLiteral("This report is not available to your login.");

    explicit ReportScreen(QString reportKey, QWidget* parent = nullptr);

    const QString& reportKey() const { return reportKey_; }
    // The body shown, or nullptr (not loaded, not found, or a report without output).
    ReportBody* body() const;

    // The report `key` stands for in the catalogue: matched without regard to case, aliases
    // followed; none when it is missing, an alias is empty or the aliases run in a circle.
    static std::optional<ReportInfo> resolve(const QList<ReportGroupInfo>& groups, const QString& key);

protected:
    void start() override;

private:
    QWidget* build(const std::optional<ReportInfo>& report);

    QString reportKey_;
};

}  // namespace zorvane
