/*
 * Builds the common parts of a screen: the page header, cards and form sections, banners and
 * chips, empty and error boxes, loading placeholders and a button with a spinner. The header looks
 * up its parents for a PageTitleScope and hides its own title when the scope already announces the
 * same one; changes of title, scope or window width lead back to one rebuild. Painted parts such
 * as chips and placeholders read their colours while painting and repaint when AdminTheme reports
 * a change. Callbacks given by the screen are stored or captured, and an empty one is checked for
 * before it is called.
 */
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/outside_text.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "theme/keyboard.h"

#include <QAbstractAnimation>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QtMath>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>
#include <QVariantAnimation>

#include <cmath>

namespace zorvane {

using kit::plainLabel;

namespace {
// Page header.
constexpr int kHeaderGapWide = 24;   // below the header row
constexpr int kHeaderGapPhone = 16;  // below the header on phones
constexpr int kActionGap = 8;        // left of each inline action and of the primary button
constexpr int kPrimaryGapPhone = 12; // above the primary button under the title
constexpr int kSubtitleGap = 2;
constexpr int kTitleLines = 2;
constexpr int kActionIconSize = 20;
constexpr int kMenuIconSize = 20;
constexpr int kMoreIconSize = 24;
// Form section.
constexpr int kSectionTitleWeight = 700;
constexpr double kSectionTitleSize = 15;
// Notice banner.
constexpr int kBannerInset = 12;
constexpr int kBannerGapBelow = 12;
constexpr int kBannerIconSize = 20;
constexpr int kBannerIconGap = 12;
constexpr int kBannerTextWeight = 600;
// Chips and pills.
constexpr int kChipInsetH = 10;
constexpr int kChipInsetV = 4;
// An upper bound only: the paint code cuts it to half the height.
constexpr int kChipRadius = 99;
constexpr int kChipWeight = 700;
// Empty and error boxes.
constexpr int kBadgeSize = 64;
constexpr int kBadgeIconSize = 30;
constexpr int kBadgeGap = 16;
constexpr int kBoxTitleSize = 16;
constexpr int kBoxTitleWeight = 600;
constexpr int kBoxMessageGap = 4;
constexpr int kEmptyMaxWidth = 360;
constexpr int kEmptyInsetH = 16;
constexpr int kEmptyInsetV = 32;
constexpr int kErrorMaxWidth = 380;
constexpr int kErrorInset = 24;
constexpr int kErrorButtonGap = 16;
constexpr int kButtonIconSize = 18;
// Skeleton.
constexpr int kPulseMs = 1100;
// The pulse adds up to kPulseRange to this, so the opacity runs from 0.55 to 0.55 + 0.45 = 1.0.
constexpr double kPulseLow = 0.55;
constexpr double kPulseRange = 0.45;
// Search button spinner.
constexpr int kSpinnerSize = 16;
constexpr int kSpinnerStroke = 2;
constexpr int kSpinnerTurnMs = 1000;
constexpr int kSpinnerArcDegrees = 270;
// Pressed layer of tappable panels.
constexpr double kPressedLayer = 0.10;

QString normalizedTitle(const QString& title) { return title.trimmed().toLower(); }

// Lays `inner` (width capped by its maximum width) out centred in `box`: as wide as the room
// allows up to the cap; extra height goes to the stretches of its own column.
void centreCapped(QWidget* box, QWidget* inner, QMargins margins)
{
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(margins);
    row->setSpacing(0);
    row->addStretch(1);
    // The stretch of 1000 against 1 on either side gives the inner widget nearly the whole row
    // until its maximum width stops it; only then do the side stretches share the rest equally.
    // With 768 of room and a cap of 360, 408 is left over and 204 goes to each side.
    row->addWidget(inner, 1000);
    row->addStretch(1);
}

// A word-wrapping label of at most `lines` lines; text beyond them is cut with an ellipsis.
class LineLimitedLabel : public QLabel {
public:
    LineLimitedLabel(QString text, int lines, QWidget* parent) : QLabel(parent), full_(std::move(text)), lines_(lines)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        // Lets a layout make the label narrower than its longest word, so that the room decides
        // where the text is cut.
        setMinimumWidth(1);
        QLabel::setText(full_);
    }

