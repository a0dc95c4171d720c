// The UI kit gallery: every component of the kit on one page, plus the snack messages and the
// confirmation dialog and sheet, in light and dark at each screen class, for reviewing the
// look. Not part of the product.
//
//   zorvane_gallery             interactive: pick the view, the width and the brightness
//   zorvane_gallery --png DIR   writes DIR/<view>-<brightness>-<class>.png for every view
//                               and exits (offscreen unless a platform is chosen)
//   zorvane_gallery --compare BEFORE AFTER
//                               compares two such directories pixel for pixel; exits 1 when a
//                               picture differs or is missing

#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "theme/fonts.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <functional>

using namespace zorvane;

namespace {

// `name` ends up in the PNG file names and in the width list of the control window; `width` is the
// stage width in pixels.
struct Width {
    QString name;
    int width;
};

// One width per screen class.
const QList<Width> kWidths = {{"phone", 390}, {"tablet", 800}, {"desktop", 1280}, {"large", 1600}};
// Every stage starts at this height. Whole-page views may grow past it but never shrink below it,
// and the other views keep it as it is.
constexpr int kStageHeight = 1100;

// Plain text format keeps Qt from reading angle brackets in a note as markup, and word wrap lets a
// long note fold on the phone width instead of forcing the page wider.
QLabel* note(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, TextRole::BodySmall);
    setTextColor(label, ColorRole::Muted);
    return label;
}

// A wrapping row.
QWidget* row(std::initializer_list<QWidget*> widgets, int gap = 8)
{
    auto* box = new QWidget;
    auto* layout = new FlowLayout(box, gap, gap);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return box;
}

// The vertical counterpart of `row`: the same bare container without margins, so the spacing
// around it is left to the card that holds it. A gap of 0 puts the widgets directly under one
// another.
QWidget* column(std::initializer_list<QWidget*> widgets, int gap = 8)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return box;
}

// The icon is made in one fixed colour role, so the role has to be picked here to suit the
// button's fill. "Delete" with Danger gets OnError and "Add student" with Filled gets OnPrimary;
// Tonal, Outlined and Success fall through to OnSurface. Without an icon name the button keeps its
// text only.
QPushButton* button(const QString& text, ButtonKind kind, const QString& icon = {})
{
    auto* b = new QPushButton(text);
    setButtonKind(b, kind);
    if (!icon.isEmpty()) {
        const ColorRole role = kind == ButtonKind::Filled   ? ColorRole::OnPrimary
                               : kind == ButtonKind::Danger ? ColorRole::OnError
                               : kind == ButtonKind::Text   ? ColorRole::Primary
                                                            : ColorRole::OnSurface;
        b->setIcon(materialIcon(icon, role, 18));
        b->setIconSize(QSize(18, 18));
    }
    return b;
}

// Takes the first `count` entries, so the order of the list decides which actions a short header
// shows: 1 gives Export alone, 5 gives the whole list. A larger count is cut to what exists.
QList<HeaderAction> headerActions(int count)
{
    const QList<HeaderAction> all = {{"Export", "download", {}},
                                     {"Print", "print", {}},
                                     {"Import", "upload", {}},
                                     {"Promote", "trending_up", {}},
                                     {"Archive", "archive", {}}};
    return all.mid(0, count);
}

