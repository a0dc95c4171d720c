/*
 * Finds a report in the catalogue by its key, shows its criteria, and runs, previews and exports
 * it. The screen follows aliases to the real report and builds a body for it; the body shares its
 * values and field errors with the criteria form, sends them through a record editor on a search,
 * and keeps the answer as a grid or as PDF bytes. What is kept decides which export buttons are
 * shown, so a change to the output or the busy flag is followed by a redraw. Requests are
 * coroutines that copy what they send before waiting and check that the page still exists
 * afterwards.
 */
#include "features/admin/reports/report_screen.h"
#include "shared/admin_ui/outside_text.h"

#include "core/http/errors.h"
#include "core/support/async.h"
#include "features/admin/admin_context.h"
#include "features/admin/reports/report_results.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/pdf_printer.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr int kReportBodyGap = 12;
constexpr int kReportButtonGap = 8;
constexpr int kReportErrorGap = 8;
constexpr double kReportDesignWidth = 260;
constexpr int kReportPdfCardHeight = 720;
constexpr int kReportPdfPageWidth = 900;
constexpr int kReportIconSize = 20;
constexpr int kReportGridInset = 12;

QPushButton* reportOutlinedButton(const QString& text, const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    setButtonKind(button, ButtonKind::Outlined);
    button->setIcon(materialIcon(icon, ColorRole::Primary, kReportIconSize));
    button->setAutoDefault(false);
    return button;
}

// A card with a page inset around one child.
Card* reportCard(QWidget* child, int inset, QWidget* parent)
{
    auto* card = new Card(parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(inset, inset, inset, inset);
    // The layout makes the card the child's parent, so a child made without one is owned by the
    // card and goes when the card is deleted.
    layout->addWidget(child);
    return card;
}

int reportSectionInset() { return Dims::of(ScreenClass::Desktop).sectionPadding; }

}  // namespace

QString reportFileStem(const QString& title)
{
    // A whole run of other characters becomes one underscore: "Fee Report (2025)" gives
    // "Fee_Report_2025_". Letters outside A to Z count as other characters too, so a title without
    // any plain letter or digit ends up as "_".
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString stem = title;
    return stem.replace(others, QStringLiteral("_"));
}

// ---- ReportPdfView ----------------------------------------------------------------------------

ReportPdfView::ReportPdfView(QByteArray pdfBytes, QString fileName, QWidget* parent)
    : QWidget(parent), bytes_(std::move(pdfBytes)), fileName_(std::move(fileName))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    print_ = new QPushButton(QStringLiteral("Print"), this);
    setButtonKind(print_, ButtonKind::Text);
    print_->setIcon(materialIcon(QStringLiteral("print"), ColorRole::Primary, kReportIconSize));
    // A push button inside a QDialog is an auto-default button unless told otherwise, and this
    // view also stands in ReportPdfPage, where Enter could then press it.
    print_->setAutoDefault(false);
    // Only where the host has a print service.
    canPrint_ = PdfPrinter::current().canPrint();
    print_->setVisible(canPrint_);
    save_ = new QPushButton(QStringLiteral("Save a copy…"), this);
    setButtonKind(save_, ButtonKind::Text);
    save_->setIcon(materialIcon(QStringLiteral("download"), ColorRole::Primary, kReportIconSize));
    save_->setAutoDefault(false);
    bar->addWidget(print_);
    bar->addWidget(save_);
    column->addLayout(bar);

    // The data is set before the buffer is opened, since QBuffer refuses new data while open. The
    // buffer has to stay open and alive as long as the document reads from it.
    buffer_ = new QBuffer(this);
    buffer_->setData(bytes_);
    buffer_->open(QIODevice::ReadOnly);
    document_ = new QPdfDocument(this);
    view_ = new QPdfView(this);
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->setMaximumWidth(kReportPdfPageWidth);
    view_->setAccessibleName(fileName_);
    auto* centred = new QHBoxLayout;
    centred->addWidget(view_);
    column->addLayout(centred, 1);
    unreadable_ = new EmptyState(kUnreadable, QStringLiteral("error_outline"), {}, this);
    unreadable_->hide();
    column->addWidget(unreadable_, 1);
    // Connected before the load so that no change of status is missed; the direct call after the
    // load covers a status reached without a signal. Calling twice does no harm, as showStatus()
    // returns when nothing has changed.
    connect(document_, &QPdfDocument::statusChanged, this, [this] { showStatus(); });
    document_->load(buffer_);
    showStatus();

    connect(print_, &QPushButton::clicked, this, [this] {
        // The print dialog and the send run the event loop: the page may be gone after them.
        const QPointer<ReportPdfView> self(this);
        const PrintOutcome outcome = PdfPrinter::current().printPdf(bytes_, fileName_);
        // A page closed meanwhile leaves the message to the window.
        QWidget* where = self ? static_cast<QWidget*>(self) : QApplication::activeWindow();
        if (outcome.failed() && where)
            showSnack(where, outcome.message, true);
    });
    // The save gets its own copies of the bytes and the name, so it can finish after this view is
    // closed.
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(saveReportFile(this, bytes_, fileName_)); });
}