    void setFullText(const QString& text)
    {
        full_ = text;
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }
    // Another font or style moves the line breaks although the size may stay the same, so the cut
    // is worked out again without waiting for a resize.
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            elide();
    }

private:
    // Breaks the full text into lines at the present width and notes where the last allowed line
    // starts. If a further line turns up, everything from that start is treated as one line and
    // elided to the width. With two lines allowed and a text that needs four, line one stays as it
    // is, and lines two to four become one line ending in an ellipsis.
    void elide()
    {
        const int width = contentsRect().width();
        QString shown = full_;
        // Without a width there is nothing to measure against: the text stays whole until a resize
        // brings one.
        if (width > 0) {
            const QFontMetrics metrics(font());
            QTextLayout layout(full_, font());
            layout.beginLayout();
            int lineCount = 0;
            int cutAt = -1;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                if (++lineCount == lines_)
                    cutAt = line.textStart();
                // One line too many is enough to know that the text must be cut; the rest needs no
                // layout.
                if (lineCount > lines_)
                    break;
            }
            layout.endLayout();
            if (lineCount > lines_ && cutAt >= 0)
                shown = full_.left(cutAt) + metrics.elidedText(full_.mid(cutAt), Qt::ElideRight, width);
        }
        // A new text can make the layout resize the label, which leads back here; skipping an
        // equal text ends that circle.
        if (shown != text())
            QLabel::setText(shown);
    }

    // The uncut text. The label's own text() may be the shortened form, so each cut starts from
    // this one and a label that grows wider gets its words back.
    QString full_;
    int lines_;
};
}  // namespace

// --- PageTitleScope -------------------------------------------------------------------------

PageTitleScope::PageTitleScope(QWidget* host) : QObject(host) {}

// Reuses a scope that already hangs on the host, so headers connected to it stay connected and
// hear of the new title through titleChanged. A new scope gets its title without a signal, as
// nobody can be listening yet.
PageTitleScope* PageTitleScope::provide(QWidget* host, const QString& title)
{
    auto* scope = host->findChild<PageTitleScope*>(QString(), Qt::FindDirectChildrenOnly);
    if (!scope) {
        scope = new PageTitleScope(host);
        scope->title_ = title;
        return scope;
    }
    scope->setTitle(title);
    return scope;
}

