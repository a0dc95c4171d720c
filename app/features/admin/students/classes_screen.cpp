/*
 * Builds the classes page: a header with a "New" menu above a list of painted cards, one per
 * class. ClassesScreen::reload() gives an AsyncView a loader and the action callbacks, and the
 * loaded data becomes a ClassesView. A press on a card goes from ClassCardsView through press_ to
 * ClassesView, then to a coroutine or dialog of the screen; after a change the classes are loaded
 * again. Cards are drawn from cached measures and layouts, and real buttons exist for the current
 * card alone. Model, items_, measures_ and layouts_ share row numbers, so their order must agree.
 */
#include "features/admin/students/classes_screen.h"

#include "core/endpoints/students_api.h"
#include "features/admin/students/campus_choices.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "theme/icons.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <QAbstractListModel>
#include <QBoxLayout>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVariant>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace zorvane {

namespace {

constexpr int kClassNameSize = 18;
constexpr int kClassNameWeight = 800;
// Stands below the page header and also below each card, where layoutOf() counts it into the
// item's height.
constexpr int kClassesHeaderGap = 12;
constexpr int kClassesChipGap = 8;
constexpr int kClassesIconSize = 20;

// The choice of a section for a class: one button per section; Escape dismisses it.
QCoro::Task<std::optional<qint64>> chooseClassSection(QWidget* context, QString title, IdTextMap offered)
{
    // The choice is shared between the buttons' handlers and this coroutine, because the dialog
    // deletes itself on closing and could not be asked afterwards.
    auto chosen = std::make_shared<std::optional<qint64>>();
    auto* dialog = new QDialog(context->window());
    setPlainWindowTitle(dialog, title);
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = kit::plainLabel(title, dialog);
    setTextStyle(heading, TextRole::TitleLarge);
    column->addWidget(heading);
    for (const auto& [id, name] : offered) {
        auto* option = new QPushButton(buttonText(name), dialog);
        setButtonKind(option, ButtonKind::Text);
        // Push buttons in a dialog are auto-default, so without this Enter could pick a section
        // nobody chose.
        option->setAutoDefault(false);
        // Each handler keeps its own copy of the id, as the loop's binding ends with the
        // iteration.
        const qint64 sectionId = id;
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, chosen, sectionId] {
            *chosen = sectionId;
            dialog->accept();
        });
        column->addWidget(option);
    }
    closeWithOpener(dialog, context);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    // Closing the dialog in another way than through a section button counts as no choice, and the
    // caller then does nothing.
    co_return result == QDialog::Accepted ? *chosen : std::nullopt;
}

}  // namespace

// ---- ClassesView -------------------------------------------------------------------------------------