void ReportPdfView::showStatus()
{
    const QPdfDocument::Status status = document_->status();
    // A document that loads but has no pages counts as unreadable as well. One still loading does
    // not, so the viewer stays in place until the outcome is known.
    const bool unreadable = status == QPdfDocument::Status::Error
                            || (status == QPdfDocument::Status::Ready && document_->pageCount() <= 0);
    // Compares with what is shown now, so the alert below goes out once per change. isVisibleTo()
    // is used because isVisible() is false for every child until the window itself is shown, which
    // is the case when the constructor calls this.
    if (unreadable == unreadable_->isVisibleTo(this))
        return;
    view_->setVisible(!unreadable);
    // Print needs both a print service and a readable document, so a return to readable does not
    // bring the button up on a host that cannot print.
    print_->setVisible(canPrint_ && !unreadable);
    save_->setVisible(!unreadable);
    unreadable_->setVisible(unreadable);
    if (unreadable) {
        QAccessibleEvent alert(unreadable_->titleLabel(), QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

ReportPdfView::~ReportPdfView()
{
    // The document says it closes as it goes: nothing is left here to show that.
    disconnect(document_, nullptr, this, nullptr);
    // The viewer renders in a thread of its own from the document, and the document reads from
    // the buffer: they go in that order.
    view_->setDocument(nullptr);
    // Qt Pdf 6.4's page renderer stops its render thread when it goes but never frees it;
    // switched back to rendering in this thread, it stops and frees it itself.
    if (auto* renderer = view_->findChild<QPdfPageRenderer*>())
        renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    // Deleted by hand to fix the order. Left to the parent, the children would go in the order
    // they were added, with the buffer before the document that reads it.
    delete view_;
    delete document_;
    delete buffer_;
}

// ---- ReportPdfPage ----------------------------------------------------------------------------

ReportPdfPage::ReportPdfPage(QString title, QString fileName, QByteArray pdfBytes, QWidget* parent) : QDialog(parent)
{
    setPlainWindowTitle(this, title);
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    back_ = new QToolButton(this);
    back_->setIcon(materialIcon(QStringLiteral("arrow_back"), ColorRole::OnSurface, kReportIconSize));
    back_->setAccessibleName(QStringLiteral("Back"));
    setPlainToolTip(back_, QStringLiteral("Back"));
    title_ = kit::plainLabel(title, this);
    kit::setText(title_, TextRole::TitleLarge, ColorRole::OnSurface);
    bar->addWidget(back_);
    bar->addWidget(title_, 1);
    column->addLayout(bar);
    view_ = new ReportPdfView(std::move(pdfBytes), std::move(fileName), this);
    column->addWidget(view_, 1);
    // Back ends the dialog; as exportAs() sets WA_DeleteOnClose on this page, Qt also frees it
    // then.
    connect(back_, &QToolButton::clicked, this, &QDialog::accept);
    // As large as the window it stands over.
    if (parent && parent->window())
        resize(parent->window()->size());
}

// ---- ReportBody -------------------------------------------------------------------------------

ReportBody::ReportBody(AdminApi api, ReportInfo report, qint64 campusId, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), report_(std::move(report)), campusId_(campusId)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(report_.title, {}, this));
    column->addSpacing(kReportBodyGap);

    // A report of this kind has nothing to run: the form, the buttons, the sign and the runner are
    // not made. That is why redraw(), setCampusId() and errorLine() test their pointers first.
    if (report_.kind == QLatin1String("none")) {
        QLabel* note = kit::plainLabel(report_.note.value_or(kNoNote), this);
        note->setWordWrap(true);
        column->addWidget(reportCard(note, reportSectionInset(), this));
        column->addStretch();
        return;
    }

    QWidget* inside = criteriaPart();
    column->addWidget(reportCard(inside, reportSectionInset(), this));
    column->addSpacing(kReportBodyGap);

    // The output until it has come: the busy line, or what failed and "Try again".
    sign_ = new LoadSign([this] { runDetached(search()); }, this);
    sign_->setObjectName(QStringLiteral("loadSign"));
    sign_->setContentsMargins(0, kReportErrorGap, 0, kReportErrorGap);
    column->addWidget(sign_);
    output_ = new QWidget(this);
    auto* outputColumn = new QVBoxLayout(output_);
    outputColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(output_);
    column->addStretch();

    // The runner is handed output_ and sign_, so both have to exist by now.
    runner_ = new RecordEditor(this, output_, sign_, searchOptions());
    runner_->clear();

    // Runs on its own, so the criteria can be filled in and searched before the designs arrive;
    // such a search goes out without a design.
    if (report_.hasTemplates)
        runDetached(loadTemplates());
    // Brings the buttons to their first state: with no output yet, the three export buttons are
    // hidden.
    redraw();
}

QWidget* ReportBody::criteriaPart()
{
    auto* inside = new QWidget(this);
    auto* criteria = new QVBoxLayout(inside);
    criteria->setContentsMargins(0, 0, 0, 0);
    criteria->setSpacing(kReportBodyGap);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new kit::IconView(QStringLiteral("search"), ColorRole::OnSurface, kReportIconSize, inside));
    QLabel* headingText = kit::plainLabel(QStringLiteral("Select Criteria"), inside);
    kit::setText(headingText, TextRole::TitleMedium, ColorRole::OnSurface, QFont::Bold);
    heading->addWidget(headingText, 1);
    criteria->addLayout(heading);

    const QPointer<ReportBody> self(this);
    // The form works on this body's own values_ and fieldErrors_ through pointers. A user's change
    // is therefore at once what filters() sends, and an error written here shows at the form's
    // next refresh().
    form_ = new ReportCriteriaForm(api_, report_, &values_, campusId_, &fieldErrors_,
                                   [self] {
                                       if (self)
                                           self->redraw();
                                   },
                                   inside);
    criteria->addWidget(form_);

    design_ = new FieldComboBox(QStringLiteral("Report design"));
    design_->setAccessibleName(QStringLiteral("Report design"));
    designField_ = new FieldBox(kReportDesignWidth, design_, inside);
    designField_->hide();
    criteria->addWidget(designField_, 0, Qt::AlignLeft);
    // activated comes from a user's choice and not from changes made in code, so refilling the
    // list in loadTemplates() does not write template_ through here.
    connect(design_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            template_ = design_->itemData(index).toString();
    });

    criteria->addWidget(actionButtons(inside));
    return inside;
}