// Starts at the widget itself and goes up, so the nearest scope wins over those farther out.
// Looking at direct children only keeps a scope deep inside some other branch from being taken for
// the one that encloses the widget. Gives null when the top is reached without a find.
PageTitleScope* PageTitleScope::find(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* scope = w->findChild<PageTitleScope*>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

// An absent scope gives no value, which stays distinct from a scope whose title is empty.
std::optional<QString> PageTitleScope::of(const QWidget* widget)
{
    if (const PageTitleScope* scope = find(widget))
        return scope->title();
    return std::nullopt;
}

void PageTitleScope::setTitle(const QString& title)
{
    // An unchanged title emits nothing, which spares the connected headers a rebuild.
    if (title == title_)
        return;
    title_ = title;
    Q_EMIT titleChanged(title_);
}

// --- PageHeader -----------------------------------------------------------------------------

PageHeader::PageHeader(QString title, PageHeaderOptions options, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      subtitle_(std::move(options.subtitle)),
      primary_(options.primary),
      actions_(std::move(options.actions)),
      moreKey_(std::move(options.moreKey))
{
    titleBlock_ = new QWidget(this);
    titleLabel_ = new LineLimitedLabel(title_, kTitleLines, titleBlock_);
    kit::setText(titleLabel_, TextRole::HeadlineMedium, ColorRole::OnSurface);
    // The label may display a shortened title; the accessible name keeps the whole one for screen
    // readers.
    titleLabel_->setAccessibleName(title_);
    subtitleLabel_ = plainLabel(subtitle_, titleBlock_);
    kit::setText(subtitleLabel_, TextRole::BodyMedium, ColorRole::Muted);
    auto* block = new QVBoxLayout(titleBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(kSubtitleGap);
    block->addWidget(titleLabel_);
    block->addWidget(subtitleLabel_);
    titleBlock_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    more_ = new QToolButton(this);
    setButtonKind(more_, ButtonKind::Icon);
    more_->setIcon(materialIcon(QStringLiteral("more_vert"), ColorRole::Muted, kMoreIconSize));
    more_->setIconSize(QSize(kMoreIconSize, kMoreIconSize));
    setPlainToolTip(more_, QStringLiteral("More actions"));
    more_->setAccessibleName(QStringLiteral("More actions"));
    more_->setFocusPolicy(Qt::StrongFocus);
    if (!moreKey_.isEmpty())
        more_->setObjectName(moreKey_);
    menu_ = new QMenu(this);
    // Opens the menu below the button's left edge. popup() returns at once instead of blocking
    // until an entry is chosen.
    connect(more_, &QToolButton::clicked, this,
            [this] { menu_->popup(more_->mapToGlobal(QPoint(0, more_->height()))); });

    // The header becomes the parent and so the owner. Unlike the inline buttons, the primary
    // widget is kept through every rebuild and merely placed in the new layout.
    if (primary_)
        primary_->setParent(this);

    // Both flags are taken from the same width before rebuild() reads them, so the choice of
    // layout and the number of inline buttons agree.
    new kit::WindowWidthWatch(this, [this](int width) {
        phone_ = isPhoneWidth(width);
        wide_ = isWideWidth(width);
        rebuild();
    });
}

// isVisibleTo tells what rebuild() decided even while the header itself is not on screen, where
// isVisible would be false in any case.
QToolButton* PageHeader::moreButton() const { return more_->isVisibleTo(this) ? more_ : nullptr; }

void PageHeader::setTitle(const QString& title)
{
    title_ = title;
    // The constructor makes titleLabel_ a LineLimitedLabel, which is what this cast relies on.
    // Plain setText would not do: the label would bring back its old full text at the next resize.
    static_cast<LineLimitedLabel*>(titleLabel_)->setFullText(title_);
    titleLabel_->setAccessibleName(title_);
    // The new title may now match the frame's title or no longer match it, which changes what is
    // shown.
    rebuild();
}

// A header is often built before it is put into its page, so the scope is looked for when its
// parent changes. Show is needed as well: when a widget farther up is moved, or a scope is
// provided later, the header gets no ParentChange of its own.
bool PageHeader::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        attachScope();
    return QWidget::event(event);
}

// Moves the header's subscription to the scope that now encloses it. With the same scope it
// returns early, so repeated shows cost no rebuild; otherwise the old scope is disconnected first,
// or its title changes would still trigger rebuilds here.
void PageHeader::attachScope()
{
    PageTitleScope* scope = PageTitleScope::find(this);
    if (scope == scope_)
        return;
    if (scope_)
        scope_->disconnect(this);
    scope_ = scope;
    if (scope_)
        connect(scope_, &PageTitleScope::titleChanged, this, &PageHeader::rebuild);
    rebuild();
}

// Puts into the menu the actions that get no inline button, and must therefore count those exactly
// as rebuild() does. Of five actions a wide window shows two as buttons and three as entries; a
// narrower one lists all five here.
void PageHeader::fillMenu()
{
    // Entries may be rebuilt from inside an entry's own action: delete the old ones later.
    for (QAction* action : menu_->actions()) {
        menu_->removeAction(action);
        action->deleteLater();
    }
    const int inlineCount = wide_ ? std::min<int>(2, actions_.size()) : 0;
    for (int i = inlineCount; i < actions_.size(); ++i) {
        const HeaderAction& entry = actions_[i];
        auto* action = new QAction(materialIcon(entry.icon, ColorRole::Muted, kMenuIconSize), buttonText(entry.label), menu_);
        // The callback is copied into the connection, so the entry does not depend on a reference
        // into actions_.
        connect(action, &QAction::triggered, this, [callback = entry.onPressed] {
            if (callback)
                callback();
        });
        menu_->addAction(action);
    }
}

// Decides what is visible, then replaces the layout with one of three: a single row on windows
// wider than a phone, the title above the primary on phones, or, on phones without a title block,
// a row of primary and menu button. The title, menu button and primary live on from call to call;
// inline buttons and menu entries are made anew.
void PageHeader::rebuild()
{
    const std::optional<QString> frameTitle = PageTitleScope::of(this);
    // The header drops its own title when the frame shows the same one. Case and outer white space
    // do not count: "Fees " matches "fees".
    titleHidden_ = frameTitle && normalizedTitle(*frameTitle) == normalizedTitle(title_);
    const bool hasSubtitle = !subtitle_.isEmpty();

    // Inline buttons for the first actions on wide windows; the rest go to the menu.
    for (QPushButton* button : std::as_const(inlineButtons_)) {
        // Hidden now but deleted later, since the rebuild may have been started by a click on one
        // of these very buttons.
        button->hide();
        button->deleteLater();
    }
    inlineButtons_.clear();
    const int inlineCount = wide_ ? std::min<int>(2, actions_.size()) : 0;
    for (int i = 0; i < inlineCount; ++i) {
        const HeaderAction& action = actions_[i];
        auto* button = new QPushButton(buttonText(action.label), this);
        setButtonKind(button, ButtonKind::Outlined);
        button->setIcon(materialIcon(action.icon, ColorRole::OnSurface, kActionIconSize));
        button->setIconSize(QSize(kActionIconSize, kActionIconSize));
        connect(button, &QPushButton::clicked, this, [callback = action.onPressed] {
            if (callback)
                callback();
        });
        inlineButtons_.append(button);
    }
    fillMenu();
    // True when at least one action went to the menu. Two actions on a wide window are both
    // inline, so the button stays hidden; on a narrower one inlineCount is 0 and it shows.
    const bool hasMore = actions_.size() > inlineCount;

    titleLabel_->setVisible(!titleHidden_);
    subtitleLabel_->setVisible(hasSubtitle);
    const bool blockEmpty = titleHidden_ && !hasSubtitle;
    titleBlock_->setVisible(!blockEmpty);
    more_->setVisible(hasMore);

    // A widget accepts a new layout only while it has none, so the old one has to go first.
    // Deleting a layout leaves the widgets it arranged alive as children of the header.
    delete layout();
    const bool nothing = blockEmpty && !primary_ && actions_.isEmpty();
    if (nothing) {
        // Nothing to show and no room taken.
        auto* empty = new QVBoxLayout(this);
        empty->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(0);
        return;
    }
    // Lifts the fixed height of zero that an earlier rebuild with nothing to show may have set;
    // otherwise the header would stay flat.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);

    if (!phone_) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, kHeaderGapWide);
        row->setSpacing(0);
        row->addWidget(titleBlock_, 1, Qt::AlignVCenter);
        // A hidden title block takes no room, so this stretch takes over its task of pushing the
        // buttons to the right.
        if (blockEmpty)
            row->addStretch(1);
        for (QPushButton* button : std::as_const(inlineButtons_)) {
            row->addSpacing(kActionGap);
            row->addWidget(button, 0, Qt::AlignVCenter);
        }
        if (hasMore)
            row->addWidget(more_, 0, Qt::AlignVCenter);
        if (primary_) {
            row->addSpacing(kActionGap);
            row->addWidget(primary_, 0, Qt::AlignVCenter);
        }
    } else if (!blockEmpty) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, kHeaderGapPhone);
        column->setSpacing(0);
        auto* top = new QHBoxLayout;
        top->setSpacing(0);
        top->addWidget(titleBlock_, 1, Qt::AlignTop);
        if (hasMore)
            top->addWidget(more_, 0, Qt::AlignTop);
        // A primary with a label takes a row of its own under the title; an icon alone would
        // look lost there and stays at the end of the title's row.
        const bool iconPrimary = qobject_cast<QToolButton*>(primary_) != nullptr;
        // The primary is put either here or in the row below, never in both.
        if (iconPrimary)
            top->addWidget(primary_, 0, Qt::AlignTop);
        column->addLayout(top);
        if (primary_ && !iconPrimary) {
            column->addSpacing(kPrimaryGapPhone);
            column->addWidget(primary_);
        }
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, kHeaderGapPhone);
        row->setSpacing(0);
        // Without a title block the primary gets the spare width; without a primary the stretch
        // keeps the menu button at the right end.
        if (primary_)
            row->addWidget(primary_, 1, Qt::AlignVCenter);
        else
            row->addStretch(1);
        if (hasMore) {
            row->addSpacing(kActionGap);
            row->addWidget(more_, 0, Qt::AlignVCenter);
        }
    }
    // A child created while its parent is already on screen starts out hidden, so the new buttons
    // are shown explicitly.
    for (QPushButton* button : std::as_const(inlineButtons_))
        button->show();
    if (primary_)
        primary_->show();
    // Reading order for Tab: title, actions, menu, primary.
    QWidget* previous = nullptr;
    // Links each widget to the one given before it. Only parts in use are passed in, so the order
    // closes over any that are absent; the first call has no predecessor and merely remembers its
    // widget.
    auto chain = [&previous](QWidget* next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (QPushButton* button : std::as_const(inlineButtons_))
        chain(button);
    if (hasMore)
        chain(more_);
    if (primary_)
        chain(primary_);
}