// The criteria card most screens start with.
QWidget* criteriaCard()
{
    auto* body = new QWidget;
    auto* grid = new FormGrid(body);
    auto* campus = new PickDropdown(QStringLiteral("Campus"), 260);
    campus->setItems({{1, QStringLiteral("City Campus")}, {2, QStringLiteral("Hill Campus")}});
    // Selects by the item's id and not by its position, so this picks City Campus. The Class
    // dropdown below is left without a value and shows how an unselected field looks.
    campus->setValue(1);
    grid->addWidget(campus);
    auto* klass = new AppDropdown(QStringLiteral("Class"));
    klass->setItems({{QVariant(1), QStringLiteral("Grade 1")}, {QVariant(2), QStringLiteral("Grade 2")}});
    grid->addWidget(klass);
    auto* name = new AppTextField(QStringLiteral("Name"));
    name->setText(QStringLiteral("Ayesha Khan"));
    grid->addWidget(name);
    auto* amount = new AppTextField(QStringLiteral("Amount"));
    // The text goes through `amountText` so that the field shows the same number format as the
    // tables and the status card.
    amount->setText(amountText(1234567.5));
    grid->addWidget(amount);
    grid->addWidget(new MonthBox(QStringLiteral("Month"), QDate(2024, 3, 1)), FormSpan::Wide);
    auto* remarks = new AppTextField(QStringLiteral("Remarks"), 3);
    grid->addWidget(remarks);
    // The empty callback makes this a button with something to call, although pressing it does
    // nothing. The "View" button in the buttons card is built without a callback.
    auto* search = new SearchButton(QStringLiteral("Search"), [] {});
    return new SectionCard(QStringLiteral("Select Criteria"), body, search);
}

// Puts the button kinds beside their disabled, busy and icon-only states. The widgets that need a
// further call after construction are made first, and the rest are built inside the rows.
QWidget* buttonsCard()
{
    auto* busy = new SearchButton(QStringLiteral("Load"), [] {});
    busy->setBusy(true);
    auto* disabled = button(QStringLiteral("Disabled"), ButtonKind::Filled);
    disabled->setEnabled(false);
    auto* icon = new QPushButton;
    setButtonKind(icon, ButtonKind::Icon);
    icon->setIcon(materialIcon(QStringLiteral("edit"), ColorRole::Muted, 24));
    auto* check = new QCheckBox(QStringLiteral("Allow partial payment"));
    check->setChecked(true);
    auto* radio = new QRadioButton(QStringLiteral("Discount in amount"));
    radio->setChecked(true);
    auto* body = column({
        row({button(QStringLiteral("Add student"), ButtonKind::Filled, QStringLiteral("add")),
             button(QStringLiteral("Tonal"), ButtonKind::Tonal), button(QStringLiteral("Outlined"), ButtonKind::Outlined),
             button(QStringLiteral("Text"), ButtonKind::Text)}),
        row({button(QStringLiteral("Delete"), ButtonKind::Danger, QStringLiteral("delete")),
             button(QStringLiteral("Approve"), ButtonKind::Success), disabled, icon}),
        row({new SearchButton(QStringLiteral("Search"), [] {}), busy, new SearchButton(QStringLiteral("View"))}),
        row({check, radio}, 16),
    });
    return new SectionCard(QStringLiteral("Buttons"), body);
}

QWidget* statusCard()
{
    auto* chips = row({new StatusChip(QStringLiteral("Paid"), Tone::Success),
                       new StatusChip(QStringLiteral("Partly paid"), Tone::Warning),
                       new StatusChip(QStringLiteral("Overdue"), Tone::Danger),
                       new Pill(QStringLiteral("Expelled"), Tone::Danger)});
    auto* ticks = row({tick(true), tick(false), note(QStringLiteral("isPaid, isActive"))});
    // The key in the error map and the key asked for must be the same text, here `ledgerId`, for
    // the message to belong to this field. The gap of 0 keeps the message right under its label.
    auto* errorField = column({new QLabel(QStringLiteral("Ledger")),
                               fieldError({{"ledgerId", "Select a ledger."}}, QStringLiteral("ledgerId"))},
                              0);
    // The last note runs `amountText` over a negative number, a value with three decimals and one
    // with a single decimal, so a change in its sign, grouping or rounding shows up in the
    // pictures.
    auto* body = column({
        new NoticeBanner(QStringLiteral("Attendance successfully saved for selected students."), Tone::Success),
        new NoticeBanner(QStringLiteral("Fee slips for March have not been generated yet."), Tone::Warning),
        new NoticeBanner(QStringLiteral("This voucher could not be posted."), Tone::Danger),
        chips,
        ticks,
        errorField,
        note(QStringLiteral("amountText: %1, %2, %3")
                 .arg(amountText(-123456), amountText(999.999), amountText(12.5))),
    });
    return new SectionCard(QStringLiteral("Notices and status"), body);
}