ClassesView::ClassesView(ClassesData data, Actions actions, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), actions_(std::move(actions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    new_ = new QToolButton;
    new_->setIcon(materialIcon(QStringLiteral("add"), ColorRole::OnSurface, kClassesIconSize));
    new_->setIconSize(QSize(kClassesIconSize, kClassesIconSize));
    setPlainToolTip(new_, QStringLiteral("New"));
    new_->setAccessibleName(QStringLiteral("New"));
    // The button has no action of its own: a click opens the menu at once.
    new_->setPopupMode(QToolButton::InstantPopup);
    setButtonKind(new_, ButtonKind::Icon);
    auto* menu = new QMenu(new_);
    const QList<std::pair<QString, QString>> entries{{QStringLiteral("New class"), kClassNamesPath},
                                                     {QStringLiteral("New section"), kSectionNamesPath},
                                                     {QStringLiteral("New subject"), kSubjectNamesPath}};
    for (const auto& [label, path] : entries) {
        // The empty text and missing id mark a new name, where the rename request further down
        // passes the class's present name and id. The first flag is true for subjects alone.
        const ClassNameRequest request{path, label, QString(), std::nullopt, path == kSubjectNamesPath, false};
        menu->addAction(label, this, [this, request] { actions_.name(request); });
    }
    new_->setMenu(menu);
    header_ = new PageHeader(QStringLiteral("Classes"), PageHeaderOptions{.primary = new_}, this);
    column->addWidget(header_);
    column->addSpacing(kClassesHeaderGap);

    // Either the empty state or the card list is made. The view is not refilled later: a reload
    // builds a new ClassesView.
    if (data_.items.isEmpty()) {
        empty_ = new EmptyState(QStringLiteral("No classes yet."), AsyncView::kDefaultEmptyIcon, QString(), this);
        column->addWidget(empty_);
    } else {
        cards_ = new ClassCardsView(data_.items, [this](int row, ClassCardsView::Icon icon, int section) {
            // Rows come back as plain numbers, so they are checked against data_, the same list in
            // the same order that the cards were made from.
            if (row < 0 || row >= data_.items.size())
                return;
            // A copy, so the class handed to an action stays whole for the length of the call even
            // if this view's data goes.
            const ClassInfo item = data_.items[row];
            switch (icon) {
            case ClassCardsView::Icon::Rename:
                actions_.name({kClassNamesPath, QStringLiteral("Rename class"), item.name, item.id, false, false});
                break;
            case ClassCardsView::Icon::Subjects:
                actions_.subjects(item);
                break;
            case ClassCardsView::Icon::AddSection:
                actions_.addSection(item);
                break;
            case ClassCardsView::Icon::RemoveSection:
                // The section number has a meaning for this icon alone; the three other icons pass
                // -1.
                if (section >= 0 && section < item.sections.size())
                    actions_.removeSection(item, item.sections[section]);
                break;
            }
        }, this);
        column->addWidget(cards_);
    }
    // Takes up the spare height, so the cards stay at the top when the page is taller than they
    // are.
    column->addStretch();
}

// ---- ClassCardsView ------------------------------------------------------------------------------

namespace {

// These three arrays run side by side, and their index is also cast to ClassCardsView::Icon.
// Rename, Subjects and AddSection must therefore stay at 0, 1 and 2 in the arrays and in the enum.
const char* const kClassIconNames[3] = {"edit_outlined", "menu_book_outlined", "add_circle_outline"};
const char* const kClassIconTips[3] = {"Rename class", "Subjects", "Add section"};
const char* const kClassButtonNames[3] = {"rename", "subjects", "addSection"};

// A section named "A" with 25 students reads "A (25)". Measuring, painting and the screen reader
// text all take it from here, so a chip is as wide as the text drawn in it.
QString sectionText(const SectionInfo& section)
{
    return section.name + QStringLiteral(" (") + QString::number(section.students) + QStringLiteral(")");
}

QString studentsText(const ClassInfo& item)
{
    return QString::number(item.students) + QStringLiteral(" students");
}

// Used for measuring and painting alike; if the two used different fonts, names would wrap at
// other places than the layout allows for.
QFont classNameFont()
{
    return AdminTheme::instance().text().titleLarge.withSize(kClassNameSize).withWeight(kClassNameWeight).font();
}

QFont classBodyFont()
{
    return AdminTheme::instance().text().bodyMedium.font();
}

// The side of the square given to an icon button. It also sets the height of a chip and the least
// height of the title line, so the theme's button size drives the card's proportions.
int iconBox()
{
    return AdminTheme::instance().dims().iconButtonSize;
}

}  // namespace

// Where the parts of one card stand, relative to the item's top left corner.
struct ClassCardsView::Layout {
    // Measured without the gap, so the border is drawn round the card and the space between two
    // cards stays empty.
    QRect card;  // the card without the gap below it
    QRect name;
    QRect count;
    // From left to right in the order of the Icon values, which serve as the index.
    QRect icons[3];
    struct Chip {
        QRect box;
        QRect text;
        QRect remove;
    };
    // One entry per section, in the order of the class's sections, so that a chip's index is also
    // its section's index.
    std::vector<Chip> chips;
    // Filled in just for a class without sections; otherwise it stays an empty rectangle.
    QRect none;  // "No sections"
    int height = 0;  // with the gap below
};

// Paints whole cards from the view's cached layout, so a long list needs no widgets per class. The
// painted icons stand exactly where placeButtons() puts the real buttons of the current card.
class ClassCardDelegate : public QStyledItemDelegate {
public:
    explicit ClassCardDelegate(ClassCardsView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The layout is asked for at the viewport's width, never at the option's: layoutOf() keeps
        // one width at a time, and mixed widths would throw its cache away again and again.
        const int width = view_->viewport()->width();
        return {option.rect.width() > 0 ? option.rect.width() : width, view_->layoutOf(index.row(), width).height};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const ClassInfo& item = view_->items_[row];
        // The rectangles are relative to the item's corner, hence the translation by origin at
        // each use below.
        const ClassCardsView::Layout& layout = view_->layoutOf(row, view_->viewport()->width());
        const ColorScheme& colors = AdminTheme::instance().colors();
        const QPoint origin = option.rect.topLeft();
        // Lets the icons be made at the screen's pixel density, so they stay sharp on a scaled
        // display.
        const qreal ratio = view_->devicePixelRatioF();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The stronger border shows while the list itself has the focus; once Tab has moved on to
        // one of the card's buttons, the border goes back to normal.
        const bool current = (option.state & QStyle::State_HasFocus) && view_->hasFocus();
        painter->setPen(QPen(current ? colors.primary : colors.outlineVariant, current ? 2 : 1));
        painter->setBrush(colors.surface);
        // Half a pixel inwards puts a line one pixel wide on whole pixels; on the bare edge it
        // would blur over two.
        painter->drawRoundedRect(QRectF(layout.card.translated(origin)).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::cardRadius,
                                 Metrics::cardRadius);

        painter->setFont(classNameFont());
        painter->setPen(colors.onSurface);
        painter->drawText(layout.name.translated(origin), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, item.name);
        painter->setFont(classBodyFont());
        painter->setPen(colors.onSurfaceVariant);
        painter->drawText(layout.count.translated(origin), Qt::AlignLeft | Qt::AlignVCenter, studentsText(item));
        const int iconSize = kClassesIconSize;
        const auto drawIcon = [&](const QRect& box, const char* name) {
            // QRect::center() rounds down for even sizes, which the added 1 makes up for: in a box
            // of 40 the centre is 19, so an icon of 20 starts at 10 and leaves 10 on both sides.
            const QRect place(box.center().x() - iconSize / 2 + 1, box.center().y() - iconSize / 2 + 1, iconSize, iconSize);
            painter->drawPixmap(place.translated(origin), materialPixmap(QString::fromLatin1(name), colors.onSurface, iconSize, ratio));
        };
        for (int i = 0; i < 3; ++i)
            drawIcon(layout.icons[i], kClassIconNames[i]);
        if (item.sections.isEmpty()) {
            painter->setPen(colors.onSurfaceVariant);
            painter->drawText(layout.none.translated(origin), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("No sections"));
        }
        for (std::size_t i = 0; i < layout.chips.size(); ++i) {
            const auto& chip = layout.chips[i];
            painter->setPen(QPen(colors.outline, 1));
            painter->setBrush(colors.surfaceContainerLow);
            painter->drawRoundedRect(QRectF(chip.box.translated(origin)).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::inputRadius,
                                     Metrics::inputRadius);
            painter->setPen(colors.onSurface);
            painter->drawText(chip.text.translated(origin), Qt::AlignLeft | Qt::AlignVCenter,
                              sectionText(item.sections[int(i)]));
            drawIcon(chip.remove, "close");
        }
        painter->restore();
    }

private:
    ClassCardsView* view_;
};

namespace {

// What a screen reader reads for a card: its texts in order, made when it is read.
class ClassCardTexts : public QAbstractListModel {
public:
    // The number of rows is fixed for the model's life. It can be, since the view never changes
    // its items after construction.
    ClassCardTexts(ClassCardsView* view, int rows) : QAbstractListModel(view), view_(view), rows_(rows) {}

    // A flat list: a row has no children, so a valid parent gives 0.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An index of another model or a row out of range gives no text, and neither do roles
        // other than the two that carry text.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        // A class "Five" with 30 students and one section reads "Five, 30 students, A (30)". The
        // delegate does not use this text; it paints from items_.
        return view_->texts(index.row()).join(QStringLiteral(", "));
    }

private:
    const ClassCardsView* view_;
    int rows_;
};

}  // namespace