// --- Card, FormSection, Panel ---------------------------------------------------------------

Card::Card(QWidget* parent) : QWidget(parent)
{
    // Without this attribute a subclass of QWidget gets no background from the style.
    setAttribute(Qt::WA_StyledBackground);
    setSurface(this, Surface::Card);
}

// Stacks title, child and trailing widget in one column inside a card; child and trailing may be
// null and are then left out. The outer layout holds the padding around the card, while the
// margins and gaps inside it come from relayout(), which follows the window's width.
FormSection::FormSection(QString title, QWidget* child, QWidget* trailing, QMargins padding, QWidget* parent)
    : QWidget(parent), card_(new Card(this)), child_(child), trailing_(trailing)
{
    titleLabel_ = plainLabel(title, card_);
    kit::setText(titleLabel_, TextRole::TitleMedium, ColorRole::OnSurface, kSectionTitleWeight, kSectionTitleSize);
    titleLabel_->setAccessibleName(title);
    // Return in a field of the section presses the section's Save, none outside it.
    keys::markForm(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(padding);
    outer->setSpacing(0);
    outer->addWidget(card_);

    auto* column = new QVBoxLayout(card_);
    column->addWidget(titleLabel_);
    if (child_)
        column->addWidget(child_);
    if (trailing_)
        column->addWidget(trailing_, 0, Qt::AlignRight);

    new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
}

// Takes the padding from the screen class of the window's width and uses it both as margin and as
// gap. spacing_ remembers the value last applied, so a window dragged wider within one class
// causes no new layout.
void FormSection::relayout(int windowWidth)
{
    const int s = Dims::of(screenClassForWidth(windowWidth)).sectionPadding;
    if (s == spacing_)
        return;
    spacing_ = s;
    QLayout* column = card_->layout();
    column->setContentsMargins(s, s, s, s);
    column->setSpacing(s);
}

// Without onTap this stays an ordinary card: the mouse and key handlers test onTap_ and otherwise
// pass the event to the base class. With it the panel gets its own surface, a hand cursor and a
// place in the Tab order.
Panel::Panel(QWidget* child, QMargins padding, std::function<void()> onTap, QWidget* parent)
    : Card(parent), onTap_(std::move(onTap))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    if (onTap_) {
        setSurface(this, Surface::Panel);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

// A left press is kept here and not given to the base class, whose handler would ignore it and let
// it travel to the parent; the matching release would then not arrive at this panel.
void Panel::mousePressEvent(QMouseEvent* event)
{
    if (onTap_ && event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
        return;
    }
    Card::mousePressEvent(event);
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    if (onTap_ && pressed_ && event->button() == Qt::LeftButton) {
        // The pressed look is cleared before the callback runs, and the panel touches none of its
        // members afterwards, as the callback may change the whole screen.
        pressed_ = false;
        update();
        // Letting go outside the panel cancels the tap, as on an ordinary button.
        if (rect().contains(event->position().toPoint()))
            onTap_();
        return;
    }
    Card::mouseReleaseEvent(event);
}

// Return, the keypad's Enter and Space do what a click does. Other keys go to the base class, so
// that widgets farther up can still react to them.
void Panel::keyPressEvent(QKeyEvent* event)
{
    if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        onTap_();
        return;
    }
    Card::keyPressEvent(event);
}

// Lays a translucent tint over the card's background while it is pressed. Child widgets paint
// after their parent, so the tint lies beneath the panel's contents.
void Panel::paintEvent(QPaintEvent* event)
{
    Card::paintEvent(event);
    if (!pressed_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), Metrics::cardRadius, Metrics::cardRadius);
    QColor layer = colorOf(ColorRole::OnSurface);
    layer.setAlphaF(static_cast<float>(kPressedLayer));
    painter.fillPath(path, layer);
}