QWidget* statesCard()
{
    auto* skeletons = column({new Skeleton(std::nullopt, 14, 6), new Skeleton(220, 14, 6), new Skeleton(140, 11, 6)});
    // The two panels differ in their label and in the callback; passing one, even an empty one, is
    // what sets the tappable panel apart.
    auto* panels = row({new Panel(new QLabel(QStringLiteral("A panel")), QMargins(16, 16, 16, 16)),
                        new Panel(new QLabel(QStringLiteral("A tappable panel")), QMargins(16, 16, 16, 16), [] {})});
    auto* body = column({
        new EmptyState(QStringLiteral("No students found"), QStringLiteral("people"),
                       QStringLiteral("Change the filters or add a student.")),
        new ErrorBox(QStringLiteral("The school server could not be reached."), [] {}),
        skeletons,
        panels,
    });
    return new SectionCard(QStringLiteral("Empty, error and loading"), body);
}

QWidget* headersCard()
{
    // The designated initializers must stay in the order in which the header's options are
    // declared, or the code does not compile. Options left out, as in the second header, keep
    // their defaults.
    auto* body = column({
        note(QStringLiteral("Five actions: two buttons from 900 wide, the rest under More actions")),
        new PageHeader(QStringLiteral("Students"),
                       {.subtitle = QStringLiteral("Every student of the selected campus"),
                        .primary = button(QStringLiteral("Add student"), ButtonKind::Filled, QStringLiteral("add")),
                        .actions = headerActions(5),
                        .moreKey = QStringLiteral("students-more")}),
        note(QStringLiteral("One action, a long title cut after two lines")),
        new PageHeader(QStringLiteral("Class-wise fee collection summary for the current financial year, all "
                                      "campuses, every section and every fee type"),
                       {.actions = headerActions(1)}),
    });
    return new SectionCard(QStringLiteral("Page headers"), body);
}

// The page that shows every component.
QWidget* kitPage()
{
    return new SectionPage(QStringLiteral("UI kit"),
                      {headersCard(), criteriaCard(), buttonsCard(), statusCard(), statesCard()});
}

// Sample record shared by both tables. `left` selects the Left pill over the Active one in the
// paged list.
struct Pupil {
    int id;
    QString regNo;
    QString name;
    QString klass;
    double fee;
    bool left;
};

// Every field is computed from the index, so each call and each run gives the same rows and
// pictures can be compared. For i = 3 the row is id 4, R-2024-0004, Hamza Qureshi, Grade 4, fee
// 2500 + 250 * 3 = 3250, and left, since 3 % 4 is 3. Names repeat after six rows, fees after five
// and grades after ten.
std::vector<Pupil> pupils(int count)
{
    static const char* const names[] = {"Ayesha Khan", "Bilal Ahmed", "Fatima Malik", "Hamza Qureshi",
                                        "Zainab Siddiqui with a long family name", "Usman Chaudhry"};
    std::vector<Pupil> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({i + 1, QStringLiteral("R-2024-%1").arg(i + 1, 4, 10, QChar('0')), names[i % 6],
                        QStringLiteral("Grade %1").arg(1 + i % 10), 2500.0 + 250.0 * (i % 5), i % 4 == 3});
    return rows;
}