ClassCardsView::ClassCardsView(const QList<ClassInfo>& items, Press press, QWidget* parent)
    : QListView(parent), items_(items), press_(std::move(press))
{
    setObjectName(QStringLiteral("classCards"));
    setAccessibleName(QStringLiteral("Classes"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list never scrolls by itself: fitHeight() makes it as tall as its cards, and the page
    // around it scrolls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setModel(new ClassCardTexts(this, int(items_.size())));
    setItemDelegate(new ClassCardDelegate(this));
    // One slot per row, empty until the row is first asked for. Both caches are indexed by row
    // without a check, so they must be as long as items_.
    layouts_.resize(std::size_t(items_.size()));
    measures_.resize(std::size_t(items_.size()));
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, [this] {
        // No viewport is -1 wide, so the next layoutOf() call drops the layouts kept so far.
        layoutWidth_ = -1;
        // Other fonts: every text is measured again.
        std::fill(measures_.begin(), measures_.end(), std::nullopt);
        // These two maps are keyed by the text alone and know nothing of the font, so a new theme
        // has to empty them.
        advances_.clear();
        names_.clear();
        scheduleDelayedItemsLayout();
        fitHeight();
    });
    // Comes last, since changing the current row leads into currentChanged(), which relies on the
    // model and the items. The keyboard then has a card to start from.
    if (!items_.isEmpty())
        setCurrentIndex(model()->index(0, 0));
}

// Gives the texts in reading order: name, count, then the sections. A row out of range gives an
// empty list.
QStringList ClassCardsView::texts(int row) const
{
    if (row < 0 || row >= items_.size())
        return {};
    const ClassInfo& item = items_[row];
    QStringList texts{item.name, studentsText(item)};
    if (item.sections.isEmpty())
        texts << QStringLiteral("No sections");
    for (const SectionInfo& section : item.sections)
        texts << sectionText(section);
    return texts;
}

const ClassCardsView::Measure& ClassCardsView::measureOf(int row) const
{
    // Text sizes do not depend on the card's width, so they outlive a resize and are dropped just
    // when the theme changes.
    std::optional<Measure>& cached = measures_[std::size_t(row)];
    if (cached)
        return *cached;
    // Texts alike measure alike: the counts and sections of a school's classes repeat.
    const auto advance = [this](const QString& text) {
        const auto at = advances_.constFind(text);
        if (at != advances_.cend())
            return *at;
        // The extra pixel is slack, so that a text drawn in a rectangle of this width is not cut
        // by rounding.
        return *advances_.insert(text, QFontMetrics(classBodyFont()).horizontalAdvance(text) + 1);
    };
    const ClassInfo& item = items_[row];
    Measure& measure = cached.emplace();
    const auto name = names_.constFind(item.name);
    // Measured with practically no width limit, which gives the size of the unwrapped name;
    // layoutOf() compares it with the room there is.
    measure.name = name != names_.cend()
                       ? *name
                       : *names_.insert(item.name, QFontMetrics(classNameFont())
                                                       .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                                                     Qt::TextWordWrap, item.name)
                                                       .size());
    measure.count = advance(studentsText(item));
    measure.chips.reserve(std::size_t(item.sections.size()));
    for (const SectionInfo& section : item.sections)
        measure.chips.push_back(advance(sectionText(section)));
    return measure;
}