// --- NoticeBanner, StatusChip, Pill ---------------------------------------------------------

namespace {
QString toneIcon(Tone tone)
{
    switch (tone) {
    case Tone::Success:
        return QStringLiteral("check_circle");
    case Tone::Warning:
        return QStringLiteral("warning");
    case Tone::Danger:
        return QStringLiteral("error");
    }
    // A value that matches no case gets an empty icon name; toneFgRole falls back to the normal
    // text colour for it.
    return {};
}

ColorRole toneFgRole(Tone tone)
{
    switch (tone) {
    case Tone::Success:
        return ColorRole::SuccessFg;
    case Tone::Warning:
        return ColorRole::WarningFg;
    case Tone::Danger:
        return ColorRole::DangerFg;
    }
    return ColorRole::OnSurface;
}
}  // namespace

NoticeBanner::NoticeBanner(QString text, Tone tone, QWidget* parent) : QWidget(parent), tone_(tone)
{
    // The coloured box is a child and not the banner itself: the gap below it then belongs to the
    // banner's size without being coloured.
    auto* box = new QWidget(this);
    box->setAttribute(Qt::WA_StyledBackground);
    setTone(box, tone_);
    setShape(box, Shape::Rounded);

    icon_ = new kit::IconView(toneIcon(tone_), toneFgRole(tone_), kBannerIconSize, box);
    text_ = plainLabel(text, box);
    kit::setText(text_, TextRole::BodyMedium, toneFgRole(tone_), kBannerTextWeight);

    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(kBannerInset, kBannerInset, kBannerInset, kBannerInset);
    row->setSpacing(kBannerIconGap);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(text_, 1, Qt::AlignTop);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, kBannerGapBelow);
    outer->addWidget(box);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NoticeBanner::setText(const QString& text) { text_->setText(text); }
QString NoticeBanner::text() const { return text_->text(); }
QString NoticeBanner::iconName() const { return toneIcon(tone_); }

namespace {
// Asked for anew at each use, so that measuring and painting agree on the font, also after a
// change of theme.
QFont chipFont()
{
    return AdminTheme::instance().text().labelMedium.withWeight(kChipWeight).font();
}
}  // namespace