// A server-paged list with sortable headers, pills and icon buttons, and a client-side table
// with check boxes and a live control: the list kit as the screens use it.
QWidget* tablesPage(QWidget* stage)
{
    // Stands in for a server: the query is ignored, so whatever page or sort order is asked for,
    // the same eight rows come back. The lambda captures nothing, so the coroutine depends on no
    // state that could go away before it finishes.
    auto* controller = new PagedTableController<Pupil>(
        [](PageQuery) -> QCoro::Task<PagedResult<Pupil>> {
            PagedResult<Pupil> page;
            page.items = pupils(8);
            // Larger than the eight rows returned, so the list has further pages to offer.
            page.total = 42;
            co_return page;
        },
        stage);
    // The third value is the sort key. Reg. no and Name have one and the other columns pass
    // `nullopt`. Fee must spell it out because the flag after it is positional.
    std::vector<TableColumn<Pupil>> columns{
        {"Reg. no", [](const Pupil& p) { return TableCell(p.regNo); }, QStringLiteral("regNo")},
        {"Name", [](const Pupil& p) { return TableCell(p.name); }, QStringLiteral("name")},
        {"Class", [](const Pupil& p) { return TableCell(p.klass); }, std::nullopt},
        {"Fee", [](const Pupil& p) { return TableCell(amountText(p.fee)); }, std::nullopt, true},
        {"Status",
         [](const Pupil& p) {
             return p.left ? TableCell::pillOf(QStringLiteral("Left"), Tone::Danger)
                           : TableCell::pillOf(QStringLiteral("Active"), Tone::Success);
         },
         std::nullopt},
        {"Actions",
         [](const Pupil&) {
             return TableCell::actionsOf({{QStringLiteral("edit_outlined"), QStringLiteral("Edit"), [] {}},
                                          {QStringLiteral("delete_outline"), QStringLiteral("Delete"), [] {},
                                           ColorRole::Error}});
         },
         std::nullopt},
    };
    auto* paged = new PagedDataTable(controller, std::move(columns), QStringLiteral("No students."),
                                     [](const Pupil&) {});
    // Called once the table has been built on the controller. The fetch function above waits for
    // nothing, so it needs no server or timer to deliver its rows.
    controller->load();

    // Five columns, and each row below must supply its five cells in this same order. The last
    // heading is blank because its cells hold only the remove button.
    std::vector<AdaptiveColumn> adaptiveColumns{{QStringLiteral("S.No"), false, {}},
                                                {QStringLiteral("Head"), false, {}},
                                                {QStringLiteral("Amount"), true, {}},
                                                {QStringLiteral("Paid"), false, {}},
                                                {QStringLiteral(""), false, {}}};
    std::vector<AdaptiveRow> rows;
    const auto list = pupils(5);
    for (const Pupil& p : list) {
        AdaptiveRow row;
        // The control cell receives a function that makes the check box, not a finished widget, so
        // each call yields a new one and the row itself owns none.
        row.cells = {QString::number(p.id), p.name, amountText(p.fee),
                     TableCell::control([] { return new QCheckBox(QStringLiteral("Paid")); }),
                     TableCell::actionsOf({{QStringLiteral("delete_outline"), QStringLiteral("Remove"), [] {}}})};
        // Pupil 2 gets the strong name. The next line selects the even ids, 2 and 4 of the five,
        // so the table shows selected and unselected rows together.
        row.cells[1].strong = p.id == 2;
        row.selected = p.id % 2 == 0;
        row.onSelectChanged = [](bool) {};
        rows.push_back(std::move(row));
    }
    auto* adaptive = new AdaptiveDataTable;
    adaptive->setContent(std::move(adaptiveColumns), std::move(rows), true, [](bool) {});
    return new SectionPage(QStringLiteral("Lists"), {paged, new SectionCard(QStringLiteral("Fee heads"), adaptive)});
}

// One entry of the gallery. `build` runs before the stage is shown and adds to the stage's
// existing layout; `afterShow` runs once it is visible and may be empty, so callers test it first.
// `name` becomes part of the PNG file name and therefore has to be unique.
struct View {
    QString name;
    // Builds the view into the stage (a window); may open overlays after the page is shown.
    std::function<void(QWidget* stage)> build;
    std::function<void(QWidget* stage)> afterShow = {};
    // Grows the stage to the whole page instead of one window height.
    bool wholePage = false;
};