const ClassCardsView::Layout& ClassCardsView::layoutOf(int row, int width) const
{
    // The cache serves one width for the whole list. Asking for another width empties each row's
    // layout, and references returned earlier then dangle, so callers use the reference at once
    // and pass the viewport's width.
    if (width != layoutWidth_) {
        layoutWidth_ = width;
        for (auto& layout : layouts_)
            layout.reset();
    }
    std::shared_ptr<Layout>& cached = layouts_[std::size_t(row)];
    if (cached)
        return *cached;
    cached = std::make_shared<Layout>();
    Layout& layout = *cached;
    const ClassInfo& item = items_[row];
    // What the texts measure is kept; another width only places them again.
    const Measure& measure = measureOf(row);
    const int padding = Dims::of(ScreenClass::Desktop).sectionPadding;
    const int box = iconBox();
    // Never less than four button boxes, so in a very narrow view the sizes below stay positive
    // and the card's content runs past its edge instead.
    const int inner = std::max(box * 4, width - 2 * padding);
    // The title line: the name takes what the count and the three buttons leave, wrapping
    // only when it does not fit on its lines.
    const int countWidth = measure.count;
    // With inner 600, a count 80 wide, buttons of 40 and a gap of 8, the name gets 600 - 80 - 120
    // - 8 = 392.
    const int nameWidth = std::max(box, inner - countWidth - 3 * box - kClassesChipGap);
    // A name that fits keeps its cached height; one that is too wide is measured again, wrapped at
    // the width it gets, and the title line grows with it.
    const int nameHeight =
        measure.name.width() <= nameWidth
            ? measure.name.height()
            : QFontMetrics(classNameFont()).boundingRect(QRect(0, 0, nameWidth, QWIDGETSIZE_MAX), Qt::TextWordWrap, item.name).height();
    const int lineHeight = std::max(box, nameHeight);
    int x = padding;
    const int top = padding;
    layout.name = QRect(x, top, nameWidth, lineHeight);
    int right = padding + inner;
    // Placed from the right edge inwards, so the last icon stands outermost. With padding 24 and
    // inner 600 the edge is 624, and the icons start at 584, 544 and 504.
    for (int i = 2; i >= 0; --i) {
        right -= box;
        layout.icons[i] = QRect(right, top + (lineHeight - box) / 2, box, box);
    }
    // Half the gap on each side: with those numbers the count starts at 504 - 80 - 4 = 420, and
    // the name ends at 24 + 392 = 416.
    layout.count = QRect(right - countWidth - kClassesChipGap / 2, top, countWidth, lineHeight);
    int y = top + lineHeight + kClassesChipGap;
    if (item.sections.isEmpty()) {
        const int bodyHeight = QFontMetrics(classBodyFont()).height();
        layout.none = QRect(padding, y, inner, bodyHeight);
        y += bodyHeight;
    } else {
        // Chips as tall as their remove button, wrapping with the same gap both ways.
        int lineX = padding;
        layout.chips.reserve(measure.chips.size());
        for (const int textWidth : measure.chips) {
            // A chip is never wider than the card's inner width; a section text too long for that
            // gets less room, and its remove button stays inside the card.
            const int chipWidth = std::min(inner, Metrics::inputInset + textWidth + Metrics::chipInset + box);
            // The first chip of a line never wraps, or a chip of full width would leave an empty
            // line above it. With inner 600, padding 24 and chips of 200, the first two start at
            // 24 and 232; the third would end at 640, past 624, and opens a new line.
            if (lineX > padding && lineX + chipWidth > padding + inner) {
                lineX = padding;
                y += box + kClassesChipGap;
            }
            Layout::Chip chip;
            chip.box = QRect(lineX, y, chipWidth, box);
            chip.text = QRect(lineX + Metrics::inputInset, y, chipWidth - Metrics::inputInset - Metrics::chipInset - box, box);
            chip.remove = QRect(lineX + chipWidth - box, y, box, box);
            layout.chips.push_back(chip);
            lineX += chipWidth + kClassesChipGap;
        }
        // y stands at the top of the last line of chips until here; this adds that line's own
        // height.
        y += box;
    }
    layout.card = QRect(0, 0, width, y + padding);
    // The gap belongs to the item but not to the card, so indexAt() still finds the row there
    // while no icon rectangle contains the point.
    layout.height = layout.card.height() + kClassesHeaderGap;
    return layout;
}