StatusChip::StatusChip(QString label, Tone tone, QWidget* parent) : QWidget(parent), label_(std::move(label)), tone_(tone)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label_);
    // A theme may bring another font as well as other colours, so the layout is told to ask for
    // the size again, besides the repaint.
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize StatusChip::sizeHint() const
{
    // Rounded up, so that the label fits without being cut.
    const QFontMetricsF metrics(chipFont());
    // A label 41.3 wide and 15.2 high gives 42 + 1 + 20 = 63 across and 16 + 8 = 24 down.
    return {qCeil(metrics.horizontalAdvance(label_)) + 1 + 2 * kChipInsetH, qCeil(metrics.height()) + 2 * kChipInsetV};
}

// Leaves room for the ellipsis alone: a crowded layout may squeeze the chip this far, and
// paintEvent then shortens the label.
QSize StatusChip::minimumSizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    return {qCeil(metrics.horizontalAdvance(QStringLiteral("…"))) + 1 + 2 * kChipInsetH,
            qCeil(metrics.height()) + 2 * kChipInsetV};
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the height gives fully round ends: a chip 24 high gets a radius of 12, not 99.
    const qreal radius = std::min<qreal>(kChipRadius, height() / 2.0);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, ToneColors::toneBg(tone_));
    const QFont font = chipFont();
    painter.setFont(font);
    painter.setPen(ToneColors::toneFg(tone_));
    const QRect inner = rect().adjusted(kChipInsetH, kChipInsetV, -kChipInsetH, -kChipInsetV);
    painter.drawText(inner, Qt::AlignCenter, QFontMetrics(font).elidedText(label_, Qt::ElideRight, inner.width()));
}

Pill::Pill(QString label, QColor background, QColor foreground, QWidget* parent)
    : QLabel(parent), background_(std::move(background)), foreground_(std::move(foreground))
{
    setTextFormat(Qt::PlainText);
    setText(label);
    setWordWrap(true);
    setContentsMargins(kChipInsetH, kChipInsetV, kChipInsetH, kChipInsetV);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setTextStyle(this, TextRole::LabelMedium);
    applyColors();
}

Pill::Pill(QString label, Tone tone, QWidget* parent)
    : Pill(std::move(label), ToneColors::toneBg(tone), ToneColors::toneFg(tone), parent)
{
    tone_ = tone;
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, [this] {
        background_ = ToneColors::toneBg(*tone_);
        foreground_ = ToneColors::toneFg(*tone_);
        applyColors();
    });
}

void Pill::setColors(QColor background, QColor foreground)
{
    tone_.reset();
    background_ = std::move(background);
    foreground_ = std::move(foreground);
    applyColors();
}

// The style sheet carries the text colour, its alpha included through HexArgb, and the weight. Its
// background is transparent because paintEvent fills the rounded shape, which would otherwise be
// covered by a rectangle.
void Pill::applyColors()
{
    setStyleSheet(QStringLiteral("color: %1; font-weight: %2; background: transparent;")
                      .arg(foreground_.name(QColor::HexArgb))
                      .arg(kChipWeight));
    update();
}

void Pill::paintEvent(QPaintEvent* event)
{
    {
        // The block ends this painter before QLabel starts its own, as a widget can have only one
        // active painter at a time. The order also puts the text on top of the fill.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = std::min<qreal>(kChipRadius, height() / 2.0);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(path, background_);
    }
    QLabel::paintEvent(event);
}

// --- IconCircle, EmptyState, ErrorBox -------------------------------------------------------

IconCircle::IconCircle(QString icon, ColorRole fill, ColorRole iconColor, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), fill_(fill), iconColor_(iconColor)
{
    setFixedSize(kBadgeSize, kBadgeSize);
    // update() has several overloads; qOverload picks the one without arguments.
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(fill_));
    painter.drawEllipse(rect());
    // Centres the icon in the circle: (64 - 30) / 2 = 17 on each side.
    const int offset = (kBadgeSize - kBadgeIconSize) / 2;
    painter.drawPixmap(offset, offset,
                       materialPixmap(icon_, colorOf(iconColor_), kBadgeIconSize, devicePixelRatioF()));
}

