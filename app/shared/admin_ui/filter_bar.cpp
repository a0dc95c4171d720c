/*
 * Builds the search field, the filters and the clear button once, then moves the same widgets
 * between a wide flow and a phone row with a folding area when the window crosses the phone width.
 * Typing restarts a pause whose end runs the search callback, and both ways of clearing cancel
 * that pause first, so an outdated text is not searched afterwards. Whether the filters are
 * unfolded is kept in filtersOpen_, which the toggle, the slide and the placing of items all
 * follow.
 */
#include "shared/admin_ui/filter_bar.h"
#include "shared/admin_ui/outside_text.h"

#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/accessible_parts.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QAccessible>
#include <QAction>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace zorvane {

namespace {

constexpr int kWideGap = 12;         // between items and lines on wide windows
constexpr int kWideBelow = 16;       // under the bar on wide windows
constexpr int kSearchWidth = 320;    // the search field on wide windows
constexpr int kPhoneGap = 8;         // before the toggle, and between folded filters
constexpr int kPhoneAreaTop = 12;    // above the folded filters
constexpr int kPhoneBelow = 12;      // under the bar on phones
constexpr int kSlideMs = 180;
constexpr int kFieldIconSize = 20;
constexpr int kFilterButtonIconSize = 18;

// Holds at most one waiting callback; a new start replaces it.
class TimerPause : public SearchPause {
public:
    TimerPause()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The callback is moved out before it runs, so it can start a new pause without losing
            // that one's function.
            if (auto fire = std::exchange(fire_, nullptr))
                fire();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        fire_ = std::move(fire);
        // Starting a running QTimer begins its interval again, which is what makes each keystroke
        // postpone the search.
        timer_.start(delay);
    }
    void cancel() override
    {
        timer_.stop();
        fire_ = nullptr;
    }
    bool isPending() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

}  // namespace

std::unique_ptr<SearchPause> makeTimerPause() { return std::make_unique<TimerPause>(); }