// In viewport coordinates, like iconRect() and chipRect(). The row is not checked here, so it has
// to be a valid one.
QRect ClassCardsView::cardRect(int row) const
{
    const QRect item = visualRect(model()->index(row, 0));
    return layoutOf(row, viewport()->width()).card.translated(item.topLeft());
}

QRect ClassCardsView::iconRect(int row, Icon icon, int section) const
{
    // A row or section out of range gives an empty rectangle. It contains no point, so the mouse
    // and tooltip code can test the result directly.
    if (row < 0 || row >= items_.size())
        return {};
    const Layout& layout = layoutOf(row, viewport()->width());
    const QPoint origin = visualRect(model()->index(row, 0)).topLeft();
    if (icon == Icon::RemoveSection)
        return section >= 0 && section < int(layout.chips.size()) ? layout.chips[std::size_t(section)].remove.translated(origin)
                                                                    : QRect();
    return layout.icons[int(icon)].translated(origin);
}

QRect ClassCardsView::chipRect(int row, int section) const
{
    if (row < 0 || row >= items_.size())
        return {};
    const Layout& layout = layoutOf(row, viewport()->width());
    if (section < 0 || section >= int(layout.chips.size()))
        return {};
    return layout.chips[std::size_t(section)].box.translated(visualRect(model()->index(row, 0)).topLeft());
}

QList<QToolButton*> ClassCardsView::buttons() const
{
    QList<QToolButton*> shown;
    for (QToolButton* button : buttons_)
        if (!button->isHidden())
            shown << button;
    return shown;
}

void ClassCardsView::setCurrentRow(int row)
{
    setCurrentIndex(model()->index(row, 0));
}

void ClassCardsView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // The buttons belong to the current card, so they move over to the new one as soon as the row
    // changes.
    placeButtons();
    // The page scrolls, not the list: bring the card into sight.
    if (current.isValid() && hasFocus()) {
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                // Taken after placeButtons(), in the coordinates of the viewport, then mapped to
                // the widget that the scroll area moves.
                const QRect card = cardRect(current.row());
                const QPoint centre = viewport()->mapTo(area->widget(), card.center());
                // Half the card's height as margin round its centre brings the whole card into
                // view: a card 120 high with its centre at 500 asks for 440 to 560.
                area->ensureVisible(centre.x(), centre.y(), 0, card.height() / 2);
                break;
            }
        }
    }
}

