/*
 * Turns Qt's mouse, key, wheel, scroll and resize events into calls on controller_, which calls
 * back through ViewportWidth, ViewportHeight, SetScrollBar and Repaint. The widget keeps no cell
 * positions of its own: paintEvent asks the controller for a plan of the cells in the dirty area
 * and draws them with palette colours. FitToScreen measures in the widget's current font, so it
 * has to run again after the font or the resolution changes.
 */
#include "app/qt/GridWidget.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "app/FormMetrics.h"
#include "app/qt/Cp932Text.h"

namespace {

TMouseButton PressedButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return TMouseButton::mbLeft;
    case Qt::RightButton:
      return TMouseButton::mbRight;
    default:
      return TMouseButton::mbMiddle;  // middle and any extra button
  }
}

// An empty result sends the key on to the base class in keyPressEvent.
std::optional<GridKey> KeyOf(int key) {
  switch (key) {
    case Qt::Key_Left:
      return GridKey::Left;
    case Qt::Key_Right:
      return GridKey::Right;
    case Qt::Key_Up:
      return GridKey::Up;
    case Qt::Key_Down:
      return GridKey::Down;
    case Qt::Key_PageUp:
      return GridKey::PageUp;
    case Qt::Key_PageDown:
      return GridKey::PageDown;
    default:
      return std::nullopt;
  }
}

QRect ToQRect(const CellArea& cell) {
  return {cell.Left, cell.Top, cell.Width, cell.Height};
}

}  // namespace

GridWidget::GridWidget(TStringGrid& grid, PressHandler onPress, QWidget* parent)
    : QAbstractScrollArea(parent), controller_(grid, *this, std::move(onPress)) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Qt no longer clears the viewport before a paint, so paintEvent has to fill the entire dirty
  // area itself or old pixels stay.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setBackgroundRole(QPalette::Base);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);
  controller_.GridChanged();
}

int GridWidget::ViewportWidth() const {
  return viewport()->width();
}

int GridWidget::ViewportHeight() const {
  return viewport()->height();
}

void GridWidget::SetScrollBar(GridBar bar, const ScrollBarState& state) {
  QScrollBar* scrollBar = bar == GridBar::Vertical ? verticalScrollBar() : horizontalScrollBar();
  // The range goes first because setValue clamps to the range in force: position 50 set while the
  // range still ends at 10 would become 10.
  scrollBar->setRange(state.First, state.Last);
  scrollBar->setPageStep(state.Page);
  scrollBar->setValue(state.Position);
}

void GridWidget::Repaint() {
  viewport()->update();
}

// The deltas are not used: the bars' values are absolute positions, so both are passed on even
// when one bar moved.
void GridWidget::scrollContentsBy(int, int) {
  // Also called while the controller sets the bars; it ignores that.
  controller_.ScrollTo(verticalScrollBar()->value(), horizontalScrollBar()->value());
}

void GridWidget::resizeEvent(QResizeEvent* event) {
  // This is the whole widget's height, with frame and horizontal scroll bar, unlike
  // ViewportHeight.
  controller_.Resized(height(), isVisible());
  QAbstractScrollArea::resizeEvent(event);
}

void GridWidget::ForwardPress(const QMouseEvent& event, bool doubleClick) {
  setFocus(Qt::MouseFocusReason);
  QPoint at = event.position().toPoint();
  controller_.Press(PressedButton(event.button()), event.modifiers().testFlag(Qt::ShiftModifier),
                    doubleClick, at.x(), at.y());
}

void GridWidget::mousePressEvent(QMouseEvent* event) {
  ForwardPress(*event, false);
  event->accept();
}

// Qt sends this event in place of the second press of a quick pair, so it is forwarded as a press
// too; otherwise that click would be lost.
void GridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  ForwardPress(*event, true);
  event->accept();
}

void GridWidget::mouseMoveEvent(QMouseEvent* event) {
  QPoint at = event->position().toPoint();
  // A move event names no single button; the buttons held down are in buttons().
  controller_.Drag(at.x(), at.y(), event->buttons().testFlag(Qt::LeftButton));
}

void GridWidget::mouseReleaseEvent(QMouseEvent* event) {
  controller_.EndDrag();
  event->accept();
}