EmptyState::EmptyState(QString title, QString icon, QString message, QWidget* parent) : QWidget(parent)
{
    auto* inner = new QWidget(this);
    inner->setMaximumWidth(kEmptyMaxWidth);
    badge_ = new IconCircle(std::move(icon), ColorRole::SurfaceContainerHighest, ColorRole::Muted, inner);
    title_ = plainLabel(title, inner);
    title_->setAlignment(Qt::AlignHCenter);
    kit::setText(title_, TextRole::TitleMedium, ColorRole::OnSurface, kBoxTitleWeight, kBoxTitleSize);

    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and its equal below the contents share any spare height, which keeps them in
    // the middle.
    column->addStretch(1);
    column->addWidget(badge_, 0, Qt::AlignHCenter);
    column->addSpacing(kBadgeGap);
    column->addWidget(title_);
    // For an empty message no label is made, so neither it nor the gap above it takes room.
    if (!message.isEmpty()) {
        message_ = plainLabel(message, inner);
        message_->setAlignment(Qt::AlignHCenter);
        kit::setText(message_, TextRole::BodyMedium, ColorRole::Muted);
        column->addSpacing(kBoxMessageGap);
        column->addWidget(message_);
    }
    column->addStretch(1);

    centreCapped(this, inner, QMargins(kEmptyInsetH, kEmptyInsetV, kEmptyInsetH, kEmptyInsetV));
}

ErrorBox::ErrorBox(QString message, std::function<void()> onRetry, QWidget* parent) : QWidget(parent)
{
    auto* inner = new QWidget(this);
    inner->setMaximumWidth(kErrorMaxWidth);
    badge_ = new IconCircle(QStringLiteral("cloud_off"), ColorRole::DangerBg, ColorRole::DangerFg, inner);
    heading_ = plainLabel(QStringLiteral("Something went wrong"), inner);
    heading_->setAlignment(Qt::AlignHCenter);
    kit::setText(heading_, TextRole::TitleMedium, ColorRole::OnSurface, kBoxTitleWeight, kBoxTitleSize);
    message_ = plainLabel(message, inner);
    message_->setAlignment(Qt::AlignHCenter);
    kit::setText(message_, TextRole::BodyMedium, ColorRole::Muted);
    retry_ = new QPushButton(QStringLiteral("Try again"), inner);
    setButtonKind(retry_, ButtonKind::Filled);
    retry_->setIcon(materialIcon(QStringLiteral("refresh"), ColorRole::OnPrimary, kButtonIconSize));
    retry_->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    // A retry is reported in two ways. Connections run in the order they were made, so
    // retryRequested is emitted before onRetry is called.
    connect(retry_, &QPushButton::clicked, this, &ErrorBox::retryRequested);
    // An empty function is not connected at all: calling one would throw std::bad_function_call.
    if (onRetry)
        connect(retry_, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] { onRetry(); });

    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(badge_, 0, Qt::AlignHCenter);
    column->addSpacing(kBadgeGap);
    column->addWidget(heading_);
    column->addSpacing(kBoxMessageGap);
    column->addWidget(message_);
    column->addSpacing(kErrorButtonGap);
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    centreCapped(this, inner, QMargins(kErrorInset, kErrorInset, kErrorInset, kErrorInset));
}

void ErrorBox::setMessage(const QString& message) { message_->setText(message); }

// --- Skeleton -------------------------------------------------------------------------------

namespace {
// One switch shared by all skeletons. As a static inside a function it is set up at the first
// call, whatever the order in which other static objects are made.
bool& skeletonAnimations()
{
    static bool enabled = true;
    return enabled;
}
}  // namespace

Skeleton::Skeleton(std::optional<int> width, int height, int radius, QWidget* parent) : QWidget(parent), radius_(radius)
{
    // A given width fixes both sides; without one only the height is fixed and the bar fills the
    // width its layout offers.
    if (width)
        setFixedSize(*width, height);
    else {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
}

// The switch is read when a skeleton is shown, so it acts from the next show on; a pulse already
// running goes on until its widget is hidden.
void Skeleton::setAnimationsEnabled(bool enabled) { skeletonAnimations() = enabled; }
bool Skeleton::animationsEnabled() { return skeletonAnimations(); }

bool Skeleton::isPulsing() const { return pulse_ && pulse_->state() == QAbstractAnimation::Running; }

// Fully opaque when nothing pulses, so a still skeleton looks solid. Otherwise the animation's 0
// to 1 is mapped to the pulse range: halfway up, 0.5 gives 0.55 + 0.45 * 0.5 = 0.775.
double Skeleton::opacity() const
{
    if (!isPulsing())
        return 1.0;
    return kPulseLow + kPulseRange * pulse_->currentValue().toDouble();
}

void Skeleton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!animationsEnabled())
        return;
    // Made at the first show with animations on and reused afterwards; the widget owns it as
    // parent.
    if (!pulse_) {
        // 0 to 1 and back again without end, 1.1 s each way.
        pulse_ = new QVariantAnimation(this);
        pulse_->setDuration(2 * kPulseMs);
        pulse_->setStartValue(0.0);
        // The peak lies in the middle and both ends are 0, so one loop runs into the next without
        // a jump.
        pulse_->setKeyValueAt(0.5, 1.0);
        pulse_->setEndValue(0.0);
        pulse_->setLoopCount(-1);
        connect(pulse_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    pulse_->start();
}

// A hidden skeleton needs no ticks; showEvent starts the pulse again from its beginning.
void Skeleton::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (pulse_)
        pulse_->stop();
}