QWidget* ReportBody::actionButtons(QWidget* inside)
{
    auto* buttons = new QWidget(inside);
    auto* flow = new FlowLayout(buttons, kReportButtonGap, kReportButtonGap);
    search_ = new SearchButton(QStringLiteral("Search"), [this] { runDetached(search()); }, buttons);
    search_->setAutoDefault(false);
    pdf_ = reportOutlinedButton(QStringLiteral("PDF / Print"), QStringLiteral("picture_as_pdf"), buttons);
    excel_ = reportOutlinedButton(QStringLiteral("Excel"), QStringLiteral("table_chart"), buttons);
    word_ = reportOutlinedButton(QStringLiteral("Word"), QStringLiteral("description"), buttons);
    flow->addWidget(search_);
    flow->addWidget(pdf_);
    flow->addWidget(excel_);
    flow->addWidget(word_);
    // The text passed on serves twice in exportAs(): as the format asked of the server and as the
    // ending of the file name.
    connect(pdf_, &QPushButton::clicked, this, [this] { runDetached(exportAs(QStringLiteral("pdf"))); });
    connect(excel_, &QPushButton::clicked, this, [this] { runDetached(exportAs(QStringLiteral("xlsx"))); });
    connect(word_, &QPushButton::clicked, this, [this] { runDetached(exportAs(QStringLiteral("docx"))); });
    return buttons;
}