// Both the PNG run and the control window read this list, so a view added here appears in each.
// The order matters within `Controls`, where the position in the combo box is used as the index
// into the list.
QList<View> views()
{
    // Holds no widget, only the recipe, so the views that share it each get a new page on every
    // call.
    auto page = [](QWidget* stage) { stage->layout()->addWidget(kitPage()); };
    return {
        {QStringLiteral("kit"), page, {}, true},
        {QStringLiteral("tables"), [](QWidget* stage) { stage->layout()->addWidget(tablesPage(stage)); }, {}, true},
        {QStringLiteral("snack-success"), page,
         [](QWidget* stage) { showSnack(stage, QStringLiteral("Information added to database successfully.")); }},
        {QStringLiteral("snack-error"), page,
         [](QWidget* stage) { showSnack(stage, QStringLiteral("Fee type already exists."), true); }},
        {QStringLiteral("confirm-delete"), page,
         [](QWidget* stage) {
             openConfirm(stage, {QStringLiteral("Are you sure to delete this record?"), QStringLiteral("Tuition fee"),
                                 QStringLiteral("Delete"), true});
         }},
        {QStringLiteral("confirm-plain"), page,
         [](QWidget* stage) {
             openConfirm(stage, {QStringLiteral("Are You Sure To Change The Current Financial Year!"), QString(),
                                 QStringLiteral("Yes"), false});
         }},
    };
}

// The layout has to be installed here because the view builders add to `stage->layout()` without
// checking it. The stage has no parent, so it is a window of its own and the caller must delete
// it.
QWidget* makeStage(int width)
{
    auto* stage = new QWidget;
    stage->setAttribute(Qt::WA_StyledBackground);
    setSurface(stage, Surface::Page);
    auto* layout = new QVBoxLayout(stage);
    layout->setContentsMargins(0, 0, 0, 0);
    stage->resize(width, kStageHeight);
    return stage;
}

// Draws each view once for every brightness and width: 2 * 4 * 6 = 48 pictures with the present
// lists. No event loop is running yet, so pending layout and paint work is pushed through by hand
// with `processEvents`.
int writePngs(const QString& dir)
{
    QDir().mkpath(dir);
    // These are defaults shared by the whole process, so they are set before the first view can
    // open a snack.
    SnackHost::setDefaultTimings({std::chrono::minutes(1), std::chrono::minutes(1), std::chrono::milliseconds(0)});
    // A moving skeleton would look different depending on the moment of the grab; standing still,
    // it draws alike in every run.
    Skeleton::setAnimationsEnabled(false);
    QTextStream out(stdout);
    int written = 0;
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        // The theme is one shared object. Brightness and window width are both set before the
        // stage is built, so the widgets are created under the values the picture is named after.
        AdminTheme::instance().setBrightness(brightness);
        const QString tone = brightness == Brightness::Light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const Width& w : kWidths) {
            AdminTheme::instance().setWindowWidth(w.width);
            for (const View& view : views()) {
                QWidget* stage = makeStage(w.width);
                view.build(stage);
                stage->show();
                // Lets the first layout take place at the stage's real width, so that the height
                // measured next belongs to a laid out page.
                QCoreApplication::processEvents();
                if (view.wholePage) {
                    if (auto* page = stage->findChild<SectionPage*>()) {
                        // The page's content height at this width decides the stage height: 2600
                        // gives a stage 2600 high, while 700 leaves it at 1100. `heightForWidth`
                        // returns -1 when the content's height does not depend on its width, and
                        // the size hint is used then.
                        const int height = page->widget()->heightForWidth(w.width);
                        stage->resize(w.width, qMax(kStageHeight, height > 0 ? height : page->widget()->sizeHint().height()));
                        QCoreApplication::processEvents();
                    }
                }
                // Overlays open only after the stage has its final size, so they are placed
                // against the size that is grabbed. The call must be guarded, since calling an
                // empty `std::function` throws.
                if (view.afterShow)
                    view.afterShow(stage);
                // Gives a snack or dialog that was just opened its layout before the picture is
                // taken.
                QCoreApplication::processEvents();
                // Turning progress rings are stopped at their start, so that two runs draw alike.
                for (auto* turn : stage->findChildren<QVariantAnimation*>()) {
                    // Paused first, so that the running clock cannot move the animation on again
                    // after it is set back to 0. The search covers children at every depth, and
                    // property animations too, as they derive from this class.
                    turn->pause();
                    turn->setCurrentTime(0);
                }
                // Gives names such as `kit-light-phone.png`, which `comparePngs` uses to pair the
                // pictures of two runs. All four values go in with one call, so a directory name
                // that contains %2 is not itself filled in.
                const QString file = QStringLiteral("%1/%2-%3-%4.png").arg(dir, view.name, tone, w.name);
                if (stage->grab().save(file)) {
                    out << file << '\n';
                    ++written;
                } else {
                    out << "could not write " << file << '\n';
                }
                // Takes the page and its child widgets along, so stages do not pile up over the
                // run.
                delete stage;
            }
        }
    }
    return written > 0 ? 0 : 1;
}