void Skeleton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, colorOf(ColorRole::SurfaceContainerHighest));
}

// --- SearchButton ---------------------------------------------------------------------------

SpinnerButton::SpinnerButton(QString label, QString iconName, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(std::move(label), parent), iconName_(std::move(iconName)), onPressed_(std::move(onPressed)),
      spin_(new QVariantAnimation(this))
{
    setButtonKind(this, ButtonKind::Filled);
    // A form's Save: Return in one of the form's fields presses it.
    if (iconName_ == QLatin1String("save"))
        keys::markMainAction(this);
    spin_->setStartValue(0);
    spin_->setEndValue(360);
    spin_->setDuration(kSpinnerTurnMs);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) { paintSpinner(angle.toInt()); });
    // Repeats the rule that refresh() applies through setEnabled, so a button enabled from
    // elsewhere still does nothing while it is busy.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!busy_ && onPressed_)
            onPressed_();
    });
    // The spinner's colour is painted into its pixmap, so a new theme needs a new one; using the
    // current angle keeps the turn unbroken.
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, [this] {
        if (busy_)
            paintSpinner(spin_->currentValue().toInt());
    });
    refresh();
}

// An empty function disables the button by way of refresh(); a later one enables it again, unless
// it is busy.
void SpinnerButton::setOnPressed(std::function<void()> onPressed)
{
    onPressed_ = std::move(onPressed);
    refresh();
}

// Setting the same state again returns early, so a running spinner is not thrown back to its first
// position.
void SpinnerButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    refresh();
}

bool SpinnerButton::showsSpinner() const { return busy_; }

// When a focused widget is disabled, Qt calls this to move the focus on; returning true without
// moving it reports the request as handled.
bool SpinnerButton::focusNextPrevChild(bool next)
{
    // Disabled while busy, it keeps the focus: the keyboard stays where the user pressed.
    if (keys::holdsFocusWhileDisabled() && hasFocus())
        return true;
    return QPushButton::focusNextPrevChild(next);
}

// The idle icon takes its colour from the button kind, so a changed "variant" property has the
// icon made again. Other dynamic properties need nothing here.
bool SpinnerButton::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "variant")
        refresh();
    return QPushButton::event(event);
}

// The one place that turns busy_ and onPressed_ into what the user sees: enabled state, icon, icon
// size and animation. It has to be called after either of them changes. The button is enabled only
// when it is idle and has something to call.
void SpinnerButton::refresh()
{
    setEnabled(!busy_ && onPressed_);
    if (busy_) {
        setIconSize(QSize(kSpinnerSize, kSpinnerSize));
        // Draws the first frame at once, so the idle icon does not linger until the animation's
        // first step.
        paintSpinner(0);
        spin_->start();
    } else {
        spin_->stop();
        setIcon(materialIcon(iconName_, buttonIconRole(buttonKindOf(this)), kButtonIconSize));
        setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    }
}

// Draws one frame of the spinner and makes it the button's icon; the animation calls this for each
// new angle.
void SpinnerButton::paintSpinner(int angle)
{
    const qreal ratio = devicePixelRatioF();
    // At a pixel ratio of 2 the pixmap holds 32 by 32 pixels but still counts as 16 by 16, so the
    // arc is sharp and the coordinates below stay in logical units.
    QPixmap pixmap(QSize(kSpinnerSize, kSpinnerSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(colorOf(ColorRole::Primary), kSpinnerStroke);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Half the stroke lies outside the arc's box. With a stroke of 2 the box runs from 1 to
        // 15, and the line just fills 0 to 16 without being clipped.
        const qreal half = kSpinnerStroke / 2.0;
        const QRectF box(half, half, kSpinnerSize - kSpinnerStroke, kSpinnerSize - kSpinnerStroke);
        // drawArc counts in sixteenths of a degree, and positive angles run counter-clockwise; the
        // minus makes the spinner turn clockwise. At 90 degrees the start is -1440 and the span
        // 4320, three quarters of the circle.
        painter.drawArc(box, -angle * 16, kSpinnerArcDegrees * 16);
    }
    QIcon icon;
    // The button is disabled while busy: the spinner is its disabled icon.
    icon.addPixmap(pixmap, QIcon::Normal);
    // Without a pixmap of its own for this state, Qt would show a greyed version of the normal
    // one.
    icon.addPixmap(pixmap, QIcon::Disabled);
    setIcon(icon);
}

}  // namespace zorvane