FilterBar::FilterBar(std::function<void(QString)> onSearch, Options options, QWidget* parent)
    : QWidget(parent), onSearch_(std::move(onSearch)), onClear_(std::move(options.onClear)),
      debounce_(options.debounce), pause_(options.pause ? std::move(options.pause) : makeTimerPause())
{
    // Kept as QPointers, so a filter the screen deletes later turns null and is skipped when items
    // are placed.
    for (QWidget* filter : options.filters)
        filters_ << filter;

    field_ = new QLineEdit(this);
    field_->setPlaceholderText(options.hint);
    field_->setText(options.initial);
    field_->setAccessibleName(options.hint);
    field_->addAction(materialIcon(QStringLiteral("search"), ColorRole::Muted, kFieldIconSize), QLineEdit::LeadingPosition);
    clearSearch_ = field_->addAction(materialIcon(QStringLiteral("close"), ColorRole::Muted, kFieldIconSize),
                                     QLineEdit::TrailingPosition);
    clearSearch_->setText(QStringLiteral("Clear search"));
    setPlainToolTip(clearSearch_, QStringLiteral("Clear search"));
    // The initial text was set before textChanged was connected, so the first visibility is set by
    // hand.
    clearSearch_->setVisible(!options.initial.isEmpty());
    connect(clearSearch_, &QAction::triggered, this, &FilterBar::clearSearch);
    // Every change the user makes (typing, pasting, deleting) restarts the pause; the
    // keyboard's enter key does not search at once.
    connect(field_, &QLineEdit::textEdited, this, &FilterBar::changed);
    // Unlike textEdited, textChanged also comes when code changes the text, so the button goes
    // away after clear() as well.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { clearSearch_->setVisible(!text.isEmpty()); });

    if (onClear_) {
        clear_ = new QPushButton(QStringLiteral("Clear"), this);
        clear_->setIcon(materialIcon(QStringLiteral("filter_alt_off"), ColorRole::Primary, kFilterButtonIconSize));
        clear_->setIconSize(QSize(kFilterButtonIconSize, kFilterButtonIconSize));
        setButtonKind(clear_, ButtonKind::Text);
        connect(clear_, &QPushButton::clicked, this, &FilterBar::clearAll);
    }

    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, kWideBelow);
    root_->setSpacing(0);

    wide_ = new QWidget(this);
    wideFlow_ = new FlowLayout(wide_, kWideGap, kWideGap);
    wideFlow_->setLineAlignment(Qt::AlignVCenter);
    root_->addWidget(wide_);

    phoneRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(phoneRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPhoneGap);
    if (!filters_.isEmpty() || clear_) {
        toggle_ = new QToolButton(phoneRow_);
        toggle_->setCheckable(true);
        setButtonKind(toggle_, ButtonKind::Tonal);
        // clicked comes only from a click, so setChecked() in refreshToggle does not lead back
        // into toggleFilters.
        connect(toggle_, &QToolButton::clicked, this, &FilterBar::toggleFilters);
    }
    root_->addWidget(phoneRow_);

    area_ = new QWidget(this);
    auto* areaColumn = new QVBoxLayout(area_);
    areaColumn->setContentsMargins(0, kPhoneAreaTop, 0, 0);
    auto* areaInner = new QWidget(area_);
    areaFlow_ = new FlowLayout(areaInner, kPhoneGap, kPhoneGap);
    areaFlow_->setLineAlignment(Qt::AlignVCenter);
    areaColumn->addWidget(areaInner);
    root_->addWidget(area_);
    // The height limit is animated and not the geometry, which the layout would set back.
    slide_ = new QPropertyAnimation(area_, "maximumHeight", this);
    slide_->setDuration(kSlideMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QPropertyAnimation::finished, this, [this] {
        if (filtersOpen_)
            area_->setMaximumHeight(QWIDGETSIZE_MAX);  // follow later changes of width
        else
            area_->hide();
    });
    area_->hide();
    refreshToggle();

    // Created last, because its callback reaches relayout, which uses the widgets and layouts
    // built above.
    new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
}

FilterBar::~FilterBar()
{
    // Closing the screen drops a pending search.
    pause_->cancel();
}

QToolButton* FilterBar::clearSearchButton() const
{
    // QLineEdit makes a tool button of its own for each action, so the right one is found by its
    // action; the search icon has one too.
    for (QToolButton* button : field_->findChildren<QToolButton*>())
        if (button->defaultAction() == clearSearch_)
            return button;
    return nullptr;
}

void FilterBar::changed(const QString& text)
{
    pause_->cancel();
    // The text is captured by value, so the search gets what the field held at the last edit.
    pause_->start(debounce_, [this, text] {
        // A copy keeps the function alive during the call even if the search replaces or deletes
        // the bar.
        const auto search = onSearch_;
        if (search)
            search(text);
    });
}

void FilterBar::clearSearch()
{
    pause_->cancel();
    // This does not emit textEdited, so no new pause begins; the empty search below runs at once.
    field_->clear();
    if (onSearch_) {
        const auto search = onSearch_;
        search(QString());
    }
}

void FilterBar::clearAll()
{
    pause_->cancel();
    field_->clear();
    // onSearch_ is not called here, so the onClear handler has to reset the search text along with
    // the filters.
    if (onClear_) {
        const auto clear = onClear_;
        clear();
    }
}

void FilterBar::toggleFilters()
{
    filtersOpen_ = !filtersOpen_;
    refreshToggle();
    // Stopping midway emits no finished, so the old slide cannot hide the area or lift its limit
    // while the new one runs.
    slide_->stop();
    if (filtersOpen_) {
        // Set before show(), so the area does not flash at full height.
        area_->setMaximumHeight(0);
        area_->show();
        // The filters wrap, so the height depends on the width. The lower bound of 1 covers a bar
        // that has no width yet.
        const int target = area_->layout()->totalHeightForWidth(std::max(1, width()));
        slide_->setStartValue(0);
        slide_->setEndValue(std::max(0, target));
    } else {
        // Closing starts from the present height: stopped at 60 of 120, it folds from 60 without a
        // jump.
        slide_->setStartValue(area_->height());
        slide_->setEndValue(0);
    }
    slide_->start();
}