RecordEditorOptions ReportBody::searchOptions()
{
    // The options hold a guarded pointer, since a load may come back after the body has been
    // closed.
    const QPointer<ReportBody> self(this);
    // A search reads the output for the criteria as they are now; what the school refused of
    // them shows under their fields.
    RecordEditorOptions options;
    // Works in two steps: the coroutine fetches the answer, and the function it returns puts that
    // answer on screen. The body is touched only after a check in both.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        // Captures belong to the lambda object and not to the coroutine, so the pointer is copied
        // into the coroutine's own frame before the first wait.
        const QPointer<ReportBody> body = self;
        if (!body)
            throw SaveCancelled();
        // Everything the request needs is copied here, before the wait, so that a closed page or a
        // criterion changed meanwhile cannot alter what is sent.
        AdminApi api = body->api_;
        const QString key = body->report_.key;
        const Json sent = body->filters();
        const qint64 campus = body->campusId_;
        const std::optional<QString> design = body->template_;
        // A grid report is answered with rows; any other kind is fetched as a PDF export, which
        // serves as its preview. So just one of result and bytes is set.
        const bool grid = body->report_.isGrid();
        const QString pdf = QStringLiteral("pdf");
        std::optional<GridReportResult> result;
        std::optional<QByteArray> bytes;
        try {
            ReportsApi reports(api);
            if (grid)
                result = co_await reports.runReport(key, sent, campus);
            else
                bytes = co_await reports.exportReport(key, sent, campus, design, pdf);
        } catch (const ApiException& e) {
            // The body may have closed during the request, so it is checked again before its
            // errors are touched.
            if (body) {
                for (const QPair<QString, QString>& entry : e.firstFieldErrors())
                    body->fieldErrors_.insert(entry.first, entry.second);
                body->redraw();
            }
            // Passed on after the fields are marked, so that the runner learns of the failure too.
            throw;
        }
        // The answer is copied into the returned function, which outlives this coroutine, and the
        // body is checked once more when it runs.
        co_return [body, result, bytes] {
            if (body)
                body->showOutput(result, bytes);
        };
    };
    return options;
}

QLabel* ReportBody::errorLine() const
{
    return sign_ ? sign_->errorBox()->messageLabel() : nullptr;
}

void ReportBody::setCampusId(qint64 campusId)
{
    // The output on screen is not fetched again; the next search or export reads the new campus
    // from here.
    campusId_ = campusId;
    if (form_)
        form_->setCampusId(campusId);
}

Json ReportBody::filters() const
{
    // Every filter of the report is sent, a disabled one too. One never set goes as null rather
    // than being left out, and a tick goes as the text "true", not as a JSON boolean.
    Json filters = Json::object();
    for (const ReportFilterInfo& filter : report_.filters) {
        const std::optional<QString> value = values_.value(filter.name);
        filters[filter.name.toStdString()] = value ? Json(value->toStdString()) : Json(nullptr);
    }
    return filters;
}

QCoro::Task<void> ReportBody::loadTemplates()
{
    const QPointer<ReportBody> self(this);
    AdminApi api = api_;
    const QString key = report_.key;
    QList<QPair<QString, QString>> templates;
    try {
        ReportsApi reports(api);
        templates = co_await reports.reportTemplates(key);
    } catch (...) {
        co_return;  // no designs to choose from: the choice is simply not offered
    }
    if (!self)
        co_return;
    templates_ = templates;
    // The first design is chosen in advance, to match the combo's index 0 set below. With no
    // designs the value is empty and requests name none.
    template_ = templates.isEmpty() ? std::nullopt : std::optional<QString>(templates.first().first);
    design_->clear();
    // The second of the pair is the text shown; the first is the key kept as item data, which is
    // what the server is sent.
    for (const QPair<QString, QString>& design : templates_)
        design_->addItem(design.second, design.first);
    design_->setCurrentIndex(templates_.isEmpty() ? -1 : 0);
    designField_->setVisible(!templates_.isEmpty());
}