void ClassCardsView::placeButtons()
{
    // Placed once the cards are shown at their width (showEvent): placing them before would lay
    // every card out at a width they never show at.
    if (!isVisible())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    // Three icons and one remove button per section: a class with four sections needs seven, and
    // no current row needs none.
    const int needed = row < 0 ? 0 : 3 + int(items_[row].sections.size());
    // Buttons are made when a card needs more than there are, and are reused from then on; surplus
    // ones are hidden, not deleted.
    while (buttons_.size() < needed) {
        const int index = int(buttons_.size());
        auto* button = new QToolButton(viewport());
        const int iconSize = kClassesIconSize;
        button->setIconSize(QSize(iconSize, iconSize));
        setButtonKind(button, ButtonKind::Icon);
        connect(button, &QToolButton::clicked, this, [this, index] {
            // The row is looked up at the click while the index is fixed when the button is made,
            // so one button serves whichever card is current. Button 4 stands for section 4 - 3 =
            // 1, the second one.
            const int at = currentIndex().row();
            if (at < 0)
                return;
            if (index < 3)
                press_(at, Icon(index), -1);
            else
                press_(at, Icon::RemoveSection, index - 3);
        });
        buttons_ << button;
    }
    // The tab order starts at the list itself and then runs through the card's buttons in the
    // order they stand.
    QWidget* previous = this;
    for (int i = 0; i < buttons_.size(); ++i) {
        QToolButton* button = buttons_[i];
        // Without a current row needed is 0, so each button ends here and items_ is never read
        // with row -1.
        if (i >= needed) {
            button->hide();
            continue;
        }
        const ClassInfo& item = items_[row];
        QString name, tip, icon, accessible;
        if (i < 3) {
            name = QString::fromLatin1(kClassButtonNames[i]);
            tip = accessible = QString::fromLatin1(kClassIconTips[i]);
            icon = QString::fromLatin1(kClassIconNames[i]);
        } else {
            const SectionInfo& section = item.sections[i - 3];
            // The name holds the section's id, so a reused button gets a new name when it comes to
            // stand for another section.
            name = QStringLiteral("section-%1").arg(section.id);
            tip = QStringLiteral("Remove section");
            accessible = QStringLiteral("Remove section ") + section.name;
            icon = QStringLiteral("close");
        }
        // A new icon is set just when the button takes another role or section; placeButtons()
        // also runs on each change of width, where usually the position alone differs.
        if (button->objectName() != name || button->property("icon").toString() != icon) {
            button->setObjectName(name);
            button->setProperty("icon", icon);
            button->setIcon(materialIcon(icon, ColorRole::OnSurface, kClassesIconSize));
        }
        setPlainToolTip(button, tip);
        button->setAccessibleName(accessible);
        // The buttons are children of the viewport, and iconRect() answers in its coordinates, so
        // no mapping is needed.
        button->setGeometry(i < 3 ? iconRect(row, Icon(i)) : iconRect(row, Icon::RemoveSection, i - 3));
        button->show();
        setTabOrder(previous, button);
        previous = button;
    }
}

void ClassCardsView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class handles the release first, before the click is matched against the icons.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const int row = index.row();
    const QPoint at = event->position().toPoint();
    // Covers the painted icons, which are no widgets. On the current card the real buttons lie on
    // top and take their clicks themselves.
    for (int i = 0; i < 3; ++i)
        if (iconRect(row, Icon(i)).contains(at)) {
            press_(row, Icon(i), -1);
            // Returns straight after the press, as the handler may start a reload and one click
            // must not trigger a second icon.
            return;
        }
    for (int i = 0; i < items_[row].sections.size(); ++i)
        if (iconRect(row, Icon::RemoveSection, i).contains(at)) {
            press_(row, Icon::RemoveSection, i);
            return;
        }
}

bool ClassCardsView::viewportEvent(QEvent* event)
{
    // What is cut or painted reads in a tooltip: the icons' names.
    if (event->type() == QEvent::ToolTip) {
        // The position of a tooltip event sent to the viewport is in the viewport's coordinates,
        // as indexAt() and iconRect() expect.
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        const QModelIndex index = indexAt(at);
        if (index.isValid()) {
            for (int i = 0; i < 3; ++i)
                if (iconRect(index.row(), Icon(i)).contains(at)) {
                    showPlainToolTip(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromLatin1(kClassIconTips[i]), this);
                    return true;
                }
            for (int i = 0; i < items_[index.row()].sections.size(); ++i)
                if (iconRect(index.row(), Icon::RemoveSection, i).contains(at)) {
                    showPlainToolTip(static_cast<QHelpEvent*>(event)->globalPos(), QStringLiteral("Remove section"), this);
                    return true;
                }
        }
        // Away from the icons an open tooltip is taken down, and the event counts as handled, so
        // the base class does not show one of its own.
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

void ClassCardsView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The width alone decides how cards are laid out. fitHeight() changes the height itself, and
    // answering that too would do the work again for nothing.
    if (event->size().width() != event->oldSize().width()) {
        scheduleDelayedItemsLayout();
        fitHeight();
    }
}

void ClassCardsView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    // The first moment at which placeButtons() gets past its visibility check; buttons asked for
    // earlier, as by the constructor's choice of row, are placed now.
    placeButtons();
}