// Interactive: a small control window and the stage window it rebuilds.
class Controls : public QWidget {
public:
    // The lists are filled and the starting width is chosen before any signal is connected. Adding
    // the first item already changes the current index, so connecting earlier would start
    // `rebuild` while the other controls do not exist yet.
    Controls()
    {
        setWindowTitle(QStringLiteral("UI kit gallery"));
        auto* layout = new QHBoxLayout(this);
        view_ = new QComboBox;
        for (const View& v : views())
            view_->addItem(v.name);
        width_ = new QComboBox;
        // The pixel width travels as the item's data, and `rebuild` reads it from there instead of
        // parsing the label.
        for (const Width& w : kWidths)
            width_->addItem(QStringLiteral("%1 (%2)").arg(w.name).arg(w.width), w.width);
        // Starts at desktop, 1280 wide; the index counts along `kWidths`.
        width_->setCurrentIndex(2);
        dark_ = new QCheckBox(QStringLiteral("Dark"));
        layout->addWidget(view_);
        layout->addWidget(width_);
        layout->addWidget(dark_);
        connect(view_, &QComboBox::currentIndexChanged, this, [this] { rebuild(); });
        connect(width_, &QComboBox::currentIndexChanged, this, [this] { rebuild(); });
        // Only the theme is told. The stage is not rebuilt, so an open dialog or an edited field
        // stays while the brightness changes.
        connect(dark_, &QCheckBox::toggled, this, [](bool dark) {
            AdminTheme::instance().setBrightness(dark ? Brightness::Dark : Brightness::Light);
        });
        // Nothing has fired the signals yet, so the first stage is built explicitly.
        rebuild();
    }

private:
    // Replaces the stage with a new one for the chosen view and width. Anything typed or opened on
    // the old stage goes with it.
    void rebuild()
    {
        // On the first call the pointer is null, and deleting null does nothing.
        delete stage_;
        const int width = width_->currentData().toInt();
        stage_ = makeStage(width);
        stage_->setWindowTitle(QStringLiteral("Stage"));
        // The PNG run sets the theme's window width itself; here no such call is made and the
        // stage gets a tracker instead.
        new WindowWidthTracker(stage_);
        // Copied by value on purpose: `views()` returns a temporary list, and a reference into it
        // would dangle by the next line.
        const View view = views().at(view_->currentIndex());
        view.build(stage_);
        stage_->show();
        if (view.afterShow)
            view.afterShow(stage_);
    }