void ReportBody::setBusy(bool busy)
{
    // Set before the redraw, which reads it. exportAs() holds it from its request until the
    // preview or the save dialog is done, and search() does nothing meanwhile.
    busy_ = busy;
    search_->setBusy(busy);
    redraw();
}

void ReportBody::redraw()
{
    // There is no form for a report of kind "none", nor for a call back from the form before
    // criteriaPart() has stored it.
    if (!form_)
        return;
    form_->refresh();
    const bool grid = report_.isGrid();
    const bool rdlc = report_.isRdlc();
    search_->setEnabled(!busy_);
    // Exports are offered once an output is there. A grid with its rows gets PDF and Excel; an
    // rdlc report with its preview gets Excel and Word, as the preview itself saves the PDF.
    // During a search both outputs are empty, so all three buttons are hidden.
    pdf_->setVisible(grid && result_.has_value());
    excel_->setVisible((grid && result_) || (rdlc && pdfBytes_));
    word_->setVisible(rdlc && pdfBytes_.has_value());
    for (QPushButton* button : {pdf_, excel_, word_})
        button->setEnabled(!busy_);
}

QCoro::Task<void> ReportBody::search()
{
    // An export under way keeps the criteria and the output as they are.
    if (busy_)
        co_return;
    // Fields left blank stop a search here, while exportAs() checks the numbers alone.
    const ReportFieldErrors missing = validateReport(report_, values_);
    if (!missing.isEmpty()) {
        // Nothing is sent, and what was on screen stays.
        fieldErrors_ = missing;
        redraw();
        co_return;
    }
    fieldErrors_.clear();
    // The output of the criteria before goes: the loading sign stands in its place.
    result_.reset();
    pdfBytes_.reset();
    // Deleting a card deletes the table or viewer inside it, so grid_ and pdfView_ are only set to
    // null. Before the first search the cards are null and the delete does nothing.
    delete resultCard_;
    resultCard_ = nullptr;
    grid_ = nullptr;
    delete pdfCard_;
    pdfCard_ = nullptr;
    pdfView_ = nullptr;
    redraw();
    runner_->clear();
    // The answer reaches showOutput() through the function that the load in searchOptions()
    // returns; nothing is left to do here.
    co_await runner_->load();
}

void ReportBody::showOutput(const std::optional<GridReportResult>& result, const std::optional<QByteArray>& bytes)
{
    if (result) {
        result_ = result;
        // Shows 50 rows a page, so 120 rows make three pages. The table is made without a parent,
        // as reportCard() gives it to its card.
        grid_ = new ReportGridTable(*result, 50);
        resultCard_ = reportCard(grid_, kReportGridInset, output_);
        output_->layout()->addWidget(resultCard_);
        // Tells the number of rows in the whole answer, not those matching the table's own search.
        sayFound(this, result->rows.size());
    } else if (bytes) {
        pdfBytes_ = bytes;
        pdfView_ = new ReportPdfView(*bytes, reportFileStem(report_.title) + QStringLiteral(".pdf"));
        pdfCard_ = reportCard(pdfView_, 0, output_);
        pdfCard_->setFixedHeight(kReportPdfCardHeight);
        output_->layout()->addWidget(pdfCard_);
    }
    // With result_ or pdfBytes_ now set, this brings up the export buttons that belong to the
    // output.
    redraw();
}