void FilterBar::refreshToggle()
{
    if (!toggle_)
        return;
    // The click has already flipped the button; setting it from filtersOpen_ keeps the two from
    // drifting apart.
    toggle_->setChecked(filtersOpen_);
    toggle_->setIcon(materialIcon(filtersOpen_ ? QStringLiteral("expand_less") : QStringLiteral("tune"),
                                  ColorRole::OnSurface, kFilterButtonIconSize));
    const QString tip = filtersOpen_ ? QStringLiteral("Hide filters") : QStringLiteral("Show filters");
    setPlainToolTip(toggle_, tip);
    toggle_->setAccessibleName(tip);
}

void FilterBar::relayout(int windowWidth)
{
    const bool phone = isPhoneWidth(windowWidth);
    // Only crossing the phone width moves anything. placed_ lets the first call through, since
    // phone_ starts false and a wide window would otherwise look unchanged.
    if (placed_ && phone == phone_)
        return;
    phone_ = phone;
    placeItems();
}

void FilterBar::placeItems()
{
    placed_ = true;
    QList<QWidget*> items{field_};
    for (const auto& filter : filters_)
        if (filter)
            items << filter;
    if (clear_)
        items << clear_;
    // A filter the screen has hidden for now (one that waits for another choice) stays hidden
    // when the bar moves it.
    QList<QWidget*> hidden;
    // isHidden() is also true for a widget not shown yet; the attribute tells whether show or hide
    // was asked for explicitly.
    for (QWidget* item : items)
        if (item->testAttribute(Qt::WA_WState_ExplicitShowHide) && item->isHidden())
            hidden << item;
    // Removing a widget from a layout that does not hold it does nothing, so the previous
    // arrangement need not be known.
    for (QWidget* item : items) {
        wideFlow_->removeWidget(item);
        areaFlow_->removeWidget(item);
        phoneRow_->layout()->removeWidget(item);
    }

    auto* row = static_cast<QHBoxLayout*>(phoneRow_->layout());
    if (phone_) {
        // Undoes setFixedWidth() of the wide arrangement, which set both limits and would keep the
        // field from stretching.
        field_->setMinimumWidth(0);
        field_->setMaximumWidth(QWIDGETSIZE_MAX);
        field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->insertWidget(0, field_, 1);
        if (toggle_)
            row->addWidget(toggle_);
        for (QWidget* item : items)
            if (item != field_)
                areaFlow_->addWidget(item);
        root_->setContentsMargins(0, 0, 0, kPhoneBelow);
        wide_->hide();
        phoneRow_->show();
        // Filters left open stay open when the window turns wide and back.
        area_->setVisible(filtersOpen_);
        if (filtersOpen_)
            area_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        field_->setFixedWidth(kSearchWidth);
        field_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        for (QWidget* item : items)
            wideFlow_->addWidget(item);
        root_->setContentsMargins(0, 0, 0, kWideBelow);
        phoneRow_->hide();
        area_->hide();
        wide_->show();
    }
    // Moving a widget to another parent hides it in Qt, so the items are shown again, except those
    // found hidden above.
    for (QWidget* item : items)
        if (!hidden.contains(item))
            item->show();
}

void FilterBar::tellSearchResult(const QString& text)
{
    // The same outcome again is told again: it answers a new search.
    if (field_->accessibleDescription() == text)
        keys::setDescription(field_, QString());
    keys::setDescription(field_, text);
    // Sent after the description is set, so a reader that turns to the field on the alert finds
    // the new text.
    QAccessibleEvent alert(field_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace zorvane