void GridWidget::keyPressEvent(QKeyEvent* event) {
  std::optional<GridKey> key = KeyOf(event->key());
  if (key && controller_.Key(*key, event->modifiers().testFlag(Qt::ShiftModifier))) {
    event->accept();
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void GridWidget::wheelEvent(QWheelEvent* event) {
  // Only the axis with the larger movement counts, and a tie goes to the vertical: (30, -120)
  // scrolls vertically by -120 and drops the 30.
  QPoint delta = event->angleDelta();
  if (std::abs(delta.x()) > std::abs(delta.y())) {
    controller_.Wheel(GridBar::Horizontal, delta.x(), QApplication::wheelScrollLines());
  } else {
    controller_.Wheel(GridBar::Vertical, delta.y(), QApplication::wheelScrollLines());
  }
  event->accept();
}

void GridWidget::FitToScreen(int pixelsPerInch) {
  QFontMetricsF metrics(font(), viewport());
  auto textWidth = [&metrics](std::string_view cp932) {
    // Rounded up, so that a text measured at 52.3 pixels gets 53 and not a column too narrow for
    // it.
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(FromCp932(cp932))));
  };
  controller_.ScreenChanged(
      LedgerGridScreen(pixelsPerInch, textWidth, static_cast<int>(std::ceil(metrics.height()))));
}

void GridWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  QRect dirty = event->rect();
  painter.fillRect(dirty, palette().color(QPalette::Base));
  painter.setFont(font());
  for (const CellPaint& cell :
       controller_.PaintPlan({dirty.left(), dirty.top(), dirty.width(), dirty.height()})) {
    PaintCell(painter, cell);
  }
}

void GridWidget::PaintCell(QPainter& painter, const CellPaint& cell) {
  QRect area = ToQRect(cell.Area);
  bool fixed = cell.Role == CellRole::Fixed;
  bool selected = cell.Role == CellRole::Selected;

  // A Current cell takes the plain Base colours here; only the dotted frame at the end sets it
  // apart.
  QPalette::ColorRole fill = fixed      ? QPalette::Button
                             : selected ? QPalette::Highlight
                                        : QPalette::Base;
  QPalette::ColorRole ink = fixed      ? QPalette::ButtonText
                            : selected ? QPalette::HighlightedText
                                       : QPalette::Text;
  painter.fillRect(area, palette().color(fill));

  if (!cell.Text.empty()) {
    QRect room = ToQRect(cell.TextArea);
    QString text = FromCp932(cell.Shown());
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.setPen(palette().color(ink));
    QRect needed;
    // The drawing is clipped to room, while needed receives the extent the full text would take.
    painter.drawText(room, kFlags, text, &needed);
    if (needed.width() > room.width()) {
      // Wider than its column (only a merchant or a text read from the
      // ledger file can be): drawn again ending in an ellipsis, so that it
      // never reads as another, shorter text.
      painter.fillRect(room, palette().color(fill));
      painter.drawText(room, kFlags,
                       painter.fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
    }
  }

  // The grid lines right of and below the cell.
  painter.setPen(palette().color(fixed ? QPalette::Dark : QPalette::Mid));
  // QRect::right() is the last pixel inside: a cell at 10, 30 wide, ends at 39, and its line lies
  // at 40.
  painter.drawLine(area.right() + 1, area.top(), area.right() + 1, area.bottom() + 1);
  painter.drawLine(area.left(), area.bottom() + 1, area.right() + 1, area.bottom() + 1);
  if (fixed) {
    // A header cell stands out from the surface.
    painter.setPen(palette().color(QPalette::Light));
    // These light edges lie on the cell's own first row and column, so they leave the neighbours'
    // grid lines alone.
    painter.drawLine(area.left(), area.top(), area.right(), area.top());
    painter.drawLine(area.left(), area.top(), area.left(), area.bottom());
  }

  if (cell.Role == CellRole::Current) {
    QPen frame(palette().color(QPalette::Text), 1, Qt::DotLine);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence -2 against 1:
    // for a cell covering 10 to 39 the frame runs from 11 to 38, one pixel inside each edge.
    painter.drawRect(area.adjusted(1, 1, -2, -2));
  }
}