QCoro::Task<void> ReportBody::exportAs(QString format)
{
    if (busy_)
        co_return;
    // The values go as they are now, unchecked but for numbers that are not numbers.
    const ReportFieldErrors notNumbers = validateReport(report_, values_, true);
    if (!notNumbers.isEmpty()) {
        fieldErrors_ = notNumbers;
        redraw();
        co_return;
    }
    const QPointer<ReportBody> self(this);
    // Every way out from here on either reaches setBusy(false) at the end or leaves because the
    // body is gone; a new early return has to keep to that, or the buttons stay disabled.
    setBusy(true);
    AdminApi api = api_;
    const QString key = report_.key;
    // The export sends the criteria as they stand now, which may differ from those of the output
    // on screen if the user changed them after the search.
    const Json sent = filters();
    const qint64 campus = campusId_;
    const std::optional<QString> design = template_;
    const QString stem = reportFileStem(report_.title);
    std::optional<QString> failure;
    try {
        ReportsApi reports(api);
        const QByteArray bytes = co_await reports.exportReport(key, sent, campus, design, format);
        if (!self)
            co_return;
        if (format == QLatin1String("pdf")) {
            // The page is shown without blocking and then awaited, so Search and the exports stay
            // disabled until it is closed.
            auto* page = new ReportPdfPage(report_.title, stem + QStringLiteral(".pdf"), bytes, this);
            page->setAttribute(Qt::WA_DeleteOnClose);
            page->open();
            co_await dialogResult(page);
        } else {
            // For a report titled "Fee Report" and the format "xlsx" this gives "Fee_Report.xlsx".
            const QString fileName = stem + QLatin1Char('.') + format;
            co_await saveReportFile(this, bytes, fileName);
        }
    } catch (const ApiException& e) {
        // Unlike in a search, a refusal by the server is shown as a snack alone and the fields are
        // not marked.
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }
    // Needed a second time, as the page can also close while the preview or the save dialog is
    // open.
    if (!self)
        co_return;
    if (failure)
        showSnack(this, *failure, true);
    setBusy(false);
}

// ---- ReportScreen -----------------------------------------------------------------------------

ReportScreen::ReportScreen(QString reportKey, QWidget* parent) : ReportCatalogPage(parent), reportKey_(std::move(reportKey))
{
}

ReportBody* ReportScreen::body() const
{
    // There is no body before the content has been built, and none either on the page that says
    // the report is not available.
    if (!view() || !view()->content())
        return nullptr;
    return view()->content()->findChild<ReportBody*>();
}

std::optional<ReportInfo> ReportScreen::resolve(const QList<ReportGroupInfo>& groups, const QString& key)
{
    // Holds the lower-case keys already followed. If "a" is an alias of "b" and "b" of "a", the
    // second step wants "a" again, finds it here and gives up instead of looping for ever.
    QSet<QString> visited;
    QString wanted = key.toLower();
    while (true) {
        // Keys are compared without regard to case, and the first match in catalogue order wins if
        // a key occurs twice.
        const ReportInfo* found = nullptr;
        for (const ReportGroupInfo& group : groups) {
            for (const ReportInfo& report : group.reports)
                if (report.key.toLower() == wanted) {
                    found = &report;
                    break;
                }
            if (found)
                break;
        }
        if (!found)
            return std::nullopt;
        if (found->kind != QLatin1String("alias"))
            return *found;
        // An alias that leads nowhere, or back to a report already on the way, stops here.
        visited.insert(wanted);
        // An alias without a target becomes an empty text, which ends the search below.
        wanted = found->alias.value_or(QString()).toLower();
        if (wanted.isEmpty() || visited.contains(wanted))
            return std::nullopt;
    }
}

void ReportScreen::start()
{
    // Only the report is kept; the rest of the catalogue is let go of beside the window.
    showCatalog<std::optional<ReportInfo>>(
        [key = reportKey_](QList<ReportGroupInfo> groups) { return resolve(groups, key); },
        [this](const std::optional<ReportInfo>& report) { return build(report); });
}

QWidget* ReportScreen::build(const std::optional<ReportInfo>& report)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // A key that leads to no report and a missing api_ end in the same "not available" page.
    if (!report || !api_) {
        column->addWidget(new PageHeader(QStringLiteral("Reports"), {}, page));
        column->addWidget(new EmptyState(kNotAvailable, QStringLiteral("lock"), {}, page));
        column->addStretch();
        return page;
    }
    auto* body = new ReportBody(*api_, *report, reportCampusId(this), page);
    column->addWidget(body);
    // The body follows the shell's campus and keeps its criteria and output.
    if (AdminContext* context = AdminContext::of(this)) {
        const QPointer<ReportScreen> self(this);
        // With the body as the context object Qt drops the connection when the body goes, so the
        // plain body pointer is not used after that; the screen has its own guard.
        connect(context, &AdminContext::changed, body, [self, body] {
            if (self)
                body->setCampusId(reportCampusId(self));
        });
    }
    return page;
}

}  // namespace zorvane
