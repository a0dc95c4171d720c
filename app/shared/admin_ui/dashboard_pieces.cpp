/*
 * Turns texts and numbers handed in by the caller into painted cards, bars, lines and a table in
 * the current AdminTheme. A key-figure card stacks small widgets that paint themselves and repaint
 * when the theme signals a change. The tile grid measures and places its tiles in one shared walk,
 * so the height it asks for matches the places it gives. The bar and avatar lists hold no widget
 * per line: they give a LineList functions that read the owning widget's data by row number, so
 * that data has to stay in step with the row count. The table is built once and then moved between
 * a panel and the bare column as the window crosses the phone width.
 */
#include "shared/admin_ui/dashboard_pieces.h"

#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/line_list.h"
#include "theme/icons.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zorvane {

namespace {

// The modulus in chartIndex(), and so the bound on the index into the theme's chart colours: it
// must not exceed the number of colours there.
constexpr int kPaletteSize = 6;
constexpr int kPieceCardPadding = 16;
constexpr int kStatBadgeSize = 32;
constexpr int kBadgeRadius = 8;
constexpr int kBadgeIcon = 18;
constexpr double kBadgeDark = 0.20;
constexpr double kBadgeLight = 0.12;
constexpr int kStatBadgeGap = 8;
constexpr int kLabelWeight = 500;
constexpr int kLabelLines = 2;
constexpr int kValueGap = 12;
constexpr double kValueSize = 24;
constexpr int kStatValueWeight = 800;
constexpr int kProgressGap = 8;
constexpr int kProgressHeight = 6;
constexpr int kCaptionGap = 6;
// This and the next limit are compared with the grid's own inner width, not with the window's.
constexpr int kWide4 = 860;
constexpr int kWide3 = 560;
constexpr double kPieceTitleSize = 16;
constexpr int kPieceTitleWeight = 700;
constexpr double kSubtitleSize = 13;
constexpr int kPieceSubtitleGap = 2;
constexpr int kStatWeight = 800;
constexpr int kBarLinePad = 5;
constexpr int kBarHeight = 10;
constexpr double kBarOpacity = 0.85;
constexpr int kNumberBox = 44;
constexpr int kTableAbove = 24;
constexpr int kTableBelow = 12;
constexpr int kAvatarSize = 40;
constexpr int kAvatarPadding = 16;
constexpr int kAvatarVertical = 10;
constexpr int kAvatarGap = 12;
constexpr int kAvatarWeight = 700;

// A weight or size of 0 keeps the role's own. The theme is read on every call, so code that calls
// this while painting picks up a changed theme without storing a font.
QFont fontOf(TextRole role, int weight = 0, double size = 0)
{
    TextStyle style = AdminTheme::instance().text().style(role);
    if (weight > 0)
        style = style.withWeight(weight);
    if (size > 0)
        style = style.withSize(size);
    return style.font();
}

// Text painted on at most `lines` lines, the last cut with an ellipsis.
class TextLines : public QWidget {
public:
    // `lines` must be at least 1: layoutLines() cuts the text when it reaches line number `lines`
    // - 1, and with 0 that test would not match, leaving the text wrapped without a limit.
    TextLines(QString text, TextRole role, ColorRole color, int weight, int lines, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), role_(role), color_(color), weight_(weight), lines_(lines)
    {
        // The text is painted rather than held by a label, so accessibility tools can read it only
        // through this name.
        setAccessibleName(text_);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(&AdminTheme::instance(), &AdminTheme::changed, this, [this] {
            // New theme fonts can change the line height and the wrapping, so the layout has to
            // ask for the sizes again; a repaint alone would keep the old height.
            updateGeometry();
            update();
        });
    }
    // Hides QWidget::font(), so that measuring and painting in this class use the same theme font.
    QFont font() const { return fontOf(role_, weight_); }
    bool hasHeightForWidth() const override { return true; }
    // Rounds the sum up, not the single line: two lines of 17.3 are 34.6 and ask for 35.
    // paintEvent() steps by the same unrounded height, so the last line still fits. Empty text
    // gives 0.
    int heightForWidth(int width) const override { return int(std::ceil(layoutLines(width).size() * lineHeight())); }
    QSize sizeHint() const override
    {
        // The preferred width holds the whole text on one line; wrapping starts only when the
        // layout gives less.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text_), int(std::ceil(lineHeight()))};
    }
    // A minimum width of 0 lets a layout squeeze the text, which then wraps or is cut instead of
    // widening its surroundings.
    QSize minimumSizeHint() const override { return {0, int(std::ceil(lineHeight()))}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(colorOf(color_));
        const auto lines = layoutLines(width());
        double y = 0;
        for (const QString& line : lines) {
            painter.drawText(QRectF(0, y, width(), lineHeight()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight();
        }
    }

private:
    double lineHeight() const { return QFontMetricsF(font()).height(); }
    // Breaks the text for a width; heightForWidth() and paintEvent() both use it, so the height
    // asked for and the lines drawn agree. With `lines_` 2, the first line is stored as broken (0
    // is not 1), and the second (1 equals 1) takes all the remaining text, cut with an ellipsis if
    // needed. With `lines_` 1 the first line is already the cut one.
    QStringList layoutLines(int width) const
    {
        QStringList result;
        if (text_.isEmpty() || width <= 0)
            return result;
        const QFont f = font();
        QTextLayout layout(text_, f);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (result.size() == lines_ - 1) {
                // The last allowed line takes the rest of the text, cut to fit.
                const QString rest = text_.mid(line.textStart()).simplified();
                result << QFontMetrics(f).elidedText(rest, Qt::ElideRight, width);
                break;
            }
            result << text_.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return result;
    }

    QString text_;
    TextRole role_;
    ColorRole color_;
    int weight_;
    int lines_;
};

// One line of text scaled down (never up) to the width it gets.
class FitText : public QWidget {
public:
    FitText(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text))
    {
        // Ignored makes layouts disregard the text's natural width, so a long figure is scaled
        // down rather than making its card wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(int(std::ceil(QFontMetricsF(font()).height())));
        setAccessibleName(text_);
        connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
    }
    QFont font() const { return fontOf(TextRole::HeadlineSmall, kStatValueWeight, kValueSize); }
    double naturalWidth() const { return QFontMetricsF(font()).horizontalAdvance(text_); }
    // Natural width 200 in a widget 150 wide gives 0.75; natural width 100 gives 1. It depends on
    // the current width, so the result holds only until the next resize.
    double scale() const
    {
        const double natural = naturalWidth();
        return natural > width() && natural > 0 ? width() / natural : 1.0;
    }
    QSize sizeHint() const override { return {int(std::ceil(naturalWidth())), height()}; }
    QSize minimumSizeHint() const override { return {0, height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(AdminTheme::instance().colors().onSurface);
        const double s = scale();
        // Keeps the shrunk text centred vertically: at height 32 and scale 0.75 the text is 24
        // high and moves down by 4. The shift has to come before scale(), or it would be scaled as
        // well.
        painter.translate(0, height() * (1 - s) / 2);
        painter.scale(s, s);
        // The box is in unscaled units: 200 wide here becomes 150 on screen at scale 0.75, which
        // is the widget's width.
        painter.drawText(QRectF(0, 0, naturalWidth(), height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};

// The tinted square holding a card's icon.
class Badge : public QWidget {
public:
    // Takes a function instead of a colour, so that the accent is asked for at each paint and
    // follows a theme change.
    Badge(QString icon, std::function<QColor()> accent, QWidget* parent)
        : QWidget(parent), icon_(std::move(icon)), accent_(std::move(accent))
    {
        setFixedSize(kStatBadgeSize, kStatBadgeSize);
        connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = accent_();
        QColor fill = accent;
        fill.setAlphaF(float(AdminTheme::instance().isDark() ? kBadgeDark : kBadgeLight));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), kBadgeRadius, kBadgeRadius);
        // Centres the icon: (32 - 18) / 2 leaves 7 on each side.
        const int inset = (kStatBadgeSize - kBadgeIcon) / 2;
        painter.drawPixmap(inset, inset, materialPixmap(icon_, accent, kBadgeIcon, devicePixelRatioF()));
    }

private:
    QString icon_;
    std::function<QColor()> accent_;
};

// Plain text keeps QLabel from detecting markup, so a title containing "<b>" shows those
// characters as typed.
QLabel* textLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// In C++ the remainder keeps the sign of the left side, so -1 % 6 is -1; adding 6 gives 5, the
// last colour. For 7 the steps are 1, 7 and 1 again. Taking the remainder before adding also keeps
// large values from overflowing.
int chartIndex(int accent) { return ((accent % kPaletteSize) + kPaletteSize) % kPaletteSize; }

double clampFraction(double value)
{
    // Has to come before the clamp: comparisons with NaN are false, so it would pass through and
    // reach the painting as a width. Infinite values need no such case and become 0 or 1.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

// ---- MeterBar ----------------------------------------------------------------------------

MeterBar::MeterBar(double value, QColor color, int height, QWidget* parent)
    : QWidget(parent), value_(value), color_(std::move(color)), height_(height)
{
    setFixedHeight(height_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
}

void MeterBar::setValue(double value)
{
    // Stored as given and limited only by filled(): after 1.4, value() still returns 1.4 while the
    // bar is painted full.
    value_ = value;
    update();
}

void MeterBar::setColor(QColor color)
{
    color_ = std::move(color);
    update();
}

QSize MeterBar::sizeHint() const { return {height_ * 10, height_}; }

void MeterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both fills are plain rectangles; the clip rounds the bar's outer ends, while the inner end
    // of a partly filled bar stays straight.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setClipPath(shape);
    painter.fillRect(rect(), AdminTheme::instance().colors().surfaceContainerHighest);
    painter.fillRect(QRectF(0, 0, width() * filled(), height()), color_);
}

// ---- KpiCard -----------------------------------------------------------------------------

KpiCard::KpiCard(QString icon, QString label, QString value, std::optional<QString> caption, int accent,
                 std::optional<double> progress, QWidget* parent)
    : Panel(nullptr, QMargins(kPieceCardPadding, kPieceCardPadding, kPieceCardPadding, kPieceCardPadding), {}, parent),
      label_(std::move(label)), value_(std::move(value)), accent_(accent)
{
    // The panel starts without content because the parts need the finished base: `body` takes this
    // card as its parent and the badge's function captures `this`. It joins the panel's layout at
    // the end.
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(kStatBadgeGap);
    // Capturing `this` holds because the badge is a descendant of the card and is destroyed with
    // it.
    top->addWidget(new Badge(std::move(icon), [this] { return accentColor(); }, body), 0, Qt::AlignVCenter);
    labelLabel_ = new TextLines(label_, TextRole::LabelLarge, ColorRole::Muted, kLabelWeight, kLabelLines, body);
    // The stretch gives the label the width left beside the badge, which decides where it wraps.
    top->addWidget(labelLabel_, 1, Qt::AlignVCenter);
    column->addLayout(top);

    column->addSpacing(kValueGap);
    valueLabel_ = new FitText(value_, body);
    column->addWidget(valueLabel_);

    if (progress) {
        // The gap is added with the bar, so a card without progress has no empty space there; the
        // caption below does the same.
        column->addSpacing(kProgressGap);
        // Unlike the badge, the bar stores a fixed colour, so it has to be given a new one when
        // the theme changes.
        progress_ = new MeterBar(*progress, accentColor(), kProgressHeight, body);
        // The accent follows the palette of the brightness in force.
        connect(&AdminTheme::instance(), &AdminTheme::changed, progress_, [this] { progress_->setColor(accentColor()); });
        column->addWidget(progress_);
    }
    if (caption) {
        column->addSpacing(kCaptionGap);
        caption_ = new TextLines(*caption, TextRole::BodySmall, ColorRole::Muted, 0, 1, body);
        column->addWidget(caption_);
    }
    // In a tile grid a card is stretched to the tallest of its row; this takes the extra height,
    // so the content stays at the top.
    column->addStretch();
    layout()->addWidget(body);

    // One element for accessibility tools: "label: value, caption".
    QString spoken = label_ + QStringLiteral(": ") + value_;
    if (caption)
        spoken += QStringLiteral(", ") + *caption;
    setAccessibleName(spoken);
    setFocusPolicy(Qt::NoFocus);
}

QColor KpiCard::accentColor() const
{
    // chartIndex() brings every accent into the palette's range, so negative or large accents are
    // valid here.
    return AdminTheme::instance().tones().chart[std::size_t(chartIndex(accent_))];
}

// The cast relies on the constructor, which puts a FitText in valueLabel_; the header knows only
// QWidget because FitText is local to this file. Changing the widget's type means changing this
// cast too.
double KpiCard::valueScale() const { return static_cast<FitText*>(valueLabel_)->scale(); }

// ---- TileGrid ----------------------------------------------------------------------------

int tileColumns(double width, int maxColumns)
{
    int columns = 2;
    // NaN is tested by name because its comparisons are false and would end at 2 columns; it
    // counts as the widest case instead. A width of 700 gives 3 columns, or 2 when maxColumns is
    // 2.
    if (std::isnan(width) || width >= kWide4)
        columns = 4;
    else if (width >= kWide3)
        columns = 3;
    // The outer max keeps the result at 1 or more even for a maxColumns of 0 or less, so arrange()
    // can divide by it.
    return std::max(1, std::min(columns, maxColumns));
}

std::vector<TilePlace> tilePlaces(int count, int columns)
{
    // Places run row by row in the order of the tiles. Five tiles in two columns stand at (0,0),
    // (0,1), (1,0), (1,1) and (2,0), the last with span 2. A single tile in two columns keeps span
    // 1 and so half the width.
    std::vector<TilePlace> places;
    // Guards the division and remainder below against 0.
    columns = std::max(1, columns);
    for (int i = 0; i < count; ++i)
        places.push_back({i / columns, i % columns, 1});
    // Two columns and an odd number of tiles (3 or more): the last one takes the whole row.
    if (columns == 2 && count >= 3 && count % 2 == 1)
        places.back().span = 2;
    return places;
}

TileGridLayout::TileGridLayout(QWidget* parent, int gap, int maxColumns)
    : QLayout(parent), gap_(gap), maxColumns_(maxColumns)
{
    setContentsMargins(0, 0, 0, 0);
}

// A layout owns its items, so they are deleted here. The tiles themselves belong to their parent
// widget and are not deleted with the items.
TileGridLayout::~TileGridLayout()
{
    while (!items_.isEmpty())
        delete items_.takeLast();
}

// Called by QLayout::addWidget() with a new item, which this layout now owns. invalidate() makes
// the sizes be worked out again.
void TileGridLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

int TileGridLayout::count() const { return int(items_.size()); }
// value() returns nullptr for an index out of range, which Qt expects from itemAt() when it walks
// a layout to its end.
QLayoutItem* TileGridLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* TileGridLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    // The item passes to the caller, who has to delete it.
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations TileGridLayout::expandingDirections() const { return Qt::Horizontal; }
bool TileGridLayout::hasHeightForWidth() const { return true; }

int TileGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// Takes the widest tile's hint for as many columns as there are tiles, up to maxColumns_. Five
// tiles, the widest 200, with gap 12 and at most 4 columns ask for 4 * 200 + 3 * 12 = 836. The
// height comes from arrange(), which chooses the columns for that width itself: 836 is below 860,
// so 3.
QSize TileGridLayout::sizeHint() const
{
    int width = 0;
    for (QLayoutItem* item : items_)
        width = std::max(width, item->sizeHint().width());
    const int columns = std::min(int(items_.size()), maxColumns_);
    const int total = width * std::max(1, columns) + gap_ * std::max(0, columns - 1);
    return {total, heightForWidth(total)};
}

// The width may shrink to 0, while the height has to suit a real width: the current one once the
// layout has been placed, the hinted one before that.
QSize TileGridLayout::minimumSize() const { return {0, heightForWidth(geometry().width() > 0 ? geometry().width() : sizeHint().width())}; }

void TileGridLayout::setGeometry(const QRect& rect)
{
    // The base call stores the rectangle that geometry() returns, which minimumSize() reads.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Walks the tiles row by row and returns the total height, margins included. heightForWidth()
// calls it with `apply` false to measure only, setGeometry() with true to place the tiles as well;
// keeping both in one walk stops them from drifting apart.
int TileGridLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = tileColumns(area.width(), maxColumns_);
    const auto places = tilePlaces(int(items_.size()), columns);
    // Kept as a fraction: 700 wide with 3 columns and gap 12 gives 676 / 3 = 225.33. Each left
    // edge is computed from this exact value and then cut to a pixel (0, 237, 474), so rounding
    // does not add up along the row.
    const double place = (area.width() - gap_ * (columns - 1)) / double(columns);
    int y = area.top();
    std::size_t i = 0;
    while (i < places.size()) {
        const int row = places[i].row;
        std::size_t end = i;
        int rowHeight = 0;
        // The first pass finds where the row ends and how tall it is; placing has to wait for it,
        // because each tile gets the height of the tallest.
        for (; end < places.size() && places[end].row == row; ++end) {
            QLayoutItem* item = items_[int(end)];
            // A wide tile also covers the gap between its places: at 412 wide, two places of 200
            // and a gap of 12 make the full 412.
            const int width = int(place * places[end].span + gap_ * (places[end].span - 1));
            const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, height);
        }
        if (apply)
            for (std::size_t k = i; k < end; ++k) {
                const double x = area.left() + places[k].column * (place + gap_);
                const int width = int(place * places[k].span + gap_ * (places[k].span - 1));
                items_[int(k)]->setGeometry(QRect(int(x), y, width, rowHeight));
            }
        y += rowHeight;
        i = end;
        // The gap stands only between rows, not after the last one. Without tiles the loop does
        // not run and the result is just the margins.
        if (i < places.size())
            y += gap_;
    }
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

TileGrid::TileGrid(QList<QWidget*> children, int maxColumns, int gap, QWidget* parent)
    : QWidget(parent), layout_(new TileGridLayout(this, gap, maxColumns))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (QWidget* child : children)
        addTile(child);
}

// addWidget() makes the grid the tile's parent, so the grid destroys it. Tiles fill the places in
// the order they are added.
void TileGrid::addTile(QWidget* tile) { layout_->addWidget(tile); }

// ---- SectionTitle, MiniStat --------------------------------------------------------------

SectionTitle::SectionTitle(QString title, std::optional<QString> subtitle, QMargins padding, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding);
    column->setSpacing(0);
    title_ = textLabel(title, this);
    kit::setText(title_, TextRole::TitleMedium, ColorRole::OnSurface, kPieceTitleWeight, kPieceTitleSize);
    title_->setAccessibleName(title);
    column->addWidget(title_);
    if (subtitle) {
        column->addSpacing(kPieceSubtitleGap);
        subtitle_ = textLabel(*subtitle, this);
        subtitle_->setWordWrap(true);
        kit::setText(subtitle_, TextRole::BodySmall, ColorRole::Muted, 0, kSubtitleSize);
        column->addWidget(subtitle_);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The label comes first in the arguments but second on screen. Both are QStrings, so swapping them
// by mistake still compiles.
MiniStat::MiniStat(QString label, QString value, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    value_ = textLabel(value, this);
    kit::setText(value_, TextRole::TitleMedium, ColorRole::OnSurface, kStatWeight, kPieceTitleSize);
    label_ = textLabel(label, this);
    kit::setText(label_, TextRole::BodySmall, ColorRole::Muted);
    column->addWidget(value_);
    column->addWidget(label_);
}

// ---- HBarList ----------------------------------------------------------------------------

double hbarReference(const std::vector<std::pair<QString, double>>& items)
{
    // Starting at 1 keeps the division in HBarList away from 0 and stops tiny numbers from filling
    // the bar: 0.2 and 0.5 fill 20% and 50%. For 30 and 12 the reference is 30, giving 1 and 0.4.
    // NaN fails the comparison and is passed over.
    double reference = 1;
    for (const auto& [label, value] : items)
        if (value > reference)
            reference = value;
    return reference;
}

QString plainNumber(double value)
{
    // The limit keeps the conversion to qint64 in range and within the whole numbers a double
    // holds exactly.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // 15 significant digits hide binary rounding, so 0.1 + 0.2 reads 0.3. Whole numbers from 1e15
    // up also come here and read like 1e+15.
    return QString::number(value, 'g', 15);
}

HBarList::HBarList(std::vector<std::pair<QString, double>> items, int labelWidth, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), labelWidth_(labelWidth)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The fractions are worked out once, in the order of items_, and the painting below looks up
    // both by the same row. Any change to items_ would need them computed again. Negative numbers
    // get 0.
    const double reference = hbarReference(items_);
    fractions_.reserve(items_.size());
    for (const auto& item : items_)
        fractions_.push_back(clampFraction(item.second / reference));
    LineList::Lines lines;
    lines.count = int(items_.size());
    lines.text = [this](int row) {
        const auto& [label, value] = items_[std::size_t(row)];
        return label + QStringLiteral(": ") + plainNumber(value) + QStringLiteral(" students");
    };
    // The label, the bar, the number.
    lines.paint = [this](QPainter& painter, const QRect& rect, int row) {
        const auto& [label, value] = items_[std::size_t(row)];
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect line = rect.adjusted(0, kBarLinePad, 0, -kBarLinePad);
        const QFont labelFont = fontOf(TextRole::BodyMedium);
        painter.setFont(labelFont);
        painter.setPen(AdminTheme::instance().colors().onSurface);
        const QRect labelBox(line.left(), line.top(), labelWidth_, line.height());
        painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(labelFont).elidedText(label, Qt::ElideRight, labelWidth_));

        const QRect numberBox(line.right() - kNumberBox + 1, line.top(), kNumberBox, line.height());
        painter.setFont(fontOf(TextRole::LabelLarge));
        painter.drawText(numberBox, Qt::AlignRight | Qt::AlignVCenter, plainNumber(value));

        const QRectF track(labelBox.right() + 1, line.center().y() - kBarHeight / 2.0,
                           std::max(0, numberBox.left() - labelBox.right() - 1), kBarHeight);
        QPainterPath shape;
        shape.addRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
        // Set after both texts are drawn, since they lie outside the track and the clip would cut
        // them away.
        painter.setClipPath(shape);
        painter.fillRect(track, AdminTheme::instance().colors().surfaceContainerHighest);
        QColor bar = AdminTheme::instance().colors().primary;
        bar.setAlphaF(float(kBarOpacity));
        // A fraction of 0.4 on a track of 160 fills 64.
        painter.fillRect(QRectF(track.left(), track.top(), track.width() * fractions_[std::size_t(row)], track.height()),
                         bar);
    };
    // The line height is a function, so the fonts are measured from the theme at each call. Fonts
    // 19 and 17 high give max(19, 17, 10) + 10 = 29; the padding has to match the one taken off in
    // the paint function.
    list_ = new LineList(std::move(lines), [] {
        return std::max({QFontMetrics(fontOf(TextRole::BodyMedium)).height(),
                         QFontMetrics(fontOf(TextRole::LabelLarge)).height(), kBarHeight}) +
               2 * kBarLinePad;
    });
    // With a 96 label this is 228, which leaves 88, two number boxes, for the bar.
    list_->setMinimumWidth(labelWidth_ + kNumberBox * 3);
    column->addWidget(list_);
}

std::vector<double> HBarList::fractions() const { return fractions_; }

// ---- AvatarLineList ----------------------------------------------------------------------

AvatarLineList::AvatarLineList(int count, std::function<AvatarLine(int row)> lineOf, QWidget* parent)
    : QWidget(parent), lineOf_(std::move(lineOf))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    LineList::Lines painted;
    painted.count = count;
    painted.text = [this](int row) {
        // Held in a local because the loop below points into its strings. lineOf_ is asked anew
        // for each reading and painting, so it must stay callable for any row below `count` as
        // long as this widget lives.
        const AvatarLine line = lineOf_(row);
        QStringList parts;
        for (const QString* part : {&line.name, &line.subtitle, &line.trailing})
            if (!part->trimmed().isEmpty())
                parts << part->trimmed();
        return parts.join(QStringLiteral(", "));
    };
    painted.paint = [this](QPainter& painter, const QRect& rect, int row) {
        const AvatarLine line = lineOf_(row);
        painter.setRenderHint(QPainter::Antialiasing);
        // The divider above every line but the first starts after the circle.
        if (row > 0) {
            // Starts at 16 + 40 + 12 = 68, the same position where the name begins below.
            painter.fillRect(QRect(rect.left() + kAvatarPadding + kAvatarSize + kAvatarGap, rect.top(),
                                   std::max(0, rect.width() - kAvatarPadding - kAvatarSize - kAvatarGap), 1),
                             colorOf(ColorRole::OutlineVariant));
        }
        // The extra pixel at the top belongs to the divider. The first line has none but keeps the
        // pixel, so its content sits at the same height as in the others.
        const QRect inner = rect.adjusted(kAvatarPadding, 1 + kAvatarVertical, -kAvatarPadding, -kAvatarVertical);
        // QRect::center() rounds down for an even height, which the + 1 makes up for: inner rows
        // 11 to 50 have centre 30, and 30 - 20 + 1 = 11 puts the circle exactly on them. The
        // icon's QPoint(1, 1) below does the same.
        const QRect circle(inner.left(), inner.center().y() - kAvatarSize / 2 + 1, kAvatarSize, kAvatarSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorOf(ColorRole::PrimaryContainer));
        painter.drawEllipse(circle);
        if (!line.icon.isEmpty()) {
            const int size = kAvatarSize / 2;
            painter.drawPixmap(circle.center() - QPoint(size / 2, size / 2) + QPoint(1, 1),
                               materialPixmap(line.icon, colorOf(ColorRole::OnPrimaryContainer), size,
                                              painter.device() ? painter.device()->devicePixelRatioF() : 1.0));
        } else {
            painter.setPen(colorOf(ColorRole::OnPrimaryContainer));
            painter.setFont(fontOf(TextRole::TitleMedium, kAvatarWeight));
            painter.drawText(circle, Qt::AlignCenter, line.letter);
        }

        int right = inner.right();
        if (!line.trailing.isEmpty()) {
            const QFont font = fontOf(TextRole::LabelLarge);
            const int width = QFontMetrics(font).horizontalAdvance(line.trailing);
            painter.setFont(font);
            painter.setPen(colorOf(ColorRole::OnSurface));
            const QRect box(inner.right() - width + 1, inner.top(), width, inner.height());
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, line.trailing);
            right = box.left() - kAvatarGap;
        }
        const int left = circle.right() + 1 + kAvatarGap;
        const int width = std::max(0, right - left + 1);
        const QFont nameFont = fontOf(TextRole::BodyLarge);
        const QFont subtitleFont = fontOf(TextRole::BodySmall);
        const int nameHeight = QFontMetrics(nameFont).height();
        const int subtitleHeight = line.subtitle.isEmpty() ? 0 : QFontMetrics(subtitleFont).height();
        // Centres the name and subtitle as one block. Without a subtitle its height counts as 0,
        // so the name alone is centred.
        int top = inner.center().y() + 1 - (nameHeight + subtitleHeight) / 2;
        painter.setFont(nameFont);
        painter.setPen(colorOf(ColorRole::OnSurface));
        painter.drawText(QRect(left, top, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(nameFont).elidedText(line.name, Qt::ElideRight, width));
        if (!line.subtitle.isEmpty()) {
            top += nameHeight;
            painter.setFont(subtitleFont);
            painter.setPen(colorOf(ColorRole::Muted));
            painter.drawText(QRect(left, top, width, subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(subtitleFont).elidedText(line.subtitle, Qt::ElideRight, width));
        }
    };
    // As tall as a line with a subtitle, and the divider's pixel.
    list_ = new LineList(std::move(painted), [] {
        const int texts = QFontMetrics(fontOf(TextRole::BodyLarge)).height() +
                          QFontMetrics(fontOf(TextRole::BodySmall)).height();
        // The height does not depend on the row, so a line without a subtitle is as tall as the
        // others. With texts of 24 and 16 it is 1 + 20 + 40 = 61; larger fonts make the line grow
        // past the circle.
        return 1 + 2 * kAvatarVertical + std::max(kAvatarSize, texts);
    });
    column->addWidget(list_);
}

int AvatarLineList::count() const { return list_->count(); }

// ---- DashboardTable ----------------------------------------------------------------------

DashboardTable::DashboardTable(QString title, QStringList headers, QList<QStringList> rows, QWidget* parent)
    : QWidget(parent)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // This early return leaves the title, table and panel null and sets up no width watch. Callers
    // of sectionTitle() and table() have to expect nullptr for a table without rows.
    if (rows.empty()) {
        // Nothing to list: no title, no table, no room.
        hide();
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return;
    }
    // Copied because `title` is moved away in the next statement and the table needs it as its
    // accessible name.
    const QString name = title;
    title_ = new SectionTitle(std::move(title), std::nullopt, QMargins(0, kTableAbove, 0, kTableBelow), this);
    column_->addWidget(title_);
    std::vector<AdaptiveColumn> columns;
    for (const QString& header : headers)
        columns.push_back({header, false, {}});
    const int width = int(columns.size());
    // Read before `rows` is moved from below.
    const int count = int(rows.size());
    // Shared, so that copies of the row function refer to one set of texts instead of duplicating
    // thousands of rows.
    auto texts = std::make_shared<const QList<QStringList>>(std::move(rows));
    table_ = new AdaptiveDataTable(this);
    table_->setContent(std::move(columns), TableRows(count, [texts, width](int row) {
                           std::vector<TableCell> cells;
                           cells.reserve(std::size_t(width));
                           // Fits each row to the headers: with three headers, a row of five texts
                           // keeps the first three, and a row of two gets a default cell as its
                           // third.
                           for (const QString& text : (*texts)[row])
                               if (int(cells.size()) < width)
                                   cells.emplace_back(text);
                           cells.resize(std::size_t(width));
                           return cells;
                       }));
    // Read by its title, which stands above it rather than on a card around it.
    table_->setAccessibleName(name);
    // The panel is empty and the table is in no layout until relayout() first runs and chooses a
    // place.
    panel_ = new Panel(nullptr, QMargins(), {}, this);
    column_->addWidget(panel_);
    new kit::WindowWidthWatch(this, [this](int width) { relayout(width); });
}

bool DashboardTable::inPanel() const { return table_ && table_->parentWidget() == panel_; }

void DashboardTable::relayout(int windowWidth)
{
    const bool phone = isPhoneWidth(windowWidth);
    // Window resizes that stay on the same side of the phone limit change nothing. `placed_` lets
    // the first call through even when its answer equals the initial `phone_`.
    if (placed_ && phone == phone_)
        return;
    placed_ = true;
    phone_ = phone;
    if (phone) {
        // On the first call the table is in neither layout, and removing it then has no effect.
        // Adding it to the other layout also changes its parent, which is what inPanel() checks.
        panel_->layout()->removeWidget(table_);
        column_->addWidget(table_);
        panel_->hide();
    } else {
        column_->removeWidget(table_);
        panel_->layout()->addWidget(table_);
        panel_->show();
    }
    // Qt hides a widget whose parent changes, so the table has to be shown again after the move.
    table_->show();
}

}  // namespace zorvane