void ClassCardsView::fitHeight()
{
    const int width = viewport()->width();
    int height = 0;
    // Lays out each row at the present width, which also fills the cache that painting reads from
    // afterwards.
    for (int row = 0; row < items_.size(); ++row)
        height += layoutOf(row, width).height;
    // fitted_ holds the height of the cards without the frame. An unchanged sum skips
    // setFixedHeight() and the new layout of the page it would set off.
    if (height != fitted_) {
        fitted_ = height;
        setFixedHeight(height + 2 * frameWidth());
    }
    // Needed even when the height stays the same, because another width moves the icons sideways.
    placeButtons();
}

QSize ClassCardsView::sizeHint() const
{
    // The height comes from the last fitHeight(), not from the base class, which knows nothing of
    // a list that shows its cards in full.
    return {QListView::sizeHint().width(), fitted_ + 2 * frameWidth()};
}

QSize ClassCardsView::minimumSizeHint() const
{
    // Four button boxes across, the same least width that layoutOf() reckons with before padding.
    return {iconBox() * 4, fitted_ + 2 * frameWidth()};
}

// ---- ClassesScreen -----------------------------------------------------------------------------------

ClassesScreen::ClassesScreen(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
}

ClassesView* ClassesScreen::classesView() const
{
    // Gives null before start() has run and while the content is something other than a
    // ClassesView, so callers have to check it.
    return view_ ? qobject_cast<ClassesView*>(view_->content()) : nullptr;
}

void ClassesScreen::start()
{
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Just a placeholder to construct the view with: reload() below sets the real loader and
    // builder before the view is put on the page.
    view_ = new AsyncView([]() -> QCoro::Task<ClassesData> { co_return ClassesData{}; },
                          [](const ClassesData&) -> QWidget* { return nullptr; });
    const int inset = Dims::of(ScreenClass::Desktop).sectionPadding;
    view_->setContentsMargins(inset, inset, inset, inset);
    reload();
    scroller->setWidget(view_);
    layout_->addWidget(scroller);
    view_->show();
}

void ClassesScreen::reload()
{
    // Does nothing before start() has made the view, or without an api to load from.
    if (!view_ || !api_)
        return;
    const AdminApi api = *api_;
    // The actions live on in the ClassesView built from them, so they reach the screen through a
    // guarded pointer and do nothing once it is gone.
    const QPointer<ClassesScreen> self(this);
    ClassesView::Actions actions;
    actions.name = [self](ClassNameRequest request) {
        if (self)
            runDetached(self->name(std::move(request)));
    };
    actions.addSection = [self](const ClassInfo& item) {
        // The sections on offer come from the loaded data, so without a ClassesView on show there
        // is nothing to choose from.
        if (self && self->classesView())
            runDetached(self->addSection(item, self->classesView()->data()));
    };
    actions.removeSection = [self](const ClassInfo& item, const SectionInfo& section) {
        if (self)
            runDetached(self->removeSection(item, section));
    };
    actions.subjects = [self](const ClassInfo& item) {
        if (self)
            self->subjects(item);
    };
    // A new identity: the old list goes and everything loads again.
    view_->setLoader(
        QStringLiteral("classes-%1").arg(reloads_++),
        [api]() -> QCoro::Task<ClassesData> {
            // The copy belongs to the coroutine frame and so lasts until the reply, independent of
            // the loader that captured the original.
            AdminApi copy = api;
            StudentsApi students(copy);
            ClassesData data = co_await students.classes();
            co_return data;
        },
        [actions](const ClassesData& data) -> QWidget* { return new ClassesView(data, actions); });
}

QCoro::Task<void> ClassesScreen::name(ClassNameRequest request)
{
    if (!api_)
        co_return;
    // The dialog can stay open for long, and the screen may be closed under it; self tells after
    // the wait whether members can still be used.
    QPointer<ClassesScreen> self(this);
    const AdminApi api = *api_;
    const bool saved = co_await showNameDialog(this, api, std::move(request));
    // The dialog said "Saved"; one that may have saved reads the classes again all the same.
    if (!self || !saved)
        co_return;
    reload();
}