    QComboBox* view_;
    QComboBox* width_;
    QCheckBox* dark_;
    // The stage is a separate window and not a child of this one. `QPointer` turns null by itself
    // if the stage is destroyed elsewhere, so `rebuild` never deletes it twice.
    QPointer<QWidget> stage_;
};

}  // namespace

// The pictures of two runs, pixel for pixel.
int comparePngs(const QString& before, const QString& after)
{
    QTextStream out(stdout);
    int differing = 0;
    // The names come from the `before` directory, sorted, and each picture is then looked for
    // under the same name in `after`.
    const QStringList names = QDir(before).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // Both pictures are brought to 32 bits per pixel, which the cast to `QRgb` below relies
        // on. A file that cannot be loaded gives a null image of size 0 x 0.
        const QImage a = QImage(before + '/' + name).convertToFormat(QImage::Format_ARGB32);
        const QImage b = QImage(after + '/' + name).convertToFormat(QImage::Format_ARGB32);
        qint64 pixels = 0;
        QRect where;  // around the differing pixels
        // This must come before the pixel loop, which reads both images with the bounds of the
        // first. A missing picture lands here too, as its empty size does not match; -1 marks the
        // case apart from a real pixel count.
        if (a.size() != b.size()) {
            pixels = -1;
        } else {
            for (int y = 0; y < a.height(); ++y) {
                const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = 0; x < a.width(); ++x) {
                    if (ra[x] != rb[x]) {
                        // The count and the surrounding rectangle grow together. Differences at
                        // (10, 5) and (12, 9) give 2 pixels within 3x5 at 10,5. Uniting with the
                        // empty starting rectangle simply yields the first pixel.
                        ++pixels;
                        where |= QRect(x, y, 1, 1);
                    }
                }
            }
        }
        // Tests for not equal to 0, so that the -1 of a missing or resized picture counts as a
        // difference.
        if (pixels != 0) {
            ++differing;
            out << name << ": "
                << (pixels < 0 ? QStringLiteral("missing or another size")
                               : QStringLiteral("%1 pixels differ, within %2x%3 at %4,%5")
                                     .arg(pixels)
                                     .arg(where.width())
                                     .arg(where.height())
                                     .arg(where.x())
                                     .arg(where.y()))
                << '\n';
        }
    }
    out << names.size() << " pictures compared, " << differing << " differ\n";
    // An empty list also gives 1, so a mistyped `before` directory does not pass as a match.
    return names.isEmpty() || differing > 0 ? 1 : 0;
}

int main(int argc, char** argv)
{
    // Comparing needs only image files, so it is done before an application object or any display
    // platform is involved. The bound `i + 2 < argc` guarantees that both directories follow the
    // option; with fewer, the parser further down rejects the command line.
    for (int i = 1; i + 2 < argc; ++i)
        if (QByteArray(argv[i]) == "--compare") {
            return comparePngs(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
        }
    // A first look at the arguments, used only to choose the platform; the directory that is
    // written to comes from the parser later.
    QString pngDir;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--png")
            pngDir = QString::fromLocal8Bit(argv[i + 1]);
    }
    // Has to happen before `QApplication` is constructed, because the platform plugin is loaded
    // there. A platform already set in the environment is kept.
    if (!pngDir.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("UI kit gallery"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("png"), QStringLiteral("Write a PNG of every view into <dir> and exit."),
                      QStringLiteral("dir")});
    // Ends the program itself for the help option and for unknown options, so the code below runs
    // only with a command line that was understood.
    parser.process(app);

    // Needs the application object, and comes before any widget is made so that text is measured
    // with the bundled fonts. The path starts at the executable, so the working directory does not
    // matter.
    loadBundledFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets"));
    AdminTheme::instance().install();

    // Returns without entering `app.exec()`, so this mode ends by itself once the pictures are
    // done.
    if (parser.isSet(QStringLiteral("png")))
        return writePngs(parser.value(QStringLiteral("png")));

    Controls controls;
    controls.show();
    return app.exec();
}