// Class and data are taken by value, since the view they come from can be replaced by a reload
// while the dialog is open.
QCoro::Task<void> ClassesScreen::addSection(ClassInfo item, ClassesData data)
{
    // An addition to this class runs, or is held until the classes have been read again.
    if (!api_ || adding_.contains(item.id))
        co_return;
    IdTextMap offered;
    for (const auto& [id, name] : data.allSections) {
        bool taken = false;
        // Compared by sectionId, which names the section itself; section.id names its place in
        // this class. If the school has sections 1, 2 and 3 and the class has 1 and 3, just 2 is
        // offered.
        for (const SectionInfo& section : item.sections)
            taken = taken || section.sectionId == id;
        if (!taken)
            offered.set(id, name);
    }
    // With nothing left to add, a message takes the place of a dialog without choices.
    if (offered.isEmpty()) {
        showSnack(this, QStringLiteral("Every section is already in ") + item.name + QStringLiteral("."));
        co_return;
    }
    QPointer<ClassesScreen> self(this);
    const QString title = QStringLiteral("Add section to ") + item.name;
    const std::optional<qint64> chosen = co_await chooseClassSection(this, title, offered);
    // Checked before api_ is read again, as that is a member of a screen that may no longer exist.
    if (!self || !chosen)
        co_return;
    const AdminApi api = *api_;
    const qint64 classId = item.id;
    const qint64 sectionId = *chosen;
    const ServerAction action = [api, classId, sectionId]() -> QCoro::Task<void> {
        AdminApi copy = api;
        StudentsApi students(copy);
        co_await students.addSection(classId, sectionId);
    };
    const std::optional<QString> done = QStringLiteral("Section added");
    // The section added stands among the sections of the school's classes, under its class.
    RowAction adding{.send = action, .done = done, .on = ActingRecord{adding_, classId}, .reload = reloader()};
    // Reads the classes anew and flattens them into one row per class and section. A class with
    // two sections gives two rows that share its classId; a class with none gives no row.
    adding.readBack.rows = [api](Json) -> QCoro::Task<JsonRows> {
        AdminApi copy = api;
        StudentsApi students(copy);
        const ClassesData data = co_await students.classes();
        JsonRows sections;
        for (const ClassInfo& each : data.items)
            for (const SectionInfo& section : each.sections)
                sections.push_back(Json{{"classId", each.id}, {"sectionId", section.sectionId}});
        co_return sections;
    };
    // Uses the same two keys as the rows above, so that what was sent can be compared with what
    // the server now lists.
    adding.sent = Json{{"classId", classId}, {"sectionId", sectionId}};
    co_await actOnRow(this, std::move(adding));
}

QCoro::Task<void> ClassesScreen::removeSection(ClassInfo item, SectionInfo section)
{
    if (!api_)
        co_return;
    QPointer<ClassesScreen> self(this);
    const AdminApi api = *api_;
    // This is the id of the section's place in the class, not its sectionId: removing it leaves
    // the same section in other classes alone.
    const qint64 classSectionId = section.id;
    const ServerAction removal = [api, classSectionId]() -> QCoro::Task<void> {
        AdminApi copy = api;
        StudentsApi students(copy);
        co_await students.removeSection(classSectionId);
    };
    const std::optional<QString> done = QStringLiteral("Section removed");
    // Gone, or its answer lost: the classes are read again to show which.
    const bool gone =
        co_await deleteAfterAsking(this, {.record = QStringLiteral("Remove section ") + section.name +
                                                    QStringLiteral(" from ") + item.name + QStringLiteral("?"),
                                          .question = QStringLiteral("Remove section?"),
                                          .confirmLabel = QStringLiteral("Remove"),
                                          .send = removal,
                                          .done = done,
                                          .under = ActingRecord{removing_, classSectionId}});
    if (self && gone)
        self->reload();
}

// Wraps reload() as a task for actOnRow(). The task ends once reload() has been called and does
// not itself wait for the classes to arrive.
std::function<QCoro::Task<void>()> ClassesScreen::reloader()
{
    const QPointer<ClassesScreen> self(this);
    return [self]() -> QCoro::Task<void> {
        if (self)
            self->reload();
        co_return;
    };
}

void ClassesScreen::subjects(const ClassInfo& item)
{
    if (!api_)
        return;
    // The user has already been told when there is no campus, so this can return without a word.
    const std::optional<CampusChoices> campuses = campusChoicesOrSnack(this);
    if (!campuses)
        return;
    openClassSubjectsDialog(this, *api_, item.id, item.name, *campuses);
}

}  // namespace zorvane
